// Writes the hash of each inline script of a built page (FILE, compacted already) into its
// Content-Security-Policy, in place of @INLINE_SCRIPTS@: the policy allows those scripts and no
// other inline one.
//   node web/inline-scripts.mjs FILE
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";

const file = process.argv[2];
const page = readFileSync(file, "utf8");
const hashes = [...page.matchAll(/<script>([^]*?)<\/script>/g)].map(
  ([, code]) => `'sha256-${createHash("sha256").update(code).digest("base64")}'`,
);
if (!page.includes("@INLINE_SCRIPTS@")) throw new Error(`${file}: no @INLINE_SCRIPTS@ in its policy`);
writeFileSync(file, page.replace("@INLINE_SCRIPTS@", hashes.join(" ")));
