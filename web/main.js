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

  // Screen reader mode: the rows are in the accessibility tree and what the program writes goes
  // to a live region; the entry typed stays in the input element, so it is read back.
  const terminal = new Terminal({
    cols: 80,
    rows: 25,
    convertEol: true,
    scrollback: 1000,
    screenReaderMode: true,
    theme: theme(),
  });
  window.terminal = terminal; // the tests read the screen from here
  const display = document.getElementById("display");
  terminal.open(display);
  dark.addEventListener("change", () => (terminal.options.theme = theme()));

  const again = document.getElementById("run-again");
  const state = document.getElementById("state");
  let tty = null;
  let running = false;
  terminal.onData((text) => tty?.input(text));
  listenToInputEvents(terminal, (text) => tty?.input(text));

  // Shift+Tab leaves the terminal (the browser moves the focus back) rather than reaching the
  // program; after the end Tab leaves it too, to the button.
  terminal.attachCustomKeyEventHandler(
    (e) => !(e.key === "Tab" && (e.shiftKey || !running) && !e.ctrlKey && !e.altKey && !e.metaKey),
  );

  // As many columns as the page's width holds, up to 80, found when a run starts and kept for
  // the whole run, as a console's size is; the texts wrap as on any narrow console.
  function fit() {
    const cell = terminal.element.querySelector(".xterm-screen").getBoundingClientRect().width / terminal.cols;
    const style = getComputedStyle(display);
    const room = display.parentElement.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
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
    // Backspace at the first column goes back to the end of the row above: an entry may be
    // longer than a row.
    terminal.write("\x1b[?45h");
    tty = new Tty((text) => terminal.write(text));
    tty.input(early);
    early = "";
    let status;
    try {
      status = await runProgram(await module, { jspi, tty, output: (bytes) => terminal.write(bytes) });
    } catch (e) {
      console.error(e);
      terminal.write(`\r\n[${e}]`);
      status = 1;
    }
    // The last screen stays without its cursor; keys typed from now on change nothing.
    tty.close();
    terminal.write("\x1b[?25l");
    running = false;
    state.textContent = "Programma terminato. Tab porta al pulsante Ricomincia.";
    document.body.dataset.status = String(status);
    again.disabled = false;
  }

  const restart = () => {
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
  terminal.focus();
  run();
  // Offline use from the next visit on, once this one has what it needs.
  module.then(() => navigator.serviceWorker?.register(`sw.js?module=${boot.file}`)).catch(() => {});
}

// Text that an on-screen keyboard sends comes as input events without a key's keypress. In
// screen reader mode xterm.js leaves those to the screen reader and drops them, so they are
// taken here; a key that xterm.js has already sent is not sent again.
function listenToInputEvents(terminal, send) {
  const area = terminal.textarea;
  let keyed = false; // a key of the keyboard has been handled since the last key was released
  area.addEventListener("keydown", (e) => (keyed = e.keyCode !== 229 && e.key !== "Unidentified"));
  area.addEventListener("keypress", () => (keyed = true));
  area.addEventListener("keyup", () => (keyed = false));
  area.addEventListener("input", (e) => {
    if (keyed || e.isComposing) return;
    if (e.inputType === "insertText" && e.data) send(e.data);
    else if (e.inputType === "insertLineBreak") send("\r");
    else if (e.inputType === "deleteContentBackward") send("\x7f");
  });
}

const boot = window.secondogrado; // absent where index.html found that the page cannot run
if (boot) start(boot);
