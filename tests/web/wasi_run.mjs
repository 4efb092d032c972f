// Runs the web build's module under node's WASI on this process's standard input and output,
// with the page's terminal functions answering "no terminal", so there is no keyboard and no
// clear. Ends with the program's status.
//   node --no-warnings tests/web/wasi_run.mjs build-web/site/secondogrado.wasm
import { readFile } from "node:fs/promises";
import { WASI } from "node:wasi";

const path = process.argv[2];
const wasi = new WASI({ version: "preview1", args: [path], env: {}, returnOnExit: true });
const module = await WebAssembly.compile(await readFile(path));
const noTerminal = {
  present: () => 0,
  read_line: () => 0,
  read_ready: () => 0,
  read_key: () => -1,
  columns: () => 0,
  equation: () => {},
};
const instance = await WebAssembly.instantiate(module, {
  ...wasi.getImportObject(),
  terminal: noTerminal,
});
process.exitCode = wasi.start(instance);
