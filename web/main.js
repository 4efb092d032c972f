// The page: secondogrado in a terminal of 25 rows and as many columns as fit, up to 80. The
// program waits for a line or a key by suspending, through JavaScript Promise Integration where
// the browser has it, else in the module transformed by binaryen's asyncify (index.html chooses
// and starts the download). When it ends, its last screen stays and the button starts a new run.

import { Terminal } from "./xterm.js";
import { runProgram } from "./program.js";
import { Tty } from "./tty.js";

// The page's colours follow the system's light or dark setting, also when it changes.
const themes = {
  light: { background: "#ffffff", foreground: "#111111", cursor: "#111111", selectionBackground: "#b0c8f0" },
  dark: { background: "#000000", foreground: "#dddddd", cursor: "#dddddd", selectionBackground: "#345" },
};
const dark = matchMedia("(prefers-color-scheme: dark)");
const theme = () => themes[dark.matches ? "dark" : "light"];

function start(boot) {
  const { jspi, module } = boot;
  document.body.dataset.wait = jspi ? "jspi" : "asyncify";
  Terminal.strings.promptLabel = "Immissione nel terminale";
  Terminal.strings.tooMuchOutput = "Testo troppo lungo da leggere: scorrere le righe una per una";

  // Screen reader mode: the rows are in the accessibility tree, and the entry typed stays in the
  // input element, so it is read back. The text follows the reader's root font size.
  const rem = parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
  const terminal = new Terminal({
    cols: 80,
    rows: 25,
    convertEol: true,
    scrollback: 1000,
    screenReaderMode: true,
    fontSize: (15 * rem) / 16,
    // The font whose rows index.html keeps room for.
    fontFamily: "monospace",
    theme: theme(),
  });
  window.terminal = terminal; // the tests read the screen from here
  const display = document.getElementById("display");
  terminal.open(display);
  // The room kept for the terminal until it was there (no layout shift) is its own now.
  display.style.minHeight = "0";
  dark.addEventListener("change", () => (terminal.options.theme = theme()));
  // What the program writes is said as the description of the terminal's input (see Speech),
  // not from xterm.js's live region, which would say it late, and empty it at every key.
  terminal.element.querySelector(".live-region")?.remove();
  const speech = new Speech(document.getElementById("spoken"), terminal.textarea, [...document.querySelectorAll(".asked")]);
  const graph = document.getElementById("graph");
  // The graph's script is loaded once the first prompt is there: one more module before it
  // would make the prompt come later. A picture is drawn only while its pass lasts.
  let drawing = null;
  const draw = () => (drawing ??= import("./graph.js"));
  let pass = 0;
  const noPicture = () => {
    pass++;
    graph.hidden = true;
  };

  const again = document.getElementById("run-again");
  const state = document.getElementById("state");
  let tty = null;
  let running = false;
  terminal.onData((text) => tty?.input(text));
  listenToInputEvents(terminal, (text) => tty?.input(text));
  terminal.attachCustomKeyEventHandler((e) => terminalKeeps(e, running, tty?.waiting?.key === true, terminal));

  // After each output the cursor's row is scrolled into view, with the menu above it, also where
  // an on-screen keyboard leaves little room.
  const reveal = () => {
    if (document.activeElement !== terminal.textarea) return;
    terminal.element.querySelector(".xterm-rows")?.children[terminal.buffer.active.cursorY]?.scrollIntoView({ block: "nearest" });
  };
  const show = (text) => terminal.write(text, reveal);
  // Where the graph comes below the terminal (a phone), the page scrolls to show at least its
  // upper half, as far as the cursor's row and the menu above it stay in view.
  const showGraph = () => {
    const rows = terminal.element.querySelector(".xterm-rows")?.children;
    const menu = rows?.[Math.max(0, terminal.buffer.active.cursorY - 2)]?.getBoundingClientRect();
    const box = graph.getBoundingClientRect();
    const wanted = Math.min(box.bottom, box.top + box.height / 2 + 40) - innerHeight;
    const room = menu ? menu.top : 0;
    if (wanted > 0 && room > 0) scrollBy({ top: Math.min(wanted, room), behavior: "instant" });
  };

  // As many columns as the page's width holds, up to 80, found when a run starts and kept for
  // the whole run, as a console's size is; the texts wrap as on any narrow console.
  function fit() {
    const cell = terminal.element.querySelector(".xterm-screen").getBoundingClientRect().width / terminal.cols;
    const style = getComputedStyle(display);
    const edges = ["paddingLeft", "paddingRight", "borderLeftWidth", "borderRightWidth"];
    const room = display.parentElement.clientWidth - edges.reduce((sum, side) => sum + parseFloat(style[side]), 0);
    const cols = Math.max(20, Math.min(80, Math.floor(room / cell)));
    if (cell > 0 && cols !== terminal.cols) terminal.resize(cols, terminal.rows);
  }

  // The keys go to the terminal once its first prompt is described: a screen reader that takes
  // the page in slowly (a busy machine) then says the prompt with the terminal's name whenever
  // the focus comes, where a prompt described after the focus may go unsaid. Keys typed before
  // are kept by the page's first script and given to the terminal then.
  let first = true;
  const focusAtFirstPrompt = () => {
    if (!first) return;
    first = false;
    speech.after(() => {
      tty?.input(boot.takeEarlyKeys());
      terminal.focus();
    });
  };
  async function run() {
    running = true;
    again.disabled = true;
    state.textContent = "";
    delete document.body.dataset.status;
    fit();
    terminal.reset();
    noPicture();
    // Backspace at the first column goes back to the end of the row above: an entry may be
    // longer than a row.
    terminal.write("\x1b[?45h");
    tty = new Tty(show);
    // The program's waits, seen from the page: what it asks is described on the input element,
    // and Space at the menu starts a pass without a picture.
    const waits = {
      readLine: (n) => (speech.waits(), draw(), focusAtFirstPrompt(), tty.readLine(n)),
      readReady: (n) => tty.readReady(n),
      readKey: async () => {
        speech.waits();
        const key = await tty.readKey();
        if (key === 32) {
          noPicture();
          speech.clear();
        }
        return key;
      },
    };
    let status;
    try {
      status = await runProgram(await module, {
        jspi,
        tty: waits,
        columns: terminal.cols,
        output: (bytes) => {
          show(bytes);
          speech.hear(bytes);
        },
        equation: (values) => {
          const now = pass;
          const drawn = draw().then(({ drawEquation }) => {
            if (now !== pass) return "";
            drawEquation(graph, values);
            showGraph();
            return graph.querySelector("figcaption").textContent;
          });
          // The picture's words are said after the report, before the menu.
          speech.picture(drawn.catch(() => ""));
        },
      });
    } catch (e) {
      console.error(e);
      terminal.write(`\r\n[${e}]`);
      status = 1;
    }
    // The last screen stays without its cursor; keys typed from now on change nothing.
    tty.close();
    terminal.write("\x1b[?25l");
    running = false;
    speech.ended();
    state.textContent = "Programma terminato. Tab porta al pulsante Ricomincia.";
    document.body.dataset.status = String(status);
    again.disabled = false;
  }

  const restart = () => {
    speech.clear();
    terminal.focus();
    run();
  };
  again.addEventListener("click", restart);
  // Enter starts the run at its keydown, where every browser gets it (Firefox driven over
  // WebDriver BiDi makes no click of it); the keypress that would click too is not made.
  again.addEventListener("keydown", (e) => {
    if (e.key !== "Enter" || again.disabled) return;
    e.preventDefault();
    restart();
  });
  run();
  // Offline use from the next visit on, once this one has what it needs.
  module.then(() => navigator.serviceWorker?.register(`sw.js?module=${boot.file}`)).catch(() => {});
}

// The keys the terminal takes: those the line editor and the dialogue use. Printable keys (with
// AltGr too), Enter, Backspace, Tab and Ctrl+U, Ctrl+D; where the program waits for its key,
// every key without Ctrl, Alt or Meta, and Ctrl+C without a selection. Every other key is the
// browser's: its shortcuts, Ctrl+V and Shift+Insert to paste, Ctrl+C to copy a selection.
function terminalKeeps(e, running, menu, terminal) {
  // Shift+Tab leaves the terminal (the browser moves the focus back) rather than reaching the
  // program; after the end Tab leaves it too, to the button.
  if (e.key === "Tab") return running && !e.shiftKey && !e.ctrlKey && !e.altKey && !e.metaKey;
  if ((e.ctrlKey || e.altKey || e.metaKey) && !e.getModifierState("AltGraph")) {
    if (!e.ctrlKey || e.altKey || e.metaKey) return false;
    const key = e.key.toLowerCase();
    return key === "u" || key === "d" || (key === "c" && menu && !terminal.hasSelection());
  }
  if (e.shiftKey && e.key === "Insert") return false;
  return menu || e.key.length === 1 || ["Enter", "Backspace", "Dead", "Process", "Unidentified", "AltGraph"].includes(e.key);
}

// What is said: each block the program writes before it waits (the prompt, or the report with
// the picture's words and the menu) becomes the description of the terminal's input, so a
// screen reader says it at once, and says it again when the keys come back to the terminal.
// Said so, it is said once and without the wait of a live region (Orca drops a live region's
// words when a key comes within a tenth of a second), and a block that quick typing has passed
// is not said late. The menu is said without its frame of asterisks. The blocks are also kept,
// one paragraph each, in a log (not live) for reading back, emptied at each new pass and run.
class Speech {
  constructor(region, input, holders) {
    this.region = region;
    this.input = input;
    // Two holders of the description, used in turn: a block like the one before (a: asked
    // again) is a new description too.
    this.holders = holders;
    this.turn = 0;
    this.decoder = new TextDecoder();
    this.text = ""; // written since the last wait
    this.words = null; // the picture's words, a promise, until the menu comes
    this.changes = Promise.resolve();
  }

  hear(bytes) {
    this.text += this.decoder.decode(bytes, { stream: true });
  }

  picture(words) {
    this.words = words;
  }

  // The block written since the last wait, as lines; the picture's words before the menu.
  lines() {
    const lines = [];
    for (const raw of this.text.replace(/\x1b\[[0-9;?]*[A-Za-z]/g, "").split("\n")) {
      const menu = /^\*\s+(.+?)\s+\*\s+(.+)$/.exec(raw.trim());
      if (menu && this.words) {
        lines.push(this.words);
        this.words = null;
      }
      const line = (menu ? `${menu[1]}: ${menu[2]}` : raw).replace(/\s+/g, " ").trim();
      if (line !== "") lines.push(line);
    }
    this.text = "";
    return lines;
  }

  // The program waits: its block is kept in the log, in order, and said unless the program has
  // gone on meanwhile (quick typing), which the picture's words may take a moment to allow.
  waits() {
    const turn = ++this.turn;
    const lines = this.lines();
    this.after(async () => {
      const said = (await Promise.all(lines)).filter((l) => l !== "");
      if (said.length === 0) return;
      const block = document.createElement("p");
      for (const [i, line] of said.entries()) block.append(...(i > 0 ? [document.createElement("br")] : []), line);
      this.region.append(block);
      if (turn === this.turn) this.describe(said.map((l) => (/[.:;!?]$/.test(l) ? l : l + ".")).join(" ").replace(/\.$/, ""));
    });
  }

  // Each change of the log and of the description after the ones before.
  after(change) {
    this.changes = this.changes.then(change).catch((e) => console.error(e));
  }

  describe(text) {
    const holder = this.holders[this.turn % 2];
    holder.textContent = text;
    this.input.setAttribute("aria-describedby", holder.id);
  }

  // The program has ended: nothing is asked.
  ended() {
    this.lines();
    this.turn++;
    this.after(() => this.describe(""));
  }

  // A new pass or run: the log starts afresh.
  clear() {
    this.lines();
    this.words = null;
    this.turn++;
    this.after(() => this.region.replaceChildren());
  }
}

// Text that an on-screen keyboard sends comes as input events without a key's keypress. In
// screen reader mode xterm.js leaves those to the screen reader and drops them, so they are
// taken here; a key that xterm.js has already sent is not sent again. They are taken before
// the input: Chromium splits inserted text at a line break and drops the break from the input
// event, and a line break is Enter.
function listenToInputEvents(terminal, send) {
  const area = terminal.textarea;
  let keyed = false; // a key of the keyboard has been handled since the last key was released
  area.addEventListener("keydown", (e) => (keyed = e.keyCode !== 229 && e.key !== "Unidentified"));
  area.addEventListener("keypress", () => (keyed = true));
  area.addEventListener("keyup", () => (keyed = false));
  area.addEventListener("beforeinput", (e) => {
    if (keyed || e.isComposing) return;
    if (e.inputType === "insertText" && e.data) send(e.data.replace(/\r?\n/g, "\r"));
    else if (e.inputType === "insertLineBreak") send("\r");
    else if (e.inputType === "deleteContentBackward") send("\x7f");
  });
}

const boot = window.secondogrado; // absent where index.html found that the page cannot run
if (boot) start(boot);
