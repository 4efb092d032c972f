// The page for everyone, in headless Chromium: screen readers, the keyboard alone, phones and
// small windows, light and dark, the places where it cannot run, offline use after one visit,
// what one visit transfers, and keys typed while it loads.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { cp, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { describe, test } from "node:test";
import { htmlAndCss, launchChromium, requireTool, serveSite, siteDir } from "./site.mjs";
import { deadline, withSiteAndBrowser } from "./suite.mjs";
import { worked } from "./texts.mjs";

const { default: AxeBuilder } = await import(requireTool.resolve("@axe-core/playwright"));

let server;
let browser;
withSiteAndBrowser(launchChromium, (s, b) => ([server, browser] = [s, b]));

// The screen's lines as the program wrote them: rows that wrap joined again, blanks at the ends
// and empty lines at the bottom left out. Where a narrow terminal moved a word to the next row,
// the blanks that fill the row stand for the one space between the words.
const linesIn = () => {
  if (window.terminal === undefined) return null;
  const b = window.terminal.buffer.active;
  const lines = [];
  for (let i = 0; i < b.length; i++) {
    const line = b.getLine(i);
    const text = line.translateToString(true);
    if (line.isWrapped && lines.length > 0) lines[lines.length - 1] = lines[lines.length - 1].replace(/ +$/, " ") + text;
    else lines.push(text);
  }
  const trimmed = lines.map((l) => l.replace(/ +$/, ""));
  while (trimmed.length > 0 && trimmed[trimmed.length - 1] === "") trimmed.pop();
  return trimmed;
};

// The page's policy allows no eval, so a helper reaches the page within the function sent.
const inPage = (body, ...helpers) =>
  new Function("arg", helpers.map((h) => `const ${h.name} = ${h};`).join("\n") + body);

async function expectLines(page, want) {
  try {
    await page.waitForFunction(inPage("return JSON.stringify(linesIn()) === JSON.stringify(arg);", linesIn), want, {
      timeout: deadline,
      polling: 20,
    });
  } catch (e) {
    if (!/Timeout/i.test(String(e))) throw e;
  }
  assert.deepEqual(await page.evaluate(inPage("return linesIn();", linesIn)), want);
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
  // The page's live region as Chromium's accessibility tree has it, and the terminal's input
  // with its description.
  async function heard(page) {
    const cdp = await page.context().newCDPSession(page);
    const { nodes } = await cdp.send("Accessibility.getFullAXTree");
    await cdp.detach();
    const byId = new Map(nodes.map((n) => [n.nodeId, n]));
    const log = nodes.find((n) => n.role?.value === "log");
    const text = (n) => (n.role?.value === "StaticText" ? [n.name.value] : (n.childIds ?? []).flatMap((id) => text(byId.get(id))));
    const lines = log ? text(log) : [];
    const live = log?.properties?.find((p) => p.name === "live")?.value.value;
    const input = nodes.find((n) => n.role?.value === "textbox" && n.name?.value === "Immissione nel terminale");
    return { live, lines, asked: input?.description?.value ?? "" };
  }

  test("each block the program writes is the input's description at its wait, and kept in the log", async () => {
    const page = await open();
    assert.equal(await page.evaluate(() => document.documentElement.lang), "it");
    const banner = `${worked[1]}. ${worked[2]}. a:`;
    // The log is for reading back: not live (what is said is the description).
    await page.waitForFunction(() => document.getElementById("spoken").innerText.includes("a:"), null, { timeout: deadline });
    assert.deepEqual(await heard(page), { live: undefined, lines: [worked[1], worked[2], "a:"], asked: banner });
    // Each time the program waits, what it has just written is already the description: a
    // screen reader says it once, at once.
    await page.evaluate(() => {
      window.late = [];
      const t = window.terminal;
      t.onWriteParsed(() => {
        const b = t.buffer.active;
        const row = b.getLine(b.baseY + b.cursorY).translateToString(true).trimEnd();
        const above = b.getLine(b.baseY + b.cursorY - 1)?.translateToString(true).trimEnd();
        queueMicrotask(() => {
          const asked = document.getElementById(t.textarea.getAttribute("aria-describedby")).textContent;
          if (/^[abc]:$/.test(row) && asked !== row) window.late.push(`${row} described as ${asked}`);
          if (above === "*   Altro tasto   *     Fine" && !asked.endsWith("Altro tasto: Fine")) window.late.push(`menu described as ${asked}`);
        });
      });
    });
    // Key by key, as a person types, each entry once its prompt is on the screen (typed ahead,
    // a prompt is rightly passed over): a 0 for a, which is asked again.
    const prompt = (row, p) =>
      page.waitForFunction(
        ([row, p]) => {
          const b = window.terminal.buffer.active;
          return b.cursorY === row && b.getLine(b.baseY + row).translateToString(true).trimEnd() === p;
        },
        [row, p],
        { timeout: deadline },
      );
    for (const [row, p, entry] of [[4, "a:", "0\n"], [5, "a:", "1\n"], [6, "b:", "-3\n"], [7, "c:", "2\n"]]) {
      await prompt(row, p);
      for (const key of entry) await page.keyboard.press(key === "\n" ? "Enter" : key);
    }
    await expectLines(page, [...worked.slice(0, 4), "a:0", ...worked.slice(4)]);
    await page.waitForFunction(() => /Fine$/.test(document.querySelector("[role=log]").innerText.trim()), null, { timeout: deadline });
    assert.deepEqual(await page.evaluate(() => window.late), []);
    const picture = "Grafico della parabola y = x² − 3x + 2: incontra l'asse x in x = 1 e in x = 2; vertice in (1,5; -0,25).";
    const report = [...worked.slice(7, 11), picture, "Space: Altro numero", "Altro tasto: Fine"];
    const pass = [worked[1], worked[2], "a:", "a:", "b:", "c:", ...report];
    const asked = "d=1.000000. " + worked[8] + ". s1=1.000000. s2=2.000000. " + picture + " Space: Altro numero. Altro tasto: Fine";
    assert.deepEqual(await heard(page), { live: undefined, lines: pass, asked });
    // The rows are in the accessibility tree (a moment after the screen) for reading them one
    // by one; the entry stays in the input element, whose change a screen reader reads.
    await page.waitForFunction(() => document.querySelector(".xterm-accessibility-tree").textContent.includes("Fine"), null, {
      timeout: deadline,
    });
    const tree = await page.locator("#display").ariaSnapshot();
    for (const row of worked.filter((r) => r !== "")) assert.ok(tree.includes(row.replace(/ +/g, " ")), `${row} in ${tree}`);
    assert.match(tree, /textbox "Immissione nel terminale"/);
    // xterm.js's own live region, which lags and empties at each key, is gone.
    assert.equal(await page.locator("#display [aria-live]").count(), 0);
    // A new pass starts afresh.
    await page.keyboard.press(" ");
    await expectLines(page, worked.slice(0, 4).concat("a:"));
    await page.waitForFunction(() => document.querySelectorAll("#spoken p").length === 1, null, { timeout: deadline });
    assert.deepEqual(await heard(page), { live: undefined, lines: [worked[1], worked[2], "a:"], asked: banner });
    // The end: nothing is asked; Ricomincia empties the log: it holds the new run's banner alone.
    await page.keyboard.type("1\n-3\n2\nq");
    assert.equal(await ended(page), "0");
    assert.equal((await heard(page)).asked, "");
    await page.click("#run-again");
    await expectLines(page, worked.slice(0, 4).concat("a:"));
    await page.waitForFunction(() => document.querySelectorAll("#spoken p").length === 1, null, { timeout: deadline });
    assert.deepEqual(await heard(page), { live: undefined, lines: [worked[1], worked[2], "a:"], asked: banner });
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
      // The on-screen keyboard's Enter, or a line break in the text it inserts.
      for (const entry of ["1", "-3", "2"]) {
        if (options.hasTouch) {
          await page.keyboard.insertText(entry + "\n");
        } else {
          await page.keyboard.insertText(entry);
          await page.keyboard.press("Enter");
        }
      }
      await expectLines(page, worked);
      // No word is split between two rows where it could have started the second.
      const splits = await page.evaluate(() => {
        const b = window.terminal.buffer.active;
        const found = [];
        for (let i = 1; i < b.length; i++) {
          const [row, next] = [b.getLine(i - 1).translateToString(false), b.getLine(i)];
          if (next.isWrapped && /\S$/.test(row) && /^\S/.test(next.translateToString(false)))
            found.push(`${row}|${next.translateToString(true)}`);
        }
        return found;
      });
      assert.deepEqual(splits, []);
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

// Hidden text, colours and sizes as the reader has them, the browser's keys, and the page's own
// hygiene.
describe("as people set their browsers", { concurrency: 4 }, () => {
  const shot = (page) => page.locator("#display").screenshot({ animations: "disabled", caret: "hide" });

  test("forced colours: the screen reader's rows stay unseen, the cursor shows", async () => {
    const page = await open({ forcedColors: "active" });
    await page.waitForFunction(() => document.querySelector(".xterm-accessibility-tree").textContent.includes("a:"), null, {
      timeout: deadline,
    });
    const withRows = await shot(page);
    await page.addStyleTag({ content: ".xterm-accessibility { visibility: hidden !important }" });
    assert.ok(withRows.equals(await shot(page)), "the accessibility rows are painted");
    const [cursor, screen] = await page.evaluate(() =>
      [".xterm-rows .xterm-cursor", ".xterm-viewport"].map((s) => getComputedStyle(document.querySelector(s)).backgroundColor),
    );
    assert.notEqual(cursor, screen);
    await page.context().close();
  });

  test("the browser's keys reach the browser; Ctrl+V pastes, Ctrl+C copies a selection", async () => {
    const page = await open();
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    // Whether the page prevented the browser's own action for the key (xterm.js stops the
    // events it takes, so they are seen where they are prevented).
    await page.evaluate(() => {
      const prevent = Event.prototype.preventDefault;
      Event.prototype.preventDefault = function () {
        if (this.type === "keydown" && !["Control", "Alt", "Shift"].includes(this.key)) window.prevented = true;
        return prevent.call(this);
      };
    });
    const prevented = async (key) => {
      await page.evaluate(() => (window.prevented = false));
      await page.keyboard.press(key);
      return page.evaluate(() => window.prevented);
    };
    const browserKeys = ["Control+L", "Control+F", "Control+P", "Control+S", "Control+R", "Control+T", "Control+K",
      "Control+H", "Alt+D", "Alt+F", "Alt+Home", "F5", "F6", "Escape", "ArrowUp"];
    for (const key of browserKeys) assert.equal(await prevented(key), false, key);
    await expectLines(page, worked.slice(0, 4).concat("a:"));
    await page.keyboard.type("12");
    assert.equal(await prevented("Control+U"), true);
    await expectLines(page, worked.slice(0, 4).concat("a:"));
    await page.evaluate(() => navigator.clipboard.writeText("1\n-3\n2\n"));
    await page.keyboard.press("Control+V");
    await expectLines(page, worked);
    // At the menu every key without Ctrl, Alt or Meta ends the program, and Ctrl+C without a
    // selection; with one, Ctrl+C copies it and the program goes on waiting.
    assert.equal(await prevented("Control+L"), false);
    await page.evaluate(() => window.terminal.select(0, 1, 9));
    await page.keyboard.press("Control+C");
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "Programma");
    assert.equal(await page.evaluate(() => document.body.dataset.status), undefined);
    await page.evaluate(() => window.terminal.clearSelection());
    await page.keyboard.press("Control+C");
    assert.equal(await ended(page), "0");
    await page.context().close();
  });

  test("the terminal has an edge, a focus ring, and text at the reader's size", async () => {
    const sizes = [];
    for (const root of ["100%", "200%"]) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
      // The reader's root font size, there before the page's scripts run.
      await context.addInitScript((size) => {
        document.addEventListener("readystatechange", () => (document.documentElement.style.fontSize = size), { once: true });
      }, root);
      const page = await context.newPage();
      await page.goto(server.url);
      await expectLines(page, worked.slice(0, 4).concat("a:"));
      const look = await page.evaluate(() => {
        const s = getComputedStyle(document.getElementById("display"));
        const screen = document.querySelector(".xterm-screen").getBoundingClientRect();
        return { border: s.borderTopStyle, ring: s.outlineStyle, cell: screen.height / window.terminal.rows, cols: window.terminal.cols };
      });
      assert.equal(look.border, "solid");
      assert.equal(look.ring, "solid", "the terminal has the keys");
      await page.keyboard.press("Shift+Tab");
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("display")).outlineStyle), "none");
      sizes.push(look);
      await context.close();
    }
    assert.ok(sizes[1].cell >= 1.6 * sizes[0].cell, JSON.stringify(sizes));
    assert.ok(sizes[1].cols < sizes[0].cols, JSON.stringify(sizes));
  });

  test("a phone with its on-screen keyboard open: the cursor and the menu in view", async () => {
    const page = await open({ viewport: { width: 360, height: 300 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
    for (const entry of ["1", "-3", "2"]) await page.keyboard.insertText(entry + "\n");
    await expectLines(page, worked);
    const inView = () => {
      const rows = document.querySelector(".xterm-rows").children;
      const y = window.terminal.buffer.active.cursorY;
      return [y - 2, y - 1, y].every((i) => {
        const r = rows[i].getBoundingClientRect();
        return r.top >= 0 && r.bottom <= innerHeight;
      });
    };
    assert.equal(await page.evaluate(() => innerHeight < document.documentElement.scrollHeight), true);
    await page.waitForFunction(inView, null, { timeout: deadline });
    await page.context().close();
  });

  test("a policy for scripts without unsafe-inline, no inline handlers, a description, no shift", async () => {
    // Nothing moves at load on a phone either.
    const phone = await browser.newContext({ viewport: { width: 360, height: 640 }, isMobile: true, hasTouch: true, deviceScaleFactor: 3 });
    await phone.addInitScript(() => {
      window.shift = 0;
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) window.shift += e.value;
      }).observe({ type: "layout-shift", buffered: true });
    });
    const small = await phone.newPage();
    await small.goto(server.url);
    await small.waitForFunction(() => window.terminal?.buffer.active.getLine(window.terminal.buffer.active.cursorY)?.translateToString(true) === "a:", null, { timeout: deadline });
    await small.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const moved = await small.evaluate(() => window.shift);
    assert.ok(moved <= 0.01, `layout shift ${moved} on a phone`);
    await phone.close();
    const context = await browser.newContext();
    await context.addInitScript(() => {
      window.violations = [];
      document.addEventListener("securitypolicyviolation", (e) => window.violations.push(e.violatedDirective));
      window.shift = 0;
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) if (!e.hadRecentInput) window.shift += e.value;
      }).observe({ type: "layout-shift", buffered: true });
    });
    const page = await context.newPage();
    page.errors = [];
    page.on("pageerror", (e) => page.errors.push(String(e)));
    await page.goto(server.url);
    await expectLines(page, worked.slice(0, 4).concat("a:"));
    const policy = await page.getAttribute('meta[http-equiv="Content-Security-Policy"]', "content");
    const scripts = policy.split(";").map((d) => d.trim()).find((d) => d.startsWith("script-src"));
    assert.match(scripts, /^script-src 'self' 'sha256-[A-Za-z0-9+/=]+' 'wasm-unsafe-eval'$/);
    assert.match(await page.getAttribute('meta[name="description"]', "content"), /equazioni di secondo grado/);
    const handlers = await page.evaluate(() =>
      [...document.querySelectorAll("*")].flatMap((e) => e.getAttributeNames().filter((a) => a.startsWith("on"))),
    );
    assert.deepEqual(handlers, []);
    await page.keyboard.type("1\n-3\n2\n");
    await expectLines(page, worked);
    const { shift, violations } = await page.evaluate(() => ({ shift: window.shift, violations: window.violations }));
    assert.ok(shift < 0.01, `layout shift ${shift}`);
    assert.deepEqual(violations, []);
    assert.deepEqual(page.errors, []);
    await context.close();
  });
});

// The picture of the equation beside the terminal.
describe("the graph", { concurrency: 4 }, () => {
  const graph = (page) =>
    page.evaluate(() => {
      const figure = document.getElementById("graph");
      const svg = figure.querySelector("svg");
      const style = (s) => (figure.querySelector(s) ? getComputedStyle(figure.querySelector(s)) : null);
      const box = (s) => figure.querySelector(s)?.getBBox();
      svg.focus();
      const axis = [...figure.querySelectorAll(".axis")].find((l) => l.getAttribute("y1") === l.getAttribute("y2"));
      const vertex = box(".vertex");
      return {
        shown: !figure.hidden && getComputedStyle(figure).visibility === "visible",
        role: svg.getAttribute("role"),
        name: document.getElementById(svg.getAttribute("aria-labelledby"))?.textContent ?? "",
        caption: figure.querySelector("figcaption").textContent,
        labels: [...figure.querySelectorAll("text")].map((t) => t.textContent),
        curve: figure.querySelector(".curve")?.getAttribute("d") ?? null,
        roots: figure.querySelectorAll(".root").length,
        // How far above the x axis the vertex is drawn, in the picture's units.
        lift: vertex && axis ? Number(axis.getAttribute("y1")) - (vertex.y + vertex.height / 2) : null,
        focusable: document.activeElement === svg || figure.querySelector("[tabindex]") !== null,
        colours: [style(".curve")?.stroke, style(".axis")?.stroke, getComputedStyle(document.body).backgroundColor],
        marks: [style(".root")?.fill, style(".root")?.stroke, style(".curve")?.stroke, getComputedStyle(document.body).backgroundColor],
      };
    });

  // The contrast of two colours "rgb(r, g, b)", as WCAG reckons it.
  const contrast = (p, q) => {
    const luminance = (c) => {
      const [r, g, b] = c.match(/[\d.]+/g).slice(0, 3).map((v) => {
        const x = Number(v) / 255;
        return x <= 0.04045 ? x / 12.92 : ((x + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const [hi, lo] = [luminance(p), luminance(q)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };

  // The picture comes a moment after the report (its script may still be loading).
  const shown = (page) => page.waitForFunction(() => !document.getElementById("graph").hidden, null, { timeout: deadline });

  for (const [name, options] of [
    ["light", { colorScheme: "light" }],
    ["dark", { colorScheme: "dark" }],
    ["forced colours", { forcedColors: "active" }],
  ]) {
    test(`after each report, drawn from the program's values (${name})`, async () => {
      const page = await open(options);
      assert.equal((await graph(page)).shown, false);
      await page.keyboard.type("1\n-3\n2\n");
      await expectLines(page, worked);
      await shown(page);
      const two = await graph(page);
      assert.equal(two.shown, true);
      assert.equal(two.role, "img");
      assert.match(two.name, /y = x² − 3x \+ 2: incontra l'asse x in x = 1 e in x = 2; vertice in \(1,5; -0,25\)/);
      assert.match(two.curve, /^M[-\d. ]+Q[-\d. ]+$/);
      assert.equal(two.roots, 2);
      assert.equal(two.focusable, false);
      const [curve, axis, background] = two.colours;
      assert.ok(curve !== background && axis !== background && curve !== "none", two.colours.join());
      // The root marks stand out from the curve and from the page.
      const [mark, , line, page_] = two.marks;
      assert.ok(contrast(mark, line) >= 3 && contrast(mark, page_) >= 3, two.marks.join());
      // What a student reads on it: the roots, the vertex, numbered ticks, the caption.
      for (const label of ["x = 1", "x = 2", "vertice (1,5; -0,25)"]) assert.ok(two.labels.includes(label), two.labels.join("|"));
      assert.ok(two.labels.filter((t) => /^-?\d+(,\d+)?$/.test(t)).length >= 3, two.labels.join("|"));
      assert.equal(two.caption, two.name);
      // Space: a new pass, no picture until its report.
      await page.keyboard.press(" ");
      await expectLines(page, worked.slice(0, 4).concat("a:"));
      assert.equal((await graph(page)).shown, false);
      await page.keyboard.type("1\n0\n1\n");
      await expectLines(page, [...worked.slice(0, 4), "a:1", "b:0", "c:1", "d=-4.000000", "d<0 -> Sol.complesse", ...worked.slice(11)]);
      await shown(page);
      const none = await graph(page);
      assert.equal(none.shown, true);
      assert.match(none.name, /y = x² \+ 1: non incontra l'asse x: nessuna radice reale; vertice in \(0; 1\)\.$/);
      assert.equal(none.roots, 0);
      assert.ok(none.curve);
      assert.ok(none.lift > 10, `vertex ${none.lift} above the axis`);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }

  // The view follows the equation: two equations with two roots each look different, and a
  // vertex on the axis is drawn on it.
  test("different equations look different; the caption says where binary arithmetic decides", async () => {
    const page = await open();
    const solve = async (entries) => {
      await page.keyboard.type(entries);
      await page.waitForFunction(() => !document.getElementById("graph").hidden, null, { timeout: deadline });
      const g = await graph(page);
      await page.keyboard.press(" ");
      await page.waitForFunction(() => document.getElementById("graph").hidden, null, { timeout: deadline });
      return g;
    };
    const [first, second] = [await solve("1\n-3\n2\n"), await solve("1\n-3\n-4\n")];
    assert.notEqual(first.curve, second.curve);
    assert.ok(second.labels.includes("x = -1") && second.labels.includes("x = 4"), second.labels.join("|"));
    const down = await solve("-1\n0\n4\n");
    for (const label of ["x = -2", "x = 2", "vertice (0; 4)"]) assert.ok(down.labels.includes(label), down.labels.join("|"));
    // 5, 1, .05: as typed the discriminant is 0; the program's, from binary numbers, is a
    // little below 0: the vertex is drawn on the axis, and the caption says why it has no root.
    const flat = await solve("5\n1\n.05\n");
    assert.ok(Math.abs(flat.lift) < 1, `vertex ${flat.lift} above the axis`);
    assert.match(flat.caption, /vertice in \(-0,1; quasi 0\)\. Nota: con i numeri decimali scritti la parabola toccherebbe l'asse x in un solo punto; il programma calcola in binario, dove 0,05 non è esatto,/);
    assert.doesNotMatch(flat.caption, /\d{8}/);
    await page.context().close();
  });

  test("a phone: after the report the graph is at least half in view", async () => {
    const page = await open({ viewport: { width: 360, height: 640 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
    for (const entry of ["1", "-3", "2"]) await page.keyboard.insertText(entry + "\n");
    await expectLines(page, worked);
    const half = () => {
      const r = document.getElementById("graph").getBoundingClientRect();
      return !document.getElementById("graph").hidden && Math.min(r.bottom, innerHeight) - Math.max(r.top, 0) >= r.height / 2;
    };
    await page.waitForFunction(half, null, { timeout: deadline });
    // The menu stays in view too.
    assert.ok(await page.evaluate(() => document.querySelector(".xterm-rows").children[window.terminal.buffer.active.cursorY - 2].getBoundingClientRect().top >= 0));
    await page.context().close();
  });

  test("one root, and values the six decimals do not show", async () => {
    const page = await open();
    await page.keyboard.type("1\n.2\n.01\n");
    const report = ["d=0.000000", worked[8], "s1=-0.100000", "s2=-0.100000"];
    await expectLines(page, [...worked.slice(0, 4), "a:1", "b:.2", "c:.01", ...report, ...worked.slice(11)]);
    await shown(page);
    // The discriminant is a tiny positive number: two roots, told apart in the picture's name.
    const { name, roots } = await graph(page);
    assert.equal(roots, 2);
    assert.match(name, /in x = -0,1 e in x = -0,1;/);
    await page.keyboard.press(" ");
    await page.keyboard.type("1\n2\n1\n");
    await page.waitForFunction(() => /solo in x = -1;/.test(document.querySelector("#graph figcaption").textContent), null, {
      timeout: deadline,
    });
    assert.equal((await graph(page)).roots, 1);
    await page.context().close();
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
      inPage(
        `const end = Date.now() + ${deadline};
        return (async () => {
          while (!(await check(arg))) {
            if (Date.now() > end) return false;
            await new Promise((resolve) => setTimeout(resolve, 20));
          }
          return true;
        })();`,
        Object.defineProperty(check, "name", { value: "check" }),
      ),
      arg,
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
      const host = await serveSite({ gzip: true });
      const page = await open({}, host.url + (wait === "asyncify" ? "?wait=asyncify" : ""));
      try {
        await controlled(page);
        // The service worker takes what the page has loaded: no file twice, with no validators
        // from the host, and the whole visit within its budget. The icon aside: the browser
        // fetches the manifest's icon itself when it will (to tell whether the page can be
        // installed), past the service worker.
        await page.keyboard.type("1\n-3\n2\n");
        await page.waitForFunction(() => !document.getElementById("graph").hidden, null, { timeout: deadline });
        const twice = host.log.filter((name, i) => host.log.indexOf(name) !== i && name !== "icon.svg");
        assert.deepEqual(twice, []);
        assert.ok(host.sent() <= 130000, `a visit of ${host.sent()} bytes`);
        const module = wait === "jspi" ? "secondogrado.wasm" : "secondogrado-asyncify.wasm";
        const other = wait === "jspi" ? "secondogrado-asyncify.wasm" : "secondogrado.wasm";
        const shared = ["graph.js", "icon.svg", "index.html", "main.js", "manifest.webmanifest", "program.js", "tty.js", "wasi.js", "xterm.css", "xterm.js"];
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
      } finally {
        // Also where a check fails: an open host would keep the tests' process from its end.
        host.close();
        await page.context().close();
      }
    });
  }

  test("a new version replaces the old one whole at the next visit", async () => {
    const dir = await mkdtemp(path.join(tmpdir(), "secondogrado-site-"));
    await cp(siteDir, dir, { recursive: true });
    const host = await serveSite({ dir });
    const page = await open({}, host.url);
    try {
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
    } finally {
      host.close();
      await page.context().close();
      await rm(dir, { recursive: true });
    }
  });
});
