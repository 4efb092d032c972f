// What the web tests share: the built site served on a free local port, and the system's
// Chromium driven by playwright-core from the build's npm install.
import { createReadStream } from "node:fs";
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

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".mjs": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
};

// A plain static server of the site, as any host would be; resolves to its base URL.
export async function serveSite() {
  const server = createServer(async (req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(siteDir, name.endsWith("/") ? name + "index.html" : name);
    const ok = file.startsWith(siteDir + path.sep) && (await stat(file).catch(() => null))?.isFile();
    if (!ok) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "content-type": types[path.extname(file)] ?? "application/octet-stream" });
    createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// Chromium as Debian installs it (playwright's own browser downloads are not used), quiet: the
// network is closed and nothing should be fetched beyond the page.
export function launchChromium() {
  const require = createRequire(path.join(buildDir, "npm", "package.json"));
  const { chromium } = require("playwright-core");
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    args: [
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
    ],
    timeout: 60000,
  });
}
