// The page for everyone, in headless Chromium: screen readers, the keyboard alone, phones and
// small windows, light and dark, the places where it cannot run, offline use after one visit,
// what one visit transfers, and keys typed while it loads.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { cp, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { htmlAndCss, launchChromium, requireTool, serveSite, siteDir } from "./site.mjs";
import { worked } from "./texts.mjs";

const { default: AxeBuilder } = await import(requireTool.resolve("@axe-core/playwright"));

const deadline = 20000; // generous: a loaded machine must not fail a case

let server;
let browser;
before(async () => {
  server = await serveSite();
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  server?.close();
});


// The screen's lines as the program wrote them: rows that wrap joined again, blanks at the ends
// and empty lines at the bottom left out.
const linesIn = () => {
  if (window.terminal === undefined) return null;
  const b = window.terminal.buffer.active;
  const lines = [];
  for (let i = 0; i < b.length; i++) {
    const line = b.getLine(i);
    const text = line.translateToString(true);
    if (line.isWrapped && lines.length > 0) lines[lines.length - 1] += text;
    else lines.push(text);
  }
  const trimmed = lines.map((l) => l.replace(/ +$/, ""));
  while (trimmed.length > 0 && trimmed[trimmed.length - 1] === "") trimmed.pop();
  return trimmed;
};

async function expectLines(page, want) {
  try {
    await page.waitForFunction(
      ([source, w]) => JSON.stringify(eval(source)()) === JSON.stringify(w),
      [`(${linesIn})`, want],
      { timeout: deadline, polling: 20 },
    );
  } catch (e) {
    if (!/Timeout/i.test(String(e))) throw e;
  }
  assert.deepEqual(await page.evaluate(`(${linesIn})()`), want);
}

const focused = (page) =>
  page.evaluate(() => (document.activeElement === window.terminal?.textarea ? "terminal" : document.activeElement?.id || document.activeElement?.tagName));

async function ended(page) {
  await page.waitForFunction(() => document.body.dataset.status !== undefined, null, { timeout: deadline });
  return page.evaluate(() => document.body.dataset.status);
}

// A fresh page at its first prompt; page.errors collects the script errors.
async function open(options = {}, url = server.url) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  page.errors = [];
  page.on("pageerror", (e) => page.errors.push(String(e)));
  page.on("console", (m) => m.type() === "error" && page.errors.push(m.text()));
  await page.goto(url);
  await expectLines(page, worked.slice(0, 4).concat("a:"));
  return page;
}

async function noViolations(page) {
  const { violations } = await new AxeBuilder({ page }).analyze();
  assert.deepEqual(violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`), []);
}

describe("screen readers", { concurrency: 4 }, () => {
  test("the texts are in the accessibility tree and the live region, the entry is read back", async () => {
    const page = await open();
    assert.equal(await page.evaluate(() => document.documentElement.lang), "it");
    // The live region and the tree follow the screen a moment later. The live region holds what
    // was written since the last key (xterm.js empties it at each key, as a terminal's reader
    // does): here the banner and the prompt, after the pass the report and the menu.
    const region = (c, text) =>
      page.waitForFunction(
        ([c, text]) => document.querySelector(`#display .xterm-accessibility .${c}`).textContent.includes(text),
        [c, text],
        { timeout: deadline },
      );
    const spoken = () => page.textContent("#display .live-region[aria-live]");
    await region("live-region", "a:");
    for (const row of [worked[1], worked[2], "a:"]) assert.ok((await spoken()).includes(row), `${row} in ${await spoken()}`);
    await page.keyboard.type("1");
    // The entry stays in the input element, whose change a screen reader reads.
    assert.match(await page.evaluate(() => window.terminal.textarea.value), /1$/);
    await page.keyboard.type("\n-3\n2\n");
    await expectLines(page, worked);
    await region("xterm-accessibility-tree", "Fine");
    await region("live-region", "Fine");
    const tree = await page.locator("#display").ariaSnapshot();
    for (const row of worked.filter((r) => r !== "")) assert.ok(tree.includes(row.replace(/ +/g, " ")), `${row} in ${tree}`);
    assert.match(tree, /textbox "Immissione nel terminale"/);
    for (const row of worked.slice(7)) assert.ok((await spoken()).includes(row), `${row} in ${await spoken()}`);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test("on-screen keyboard text reaches the entry in screen reader mode", async () => {
    const page = await open();
    assert.equal(await page.evaluate(() => window.terminal.options.screenReaderMode), true);
    for (const entry of ["1", "-3", "2"]) {
      await page.keyboard.insertText(entry);
      await page.keyboard.press("Enter");
    }
    await expectLines(page, worked);
    await page.context().close();
  });

  for (const colorScheme of ["light", "dark"]) {
    test(`axe finds nothing at the first prompt and after the end (${colorScheme})`, async () => {
      const page = await open({ colorScheme });
      await noViolations(page);
      await page.keyboard.type("1\n-3\n2\n");
      await expectLines(page, worked);
      await page.keyboard.press("q");
      assert.equal(await ended(page), "0");
      await noViolations(page);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }
});

describe("keyboard, screens and colours", { concurrency: 4 }, () => {
  test("keyboard alone: Shift+Tab leaves the terminal, after the end Tab and Enter start a run", async () => {
    const page = await open();
    assert.equal(await focused(page), "terminal");
    await page.keyboard.press("Shift+Tab");
    assert.notEqual(await focused(page), "terminal");
    await page.keyboard.press("Tab");
    assert.equal(await focused(page), "terminal");
    await page.keyboard.type("1\n-3\n2\n");
    await expectLines(page, worked);
    await page.keyboard.press("Escape");
    assert.equal(await ended(page), "0");
    // The end shows: a note, and no cursor.
    assert.match(await page.textContent("#state"), /Programma terminato/);
    await page.waitForFunction(() => document.querySelector(".xterm-rows .xterm-cursor") === null, null, { timeout: deadline });
    await page.keyboard.press("Tab");
    assert.equal(await focused(page), "run-again");
    await page.keyboard.press("Enter");
    await expectLines(page, worked.slice(0, 4).concat("a:"));
    assert.equal(await focused(page), "terminal");
    assert.equal(await page.textContent("#state"), "");
    await page.keyboard.type("1\n-3\n2\n");
    await expectLines(page, worked);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  const screens = [
    ["a phone, tapped and typed on its on-screen keyboard", { viewport: { width: 360, height: 740 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3 }],
    ["a 640x400 window", { viewport: { width: 640, height: 400 } }],
    ["200% zoom of a 1280x800 window", { viewport: { width: 640, height: 400 }, deviceScaleFactor: 2 }],
  ];
  for (const [name, options] of screens) {
    test(`${name}: no sideways scrolling, the whole dialogue and the button shown`, async () => {
      const page = await open(options);
      if (options.hasTouch) {
        await page.evaluate(() => document.activeElement.blur());
        await page.tap("#display");
        assert.equal(await focused(page), "terminal");
      }
      for (const entry of ["1", "-3", "2"]) {
        await page.keyboard.insertText(entry);
        await page.keyboard.press("Enter");
      }
      await expectLines(page, worked);
      const box = await page.evaluate(() => ({
        page: document.documentElement.scrollWidth,
        window: innerWidth,
        terminal: document.getElementById("display").getBoundingClientRect().right,
        screen: document.querySelector(".xterm-screen").getBoundingClientRect().right,
        button: document.getElementById("run-again").getBoundingClientRect().right,
      }));
      for (const [what, right] of Object.entries(box)) assert.ok(right <= box.window, `${what} ends at ${right} of ${box.window}`);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }

  test("light and dark follow the system, also when it changes", async () => {
    const page = await open({ colorScheme: "light" });
    const colours = () => page.evaluate(() => [window.terminal.options.theme.background, getComputedStyle(document.body).backgroundColor]);
    assert.deepEqual(await colours(), ["#ffffff", "rgb(255, 255, 255)"]);
    await page.emulateMedia({ colorScheme: "dark" });
    await page.waitForFunction(() => window.terminal.options.theme.background === "#000000", null, { timeout: deadline });
    assert.deepEqual(await colours(), ["#000000", "rgb(32, 32, 32)"]);
    await page.context().close();
  });

  test("keys typed while the page loads are kept", async () => {
    const release = server.hold("xterm.js");
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(server.url, { waitUntil: "commit" });
    await page.waitForFunction(() => window.secondogrado !== undefined, null, { timeout: deadline });
    await page.keyboard.type("1\n-3\n2\n");
    assert.equal(await page.evaluate(() => window.terminal), undefined);
    release();
    await expectLines(page, worked);
    await context.close();
  });
});

// Where the page cannot run, it says why on the page.
describe("where it cannot run", { concurrency: 4 }, () => {
  async function problem(page) {
    await page.waitForFunction(() => document.body.dataset.problem !== undefined, null, { timeout: deadline });
    assert.equal(await page.isVisible("#problem"), true);
    return page.textContent("#problem");
  }

  test("opened from disk", async () => {
    const page = await browser.newPage();
    await page.goto("file://" + path.join(siteDir, "index.html"));
    assert.match(await problem(page), /aperta da un file sul disco.*server web/);
    await page.close();
  });

  test("from a host that knows only HTML and CSS", async () => {
    const host = await serveSite({ types: htmlAndCss });
    const page = await browser.newPage();
    await page.goto(host.url);
    assert.match(await problem(page), /il server invia main\.js come «application\/octet-stream» e non come JavaScript/);
    await page.close();
    host.close();
  });

  test("without WebAssembly", async () => {
    const context = await browser.newContext();
    await context.addInitScript(() => delete globalThis.WebAssembly);
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto(server.url);
    assert.match(await problem(page), /non ha WebAssembly/);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a file missing on the host", async () => {
    const dir = await mkdtemp(path.join(tmpdir(), "secondogrado-site-"));
    await cp(siteDir, dir, { recursive: true });
    await rm(path.join(dir, "secondogrado-asyncify.wasm"));
    const host = await serveSite({ dir });
    const page = await browser.newPage();
    await page.goto(host.url + "?wait=asyncify");
    assert.match(await problem(page), /manca il file secondogrado-asyncify\.wasm/);
    await page.close();
    host.close();
    await rm(dir, { recursive: true });
  });
});

describe("offline and one visit", { concurrency: 4 }, () => {
  // Waits in the page until the asynchronous check holds (waitForFunction does not await).
  async function until(page, check, arg) {
    const held = await page.evaluate(
      async ([source, arg, deadline]) => {
        const check = eval(source);
        const end = Date.now() + deadline;
        while (!(await check(arg))) {
          if (Date.now() > end) return false;
          await new Promise((resolve) => setTimeout(resolve, 20));
        }
        return true;
      },
      [`(${check})`, arg, deadline],
    );
    assert.ok(held, `${check} with ${arg}`);
  }
  // Waits until a service worker controls the page, its cache filled.
  const controlled = (page) =>
    until(page, async () => (await navigator.serviceWorker.ready) && navigator.serviceWorker.controller !== null);
  const cached = (page) =>
    page.evaluate(async () => {
      const result = {};
      for (const name of await caches.keys()) {
        const cache = await caches.open(name);
        result[name] = (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1)).sort();
      }
      return result;
    });

  for (const wait of ["jspi", "asyncify"]) {
    test(`one visit transfers the page and one module, and opens again offline (${wait})`, async () => {
      const host = await serveSite();
      const page = await open({}, host.url + (wait === "asyncify" ? "?wait=asyncify" : ""));
      await controlled(page);
      const module = wait === "jspi" ? "secondogrado.wasm" : "secondogrado-asyncify.wasm";
      const other = wait === "jspi" ? "secondogrado-asyncify.wasm" : "secondogrado.wasm";
      const shared = ["icon.svg", "index.html", "main.js", "manifest.webmanifest", "program.js", "tty.js", "wasi.js", "xterm.css", "xterm.js"];
      assert.deepEqual(Object.values(await cached(page)), [[...shared, module].sort()]);
      const asked = new Set(host.log);
      assert.equal(asked.has(other), false);
      assert.deepEqual([...asked].sort(), ["", ...shared, module, "sw.js"].sort());
      host.close();
      await page.reload();
      await expectLines(page, worked.slice(0, 4).concat("a:"));
      await page.keyboard.type("1\n-3\n2\n");
      await expectLines(page, worked);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }

  test("a new version replaces the old one whole at the next visit", async () => {
    const dir = await mkdtemp(path.join(tmpdir(), "secondogrado-site-"));
    await cp(siteDir, dir, { recursive: true });
    const host = await serveSite({ dir });
    const page = await open({}, host.url);
    await controlled(page);
    const [old] = Object.keys(await cached(page));
    // The host gets a new version: another heading, and its service worker with the new hash.
    const index = path.join(dir, "index.html");
    const before = await readFile(index);
    const after = Buffer.from(before.toString().replace("<h1>Equazioni", "<h1>Nuove equazioni"));
    const hash = (bytes) => createHash("sha256").update(bytes).digest("hex").slice(0, 32);
    const sw = path.join(dir, "sw.js");
    await writeFile(index, after);
    await writeFile(sw, (await readFile(sw, "utf8")).replace(hash(before), hash(after)).replace(old, "secondogrado-next"));
    // The visit that finds it is served the old version whole, and installs the new one.
    await page.reload();
    await expectLines(page, worked.slice(0, 4).concat("a:"));
    assert.match(await page.textContent("h1"), /^Equazioni/);
    await until(page, async (name) => (await caches.keys()).join() === name, "secondogrado-next");
    await page.reload();
    await expectLines(page, worked.slice(0, 4).concat("a:"));
    assert.match(await page.textContent("h1"), /^Nuove equazioni/);
    assert.deepEqual(page.errors, []);
    await page.context().close();
    host.close();
    await rm(dir, { recursive: true });
  });
});
