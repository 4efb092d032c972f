// What the web tests share: the built site served on a free local port, and the system's
// Chromium driven by playwright-core from the build's npm install of the tests' tools.
import { createReadStream } from "node:fs";
import { PassThrough } from "node:stream";
import { createGzip } from "node:zlib";
import { stat } from "node:fs/promises";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import path from "node:path";

// The web build's directory: SECONDOGRADO_WEB_BUILD, else build-web in the repository.
export const buildDir = path.resolve(
  process.env.SECONDOGRADO_WEB_BUILD ??
    path.join(path.dirname(new URL(import.meta.url).pathname), "../../build-web"),
);
export const siteDir = path.join(buildDir, "site");

// The types a host of the site sends; a host that knows only HTML and CSS sends
// application/octet-stream for the rest.
export const allTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json",
  ".svg": "image/svg+xml",
};
export const htmlAndCss = { ".html": allTypes[".html"], ".css": allTypes[".css"] };

// A plain static server of dir (the site unless given), as any host would be, with the given
// types, and gzip where the browser takes it if gzip is set. hold(name) returns a function that
// releases that file: its requests wait until then. log holds the path of each file asked for
// (GET), in order, and sent() the bytes of the bodies sent so far. Resolves to its base URL.
export async function serveSite({ dir = siteDir, types = allTypes, gzip = false } = {}) {
  const held = new Map();
  const sockets = new Set();
  const log = [];
  let sent = 0;
  const counted = () => new PassThrough().on("data", (chunk) => (sent += chunk.length));
  const server = createServer(async (req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    if (req.method === "GET") log.push(name.slice(1));
    const file = path.join(dir, name.endsWith("/") ? name + "index.html" : name);
    await held.get(path.basename(file))?.promise;
    const ok = file.startsWith(dir + path.sep) && (await stat(file).catch(() => null))?.isFile();
    if (!ok) {
      res.writeHead(404).end();
      return;
    }
    const zip = gzip && /\bgzip\b/.test(req.headers["accept-encoding"] ?? "");
    res.writeHead(200, {
      "content-type": types[path.extname(file)] ?? "application/octet-stream",
      ...(zip ? { "content-encoding": "gzip" } : {}),
    });
    if (req.method === "HEAD") res.end();
    else if (zip) createReadStream(file).pipe(createGzip({ level: 9 })).pipe(counted()).pipe(res);
    else createReadStream(file).pipe(counted()).pipe(res);
  });
  server.on("connection", (socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    log,
    sent: () => sent,
    hold(name) {
      let release;
      held.set(name, { promise: new Promise((resolve) => (release = resolve)) });
      return () => {
        held.delete(name);
        release();
      };
    },
    // Stops at once, open connections too: the host is gone.
    close() {
      server.close();
      for (const socket of sockets) socket.destroy();
    },
  };
}

// The browsers' flags: quiet, as the network is closed and nothing should be fetched beyond the
// page; Chromium's sandbox cannot run as root.
export const chromiumArgs = [
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
  "--disable-quic",
  ...(process.geteuid?.() === 0 ? ["--no-sandbox"] : []),
];

// The tests' own npm install (playwright-core, @axe-core/playwright).
export const requireTool = createRequire(path.join(buildDir, "npm-tests", "package.json"));

// Chromium as Debian installs it (playwright's own browser downloads are not used).
export function launchChromium() {
  const { chromium } = requireTool("playwright-core");
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    args: chromiumArgs,
    timeout: 60000,
  });
}
