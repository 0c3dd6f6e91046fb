// ctest's entry to the browser tests: skips (exit 77) and says why when chromium or the Node.js
// packages of package-lock.json are missing, else runs the tests with Node's own test runner.
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";

import { findChromium } from "./Support/Browser.mjs";

const Here = import.meta.dirname;
const SkipCode = 77;
if (!findChromium()) {
    console.log("SKIP: no chromium on the PATH or in PTL_CHROMIUM (Scripts/install-dependencies web installs Debian's)");
    process.exit(SkipCode);
}
if (!existsSync(path.join(Here, "node_modules", "playwright-core"))) {
    console.log("SKIP: Tests/Web/node_modules has no playwright-core (Scripts/install-dependencies web runs npm ci)");
    process.exit(SkipCode);
}
const Tests = process.argv.slice(2).map((Name) => path.join(Here, Name));
const Run = spawnSync(process.execPath, ["--test", "--test-concurrency=1", ...Tests], { stdio: "inherit" });
process.exit(Run.status ?? 1);
