// The web withdrawal page in headless Chromium against the real service on loopback:
// a refusal shows its reason, a submission lands in the history and in the
// substractable reply exactly once, and markup in the address stays text.
// Usage: node withdraw-page.test.mjs SERVER_BINARY [SCREENSHOT_DIR]
import { spawn, execFileSync } from "node:child_process";
import { createHash, createCipheriv } from "node:crypto";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";

const binary = process.argv[2];
const shots = process.argv[3];
const key = "PAGE_TEST_KEY";
const player = "1700000042";
let passed = 0, failed = 0;

function check(name, ok, detail = "") {
  if (ok) { passed++; console.log("ok   " + name); }
  else { failed++; console.log("FAIL " + name + (detail ? ": " + detail : "")); }
}

// The stored-value format: MD5 of the key, two-key Triple DES (K3 = K1), ECB, PKCS#7, Base64.
function encrypt(text) {
  const d = createHash("md5").update(key, "utf8").digest();
  const c = createCipheriv("des-ede3", Buffer.concat([d, d.subarray(0, 8)]), null);
  return Buffer.concat([c.update(text, "utf8"), c.final()]).toString("base64");
}

const freePort = () => new Promise((resolve) => {
  const s = createServer();
  s.listen(0, "127.0.0.1", () => { const p = s.address().port; s.close(() => resolve(p)); });
});

const dir = mkdtempSync(join(tmpdir(), "fz-page-"));
const port = await freePort();
const base = `http://127.0.0.1:${port}`;
const service = spawn(binary, ["--listen", `127.0.0.1:${port}`, "--db", `sqlite://${join(dir, "s.db")}`],
  { env: { ...process.env, FIZZMARROW_SERVER_DYNAMIC_KEY: key }, stdio: "ignore" });
let browser;
const watchdog = setTimeout(() => { console.log("FAIL the page test took longer than 50 s"); process.exit(1); }, 50000);

try {
  for (let i = 0; i < 100; i++) {
    try { if ((await fetch(base + "/generate_204")).status === 204) break; } catch { }
    await new Promise((r) => setTimeout(r, 50));
  }
  const snapshot = JSON.stringify({ UnityGraphicsQuality: 3, DynamicProperties: { LTC_AMOUNT: encrypt("0.00200000") } });
  const made = await fetch(`${base}/withdraws/createWithdrawFramework/${player}`, {
    method: "POST",
    body: new URLSearchParams({ sub: "NON_LOGGED", game: "Fizzmarrow", transactionHash: "", network: "LTC",
      unityId: player, playerPrefsOnRequest: snapshot }),
  });
  const { _id } = await made.json();

  const executablePath = execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"]).toString().trim();
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  browser = await chromium.launch({ executablePath, args });
  const page = await (await browser.newContext({ viewport: { width: 390, height: 844 } })).newPage();
  const pageErrors = [];
  page.on("pageerror", (e) => pageErrors.push(String(e)));

  await page.goto(`${base}/withdraws.html?id=${_id}&game=Fizzmarrow&unityId=${player}`);
  await page.waitForSelector("#form-card:not([hidden])");
  check("the page shows the balance of the snapshot", (await page.textContent("#limits")).includes("Available 0.002 LTC"));
  // The minimum of each seeded network, as the game computes it (minWithdrawal x 10^decimals).
  const minimums = { LTC: "0.001", ETH: "0.001", BTC: "0.00002", DOGE: "1" };
  const shown = {};
  for (const symbol of Object.keys(minimums)) {
    await page.click(`#networks [data-symbol="${symbol}"]`);
    shown[symbol] = await page.textContent("#limits");
  }
  check("the page shows each seeded network's minimum",
    Object.entries(minimums).every(([s, m]) => shown[s].startsWith(`Minimum ${m} ${s} `)), JSON.stringify(shown));
  await page.click('#networks [data-symbol="LTC"]');
  await page.fill("#wallet", "LZx9vUQzq4tYxJ7pWkcR2mN8bH3sD5fG6a");
  await page.fill("#email", "player@example.com");
  await page.fill("#amount", "0.5");
  await page.click("#send");
  await page.waitForSelector("#message.bad");
  check("a refusal shows its reason", (await page.textContent("#message")).includes("above the balance"));

  await page.fill("#amount", "0.0015");
  await page.click("#send");
  await page.waitForSelector("#message.ok");
  await page.waitForSelector("#history li");
  check("the submission shows in the page's history", (await page.locator("#history li").count()) === 1);
  if (shots) await page.screenshot({ path: join(shots, "withdraw-page.png"), fullPage: true });

  const history = await (await fetch(`${base}/withdraws/${player}/Fizzmarrow`)).json();
  check("the submission is in the history reply", history.length === 1 && history[0].weiRequested === 0.0015);
  const first = await (await fetch(`${base}/getSubstractableWithdraws/${player}/Fizzmarrow`)).json();
  const second = await (await fetch(`${base}/getSubstractableWithdraws/${player}/Fizzmarrow`)).json();
  check("the substractable reply lists it once", first.length === 1 && first[0].network === "LTC" && second.length === 0,
    JSON.stringify([first, second]));

  const markup = `<img src=x onerror="window.__hit=1"><b id="injected">bold</b>`;
  await page.goto(`${base}/withdraws.html?id=${encodeURIComponent(markup)}&game=Fizzmarrow&unityId=${player}`);
  await page.waitForSelector("#message:not([hidden])");
  const text = await page.textContent("#message");
  const injected = await page.locator("#injected").count();
  const hit = await page.evaluate(() => window.__hit);
  check("an id holding markup is shown as text", text.includes(markup) && injected === 0 && hit === undefined,
    JSON.stringify({ text, injected, hit }));
  check("the page ran without script errors", pageErrors.length === 0, pageErrors.join("; "));
} catch (e) {
  check("the page test ran to its end", false, String(e && e.stack || e));
} finally {
  clearTimeout(watchdog);
  if (browser) await browser.close();
  service.kill("SIGTERM");
  rmSync(dir, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
