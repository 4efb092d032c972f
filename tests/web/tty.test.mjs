// The page's terminal driver on its own: keys read whole, and the line discipline (echo,
// editing, line ends, end of input, pastes taken one line per read).
import assert from "node:assert/strict";
import { test } from "node:test";
import { Tty, keyLength } from "../../web/tty.js";

test("a key is read whole from its input event", () => {
  // An input event, and the length of the key at its start.
  const table = [
    ["a9", 1],
    ["è9", 1],
    ["😀9", 2], // one character, two UTF-16 units
    ["\x1b", 1], // Escape alone
    ["\x1b[A9", 3],
    ["\x1b[1;5C9", 6], // Ctrl+Right: CSI with parameters
    ["\x1b[15~9", 5],
    ["\x1b[[A9", 4], // the Linux console's F1
    ["\x1bOP9", 3], // SS3
    ["\x1b9", 2], // Alt+9
    ["\x1b\x1b[A9", 4], // Alt+Up as Escape twice
    ["\x1b[1", 3], // a cut sequence ends with its event
  ];
  for (const [text, n] of table) assert.equal(keyLength(text), n, JSON.stringify(text));
});

const decode = (bytes) => new TextDecoder().decode(bytes);

// Feeds the input events, then reads `reads` lines (or keys, where the entry is "key"); returns
// what each read gave and everything echoed.
async function session(events, reads) {
  let echoed = "";
  const tty = new Tty((text) => (echoed += text));
  for (const e of events) tty.input(e);
  const got = [];
  for (const r of reads) {
    if (r === "key") got.push(await tty.readKey());
    else if (r === "ready") {
      const bytes = tty.readReady(100);
      got.push(bytes === null ? null : decode(bytes));
    }
    else got.push(decode(await tty.readLine(r)));
  }
  return { got, echoed };
}

test("the line discipline", async () => {
  const table = [
    // name, input events, reads (bytes asked, "key"), what the reads give, the echo
    ["typed line", ["1", "2", "\r"], [4096], ["12\n"], "12\r\n"],
    ["Backspace", ["1", "2", "\x7f", "3", "\r"], [4096], ["13\n"], "12\b \b3\r\n"],
    ["Backspace as Ctrl-H", ["1", "\b", "4", "\r"], [4096], ["4\n"], "1\b \b4\r\n"],
    ["Backspace at an empty entry", ["\x7f", "\x7f", "5", "\r"], [4096], ["5\n"], "5\r\n"],
    ["Ctrl-U", ["12", "\x15", "3\r"], [4096], ["3\n"], "12\b\b  \b\b3\r\n"],
    ["wide character erased", ["中", "\x7f", "\r"], [4096], ["\n"], "中\b\b  \b\b\r\n"],
    ["tab kept, shown as a blank", ["\t7\r"], [4096], ["\t7\n"], " 7\r\n"],
    ["keys without a character dropped", ["\x1b[A", "\x1bOP", "7", "\x01", "\r"], [4096], ["7\n"], "7\r\n"],
    ["line feed ends a line too", ["8\n"], [4096], ["8\n"], "8\r\n"],
    // A paste: each read takes one line and echoes only that line.
    ["paste", ["1\r-3\r\n2\r"], [4096], ["1\n"], "1\r\n"],
    ["paste, all lines", ["1\r-3\r\n2\r"], [4096, 4096, 4096], ["1\n", "-3\n", "2\n"], "1\r\n-3\r\n2\r\n"],
    // Ctrl-D: the end at an empty entry, for every later read too; nothing elsewhere.
    ["Ctrl-D", ["\x04", "1\r"], [4096, 4096, "ready"], ["", "", ""], ""],
    ["Ctrl-D within a line", ["1", "\x04", "\r"], [4096], ["1\n"], "1\r\n"],
    // A line longer than the read: the rest is there at once, without a wait.
    ["long line", ["12345\r"], [2, "ready", "ready"], ["12", "345\n", null], "12345\r\n"],
    // Keys: Space is 32, others their first character; what follows stays for the next read.
    ["keys", [" x", "\x1b[A", "è"], ["key", "key", "key", "key"], [32, 120, 27, 232], ""],
    ["key after a pasted pass", ["1\r-3\r2\r 4\r"], [9, 9, 9, "key", 9], ["1\n", "-3\n", "2\n", 32, "4\n"],
      "1\r\n-3\r\n2\r\n4\r\n"],
  ];
  for (const [name, events, reads, want, echo] of table) {
    const { got, echoed } = await session(events, reads);
    assert.deepEqual(got, want, name);
    assert.equal(echoed, echo, name);
  }
});

test("a read waits for the line, and closing answers the read still waiting", async () => {
  const tty = new Tty(() => {});
  const line = tty.readLine(10);
  assert.equal(tty.readReady(10), null);
  tty.input("4");
  tty.input("2\r");
  assert.equal(decode(await line), "42\n");
  const key = tty.readKey();
  tty.close();
  assert.equal(await key, -1);
  tty.input("1\r");
  assert.equal((await tty.readLine(10)).length, 0);
});
