// Runs the program once on a terminal driver (tty.js): its output goes to output(bytes), its
// waits for a line or a key suspend it while the page goes on. JSPI suspends the module as
// linked; without JSPI the module must be the one transformed by binaryen's asyncify.

import { Exit, wasiImports } from "./wasi.js";

// The functions the program imports from "terminal"; suspend(f) turns an async f into one the
// program can wait on. page.columns is the terminal's width, page.equation(values) takes each
// equation reported: {a, b, c, d, roots: [the real roots shown]}.
function terminalImports(tty, page, memory, suspend) {
  const copy = (bytes, ptr) => {
    new Uint8Array(memory().buffer, ptr, bytes.length).set(bytes);
    return bytes.length;
  };
  return {
    present: () => 1,
    read_line: suspend(async (ptr, n) => copy(await tty.readLine(n), ptr)),
    read_ready: (ptr, n) => {
      const bytes = tty.readReady(n);
      return bytes === null ? -1 : copy(bytes, ptr);
    },
    read_key: suspend(() => tty.readKey()),
    columns: () => page.columns,
    equation: (a, b, c, d, n, s1, s2) => page.equation({ a, b, c, d, roots: [s1, s2].slice(0, n) }),
  };
}

function imports(module, { tty, output, ...page }, memory, suspend) {
  const decoder = new TextDecoder();
  const write = (fd, bytes) => {
    if (fd === 1) output(bytes);
    else console.warn(decoder.decode(bytes));
  };
  return {
    wasi_snapshot_preview1: wasiImports(module, memory, write),
    terminal: terminalImports(tty, page, memory, suspend),
  };
}

async function runJspi(module, options) {
  let instance = null;
  const memory = () => instance.exports.memory;
  const suspend = (f) => new WebAssembly.Suspending(f);
  instance = await WebAssembly.instantiate(module, imports(module, options, memory, suspend));
  await WebAssembly.promising(instance.exports._start)();
}

// Asyncify: a wait unwinds the program's stack into a buffer and returns to here; once the
// promise has settled, the stack is rewound and the import returns its value.
async function runAsyncify(module, options) {
  const unwinding = 1;
  const rewinding = 2;
  const size = 16384;
  let instance = null;
  let buffer = 0;
  let pending = null;
  let value;
  const memory = () => instance.exports.memory;
  const suspend = (f) => (...args) => {
    const e = instance.exports;
    if (e.asyncify_get_state() === rewinding) {
      e.asyncify_stop_rewind();
      return value;
    }
    // The buffer is taken at the first wait, once the C library has started: one taken from
    // malloc before _start left the exit handlers broken.
    if (!buffer) buffer = e.malloc(size);
    pending = f(...args);
    new Uint32Array(memory().buffer, buffer, 2).set([buffer + 8, buffer + size]);
    e.asyncify_start_unwind(buffer);
    return 0;
  };
  instance = await WebAssembly.instantiate(module, imports(module, options, memory, suspend));
  const e = instance.exports;
  for (;;) {
    e._start();
    if (e.asyncify_get_state() !== unwinding) return;
    e.asyncify_stop_unwind();
    value = await pending;
    e.asyncify_start_rewind(buffer);
  }
}

// Resolves to the program's exit status; options as terminalImports and imports take them.
export async function runProgram(module, { jspi, ...options }) {
  try {
    await (jspi ? runJspi : runAsyncify)(module, options);
    return 0;
  } catch (e) {
    if (e instanceof Exit) return e.status;
    throw e;
  }
}
