// The little of WASI (preview 1) that the program uses in the page: standard output and error,
// no arguments, no environment, and the exit. Standard input is read through the terminal's own
// functions instead, so a read of it here is end of input.

const SUCCESS = 0;
const EBADF = 8;
const ENOSYS = 52;
const ESPIPE = 70;

// Thrown by proc_exit to leave the program at once, as exit() does.
export class Exit extends Error {
  constructor(status) {
    super(`exit ${status}`);
    this.status = status;
  }
}

// memory() gives the program's memory (it may grow, so it is asked each time); output(fd, bytes)
// takes what the program writes to descriptor 1 or 2.
export function wasiImports(module, memory, output) {
  const view = () => new DataView(memory().buffer);
  const own = {
    fd_write(fd, iovs, count, written) {
      if (fd !== 1 && fd !== 2) return EBADF;
      const v = view();
      let total = 0;
      for (let i = 0; i < count; i++) {
        const ptr = v.getUint32(iovs + 8 * i, true);
        const len = v.getUint32(iovs + 8 * i + 4, true);
        output(fd, new Uint8Array(memory().buffer, ptr, len).slice());
        total += len;
      }
      v.setUint32(written, total, true);
      return SUCCESS;
    },
    fd_read(fd, iovs, count, read) {
      if (fd !== 0) return EBADF;
      view().setUint32(read, 0, true);
      return SUCCESS;
    },
    fd_seek: () => ESPIPE,
    fd_close: () => SUCCESS,
    fd_fdstat_get: () => EBADF,
    fd_prestat_get: () => EBADF,
    args_sizes_get(argc, size) {
      view().setUint32(argc, 0, true);
      view().setUint32(size, 0, true);
      return SUCCESS;
    },
    args_get: () => SUCCESS,
    environ_sizes_get(count, size) {
      view().setUint32(count, 0, true);
      view().setUint32(size, 0, true);
      return SUCCESS;
    },
    environ_get: () => SUCCESS,
    proc_exit(status) {
      throw new Exit(status);
    },
  };
  // Whatever else the module asks for exists, and says it is not there.
  const imports = {};
  for (const { module: from, name } of WebAssembly.Module.imports(module)) {
    if (from === "wasi_snapshot_preview1") imports[name] = own[name] ?? (() => ENOSYS);
  }
  return imports;
}
