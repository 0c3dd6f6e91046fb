// The real programs the browser tests run against: a ptl-server on loopback (its store in a
// temporary folder, the devices' clock trusted so the host's virtual calendar sets the day) and
// ptl-host devices on Store=server, driven through their console. Every wait is bounded.
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

export const BinFolder = process.env.PTL_BIN_DIR ?? path.resolve(import.meta.dirname, "../../../build/default/bin");

// Polls Check every 50 ms until it answers something truthy, for at most Seconds.
export async function waitUntil(Check, Seconds, What) {
    const Deadline = Date.now() + Seconds * 1000;
    for (;;) {
        const Result = await Check();
        if (Result) {
            return Result;
        }
        if (Date.now() > Deadline) {
            throw new Error(`not within ${Seconds} s: ${What}`);
        }
        await new Promise((Resolve) => setTimeout(Resolve, 50));
    }
}

// Collects a process's output and answers the lines that match as they arrive.
class OutputLog {
    constructor(Child) {
        this.Text = "";
        Child.stdout.on("data", (Chunk) => (this.Text += Chunk));
        Child.stderr.on("data", (Chunk) => (this.Text += Chunk));
    }
    // The first line after From (an offset in Text) that matches Pattern.
    find(Pattern, From = 0) {
        return this.Text.slice(From).split("\n").find((Line) => Pattern.test(Line));
    }
    waitFor(Pattern, Seconds, From = 0) {
        return waitUntil(() => this.find(Pattern, From), Seconds, `a line matching ${Pattern}\n--- output ---\n${this.Text.slice(-3000)}`);
    }
}

export class FamilyServer {
    static async start() {
        const Server = new FamilyServer();
        Server.Folder = mkdtempSync(path.join(tmpdir(), "ptl-web-test."));
        const Store = ["--database", path.join(Server.Folder, "family.db")];
        const Init = spawnSync(path.join(BinFolder, "ptl-server"), ["init", ...Store], { encoding: "utf8", timeout: 30000 });
        const Invite = /invite=([0-9a-f]{64})/.exec(Init.stdout ?? "");
        if (Init.status !== 0 || !Invite) {
            throw new Error(`ptl-server init failed: ${Init.stderr}`);
        }
        Server.Invite = Invite[1];
        Server.Child = spawn(path.join(BinFolder, "ptl-server"),
            ["serve", ...Store, "--listen", "127.0.0.1:0", "--trusted-clock", "device"], { stdio: ["ignore", "pipe", "pipe"] });
        Server.Log = new OutputLog(Server.Child);
        const Listening = await Server.Log.waitFor(/^listening on http:\/\/127\.0\.0\.1:\d+/, 30);
        Server.Url = /http:\/\/127\.0\.0\.1:\d+/.exec(Listening)[0];
        return Server;
    }

    // Fails when the server ends badly (a sanitizer's report included), with its log.
    async stop() {
        const Ended = await stopChild(this.Child);
        rmSync(this.Folder, { recursive: true, force: true });
        expectClean("ptl-server", Ended, this.Log);
    }
}

// A ptl-host in real time at 20 times the wall clock, its calendar from StartTime, its console fed
// line by line; its ledger on the family server, unpaired until told PAIR.
export class GameDevice {
    static start(Server, Name, StartTime) {
        const Device = new GameDevice();
        const Ini = path.join(Server.Folder, `${Name}.ini`);
        writeFileSync(Ini, [
            "[PlayTimeLimit]", "bEnabled=True", "", "[DemoGame]", "Records=Ledger", "",
            "[PlayTimeLedger]", "bEnabled=True", "Store=server", `ServerUrl=${Server.Url}`,
            `DeviceTokenPath=${path.join(Server.Folder, `${Name}.token`)}`,
            `OutboxPath=${path.join(Server.Folder, `${Name}.outbox.db`)}`,
            "FlushIntervalSeconds=10", "IdleTimeoutSeconds=0", "UtcOffsetMinutes=0", "",
        ].join("\n"));
        Device.Child = spawn(path.join(BinFolder, "ptl-host"),
            ["--ini", Ini, "--interactive", "--time-scale", "20", "--fps", "30", "--start-time", StartTime],
            { stdio: ["pipe", "pipe", "pipe"] });
        Device.Log = new OutputLog(Device.Child);
        return Device;
    }

    // Types a console line; answers where its output starts in the log.
    type(Line) {
        const From = this.Log.Text.length;
        this.Child.stdin.write(`${Line}\n`);
        return From;
    }

    // The minutes left and the bonus that STATUS shows for the user, asked until Accept takes them.
    async statusUntil(Accept, Seconds, What) {
        return waitUntil(async () => {
            const From = this.type("PlayTimeLedger STATUS");
            const Line = await this.Log.waitFor(/User \[Local:Ann\] day \S+ played/, 5, From).catch(() => null);
            const Figures = Line && /budget (\S+) bonus (-?\d+) left (\S+)/.exec(Line);
            const Status = Figures && { Budget: Figures[1], Bonus: Number(Figures[2]), Left: Figures[3], Line };
            return Status && Accept(Status) ? Status : null;
        }, Seconds, What);
    }

    // Quits at the console; fails when the host ends badly.
    async stop() {
        if (this.Child.exitCode === null) {
            this.Child.stdin.end("quit\n");
        }
        const Ended = await new Promise((Resolve) => {
            if (this.Child.exitCode !== null || this.Child.signalCode !== null) {
                Resolve({ Code: this.Child.exitCode, Signal: this.Child.signalCode });
                return;
            }
            const Forced = setTimeout(() => this.Child.kill("SIGKILL"), 10000);
            this.Child.once("exit", (Code, Signal) => {
                clearTimeout(Forced);
                Resolve({ Code, Signal });
            });
        });
        expectClean("ptl-host", Ended, this.Log);
    }
}

// SIGTERM, then SIGKILL after 5 s; answers how it ended.
async function stopChild(Child) {
    if (Child.exitCode !== null || Child.signalCode !== null) {
        return { Code: Child.exitCode, Signal: Child.signalCode };
    }
    const Exited = new Promise((Resolve) => Child.once("exit", (Code, Signal) => Resolve({ Code, Signal })));
    const Forced = setTimeout(() => Child.kill("SIGKILL"), 5000);
    Child.kill("SIGTERM");
    const Ended = await Exited;
    clearTimeout(Forced);
    return Ended;
}

function expectClean(Name, Ended, Log) {
    if (Ended.Code !== 0) {
        throw new Error(`${Name} ended with ${Ended.Signal ?? `exit status ${Ended.Code}`}\n--- its output ---\n${Log.Text.slice(-6000)}`);
    }
}

// The latest Monday before today, 09:00 UTC: a day whose budget the tests set, behind the real
// clock, so sessions made before the device's first flush stay valid when its calendar takes over.
export function LastMondayMorning(Now = new Date()) {
    const Back = (Now.getUTCDay() + 6) % 7 || 7;
    return new Date(Date.UTC(Now.getUTCFullYear(), Now.getUTCMonth(), Now.getUTCDate() - Back, 9, 0, 0))
        .toISOString().replace(/\.\d{3}Z$/, "Z");
}
