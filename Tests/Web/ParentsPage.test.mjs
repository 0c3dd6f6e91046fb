// The parents' page in a real headless chromium against a real ptl-server and a real ptl-host
// device on Store=server. The steps build on each other, as a parent's evening would: sign-up and
// sign-in, two children, a paired device, a budget, minutes, requests, a revoked device, and what
// the page refuses. The device runs at 20 times the wall clock on a calendar of its own.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";

import { launchBrowser } from "./Support/Browser.mjs";
import { FamilyServer, GameDevice, LastMondayMorning, waitUntil } from "./Support/Processes.mjs";

const Email = "ann.parent@example.org";
const Password = "correct horse battery";
const HostileName = "<script>alert(1)</script>";

describe("the parents' page", () => {
    let Server;
    let Device;
    let Browser;
    let Page;
    let Dialogs = [];
    let AnnUrl;

    before(async () => {
        Server = await FamilyServer.start();
        Browser = await launchBrowser();
        const Context = await Browser.newContext({ baseURL: Server.Url, locale: "en-GB" });
        Page = await Context.newPage();
        Page.on("dialog", (Dialog) => {
            Dialogs.push(Dialog.message());
            return Dialog.dismiss();
        });
    });

    // Everything is stopped whatever fails first; the first failure (a program that ended badly) is the hook's.
    after(async () => {
        const Failures = [];
        for (const Stop of [() => Device?.stop(), () => Browser?.close(), () => Server?.stop()]) {
            await Promise.resolve().then(Stop).catch((Failure) => Failures.push(Failure));
        }
        if (Failures.length) {
            throw Failures[0];
        }
    });

    it("signs the first parent up through the link of init, then out and in again", async () => {
        await Page.goto(`/signup?invite=${Server.Invite}`);
        await Page.getByLabel("Family name").fill("Smiths");
        await Page.getByLabel("Email").fill(Email);
        await Page.getByLabel("Password").fill(Password);
        await Page.getByRole("button", { name: "Create the account" }).click();
        await Page.getByRole("heading", { name: "Family Smiths" }).waitFor();
        await Page.getByRole("button", { name: "Sign out" }).click();
        await Page.waitForURL("**/signin");

        await Page.getByLabel("Email").fill(Email);
        await Page.getByLabel("Password").fill(Password);
        await Page.getByRole("button", { name: "Sign in" }).click();
        await Page.getByRole("heading", { name: "Family Smiths" }).waitFor();
        const Cookie = (await Page.context().cookies()).find((Each) => Each.name === "ptl_session");
        assert.equal(Cookie.httpOnly, true);
        assert.equal(Cookie.sameSite, "Strict");
    });

    it("answers with the page's security headers", async () => {
        const Answer = await Page.request.get("/");
        const Headers = Answer.headers();
        assert.match(Headers["content-security-policy"], /frame-ancestors 'none'/);
        assert.match(Headers["content-security-policy"], /script-src 'self'/);
        assert.doesNotMatch(Headers["content-security-policy"], /unsafe-inline/);
        assert.equal(Headers["x-content-type-options"], "nosniff");
        assert.equal(Headers["referrer-policy"], "same-origin");
        const Script = await Page.request.get("/static/parents.js");
        assert.equal(Script.status(), 200);
        assert.match(Script.headers()["content-type"], /^text\/javascript/);
        assert.equal(Script.headers()["x-content-type-options"], "nosniff");
        assert.equal(await Page.locator("script:not([src]), style, [style]").count(), 0, "no inline script or style");
    });

    it("lists two children on the overview, the one named like a script as text", async () => {
        for (const [Name, Account] of [["Ann", "Local:Ann"], [HostileName, "Local:Bob"]]) {
            await Page.goto("/");
            await Page.getByLabel("Name", { exact: true }).fill(Name);
            await Page.getByLabel("Game account").fill(Account);
            await Page.getByRole("button", { name: "Add the child" }).click();
            await Page.getByRole("heading", { level: 1, name: Name }).waitFor();
            if (Name === "Ann") {
                AnnUrl = Page.url();
            }
        }
        await Page.goto("/");
        const Links = Page.locator("table.children tbody th a");
        assert.deepEqual(await Links.allTextContents(), ["Ann", HostileName]);
        assert.equal(await Page.locator("table.children script").count(), 0);
        assert.deepEqual(Dialogs, [], "no script ran");
    });

    it("pairs a device with the code the page shows", async () => {
        await Page.goto(AnnUrl);
        await Page.getByRole("button", { name: "Pair a device" }).click();
        const Code = (await Page.locator("#pairing-code").textContent()).trim();
        assert.match(Code, /^[0-9A-Z]{4}-[0-9A-Z]{4}$/);
        await Page.getByText(/Valid until .* \(10 minutes\)/).waitFor();

        Device = GameDevice.start(Server, "living-room", LastMondayMorning());
        const From = Device.type(`PlayTimeLedger PAIR ${Code}`);
        await Device.Log.waitFor(/this device is paired with the family "Smiths"/, 10, From);
        Device.type("login 0 Ann");
        await Device.statusUntil((Status) => Status.Budget === "1440", 10, "Ann read back from the server");
        await Page.goto(AnnUrl);
        assert.equal(await Page.locator("ul.devices li.device").count(), 1);
    });

    it("sets Monday's budget and the device's minutes left follow within one flush", async () => {
        await Page.goto(AnnUrl);
        await Page.getByLabel("Monday", { exact: true }).fill("45");
        await Page.getByRole("button", { name: "Save" }).click();
        await Page.waitForURL(/#schedule$/);
        assert.equal(await Page.getByLabel("Monday", { exact: true }).inputValue(), "45");
        // A flush every 10 game seconds is half a second here; three seconds leave room for a busy machine.
        const Status = await Device.statusUntil((Each) => Each.Budget === "45", 3, "the budget of 45 on the device");
        assert.ok(Number(Status.Left) <= 45, Status.Line);
    });

    it("shows on the overview who plays now and on which device", async () => {
        await Page.goto("/");
        const Rows = Page.locator("table.children tbody tr");
        await waitUntil(async () => /^Yes, on .+/.test(await Rows.nth(0).locator("td").nth(2).textContent()), 10,
            "Ann playing on the device, by the page's own refresh");
        assert.equal(await Rows.nth(1).locator("td").nth(2).textContent(), "No");
    });

    it("names the field a refused schedule is wrong in, and keeps what was typed", async () => {
        await Page.goto(AnnUrl);
        await Page.getByLabel("Allowed hours on Tuesday").fill("25:00-26:00");
        await Page.getByRole("button", { name: "Save" }).click();
        const Summary = Page.locator(".error-summary");
        await Summary.waitFor();
        assert.match(await Summary.textContent(), /Allowed hours on Tuesday/);
        assert.equal(await Page.getByLabel("Allowed hours on Tuesday").getAttribute("aria-invalid"), "true");
        assert.equal(await Page.getByLabel("Allowed hours on Tuesday").inputValue(), "25:00-26:00");
    });

    it("adds 15 minutes with the quick button and the running game shows the bonus", async () => {
        await Page.goto(AnnUrl);
        await Page.getByRole("button", { name: "+15" }).click();
        await Page.waitForURL(/#minutes$/);
        assert.match(await Page.locator("#bonus-today").textContent(), /15/);
        await Device.statusUntil((Status) => Status.Bonus === 15, 3, "a bonus of 15 in the game's STATUS");
        await Page.getByLabel("Minutes", { exact: true }).fill("5");
        await Page.getByRole("button", { name: "Cut minutes" }).click();
        await Page.waitForURL(/#minutes$/);
        assert.equal(await Page.locator("#bonus-today").textContent(), "10 min");
        await Device.statusUntil((Status) => Status.Bonus === 10, 3, "the cut of 5 in the game's STATUS");
    });

    it("draws the last 7 and 30 days as a chart with the figures as a table", async () => {
        await Page.goto(AnnUrl);
        const Chart = Page.getByRole("img", { name: /Minutes played per day over the last 7 days/ });
        await Chart.waitFor();
        assert.equal(await Page.locator("table.history tbody tr").count(), 7);
        assert.ok(await Chart.locator("rect.bar").count() >= 1, "today's bar of the device's play");
        assert.equal(await Chart.locator("line.budget").count(), 1, "Monday's budget is the only one set");
        await Page.getByRole("link", { name: "Last 30 days" }).click();
        await Page.getByRole("img", { name: /over the last 30 days/ }).waitFor();
        assert.equal(await Page.locator("table.history tbody tr").count(), 30);
    });

    it("shows the game's request for 20 minutes, and Approve reaches the game within 3 s", async () => {
        await Page.goto(AnnUrl);
        Device.type("PlayTimeLedger REQUEST 0 20 one more match");
        // No reload: the page's own script brings the request within its 5 s.
        const Pending = Page.locator("li.request.pending").filter({ hasText: "one more match" });
        await Pending.waitFor({ timeout: 12000 });
        assert.equal(await Pending.getByLabel("Minutes").inputValue(), "20");
        const From = Device.Log.Text.length;
        await Pending.getByRole("button", { name: "Approve" }).click();
        const Approved = Date.now();
        await Device.Log.waitFor(/the parents granted \[Local:Ann\] 20 more minutes \(asked 20\)/, 3, From);
        assert.ok(Date.now() - Approved <= 3000);
        await Page.locator("li.request.granted").filter({ hasText: "granted 20 min" }).waitFor();
    });

    it("declines a request with a note the game shows", async () => {
        Device.type("PlayTimeLedger REQUEST 0 10 just a little");
        await Page.goto(AnnUrl);
        const Pending = Page.locator("li.request.pending").filter({ hasText: "just a little" });
        await waitUntil(async () => {
            if (await Pending.count()) {
                return true;
            }
            await Page.reload();
            return false;
        }, 10, "the second request on the page");
        const From = Device.Log.Text.length;
        await Pending.getByLabel("Note (optional)").fill("homework first");
        await Pending.getByRole("button", { name: "Decline" }).click();
        await Device.Log.waitFor(/declined \[Local:Ann\]'s request for 10 more minutes.*homework first/, 3, From);
        await Page.locator("li.request.declined").filter({ hasText: "homework first" }).waitFor();
    });

    it("refuses a form posted without its CSRF token and changes nothing", async () => {
        const Before = await Device.statusUntil(() => true, 5, "a STATUS");
        const Answer = await Page.request.post(`${AnnUrl}/minutes`, { form: { quick: "60" }, maxRedirects: 0 });
        assert.equal(Answer.status(), 403);
        assert.match(await Answer.text(), /security token is missing or wrong/);
        const Wrong = await Page.request.post(`${AnnUrl}/minutes`, { form: { quick: "60", csrf: "0".repeat(64) }, maxRedirects: 0 });
        assert.equal(Wrong.status(), 403);
        await Page.goto(AnnUrl);
        assert.equal(await Page.locator("#bonus-today").textContent(), `${Before.Bonus} min`);
    });

    it("revokes the device, whose next flush is refused", async () => {
        await Page.goto(AnnUrl);
        const From = Device.Log.Text.length;
        await Page.getByRole("button", { name: /^Revoke / }).click();
        await Page.locator("li.device.revoked").waitFor();
        await Device.Log.waitFor(/refused this device: this device is not paired or was revoked/, 3, From);
        await Page.goto("/");
        assert.equal(await Page.locator("table.children tbody tr").nth(0).locator("td").nth(2).textContent(), "No");
    });

    it("shows the rate limit's message on the sign-in page after six wrong passwords", async () => {
        const Other = await Browser.newContext({ baseURL: Server.Url, locale: "en-GB" });
        const SignIn = await Other.newPage();
        await SignIn.goto("/signin");
        for (let Try = 1; Try <= 6; ++Try) {
            await SignIn.getByLabel("Email").fill(Try % 2 ? Email : "nobody@example.org");
            await SignIn.getByLabel("Password").fill(`wrong password ${Try}`);
            const [Answer] = await Promise.all([SignIn.waitForResponse("**/signin"),
                SignIn.getByRole("button", { name: "Sign in" }).click()]);
            const Alert = await SignIn.getByRole("alert").textContent();
            if (Try <= 5) {
                assert.equal(Answer.status(), 401, `try ${Try}`);
                assert.match(Alert, /Email or password wrong\./, `try ${Try}: the same for an unknown email`);
            } else {
                assert.equal(Answer.status(), 429);
                assert.match(Alert, /Too many sign-in tries\. Wait \d+ seconds? and try again\./);
            }
            await SignIn.getByLabel("Password").waitFor();
        }
        await Other.close();
    });

    it("speaks German when asked, the field labels included", async () => {
        await Page.goto(`${AnnUrl}?lang=de`);
        await Page.getByRole("heading", { name: "Wochenplan" }).waitFor();
        assert.equal(await Page.getByLabel("Montag", { exact: true }).inputValue(), "45");
        await Page.goto("/?lang=en");
    });
});
