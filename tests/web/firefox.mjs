// Debian's Firefox ESR, headless, driven over its own WebDriver BiDi (playwright-core cannot
// drive it): one tab, navigated, typed into with key actions, and read with script.evaluate.
import { spawn } from "node:child_process";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";

// Quiet: the network is closed and nothing should be fetched beyond the page.
const prefs = {
  "app.update.disabledForTesting": true,
  "browser.shell.checkDefaultBrowser": false,
  "browser.startup.homepage_override.mstone": "ignore",
  "browser.aboutwelcome.enabled": false,
  "datareporting.policy.dataSubmissionEnabled": false,
  "toolkit.telemetry.reportingpolicy.firstRun": false,
  "network.captive-portal-service.enabled": false,
  "network.connectivity-service.enabled": false,
  "browser.safebrowsing.update.enabled": false,
  "extensions.update.enabled": false,
  "remote.prefs.recommended": true,
};

export const keys = { Enter: "\uE007", Escape: "\uE00C", Backspace: "\uE003", Tab: "\uE004", Shift: "\uE008" };

// more: preferences of the caller's own, beside the quiet ones; headless unless told (a
// window on the display of env, for a screen reader); url the page it opens with (a page
// opened so has the keyboard, as one opened from the address bar has).
export async function launchFirefox(more = {}, { headless = true, env = process.env, url = "about:blank" } = {}) {
  const profile = await mkdtemp(path.join(tmpdir(), "secondogrado-firefox-"));
  await writeFile(
    path.join(profile, "user.js"),
    Object.entries({ ...prefs, ...more }).map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});\n`).join(""),
  );
  const child = spawn(
    process.env.FIREFOX ?? "firefox-esr",
    [...(headless ? ["--headless"] : []), "--no-remote", "--profile", profile, "--remote-debugging-port=0", url],
    { stdio: ["ignore", "ignore", "pipe"], env },
  );
  // Firefox says where it listens once it is ready.
  const port = await new Promise((resolve, reject) => {
    let text = "";
    child.stderr.on("data", (data) => {
      text += data;
      const found = /WebDriver BiDi listening on ws:\/\/127\.0\.0\.1:(\d+)/.exec(text);
      if (found) resolve(Number(found[1]));
    });
    child.on("exit", (code) => reject(new Error(`firefox-esr ended (${code}): ${text}`)));
  });
  const socket = new WebSocket(`ws://127.0.0.1:${port}/session`);
  await new Promise((resolve, reject) => {
    socket.onopen = resolve;
    socket.onerror = () => reject(new Error("no WebDriver BiDi connection"));
  });
  let next = 0;
  const pending = new Map();
  socket.onmessage = (message) => {
    const reply = JSON.parse(message.data);
    const call = pending.get(reply.id);
    if (!call) return;
    pending.delete(reply.id);
    if (reply.type === "error") call.reject(new Error(`${reply.error}: ${reply.message}`));
    else call.resolve(reply.result);
  };
  const send = (method, params = {}) =>
    new Promise((resolve, reject) => {
      const id = ++next;
      pending.set(id, { resolve, reject });
      socket.send(JSON.stringify({ id, method, params }));
    });
  await send("session.new", { capabilities: {} });
  const { contexts } = await send("browsingContext.getTree", {});
  const context = contexts[0].context;

  return {
    navigate: (url) => send("browsingContext.navigate", { context, url, wait: "complete" }),
    // The value of expression (awaited where it is a promise), which must be JSON.
    async evaluate(expression) {
      const r = await send("script.evaluate", {
        expression: `(async () => JSON.stringify(await (${expression})))()`,
        target: { context },
        awaitPromise: true,
      });
      if (r.type !== "success") throw new Error(`${expression}: ${JSON.stringify(r.exceptionDetails)}`);
      return r.result.value === undefined ? undefined : JSON.parse(r.result.value);
    },
    // Types text (each character a key, a line feed Enter; other keys' values as in keys) with
    // modifiers held.
    type(text, modifiers = []) {
      const actions = [];
      for (const m of modifiers) actions.push({ type: "keyDown", value: m });
      for (const ch of text) {
        const value = ch === "\n" ? keys.Enter : ch;
        actions.push({ type: "keyDown", value }, { type: "keyUp", value });
      }
      for (const m of modifiers) actions.push({ type: "keyUp", value: m });
      return send("input.performActions", { context, actions: [{ type: "key", id: "keyboard", actions }] });
    },
    async close() {
      await send("session.end").catch(() => {});
      socket.close();
      child.kill();
      await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.on("exit", resolve)));
      await rm(profile, { recursive: true, force: true });
    },
  };
}
