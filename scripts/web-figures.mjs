#!/usr/bin/env node
// The web page's figures: the size of what a visit loads (each file gzipped at level 9, as a
// host would send it), and the time from navigation to the first prompt on the screen in
// headless Chromium, the median of RUNS visits, each in a fresh context (nothing cached). A visit
// loads the page, its service worker, the web manifest and icon, and one of the two modules. The
// goals (at most 125 KB gzip, at most 150 ms) are reported, not enforced: times depend on the
// machine. Then Lighthouse's scores (mobile, the site sent gzipped), reported too: the goals
// are 100 for accessibility, best practices and SEO and at least 95 for performance, which
// depends on the machine.
//
//   node scripts/web-figures.mjs [RUNS]     (10 unless given; the site in build-web, or
//                                            SECONDOGRADO_WEB_BUILD)
import { spawn } from "node:child_process";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { gzipSync } from "node:zlib";
import { chromiumArgs, launchChromium, requireTool, serveSite, siteDir } from "../tests/web/site.mjs";

const runs = Number(process.argv[2] ?? 10);
const page = ["index.html", "main.js", "program.js", "tty.js", "wasi.js", "graph.js", "xterm.js", "xterm.css", "sw.js",
  "manifest.webmanifest", "icon.svg"];
const gz = (f) => gzipSync(readFileSync(path.join(siteDir, f)), { level: 9 }).length;
const kb = (n) => (n / 1000).toFixed(1) + " KB";

console.log("gzip sizes:");
let shared = 0;
for (const f of page) {
  shared += gz(f);
  console.log(`  ${f.padEnd(28)} ${kb(gz(f))}`);
}
for (const [wait, module] of [["JSPI", "secondogrado.wasm"], ["asyncify", "secondogrado-asyncify.wasm"]]) {
  console.log(`  ${module.padEnd(28)} ${kb(gz(module))}`);
  console.log(`  visit with ${wait}: ${kb(shared + gz(module))} (goal: at most 125 KB)`);
}

const server = await serveSite();
const browser = await launchChromium();
const median = (xs) => [...xs].sort((x, y) => x - y)[Math.floor(xs.length / 2)];
try {
  for (const [wait, query] of [["JSPI", ""], ["asyncify", "?wait=asyncify"]]) {
    const times = [];
    for (let i = 0; i < runs; i++) {
      const context = await browser.newContext();
      const tab = await context.newPage();
      await tab.goto(server.url + query, { waitUntil: "commit" });
      // Checked at every frame; the time is the page's own clock, from the navigation's start.
      const prompt = await tab.waitForFunction(
        () => {
          const line = window.terminal?.buffer.active.getLine(4)?.translateToString(true);
          return line === "a:" && performance.now();
        },
        null,
        { polling: "raf", timeout: 30000 },
      );
      times.push(await prompt.jsonValue());
      await context.close();
    }
    console.log(
      `first prompt with ${wait}: median ${median(times).toFixed(0)} ms of ${runs} ` +
        `(${Math.min(...times).toFixed(0)} to ${Math.max(...times).toFixed(0)}; goal: at most 150 ms)`,
    );
  }
} finally {
  await browser.close();
  server.close();
}

// Lighthouse's command on one visit of the gzip host; a run that fails is said, not fatal.
const host = await serveSite({ gzip: true });
const out = await mkdtemp(path.join(tmpdir(), "secondogrado-lighthouse-"));
try {
  const cli = path.join(path.dirname(requireTool.resolve("lighthouse/package.json")), "cli", "index.js");
  const report = path.join(out, "report.json");
  const args = [cli, host.url, "--quiet", "--output=json", `--output-path=${report}`,
    "--only-categories=performance,accessibility,best-practices,seo",
    `--chrome-flags=--headless=new ${chromiumArgs.join(" ")}`];
  const child = spawn(process.execPath, args, {
    env: { ...process.env, CHROME_PATH: process.env.CHROMIUM ?? "/usr/bin/chromium" },
    stdio: ["ignore", "ignore", "pipe"],
  });
  let errors = "";
  child.stderr.on("data", (d) => (errors += d));
  const status = await new Promise((resolve) => child.on("exit", resolve));
  if (status !== 0) throw new Error(errors.trim() || `status ${status}`);
  const { categories } = JSON.parse(await readFile(report, "utf8"));
  const scores = Object.values(categories).map((c) => `${c.title} ${Math.round(c.score * 100)}`);
  console.log(`Lighthouse, mobile, gzip host: ${scores.join(", ")} (goals: 100, performance at least 95)`);
} catch (e) {
  console.log(`Lighthouse did not run: ${e.message}`);
} finally {
  host.close();
  await rm(out, { recursive: true, force: true });
}
