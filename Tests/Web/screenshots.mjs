// Screenshots of the parents' page for Docs/: the overview and a child's page at a desktop's width
// and at a phone's (375 px), of a family made through the API on a real ptl-server: two children, two
// devices with a month of play on the servers's trusted clock, a request waiting and one answered.
//
//   node Tests/Web/screenshots.mjs [FOLDER]        (default: Docs/screenshots; needs a build and chromium)
import { mkdirSync } from "node:fs";
import path from "node:path";

import { launchBrowser } from "./Support/Browser.mjs";
import { FamilyServer } from "./Support/Processes.mjs";

const Folder = path.resolve(process.argv[2] ?? path.join(import.meta.dirname, "../../Docs/screenshots"));
const Email = "sam@example.org";
const Password = "correct horse battery";
// 2027-01-08 17:30 UTC, a Friday: the family's "now".
const Now = Date.UTC(2027, 0, 8, 17, 30) / 1000;
const Day = 86400;

class Caller {
    constructor(Url) {
        this.Url = Url;
        this.Headers = { "Content-Type": "application/json" };
    }
    async call(Method, Where, Body) {
        const Answer = await fetch(this.Url + Where, { method: Method, headers: this.Headers, body: JSON.stringify(Body ?? {}) });
        const Text = await Answer.text();
        if (!Answer.ok) {
            throw new Error(`${Method} ${Where}: ${Answer.status} ${Text}`);
        }
        return { Answer, Body: Text ? JSON.parse(Text) : {} };
    }
}

function dayText(Seconds) {
    return new Date(Seconds * 1000).toISOString().slice(0, 10);
}

// Minutes that look like a month of a family's play, the same at every run.
function minutesOn(Index, Device, Child) {
    return (Index * 37 + Device * 53 + Child * 29) % (Device === 0 ? 70 : 35) + (Index % 7 >= 5 ? 20 : 5);
}

async function makeFamily(Server) {
    const Parent = new Caller(Server.Url);
    const SignUp = await Parent.call("POST", "/v1/signup", { invite: Server.Invite, family: "Rivera", email: Email, password: Password });
    Parent.Headers.Cookie = SignUp.Answer.headers.get("set-cookie").split(";")[0];
    Parent.Headers["X-CSRF-Token"] = SignUp.Body.csrf;
    const Windows = { every_day: "07:00-20:00", Friday: "07:00-21:30", Saturday: "08:00-12:00,14:00-22:00" };
    await Parent.call("POST", "/v1/children", { name: "Mia", account: "Local:Mia", zone: "Europe/Berlin", language: "en",
        budgets: { every_day: 60, Saturday: 90, Sunday: 90 }, windows: Windows, weekly_minutes: 480 });
    await Parent.call("POST", "/v1/children", { name: "Leo", account: "Local:Leo", zone: "Europe/Berlin", language: "de",
        budgets: { every_day: 45, Saturday: 75 }, windows: { every_day: "08:00-19:30" } });
    const Devices = [];
    for (const Name of ["Living room PC", "Tablet"]) {
        const Code = (await Parent.call("POST", "/v1/pairing-codes")).Body.code;
        const Device = new Caller(Server.Url);
        const Paired = await Device.call("POST", "/v1/devices/pair", { code: Code, name: Name });
        Device.Headers.Authorization = `Bearer ${Paired.Body.token}`;
        Devices.push(Device);
    }
    let Sequence = 0;
    for (let Index = 29; Index >= 0; --Index) {
        const Clock = Now - Index * Day;
        for (const [Number, Device] of Devices.entries()) {
            const Increments = ["Local:Mia", "Local:Leo"].map((Account, Child) => ({
                account: Account, day: dayText(Clock), seconds: minutesOn(Index, Number, Child) * 60 }));
            await Device.call("POST", "/v1/device/flush", { session: "5c".repeat(16), sequence: ++Sequence, clock: Clock,
                increments: Number === 1 && Index === 0 ? [] : Increments, reads: [] });
        }
    }
    // The devices' clock moved the server's past the first session: sign in again.
    delete Parent.Headers.Cookie;
    const Session = await Parent.call("POST", "/v1/session", { email: Email, password: Password });
    Parent.Headers.Cookie = Session.Answer.headers.get("set-cookie").split(";")[0];
    Parent.Headers["X-CSRF-Token"] = Session.Body.csrf;
    const Asked = await Devices[0].call("POST", "/v1/device/requests", { account: "Local:Mia", minutes: 15, note: "to finish the castle" });
    await Parent.call("POST", `/v1/requests/${Asked.Body.id}/answer`, { decision: "grant", minutes: 10, note: "then dinner" });
    await Devices[0].call("POST", "/v1/device/requests", { account: "Local:Mia", minutes: 20, note: "one more race with Leo" });
    await Parent.call("POST", "/v1/children/c_1/bonus", { minutes: 15, note: "tidied up" });
}

async function shoot(Browser, Server, Name, Viewport) {
    const Context = await Browser.newContext({ baseURL: Server.Url, viewport: Viewport, locale: "en-GB" });
    const Page = await Context.newPage();
    await Page.goto("/signin");
    await Page.getByLabel("Email").fill(Email);
    await Page.getByLabel("Password").fill(Password);
    await Page.getByRole("button", { name: "Sign in" }).click();
    await Page.getByRole("heading", { name: "Family Rivera" }).waitFor();
    await Page.screenshot({ path: path.join(Folder, `overview-${Name}.png`), fullPage: true });
    await Page.getByRole("link", { name: "Mia", exact: true }).click();
    await Page.getByRole("heading", { level: 1, name: "Mia" }).waitFor();
    await Page.screenshot({ path: path.join(Folder, `child-${Name}.png`), fullPage: true });
    await Context.close();
}

const Server = await FamilyServer.start();
let Browser;
try {
    await makeFamily(Server);
    mkdirSync(Folder, { recursive: true });
    Browser = await launchBrowser();
    await shoot(Browser, Server, "desktop", { width: 1280, height: 800 });
    await shoot(Browser, Server, "phone", { width: 375, height: 812 });
    console.log(`screenshots written to ${Folder}`);
} finally {
    await Browser?.close();
    await Server.stop();
}
