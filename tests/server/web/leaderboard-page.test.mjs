// The leaderboard page in headless Chromium against the real service on loopback:
// the board in rank order, and a name holding markup shown as text.
// Usage: node leaderboard-page.test.mjs SERVER_BINARY [SCREENSHOT_DIR]
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pageTest } from "./page-harness.mjs";

const binary = process.argv[2];
const shots = process.argv[3];
const board = "LeaderBoard_Fizzmarrow";
// Clocks of 0 s, so that a level can be reported won as soon as it is asked for.
const levels = join(mkdtempSync(join(tmpdir(), "fz-levels-")), "levels.json");
writeFileSync(levels, JSON.stringify({ levels: Array.from({ length: 50 }, (_, i) => ({ number: i + 1, seconds: 0 })) }));
await pageTest(binary, {}, async ({ base, check, page }) => {
  async function player(id, name, score) {
    const headers = { "X-Fizzmarrow-Secret": id.padStart(64, "0") };
    const signed = await fetch(`${base}/leaderboards/Fizzmarrow/players`,
      { method: "POST", headers, body: new URLSearchParams({ unityId: id, name }) });
    if (!signed.ok) throw new Error("sign-in refused: " + await signed.text());
    // The board counts only levels the service paid: the level is asked for and won.
    const ticket = await fetch(`${base}/levels/${id}/tickets`, { method: "POST", headers,
      body: new URLSearchParams({ game: "Fizzmarrow", level: String(score), difficulty: "MEDIUM", network: "LTC" }) });
    if (!ticket.ok) throw new Error("ticket refused: " + await ticket.text());
    const won = await fetch(`${base}/levels/${id}/wins`, { method: "POST", headers,
      body: new URLSearchParams({ game: "Fizzmarrow", ticket: (await ticket.json()).ticket }) });
    if (!won.ok) throw new Error("win refused: " + await won.text());
    const reported = await fetch(`${base}/leaderboards/Fizzmarrow/${board}/scores`,
      { method: "POST", headers, body: new URLSearchParams({ unityId: id, score: String(score) }) });
    if (!reported.ok) throw new Error("report refused: " + await reported.text());
  }

  const markup = `<b id="inj">Zed</b>`;
  const trap = `<img src=x onerror=f()>`;
  await player("1700000001", "Mia", 31);
  await player("1700000002", markup, 44);
  await player("1700000003", "Noor", 12);
  await player("1700000004", trap, 7);
  await player("1700000005", "Oskar ☆", 31);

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
}, ["--level-table", levels]);
