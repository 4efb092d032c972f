// The page as a blind person hears it: Orca, GNOME's screen reader, with Firefox ESR on a virtual
// X display (Xvfb), on a session bus and an accessibility bus of their own, typed into with real
// keys from the X keyboard (xdotool), which Orca hears as a person's: it echoes them, and a key
// makes it drop what it had not said yet. What Orca says is read from its debug log, where every
// utterance is "SPEECH OUTPUT: '...'" (logged whether or not a speech server voices it). Every
// wait is for what Orca has said, with a generous deadline.
import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { launchFirefox } from "./firefox.mjs";
import { serveSite } from "./site.mjs";
import { worked } from "./texts.mjs";

const report = "d=1.000000. " + worked[8] + ". s1=1.000000. s2=2.000000. ";
const picture = "Grafico della parabola y = x² − 3x + 2: incontra l'asse x in x = 1 e in x = 2; vertice in (1,5; -0,25). ";
const menu = "Space: Altro numero. Altro tasto: Fine";
const banner = `${worked[1]}. ${worked[2]}. a:`;

const deadline = 60000; // Orca and a desktop's buses on a loaded machine: generous

const started = []; // every process started here, each in a process group of its own
let home;
let log;
let server;
let firefox;
let env;

// Starts command; resolves once ready(its standard output so far) gives a value, to that value,
// or at once without ready (its output then goes nowhere).
function start(command, args, env, ready) {
  const child = spawn(command, args, { env, detached: true, stdio: ["ignore", ready ? "pipe" : "ignore", "ignore"] });
  started.push(child);
  return new Promise((resolve, reject) => {
    child.on("error", reject);
    child.on("exit", (code) => reject(new Error(`${command} ended (${code})`)));
    if (!ready) return resolve();
    let text = "";
    child.stdout.on("data", (data) => {
      text += data;
      const value = ready(text);
      if (value !== undefined) resolve(value);
    });
  });
}

// Orca's utterances so far, each on one line, without its echo of the keys typed (logged with a
// blank before the brace).
async function spoken() {
  const text = await readFile(log, "utf8").catch(() => "");
  return [...text.matchAll(/ - SPEECH OUTPUT: '([^]*?)'(\[?)( ?)\{'established/g)]
    .filter((m) => m[3] === "")
    .map((m) => m[1].replace(/\s*\r?\n\s*/g, " | "));
}

// Real keys on the X display: each character a key (a line feed Enter), delay ms apart.
function press(text, delay = 100) {
  const names = { "\n": "Return", "-": "minus", ".": "period", " ": "space" };
  const keys = [...text].map((ch) => names[ch] ?? ch);
  return new Promise((resolve, reject) =>
    execFile("xdotool", ["key", "--delay", String(delay), ...keys], { env }, (e) => (e ? reject(e) : resolve())),
  );
}

// The processes whose parent is pid, now.
function childrenOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/task/${pid}/children`, "utf8").split(" ").filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

// Waits until check(utterances) holds; on the deadline asserts it, showing what was said.
async function heard(check) {
  const end = Date.now() + deadline;
  while (!check(await spoken()) && Date.now() < end) await new Promise((resolve) => setTimeout(resolve, 50));
  const said = await spoken();
  assert.ok(check(said), `Orca said: ${JSON.stringify(said, null, 1)}`);
  return said;
}

before(async () => {
  home = await mkdtemp(path.join(tmpdir(), "secondogrado-orca-"));
  log = path.join(home, "orca.log");
  const display = await start("Xvfb", ["-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], process.env,
    (out) => /^(\d+)\n/.exec(out)?.[1]);
  const bus = await start("dbus-daemon", ["--session", "--nofork", "--print-address=1"], process.env,
    (out) => /^(\S+)\n/.exec(out)?.[1]);
  // No speech server: the speech client's attempt to start one fails at once (a real one
  // could keep Orca waiting), and Orca goes on, logging what it would say.
  env = {
    ...process.env,
    HOME: home,
    DISPLAY: `:${display}`,
    DBUS_SESSION_BUS_ADDRESS: bus,
    GNOME_ACCESSIBILITY: "1",
    SPEECHD_CMD: "/bin/false",
  };
  delete env.XDG_RUNTIME_DIR;
  await start("/usr/libexec/at-spi-bus-launcher", ["--launch-immediately"], env);
  // Orca's debug file is written through a buffer, flushed only line by line where it is a
  // terminal: so it writes to one (script's), and script copies each line to the log at once.
  await start("script", ["--quiet", "--flush", "--command", "orca --debug-file=/dev/tty", log], env);
  // Orca runs only where no other Orca of this user is running: it then ends at once.
  const ended = new Promise((resolve) => started.at(-1).on("exit", resolve)).then(async () =>
    assert.fail(`Orca ended: ${(await readFile(log, "utf8").catch(() => "")).slice(-400)}`),
  );
  await Promise.race([heard((said) => said.includes("Screen reader on.")), ended]);
  server = await serveSite();
  // No new tab page: loaded in the background, it takes the window's focus away and back, and
  // Orca leaves focus mode.
  firefox = await launchFirefox({ "browser.newtab.preload": false, "browser.newtabpage.enabled": false }, { headless: false, env });
  // The keys of the X display go to Firefox's window.
  await new Promise((resolve, reject) =>
    execFile("xdotool", ["search", "--sync", "--onlyvisible", "--class", "firefox", "windowfocus", "--sync"], { env }, (e) =>
      e ? reject(e) : resolve(),
    ),
  );
});

after(async () => {
  await firefox?.close();
  server?.close();
  // Each asked to end, and made to where it has not within a few seconds. Orca runs in a
  // session of its own under script, which waits for it: Orca itself is ended, and script with
  // it, so no Orca is left behind for the next run to find.
  // A number is signalled only while it cannot have passed to another process: a group while its
  // leader, started here, is not yet reaped; Orca while script, not yet reaped, still has it as
  // its child. On a busy machine a freed number is soon another's.
  for (const child of started.reverse()) {
    if (child.exitCode !== null || child.signalCode !== null) continue;
    const gone = new Promise((resolve) => child.on("exit", resolve));
    const end = (signal) => {
      if (child.exitCode !== null || child.signalCode !== null) return;
      const targets =
        child.spawnargs[0] === "script"
          ? childrenOf(child.pid)
          : [-child.pid];
      for (const pid of targets) {
        try {
          process.kill(pid, signal);
        } catch {
          // gone meanwhile
        }
      }
    };
    end("SIGTERM");
    const timer = setTimeout(() => end("SIGKILL"), 5000);
    await gone;
    clearTimeout(timer);
  }
  await rm(home, { recursive: true, force: true });
});

// What Orca has said since the first `from` utterances, once check(those) holds.
const since = (from, check) => heard((s) => check(s.slice(from))).then((s) => s.slice(from));

test("Orca says each prompt once, the report with the picture's words before the menu", async () => {
  // Opened as a person does: the address typed into the address bar, which has the keys.
  await heard((s) => s.some((u) => u.startsWith("Search or enter address")));
  const start = (await spoken()).length;
  await new Promise((resolve, reject) =>
    execFile("xdotool", ["type", "--delay", "10", server.url], { env }, (e) => (e ? reject(e) : resolve())),
  );
  // The program comes once Orca has announced the loaded page, as on a slow network. Sooner, the
  // run would depend on how far Orca lags behind Firefox: where it handles the document's own
  // focus after the terminal has taken it, Orca follows the caret into the terminal's input and
  // makes it its focus without a word, then says only "Focus mode".
  const releases = ["secondogrado.wasm", "secondogrado-asyncify.wasm"].map((name) => server.hold(name));
  await press("\n");
  await since(start, (s) => s.some((u) => u.startsWith("Page has")));
  for (const release of releases) release();
  // The banner and a: once, when the page has loaded and the terminal has the keys.
  await since(start, (s) => s.includes(banner) && s.includes("Focus mode"));
  let said = await spoken();
  assert.equal(said.slice(start).filter((u) => u === banner).length, 1, JSON.stringify(said.slice(start)));
  // Each entry, and what Orca says next: a again after 0, b, c, then the report, the picture's
  // words and the menu in one utterance, without the asterisks. (Where the keys of an entry
  // reach the input together, on a busy machine, Orca reads the entry back: not a prompt.)
  const steps = [
    ["0\n", ["a:"]],
    ["1\n", ["b:"]],
    ["-3\n", ["c:"]],
    ["2\n", [report + picture + menu]],
  ];
  for (const [entry, next] of steps) {
    const before = said.length;
    await press(entry);
    const told = (s) => s.slice(before).filter((u) => u !== entry.trim());
    said = await heard((s) => told(s).join(" | ") === next.join(" | "));
  }
  assert.deepEqual(said.filter((u) => /(^| )\*( |$)/.test(u)), []);
});

test("typed quickly: a: after 0 is said though a key follows, and nothing late", async () => {
  let from = (await spoken()).length;
  // Space: a new pass, its banner said.
  await press(" ");
  await since(from, (s) => s.join(" | ") === banner);
  // 0, Enter, and 5 a tenth of a second later: a: is said all the same.
  from = (await spoken()).length;
  await press("0\n5");
  await since(from, (s) => s.join(" | ") === "a:");
  // The rest at once: what is said comes in order and ends with the report; after it, until
  // the next pass's banner, nothing.
  from = (await spoken()).length;
  await press("\n-3\n2\n", 20);
  // Keys typed this quickly may reach the input together; Orca then reads back what they
  // inserted ("-3") rather than echo each key: the entry as typed, not a prompt.
  const typed = ["-3", "2"];
  const quick = (await since(from, (s) => s.at(-1)?.startsWith("d=") ?? false)).filter((u) => !typed.includes(u));
  const order = ["b:", "c:", quick.at(-1)];
  const places = quick.map((u) => order.indexOf(u));
  assert.ok(places.every((p, i) => p >= 0 && (i === 0 || places[i - 1] < p)), JSON.stringify(quick));
  assert.ok(quick.at(-1).endsWith(menu), quick.at(-1));
  from = (await spoken()).length;
  await press(" ");
  await since(from, (s) => s.includes(banner));
  assert.deepEqual((await spoken()).slice(from), [banner]);
});
