// What every browser test file sets up: the site served and one browser, started before the
// file's tests and stopped after them.
import { after, before } from "node:test";
import { serveSite } from "./site.mjs";

// Generous: a loaded machine must not fail a case.
export const deadline = 20000;

// launch() starts the browser; started(server, browser) hands both to the file.
export function withSiteAndBrowser(launch, started) {
  let server;
  let browser;
  before(async () => {
    server = await serveSite();
    browser = await launch();
    started(server, browser);
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });
}
