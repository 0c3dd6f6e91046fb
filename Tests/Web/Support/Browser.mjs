// Debian's chromium (never a downloaded browser), found in PTL_CHROMIUM or on the PATH, headless,
// with no background networking; its sandbox stays on unless the tests run as root, where it cannot.
import { accessSync, constants } from "node:fs";
import path from "node:path";

export function findChromium() {
    if (process.env.PTL_CHROMIUM) {
        return process.env.PTL_CHROMIUM;
    }
    for (const Folder of (process.env.PATH ?? "").split(path.delimiter)) {
        for (const Name of ["chromium", "chromium-browser"]) {
            const Candidate = path.join(Folder, Name);
            try {
                accessSync(Candidate, constants.X_OK);
                return Candidate;
            } catch {
                // not here
            }
        }
    }
    return null;
}

export async function launchBrowser() {
    const { chromium } = await import("playwright-core");
    return chromium.launch({
        executablePath: findChromium(),
        headless: true,
        chromiumSandbox: process.getuid?.() !== 0,
        args: ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--disable-quic"],
    });
}
