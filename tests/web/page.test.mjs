// The page in headless Chromium, typed into as a person would; the screen is read back from the
// page's xterm.js Terminal (window.terminal). Every case runs with both ways of waiting: JSPI,
// and the asyncify module that browsers without JSPI get.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { launchChromium } from "./site.mjs";
import { deadline, withSiteAndBrowser } from "./suite.mjs";
import { banner, menu } from "./texts.mjs";

let server;
let browser;
withSiteAndBrowser(launchChromium, (s, b) => ([server, browser] = [s, b]));

// The visible rows without blanks at their ends (an erased character leaves a blank), without the empty rows at the bottom, and the cursor (row
// and column from 0), once everything written to the terminal so far has been shown.
function readScreen(page) {
  return page.evaluate(async () => {
    const t = window.terminal;
    await new Promise((resolve) => t.write("", resolve));
    const b = t.buffer.active;
    const rows = [];
    for (let i = 0; i < t.rows; i++) rows.push(b.getLine(b.viewportY + i).translateToString(true).replace(/ +$/, ""));
    while (rows.length > 0 && rows[rows.length - 1] === "") rows.pop();
    return { rows, cursor: [b.baseY + b.cursorY - b.viewportY, b.cursorX] };
  });
}

// Waits until the screen is exactly `rows` with the cursor at `cursor`; on the deadline, the
// assertion shows the screen there was.
async function expectScreen(page, rows, cursor) {
  const want = { rows, cursor };
  try {
    await page.waitForFunction(
      (w) => {
        const t = window.terminal;
        const b = t.buffer.active;
        const got = [];
        for (let i = 0; i < t.rows; i++) got.push(b.getLine(b.viewportY + i).translateToString(true).replace(/ +$/, ""));
        while (got.length > 0 && got[got.length - 1] === "") got.pop();
        const at = [b.baseY + b.cursorY - b.viewportY, b.cursorX];
        return JSON.stringify({ rows: got, cursor: at }) === JSON.stringify(w);
      },
      want,
      { timeout: deadline, polling: 20 },
    );
  } catch (e) {
    if (!/Timeout/i.test(String(e))) throw e;
  }
  assert.deepEqual(await readScreen(page), want);
}

const terminalHasFocus = (page) =>
  page.evaluate(() => document.activeElement === window.terminal.textarea);

async function ended(page) {
  await page.waitForFunction(() => document.body.dataset.status !== undefined, null, { timeout: deadline });
  return page.evaluate(() => document.body.dataset.status);
}

// A fresh page with the first prompt shown.
async function open(wait) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(server.url + (wait === "asyncify" ? "?wait=asyncify" : ""));
  await expectScreen(page, [...banner, "a:"], [4, 2]);
  assert.equal(await page.evaluate(() => document.body.dataset.wait), wait);
  assert.equal(await terminalHasFocus(page), true);
  page.errors = errors;
  return page;
}

const solved = (entries, report) => [
  ...banner,
  `a:${entries[0]}`,
  `b:${entries[1]}`,
  `c:${entries[2]}`,
  ...report,
  ...menu,
];

for (const wait of ["jspi", "asyncify"]) {
  describe(`page with ${wait}`, { concurrency: 4 }, () => {
    test("the worked example, row by row; Escape ends and the screen stays", async () => {
      const page = await open(wait);
      await page.keyboard.type("1\n-3\n2\n");
      const screen = solved(
        ["1", "-3", "2"],
        ["d=1.000000", "d>0 -> s1<>s2 s1=(-b-sqrt(d))/(2*a) s2=(-b+sqrt(d))/(2*a)", "s1=1.000000", "s2=2.000000"],
      );
      await expectScreen(page, screen, [14, 0]);
      assert.equal(await page.isDisabled("#run-again"), true);
      await page.keyboard.press("Escape");
      assert.equal(await ended(page), "0");
      // Keys after the end change nothing.
      await page.keyboard.type("1\n ");
      await page.keyboard.press("Backspace");
      assert.deepEqual(await readScreen(page), { rows: screen, cursor: [14, 0] });
      assert.equal(await page.isDisabled("#run-again"), false);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });

    const cases = [
      ["5 1 .05: complex", ["5", "1", ".05"], ["d=0.000000", "d<0 -> Sol.complesse"]],
      [
        "1 .2 .01: two roots",
        ["1", ".2", ".01"],
        ["d=0.000000", "d>0 -> s1<>s2 s1=(-b-sqrt(d))/(2*a) s2=(-b+sqrt(d))/(2*a)", "s1=-0.100000", "s2=-0.100000"],
      ],
      ["1 2 1: one root", ["1", "2", "1"], ["d=0.000000", "d=0 -> s1=s2=(-b-sqrt(d))/(2*a)", "s1=s2=-1.000000"]],
    ];
    for (const [name, entries, report] of cases) {
      test(name, async () => {
        const page = await open(wait);
        await page.keyboard.type(entries.join("\n") + "\n");
        const rows = solved(entries, report);
        await expectScreen(page, rows, [rows.length, 0]);
        await page.context().close();
      });
    }

    test("a is asked again after 0, a letter and an empty line", async () => {
      const page = await open(wait);
      await page.keyboard.type("0\nx\n\n-1\n0\n4\n");
      const rows = [...banner, "a:0", "a:x", "a:", "a:-1", "b:0", "c:4", "d=16.000000",
        "d>0 -> s1<>s2 s1=(-b-sqrt(d))/(2*a) s2=(-b+sqrt(d))/(2*a)", "s1=2.000000", "s2=-2.000000", ...menu];
      await expectScreen(page, rows, [rows.length, 0]);
      await page.context().close();
    });

    test("Backspace edits the entry and leaves the prompt alone", async () => {
      const page = await open(wait);
      await page.keyboard.press("Backspace");
      await page.keyboard.press("Backspace");
      await expectScreen(page, [...banner, "a:"], [4, 2]);
      await page.keyboard.type("72");
      await page.keyboard.press("Backspace");
      await page.keyboard.press("Backspace");
      await page.keyboard.press("Backspace");
      await page.keyboard.type("1\n-3");
      await page.keyboard.press("Backspace");
      await expectScreen(page, [...banner, "a:1", "b:-"], [5, 3]);
      await page.keyboard.type("2\n1\n");
      await expectScreen(page, solved(["1", "-2", "1"], ["d=0.000000", "d=0 -> s1=s2=(-b-sqrt(d))/(2*a)", "s1=s2=1.000000"]), [13, 0]);
      await page.context().close();
    });

    test("Backspace and Ctrl-U go back over the row boundary of a long entry", async () => {
      const page = await open(wait);
      await page.keyboard.type("9".repeat(85)); // 78 on the prompt's row, 7 on the next
      for (let i = 0; i < 10; i++) await page.keyboard.press("Backspace");
      await expectScreen(page, [...banner, "a:" + "9".repeat(75)], [4, 77]);
      await page.keyboard.type("9".repeat(5));
      await page.keyboard.press("Control+U");
      await expectScreen(page, [...banner, "a:"], [4, 2]);
      await page.keyboard.type("1\n");
      await expectScreen(page, [...banner, "a:1", "b:"], [5, 2]);
      await page.context().close();
    });

    test("pasted lines are taken one entry each", async () => {
      const page = await open(wait);
      await page.evaluate(() => window.terminal.paste("1\n-3\r\n2\n"));
      await expectScreen(
        page,
        solved(["1", "-3", "2"], ["d=1.000000", "d>0 -> s1<>s2 s1=(-b-sqrt(d))/(2*a) s2=(-b+sqrt(d))/(2*a)", "s1=1.000000", "s2=2.000000"]),
        [14, 0],
      );
      await page.context().close();
    });

    test("characters left pending are taken by the next pass (2.5e1)", async () => {
      const page = await open(wait);
      await page.keyboard.type("1\n-3\n2.5e1\n");
      const rows = solved(["1", "-3", "2.5e1"], ["d=-1.000000", "d<0 -> Sol.complesse"]);
      await expectScreen(page, rows, [rows.length, 0]);
      // Space: a new pass on a cleared screen, whose a takes the pending 1 without waiting.
      await page.keyboard.press(" ");
      await expectScreen(page, [...banner, "a:b:"], [4, 4]);
      await page.context().close();
    });

    test("Space clears the screen and starts a new pass", async () => {
      const page = await open(wait);
      await page.keyboard.type("1\n2\n1\n");
      await expectScreen(page, solved(["1", "2", "1"], ["d=0.000000", "d=0 -> s1=s2=(-b-sqrt(d))/(2*a)", "s1=s2=-1.000000"]), [13, 0]);
      await page.keyboard.press(" ");
      await expectScreen(page, [...banner, "a:"], [4, 2]);
      await page.keyboard.type("1\n0\n-4\n");
      await expectScreen(page, solved(["1", "0", "-4"], ["d=16.000000", "d>0 -> s1<>s2 s1=(-b-sqrt(d))/(2*a) s2=(-b+sqrt(d))/(2*a)", "s1=-2.000000", "s2=2.000000"]), [14, 0]);
      await page.context().close();
    });

    // Each other key ends the program, read whole: an escape sequence or a character of
    // several bytes leaves nothing behind.
    const keys = [
      ["a letter", (p) => p.keyboard.press("q")],
      ["Enter", (p) => p.keyboard.press("Enter")],
      ["an arrow", (p) => p.keyboard.press("ArrowUp")],
      ["a function key", (p) => p.keyboard.press("F5")],
      ["a character of two bytes", (p) => p.keyboard.insertText("è")],
    ];
    for (const [name, press] of keys) {
      test(`another key ends the program: ${name}`, async () => {
        const page = await open(wait);
        await page.keyboard.type("1\n2\n1\n");
        const rows = solved(["1", "2", "1"], ["d=0.000000", "d=0 -> s1=s2=(-b-sqrt(d))/(2*a)", "s1=s2=-1.000000"]);
        await expectScreen(page, rows, [13, 0]);
        await press(page);
        assert.equal(await ended(page), "0");
        assert.deepEqual(await readScreen(page), { rows, cursor: [13, 0] });
        await page.context().close();
      });
    }

    test("Ctrl-D at an empty entry ends the input and the program", async () => {
      const page = await open(wait);
      await page.keyboard.type("1");
      await page.keyboard.press("Control+D"); // not at an empty entry: nothing happens
      await page.keyboard.press("Backspace");
      await page.keyboard.press("Control+D");
      assert.equal(await ended(page), "0");
      await expectScreen(page, [...banner, "a:"], [5, 0]);
      await page.context().close();
    });

    test("the button starts a new run, with the keyboard on the terminal", async () => {
      const page = await open(wait);
      await page.keyboard.type("1\n-3\n2\n");
      await page.keyboard.press("x");
      assert.equal(await ended(page), "0");
      await page.click("#run-again");
      await expectScreen(page, [...banner, "a:"], [4, 2]);
      assert.equal(await terminalHasFocus(page), true);
      assert.equal(await page.isDisabled("#run-again"), true);
      await page.keyboard.type("1\n2\n1\n");
      await expectScreen(page, solved(["1", "2", "1"], ["d=0.000000", "d=0 -> s1=s2=(-b-sqrt(d))/(2*a)", "s1=s2=-1.000000"]), [13, 0]);
      await page.keyboard.press("Escape");
      assert.equal(await ended(page), "0");
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  });
}
