// The page: secondogrado in an 80x25 terminal. The program waits for a line or a key by
// suspending, through JavaScript Promise Integration where the browser has it, else in the
// module transformed by binaryen's asyncify. When it ends, its last screen stays and the button
// starts a new run.

import { Terminal } from "./xterm.mjs";
import { hasJspi, runProgram } from "./program.js";
import { Tty } from "./tty.js";

// ?wait=asyncify takes the asyncify module even where JSPI is there, so both can be tried.
const jspi = hasJspi && new URLSearchParams(location.search).get("wait") !== "asyncify";
document.body.dataset.wait = jspi ? "jspi" : "asyncify";
const moduleFile = jspi ? "secondogrado.wasm" : "secondogrado-asyncify.wasm";
// Compiled from the bytes rather than streamed, so no server needs to send the wasm MIME type.
const compiled = fetch(moduleFile)
  .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(`${moduleFile}: ${r.status}`))))
  .then((bytes) => WebAssembly.compile(bytes));

const terminal = new Terminal({ cols: 80, rows: 25, convertEol: true, scrollback: 1000 });
window.terminal = terminal; // the tests read the screen from here
terminal.open(document.getElementById("display"));
terminal.focus();

const again = document.getElementById("run-again");
let tty = null;
terminal.onData((text) => tty?.input(text));

async function run() {
  again.disabled = true;
  delete document.body.dataset.status;
  terminal.reset();
  // Backspace at the first column goes back to the end of the row above: an entry may be
  // longer than a row.
  terminal.write("\x1b[?45h");
  tty = new Tty((text) => terminal.write(text));
  let status;
  try {
    status = await runProgram(await compiled, {
      jspi,
      tty,
      output: (bytes) => terminal.write(bytes),
    });
  } catch (e) {
    console.error(e);
    terminal.write(`\r\n[${e}]`);
    status = 1;
  }
  // The last screen stays; keys typed from now on change nothing.
  tty.close();
  document.body.dataset.status = String(status);
  again.disabled = false;
}

again.addEventListener("click", () => {
  terminal.focus();
  run();
});
run();
