// The page as a blind person hears it: Orca, GNOME's screen reader, with Firefox ESR on a virtual
// X display (Xvfb), on a session bus and an accessibility bus of their own. What Orca says is
// read from its debug log, where every utterance is "SPEECH OUTPUT: '...'" (logged whether or
// not a speech server voices it). Every wait is for what Orca has said, with a generous deadline.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { launchFirefox } from "./firefox.mjs";
import { serveSite } from "./site.mjs";
import { worked } from "./texts.mjs";

const deadline = 60000; // Orca and a desktop's buses on a loaded machine: generous

const started = []; // every process started here, each in a process group of its own
let home;
let log;
let server;
let firefox;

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

// Orca's utterances so far, each on one line.
async function spoken() {
  const text = await readFile(log, "utf8").catch(() => "");
  return [...text.matchAll(/ - SPEECH OUTPUT: '([^]*?)'\{/g)].map((m) => m[1].replace(/\s*\r?\n\s*/g, " | "));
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
  const env = {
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
  firefox = await launchFirefox({}, { headless: false, env });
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

test("Orca says the banner and a: at the first visit, then each prompt and the report", async () => {
  await firefox.navigate(server.url);
  // After the page's title, the banner and the prompt.
  const first = [worked[1], worked[2], "a:"];
  let said = await heard((s) => s.slice(s.findLastIndex((u) => u.startsWith("Finished loading secondogrado")) + 1).join(" | ") === first.join(" | "));
  // Each entry, and what Orca says next: a again after 0, b, c, then the report with the menu.
  const steps = [
    ["0\n", ["a:"]],
    ["1\n", ["b:"]],
    ["-3\n", ["c:"]],
    ["2\n", ["d=1.000000", worked[8], "s1=1.000000", "s2=2.000000", "Space: Altro numero", "Altro tasto: Fine"]],
  ];
  for (const [entry, next] of steps) {
    const before = said.length;
    await firefox.type(entry);
    said = await heard((s) => s.slice(before).join(" | ") === next.join(" | "));
  }
  // The menu's frame of asterisks is not said.
  assert.deepEqual(said.filter((u) => /(^| )\*( |$)/.test(u)), []);
});
