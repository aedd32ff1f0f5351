// The browser build of the game in headless Chromium (Debian's), served by the real
// service at /play/, on a phone (touch, 390 x 844, three device pixels a CSS pixel, a
// phone's user agent) and on a desktop: the splash then the map with no console error,
// the music tracks fetched after the first frame, a tap on Play and on level 1's card
// opens the level, an autoplayed level 1 is won and its reward is in the stored
// balance, a reload keeps both, the withdrawal form takes what the on-screen keyboard
// types, and with the network cut the service worker still starts the game. The two profiles run side by side. A screenshot of each step is kept.
//   node game-page.test.mjs SERVICE DIST SHOTS
import { spawn, execFileSync } from "node:child_process";
import { createDecipheriv, createHash } from "node:crypto";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";

const [binary, dist, shots] = process.argv.slice(2);
mkdirSync(shots, { recursive: true });
let passed = 0, failed = 0;
const started = Date.now();
const check = (name, ok, detail = "") => {
  const at = `(${Math.round((Date.now() - started) / 1000)} s)`;
  if (ok) { passed++; console.log(`ok   ${name} ${at}`); }
  else { failed++; console.log(`FAIL ${name} ${at}` + (detail ? ": " + detail : "")); }
};

const profiles = [
  { name: "phone", options: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
    userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Mobile Safari/537.36" } },
  { name: "desktop", options: { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1 } },
];

const freePort = () => new Promise((resolve) => {
  const s = createServer();
  s.listen(0, "127.0.0.1", () => { const p = s.address().port; s.close(() => resolve(p)); });
});
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The services go with this process, however it ends.
const services = [];
process.on("exit", () => services.forEach((s) => s.kill("SIGTERM")));
for (const signal of ["SIGINT", "SIGTERM", "SIGPIPE"]) process.on(signal, () => process.exit(1));

async function startService(dir) {
  const port = await freePort();
  const base = `http://127.0.0.1:${port}`;
  const service = spawn(binary, ["--listen", `127.0.0.1:${port}`, "--db", `sqlite://${join(dir, "s.db")}`,
    "--play-folder", dist], { stdio: "ignore" });
  services.push(service);
  for (let i = 0; i < 200; i++) {
    try { if ((await fetch(base + "/generate_204")).status === 204) break; } catch { }
    await sleep(50);
  }
  return { base, service };
}

// Stored values are Triple DES (two-key, ECB) under the MD5 of the service's key, in Base64.
async function decrypter(base) {
  const stats = await (await fetch(base + "/stats")).json();
  const key = createHash("md5").update(stats.dynamic_key).digest();
  return (text) => {
    if (!text) return "";
    const d = createDecipheriv("des-ede-ecb", key, null);
    return Buffer.concat([d.update(Buffer.from(text, "base64")), d.final()]).toString();
  };
}

async function profileRun(browser, profile) {
  const dir = mkdtempSync(join(tmpdir(), "fz-game-page-"));
  const { base, service } = await startService(dir);
  const context = await browser.newContext(profile.options);
  const page = await context.newPage();
  const errors = [];
  const lines = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => {
    lines.push(m.text());
    if (m.type() === "error") errors.push(m.text());
  });
  // Chromium's console line for a failed load does not name the address: this does.
  page.on("response", (r) => { if (r.status() >= 400) errors.push(`${r.status()} ${r.request().method()} ${r.url()}`); });
  const p = (name) => `${profile.name}: ${name}`;
  const shot = (name) => page.screenshot({ path: join(shots, `${profile.name}-${name}.png`) });
  const scene = () => page.evaluate(() => (window.Module && Module.calledRun ? Module.fzSceneName() : ""));
  const waitScene = async (wanted, ms, seen = []) => {
    for (let waited = 0; waited < ms; waited += 50) {
      const now = await scene().catch(() => "");
      if (now && seen[seen.length - 1] !== now) seen.push(now);
      if (now === wanted) return true;
      await sleep(50);
    }
    return false;
  };
  const tap = async (fx, fy) => {
    const box = await page.locator("#canvas").boundingBox();
    const x = box.x + box.width * fx, y = box.y + box.height * fy;
    if (profile.options.hasTouch) await page.touchscreen.tap(x, y);
    else await page.mouse.click(x, y);
  };
  const waitLine = async (pattern, ms) => {
    for (let waited = 0; waited < ms; waited += 100) {
      const line = lines.find((l) => pattern.test(l));
      if (line) return line;
      await sleep(100);
    }
    return null;
  };
  try {
    // The page, the splash, the map.
    await page.goto(base + "/play/");
    const seen = [];
    const splash = await waitScene("Splash", 90000, seen);
    if (splash) await shot("1-splash");
    const map = await waitScene("Map", 60000, seen);
    check(p("the page shows the splash, then the map"), splash && map, "scenes seen: " + seen.join(", "));
    await sleep(500);
    await shot("2-map");
    // The music came after the first frame, each track in its silent stand-in's place.
    let music = {};
    for (let i = 0; i < 100; i++) {
      music = await page.evaluate(() => Object.fromEntries(Object.keys(fzPage.later || {})
        .map((path) => [path.replace(/^.*\//, ""), FS.stat(path).size])));
      if (Object.keys(music).length > 0 && Object.values(music).every((size) => size > 100000)) break;
      await sleep(100);
    }
    check(p("the music tracks arrive after the first frame"), Object.keys(music).length === 4 &&
      Object.values(music).every((size) => size > 100000), JSON.stringify(music));
    const box = await page.locator("#canvas").boundingBox();
    const ratio = box.height / box.width;
    check(p("the stage is portrait 9:16 inside the window"), Math.abs(ratio - 16 / 9) < 0.02 &&
      box.height <= profile.options.viewport.height + 0.5, JSON.stringify(box));

    // Play, then level 1's card.
    await tap(0.5, 0.52);
    await sleep(1200);
    await shot("3-world-map");
    await tap(0.27, 0.225);
    await sleep(1200);
    await shot("4-level-card");
    // The card's panel, and its Play.
    await tap(0.5, 0.738);
    const level = await waitScene("MainGame", 20000);
    await sleep(500);
    await shot("5-level");
    check(p("a tap on Play and on level 1's card opens the level"), level, "scene " + (await scene()));

    // Level 1 played by the bot, to its won end panel.
    const decrypt = await decrypter(base);
    lines.length = 0;
    await page.goto(base + "/play/?level=1&autoplay=1&seed=3");
    const won = await waitLine(/^Level 1 ended: won/, 300000);
    const panel = await waitLine(/^End panel: .* \| reward \+/, 10000);
    const reward = panel ? panel.replace(/^.* \| reward \+/, "").trim() : "";
    await sleep(1500);
    await shot("6-won");
    check(p("the autoplayed level 1 is won and its end panel shows a reward"), !!won && /^[0-9.]+$/.test(reward),
      `${won} / ${panel}`);
    let balance = "";
    for (let i = 0; i < 50 && balance !== reward; i++) {
      balance = decrypt(await page.evaluate(() => Module.fzPrefText("LTC_AMOUNT")));
      if (balance !== reward) await sleep(100);
    }
    check(p("the stored balance holds the reward"), reward !== "" && Number(balance) === Number(reward),
      `balance ${balance}, reward ${reward}`);

    // A reload keeps the won level and the balance.
    await page.goto(base + "/play/");
    const back = await waitScene("Map", 90000);
    await sleep(500);
    await shot("7-reloaded");
    const levelWon = await page.evaluate(() => Module.fzPrefInt("LEVEL1"));
    const after = decrypt(await page.evaluate(() => Module.fzPrefText("LTC_AMOUNT")));
    check(p("a reload keeps the won level and the balance"), back && levelWon > 0 && after === balance,
      `LEVEL1 ${levelWon}, balance ${after} (was ${balance})`);

    check(p("no console error"), errors.length === 0, errors.slice(0, 6).join(" | "));

    // Offline: the service worker starts the game. The game's own calls to the service
    // fail there, as they should, and Chromium says so in the console.
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await context.setOffline(true);
    await page.reload();
    const offline = await waitScene("Map", 90000);
    await sleep(500);
    await shot("8-offline");
    check(p("with the network cut, a reload still starts the game"), offline, "scene " + (await scene().catch(() => "")));
    await context.setOffline(false);

    // The withdrawal form through the page's hidden field, as a phone's keyboard types
    // into it: text as input events alone (no key presses), a Backspace, Tab between
    // the fields and Enter to send. The balance is the level's reward, below the
    // minimum: the form answers so only once the three fields hold what was typed (a
    // lost Backspace leaves "x" in the amount, which is no amount at all).
    lines.length = 0;
    await page.goto(base + "/play/?scene=Withdraw");
    const form = await waitScene("Withdraw", 90000);
    await sleep(1500);
    await tap(0.5, 457 / 1280);
    let hidden = false;
    for (let i = 0; i < 50 && !hidden; i++) {
      hidden = await page.evaluate(() => document.activeElement && document.activeElement.id === "typing");
      if (!hidden) await sleep(100);
    }
    await page.keyboard.insertText("ana+fizz@example.com");
    await page.keyboard.press("Tab");
    await page.keyboard.insertText("0.0005x");
    await page.keyboard.press("Backspace");
    await page.keyboard.press("Tab");
    await page.keyboard.insertText("ltc1qendtoendaddress0042");
    await sleep(500);
    await shot("9-form");
    await page.keyboard.press("Enter");
    const said = await waitLine(/^Withdraw screen: /, 10000);
    await sleep(500);
    await shot("10-form-answer");
    check(p("the withdrawal form takes what the on-screen keyboard types"), form && hidden &&
      /^Withdraw screen: You can withdraw from /.test(said || ""), `scene ${form}, hidden field focused ${hidden}, ${said}`);
  } catch (e) {
    check(p("the run ended"), false, String((e && e.stack) || e));
  } finally {
    await context.close();
    service.kill("SIGTERM");
    rmSync(dir, { recursive: true, force: true });
  }
}

const watchdog = setTimeout(() => { console.log("FAIL the game page test took longer than 25 minutes"); process.exit(1); },
  25 * 60 * 1000);
const executablePath = execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"]).toString().trim();
// The game draws with WebGL: Chromium's software GL stands in for a GPU (no
// --disable-gpu, which takes WebGL away).
const args = ["--headless", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--use-angle=swiftshader"];
if (process.getuid?.() === 0) args.push("--no-sandbox");
const browser = await chromium.launch({ executablePath, args, timeout: 600000 });
try {
  // Side by side: each has its own service and context, and the level's autoplay
  // takes its real ninety seconds or so in each.
  await Promise.all(profiles.map((profile) => profileRun(browser, profile)));
} finally {
  await browser.close();
  clearTimeout(watchdog);
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
