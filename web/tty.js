// The page's terminal driver: what a terminal's line discipline does for a program on Linux,
// done here for the one program in the page. Typed and pasted text waits in a queue until the
// program reads. A read of a line echoes and edits what it takes (Backspace, Ctrl-U, Enter,
// Ctrl-D on an empty line ends the input) and hands over one whole line; what is left of a
// paste stays queued for the next read, so each of its lines becomes one entry, echoed when it
// is taken. A read of a key takes one key whole: an escape sequence or a character of several
// bytes is one key.

const encoder = new TextEncoder();

// The length of the key at the start of text, a string of one terminal input event (a key sends
// all its bytes at once, so no key spans two events).
export function keyLength(text, at = 0) {
  if (text[at] !== "\x1b") return text.codePointAt(at) > 0xffff ? 2 : 1;
  const next = text[at + 1];
  if (next === undefined) return 1; // Escape alone
  if (next === "[") {
    // CSI: parameters and intermediates up to a final byte; the Linux console's function keys
    // have one more "[" before the final letter.
    let i = at + 2;
    if (text[i] === "[") i++;
    while (i < text.length && !(text.charCodeAt(i) >= 0x40 && text.charCodeAt(i) <= 0x7e)) i++;
    return Math.min(i + 1, text.length) - at;
  }
  if (next === "O") return Math.min(3, text.length - at);
  // Alt with a key: Escape and the whole key after it (Alt with an arrow is Escape twice).
  return 1 + keyLength(text, at + 1);
}

// Columns a character takes on the terminal: 0 for combining marks, 2 for wide characters.
export function columns(ch) {
  const c = ch.codePointAt(0);
  if ((c >= 0x300 && c <= 0x36f) || (c >= 0x200b && c <= 0x200f) || (c >= 0xfe00 && c <= 0xfe0f))
    return 0;
  const wide =
    (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf && c !== 0x303f) ||
    (c >= 0xac00 && c <= 0xd7a3) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) ||
    (c >= 0xff00 && c <= 0xff60) || (c >= 0xffe0 && c <= 0xffe6) ||
    (c >= 0x1f300 && c <= 0x1f64f) || (c >= 0x1f900 && c <= 0x1f9ff) ||
    (c >= 0x20000 && c <= 0x3fffd);
  return wide ? 2 : 1;
}

export class Tty {
  // echo(text) shows text on the terminal.
  constructor(echo) {
    this.echo = echo;
    this.queue = []; // input events not yet taken, each a string
    this.line = []; // the line being typed: [character, columns] pairs
    this.rest = new Uint8Array(0); // what a read left of a whole line
    this.ended = false; // Ctrl-D was typed at an empty line
    this.closed = false; // the program has ended: input changes nothing
    this.waiting = null; // the read in progress: {line: n} or {key: true}, with its resolve
  }

  // Text typed or pasted into the terminal.
  input(text) {
    if (this.closed || text.length === 0) return;
    this.queue.push(text);
    this.serve();
  }

  // Waits for the next line and resolves to at most n of its bytes (UTF-8, ending in a line
  // feed); an empty array once the input has ended.
  readLine(n) {
    return new Promise((resolve) => {
      this.waiting = { line: n, resolve };
      this.serve();
    });
  }

  // As readLine without waiting: null where nothing has come yet.
  readReady(n) {
    if (this.rest.length > 0) return this.take(n);
    if (this.ended || this.closed) return new Uint8Array(0);
    return null;
  }

  // Waits for one key: 32 for Space, the first character's code for any other key, -1 once the
  // terminal has gone.
  readKey() {
    return new Promise((resolve) => {
      this.waiting = { key: true, resolve };
      this.serve();
    });
  }

  // The program has ended: a read still waiting is answered as end of input, later input is
  // dropped.
  close() {
    this.closed = true;
    this.queue = [];
    const w = this.waiting;
    this.waiting = null;
    if (w) w.resolve(w.key ? -1 : new Uint8Array(0));
  }

  take(n) {
    const part = this.rest.subarray(0, n);
    this.rest = this.rest.subarray(part.length);
    return part;
  }

  // The next key of the queue, or null where it is empty.
  nextKey() {
    while (this.queue.length > 0 && this.queue[0].length === 0) this.queue.shift();
    if (this.queue.length === 0) return null;
    const text = this.queue[0];
    const n = keyLength(text);
    this.queue[0] = text.slice(n);
    return text.slice(0, n);
  }

  answer(value) {
    const w = this.waiting;
    this.waiting = null;
    w.resolve(value);
  }

  serve() {
    const w = this.waiting;
    if (!w) return;
    if (w.key) {
      const key = this.nextKey();
      if (key !== null) this.answer(key === " " ? 32 : key.codePointAt(0));
      return;
    }
    if (this.rest.length > 0) return this.answer(this.take(w.line));
    if (this.ended || this.closed) return this.answer(new Uint8Array(0));
    for (let key; (key = this.nextKey()) !== null; ) {
      if (key === "\r" || key === "\n") {
        // A pasted CR LF is one line end.
        if (key === "\r" && this.queue[0]?.[0] === "\n") this.queue[0] = this.queue[0].slice(1);
        this.echo("\r\n");
        this.rest = encoder.encode(this.line.map(([ch]) => ch).join("") + "\n");
        this.line = [];
        return this.answer(this.take(w.line));
      }
      if (key === "\x7f" || key === "\b") {
        this.erase(1);
      } else if (key === "\x15") {
        this.erase(this.line.length);
      } else if (key === "\x04") {
        if (this.line.length === 0) {
          this.ended = true;
          return this.answer(new Uint8Array(0));
        }
      } else if (key === "\t") {
        // Kept as a tab, which the entry skips like a blank; shown as one blank, so Backspace
        // knows how far to go back.
        this.line.push([key, 1]);
        this.echo(" ");
      } else if (key.codePointAt(0) >= 0x20 && !(key.codePointAt(0) >= 0x7f && key.codePointAt(0) < 0xa0)) {
        // Other control characters and escape sequences (arrows, function keys) are dropped.
        this.line.push([key, columns(key)]);
        this.echo(key);
      }
    }
  }

  // Takes back the last count characters of the line; none at an empty line, so the prompt
  // before it stays.
  erase(count) {
    let back = 0;
    for (let i = 0; i < count && this.line.length > 0; i++) back += this.line.pop()[1];
    // Each column blanked by writing over it, as terminals echo an erase: an erase sequence at
    // the first column would end that row's wrap, and Backspace could no longer go back up to
    // the row above.
    if (back > 0) this.echo("\b".repeat(back) + " ".repeat(back) + "\b".repeat(back));
  }
}
