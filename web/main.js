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
    theme: theme(),
  });
  window.terminal = terminal; // the tests read the screen from here
  const display = document.getElementById("display");
  terminal.open(display);
  // The room kept for the terminal until it was there (no layout shift) is its own now.
  display.style.minHeight = "0";
  dark.addEventListener("change", () => (terminal.options.theme = theme()));
  // What the program writes is spoken from the page's own live region (see Speech): xterm.js's
  // would say it late, and empty it at every key.
  terminal.element.querySelector(".live-region")?.remove();
  const speech = new Speech(document.getElementById("spoken"), document.getElementById("asked"));
  terminal.textarea.setAttribute("aria-describedby", "asked");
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

  let early = boot.takeEarlyKeys();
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
    tty.input(early);
    early = "";
    // The program's waits, seen from the page: what it asks is described on the input element,
    // and Space at the menu starts a pass without a picture.
    const waits = {
      readLine: (n) => (speech.asks(1), draw(), tty.readLine(n)),
      readReady: (n) => tty.readReady(n),
      readKey: async () => {
        speech.asks(2);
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
          draw().then(({ drawEquation }) => now === pass && drawEquation(graph, values));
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
    speech.asks(0);
    state.textContent = "Programma terminato. Tab porta al pulsante Ricomincia.";
    document.body.dataset.status = String(status);
    again.disabled = false;
  }

  const restart = () => {
    terminal.focus();
    run();
  };
  again.addEventListener("click", restart);
  speech.clear();
  // Enter starts the run at its keydown, where every browser gets it (Firefox driven over
  // WebDriver BiDi makes no click of it); the keypress that would click too is not made.
  again.addEventListener("keydown", (e) => {
    if (e.key !== "Enter" || again.disabled) return;
    e.preventDefault();
    restart();
  });
  terminal.focus();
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

// The page's live region: the lines the program writes, as soon as they are written (the
// prompt too, before its line is ended), added in one paragraph per write, one line a row: a
// screen reader that hears of several paragraphs added at once says only the last. Kept until a
// new pass; the menu said without its frame of asterisks. A
// first visit's text waits until a moment after the page has loaded: a screen reader forgets
// what live regions said before it has taken in the loaded page. What is asked now describes
// the input element.
class Speech {
  constructor(region, asked) {
    this.region = region;
    this.asked = asked;
    this.decoder = new TextDecoder();
    this.text = ""; // written, not yet split into lines
    this.lines = []; // the last lines, for what is asked
    this.pending = []; // lines to add once the page has loaded
    this.loaded = document.readyState === "complete";
    const loaded = () => setTimeout(() => ((this.loaded = true), this.say()), 500);
    if (!this.loaded) addEventListener("load", loaded, { once: true });
  }

  hear(bytes) {
    if (this.text === "") queueMicrotask(() => this.take());
    this.text += this.decoder.decode(bytes, { stream: true });
  }

  // The text heard so far, as lines: the program has written all it will before it waits.
  take() {
    for (const raw of this.text.replace(/\x1b\[[0-9;?]*[A-Za-z]/g, "").split("\n")) {
      const line = raw.replace(/^\*\s+(.+?)\s+\*\s+(.+)$/, "$1: $2").replace(/\s+/g, " ").trim();
      if (line === "") continue;
      this.pending.push(line);
      this.lines = [...this.lines.slice(-1), line];
    }
    this.text = "";
    this.say();
  }

  say() {
    if (!this.loaded || this.pending.length === 0) return;
    const block = document.createElement("p");
    for (const [i, line] of this.pending.splice(0).entries()) block.append(...(i > 0 ? [document.createElement("br")] : []), line);
    this.region.append(block);
  }

  // The last n lines are what the program asks now (none once it has ended).
  asks(n) {
    this.take();
    this.asked.textContent = n === 0 ? "" : this.lines.slice(-n).join(". ");
  }

  clear() {
    this.take();
    this.region.replaceChildren();
    this.lines = [];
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
