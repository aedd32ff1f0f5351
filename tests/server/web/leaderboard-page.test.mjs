// The leaderboard page in headless Chromium against the real service on loopback:
// the board in rank order, and a name holding markup shown as text.
// Usage: node leaderboard-page.test.mjs SERVER_BINARY [SCREENSHOT_DIR]
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";

const binary = process.argv[2];
const shots = process.argv[3];
const board = "LeaderBoard_Fizzmarrow";
let passed = 0, failed = 0;

function check(name, ok, detail = "") {
  if (ok) { passed++; console.log("ok   " + name); }
  else { failed++; console.log("FAIL " + name + (detail ? ": " + detail : "")); }
}

const freePort = () => new Promise((resolve) => {
  const s = createServer();
  s.listen(0, "127.0.0.1", () => { const p = s.address().port; s.close(() => resolve(p)); });
});

const dir = mkdtempSync(join(tmpdir(), "fz-board-page-"));
const port = await freePort();
const base = `http://127.0.0.1:${port}`;
const service = spawn(binary, ["--listen", `127.0.0.1:${port}`, "--db", `sqlite://${join(dir, "s.db")}`],
  { stdio: "ignore" });
let browser;
const watchdog = setTimeout(() => { console.log("FAIL the page test took longer than 50 s"); process.exit(1); }, 50000);

async function player(id, name, score) {
  const headers = { "X-Fizzmarrow-Secret": id.padStart(64, "0") };
  const signed = await fetch(`${base}/leaderboards/Fizzmarrow/players`,
    { method: "POST", headers, body: new URLSearchParams({ unityId: id, name }) });
  if (!signed.ok) throw new Error("sign-in refused: " + await signed.text());
  const reported = await fetch(`${base}/leaderboards/Fizzmarrow/${board}/scores`,
    { method: "POST", headers, body: new URLSearchParams({ unityId: id, score: String(score) }) });
  if (!reported.ok) throw new Error("report refused: " + await reported.text());
}

try {
  for (let i = 0; i < 100; i++) {
    try { if ((await fetch(base + "/generate_204")).status === 204) break; } catch { }
    await new Promise((r) => setTimeout(r, 50));
  }
  const markup = `<b id="inj">Zed</b>`;
  const trap = `<img src=x onerror=f()>`;
  await player("1700000001", "Mia", 31);
  await player("1700000002", markup, 44);
  await player("1700000003", "Noor", 12);
  await player("1700000004", trap, 7);
  await player("1700000005", "Oskar ☆", 31);

  const executablePath = execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"]).toString().trim();
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  browser = await chromium.launch({ executablePath, args });
  const page = await (await browser.newContext({ viewport: { width: 390, height: 844 } })).newPage();
  const pageErrors = [];
  page.on("pageerror", (e) => pageErrors.push(String(e)));

  await page.goto(`${base}/leaderboard.html?game=Fizzmarrow`);
  await page.waitForSelector("#board-card:not([hidden])");
  const rows = await page.$$eval("#rows tr", (trs) => trs.map((tr) => [...tr.children].map((td) => td.textContent)));
  check("the board is in rank order, the earlier of equal levels first",
    JSON.stringify(rows) === JSON.stringify([["1", markup, "44"], ["2", "Mia", "31"], ["3", "Oskar ☆", "31"],
      ["4", "Noor", "12"], ["5", trap, "7"]]), JSON.stringify(rows));
  check("a name holding markup is shown as text",
    (await page.locator("#inj").count()) === 0 && (await page.locator("#rows img").count()) === 0);
  check("the heading names the game and the board", (await page.textContent("#who")) === `Fizzmarrow · ${board}`);
  if (shots) await page.screenshot({ path: join(shots, "leaderboard-page.png"), fullPage: true });

  await page.goto(`${base}/leaderboard.html?game=${encodeURIComponent("<i id=g>x</i>")}`);
  await page.waitForSelector("#message:not([hidden])");
  check("a game name holding markup is shown as text and refused",
    (await page.locator("#g").count()) === 0 && (await page.textContent("#who")).includes("<i id=g>"));

  await page.goto(`${base}/leaderboard.html?game=Elsewhere`);
  await page.waitForSelector("#board-card:not([hidden])");
  check("a game without boards says so", !(await page.locator("#empty").isHidden()));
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
