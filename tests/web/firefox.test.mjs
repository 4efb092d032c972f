// The page's main cases in headless Firefox ESR, over WebDriver BiDi, with the way of waiting
// that Firefox has (JSPI or asyncify) and with asyncify forced.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { keys, launchFirefox } from "./firefox.mjs";
import { deadline, withSiteAndBrowser } from "./suite.mjs";
import { banner, menu, twoRoots, worked } from "./texts.mjs";

let server;
let firefox;
withSiteAndBrowser(launchFirefox, (s, b) => ([server, firefox] = [s, b]));

// The screen's rows without blanks at their ends and empty rows at the bottom, as JSON, once
// everything written so far has been shown; null before the terminal is there.
const screen = `new Promise((resolve) => {
  const t = window.terminal;
  if (!t) return resolve(null);
  t.write("", () => {
    const b = t.buffer.active;
    const rows = [];
    for (let i = 0; i < t.rows; i++) rows.push(b.getLine(b.viewportY + i).translateToString(true).replace(/ +$/, ""));
    while (rows.length > 0 && rows[rows.length - 1] === "") rows.pop();
    resolve(rows);
  });
})`;

// Waits in the page until expression (JSON) equals want; then asserts it, which shows what
// there was on the deadline.
async function expect(expression, want) {
  await firefox.evaluate(`(async () => {
    const end = Date.now() + ${deadline};
    while (JSON.stringify(await (${expression})) !== ${JSON.stringify(JSON.stringify(want))} && Date.now() < end)
      await new Promise((resolve) => setTimeout(resolve, 20));
  })()`);
  assert.deepEqual(await firefox.evaluate(expression), want);
}

const status = "document.body.dataset.status ?? null";
const focused = `document.activeElement === window.terminal.textarea ? "terminal" : document.activeElement.id`;

// The cases share the one tab, so they run one after the other.
const wait = await (async () => {
  const probe = await launchFirefox();
  try {
    return await probe.evaluate("typeof WebAssembly.Suspending === 'function' && typeof WebAssembly.promising === 'function'");
  } finally {
    await probe.close();
  }
})();

for (const query of wait ? ["", "?wait=asyncify"] : [""]) {
  describe(`Firefox ${query || "as it is"}`, () => {
    async function open() {
      await firefox.navigate(server.url + query);
      await expect(screen, [...banner, "a:"]);
      assert.equal(await firefox.evaluate("document.body.dataset.wait"), query || !wait ? "asyncify" : "jspi");
      assert.equal(await firefox.evaluate(focused), "terminal");
    }

    test("the worked example; Escape ends and the screen stays", async () => {
      await open();
      await firefox.type("1\n-3\n2\n");
      await expect(screen, worked);
      await firefox.type(keys.Escape);
      await expect(status, "0");
      await firefox.type("1\n");
      await expect(screen, worked);
    });

    test("Backspace edits the entry; Space starts a new pass", async () => {
      await open();
      await firefox.type("72" + keys.Backspace + keys.Backspace + keys.Backspace + "1\n2\n1\n");
      await expect(screen, [...banner, "a:1", "b:2", "c:1", "d=0.000000", "d=0 -> s1=s2=(-b-sqrt(d))/(2*a)", "s1=s2=-1.000000", ...menu]);
      await firefox.type(" ");
      await expect(screen, [...banner, "a:"]);
      await firefox.type("5\n1\n.05\n");
      await expect(screen, [...banner, "a:5", "b:1", "c:.05", "d=0.000000", "d<0 -> Sol.complesse", ...menu]);
    });

    test("keyboard alone: Shift+Tab leaves, after the end Tab and Enter start a new run", async () => {
      await open();
      await firefox.type(keys.Tab, [keys.Shift]);
      assert.notEqual(await firefox.evaluate(focused), "terminal");
      await firefox.type(keys.Tab);
      await expect(focused, "terminal");
      await firefox.type("1\n-3\n2\nq");
      await expect(status, "0");
      await firefox.type(keys.Tab);
      await expect(focused, "run-again");
      await firefox.type(keys.Enter);
      await expect(screen, [...banner, "a:"]);
      await expect(focused, "terminal");
      await firefox.type("1\n-3\n2\n");
      await expect(screen, worked);
    });
  });
}

// Forced colours (the system's colours always, as a high contrast theme has them): the screen
// reader's copy of the rows stays unseen and the cursor shows.
test("Firefox with forced colours", async () => {
  const forced = await launchFirefox({ "browser.display.document_color_use": 2 });
  try {
    await forced.navigate(server.url);
    // A key first: until one comes, headless Firefox draws no cursor.
    await forced.type("1");
    await forced.evaluate(`(async () => {
      const end = Date.now() + ${deadline};
      const ready = () =>
        document.querySelector(".xterm-accessibility-tree")?.textContent.includes("a:") &&
        document.querySelector(".xterm-rows .xterm-cursor");
      while (!ready() && Date.now() < end)
        await new Promise((resolve) => setTimeout(resolve, 20));
    })()`);
    const look = await forced.evaluate(`(() => {
      const style = (s) => getComputedStyle(document.querySelector(s));
      return {
        forced: matchMedia("(forced-colors: active)").matches,
        rows: style(".xterm-accessibility-tree").color,
        screen: style(".xterm-viewport").backgroundColor,
        // A block where the page has the focus, else an outline.
        cursor: [style(".xterm-rows .xterm-cursor").backgroundColor, style(".xterm-rows .xterm-cursor").outlineStyle,
          style(".xterm-rows .xterm-cursor").outlineColor],
      };
    })()`);
    assert.equal(look.forced, true);
    assert.equal(look.rows, "rgba(0, 0, 0, 0)");
    const [block, outline, edge] = look.cursor;
    assert.ok(block !== look.screen || (outline === "solid" && edge !== look.screen), JSON.stringify(look));
  } finally {
    await forced.close();
  }
});
