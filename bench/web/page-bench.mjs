// The browser build's budgets, each beside its floor (a bare SDL2 page from the same
// toolchain, bench/web/PageFloor.cpp) in the same run, in headless Chromium (Debian's)
// on loopback, in the phone profile (390 x 844, three device pixels a CSS pixel):
//   first load   bytes over the wire, compressed, until the first frame is drawn
//                (at most 4 MB);
//   first frame  navigation to the splash's first frame (at most 2x the floor's);
//   autoplay     frames drawn a second while the bot plays level 1 (at least 55), and
//                the p50 of a drawn frame's main-thread time (at most 2x the floor's
//                frame on every frame callback);
//   still map    main-thread CPU over a window on the map at rest (within 2x the
//                floor's idle page).
// Both pages carry the same probe: a frame is drawn when the canvas is drawn on, and a
// frame's time runs from its frame callback to the next task, which is when the
// frame's work, promises and all, has ended. Bytes are Chromium's own count of what
// came over the network (headers and bodies as sent); CPU is its main-thread task time.
//   node page-bench.mjs SERVICE GAME_DIST FLOOR_DIST
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";

const [binary, gameDist, floorDist] = process.argv.slice(2);
const settleMs = Number(process.env.WEB_BENCH_SETTLE_SECONDS || 6) * 1000;
const spanMs = Number(process.env.WEB_BENCH_WINDOW_SECONDS || 10) * 1000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const phone = {
  viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Mobile Safari/537.36",
};

const services = [];
process.on("exit", () => services.forEach((s) => s.kill("SIGTERM")));
for (const signal of ["SIGINT", "SIGTERM"]) process.on(signal, () => process.exit(1));
const freePort = () => new Promise((resolve) => {
  const s = createServer();
  s.listen(0, "127.0.0.1", () => { const p = s.address().port; s.close(() => resolve(p)); });
});
async function startService(dist) {
  const dir = mkdtempSync(join(tmpdir(), "fz-page-bench-"));
  const port = await freePort();
  const base = `http://127.0.0.1:${port}`;
  const service = spawn(binary, ["--listen", `127.0.0.1:${port}`, "--db", `sqlite://${join(dir, "s.db")}`,
    "--play-folder", dist], { stdio: "ignore" });
  services.push(service);
  for (let i = 0; i < 200; i++) {
    try { if ((await fetch(base + "/generate_204")).status === 204) break; } catch { }
    await sleep(50);
  }
  return { base, dir };
}

// The probe, in each page before its own scripts.
function probe() {
  const bench = (window.fzBench = { clears: 0, firstClearAt: 0, drawn: 0, frameMs: [], renderer: "" });
  // A frame is drawn: WebGL's clear or a draw, or the software renderer's copy onto a
  // 2D canvas.
  const drawnBy = (proto, method, renderer) => {
    if (!proto) return;
    const original = proto.prototype[method];
    proto.prototype[method] = function (...args) {
      if (!bench.firstClearAt) bench.firstClearAt = performance.now();
      bench.renderer = renderer;
      bench.clears++;
      return original.apply(this, args);
    };
  };
  for (const gl of [window.WebGLRenderingContext, window.WebGL2RenderingContext])
    for (const method of ["clear", "drawArrays", "drawElements"]) drawnBy(gl, method, "webgl");
  drawnBy(window.CanvasRenderingContext2D, "putImageData", "software");
  const raf = window.requestAnimationFrame.bind(window);
  const after = new MessageChannel();
  let start = 0, clearsAtStart = 0;
  after.port1.onmessage = () => {
    if (bench.clears > clearsAtStart) {
      bench.drawn++;
      bench.frameMs.push(performance.now() - start);
      if (bench.frameMs.length > 20000) bench.frameMs.splice(0, 10000);
    }
    start = 0;
  };
  window.requestAnimationFrame = (callback) => raf((t) => {
    if (!start) {
      start = performance.now();
      clearsAtStart = bench.clears;
      after.port2.postMessage(0);
    }
    callback(t);
  });
}

async function openPage(browser, url) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  await page.addInitScript(probe);
  const cdp = await context.newCDPSession(page);
  await cdp.send("Network.enable");
  await cdp.send("Performance.enable");
  let bytes = 0;
  cdp.on("Network.loadingFinished", (e) => { bytes += e.encodedDataLength; });
  await page.goto(url);
  let first = 0;
  for (let waited = 0; waited < 120000 && !first; waited += 20) {
    first = await page.evaluate(() => window.fzBench.firstClearAt).catch(() => 0);
    if (!first) await sleep(20);
  }
  const firstBytes = bytes;
  const taskSeconds = async () => (await cdp.send("Performance.getMetrics")).metrics
    .find((m) => m.name === "TaskDuration").value;
  return { context, page, first, firstBytes, taskSeconds };
}

const scene = (page) => page.evaluate(() => (window.Module && Module.calledRun ? Module.fzSceneName() : ""))
  .catch(() => "");
async function waitScene(page, wanted, ms) {
  for (let waited = 0; waited < ms; waited += 50) {
    if ((await scene(page)) === wanted) return true;
    await sleep(50);
  }
  return false;
}
// Main-thread ms over the window, and the frames drawn in it with their p50.
async function windowOf(open) {
  const drawn0 = await open.page.evaluate(() => { window.fzBench.frameMs.length = 0; return window.fzBench.drawn; });
  const cpu0 = await open.taskSeconds();
  const t0 = Date.now();
  await sleep(spanMs);
  const cpu1 = await open.taskSeconds();
  const seconds = (Date.now() - t0) / 1000;
  const { drawn, frameMs } = await open.page.evaluate(() => window.fzBench);
  const sorted = [...frameMs].sort((a, b) => a - b);
  return {
    cpuMs: (cpu1 - cpu0) * 1000, seconds, fps: (drawn - drawn0) / seconds,
    p50: sorted.length ? sorted[Math.floor(sorted.length / 2)] : 0,
  };
}
// The figures are the drawing's and the loop's, as the desktop's are without a sound
// device: the page's sound (SDL's mixer, which Web Audio calls on the page's own
// thread once the player's touch has started it) is stopped for the window.
const muted = (page) => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext &&
  Module.SDL2.audioContext.suspend()).catch(() => {});
const mb = (b) => (b / 1e6).toFixed(2) + " MB";
const verdict = (met) => (met ? "MET" : "NOT MET");

const executablePath = execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"]).toString().trim();
const args = ["--headless", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--use-angle=swiftshader"];
if (process.getuid?.() === 0) args.push("--no-sandbox");
const browser = await chromium.launch({ executablePath, args, timeout: 600000 });
const game = await startService(gameDist);
const floor = await startService(floorDist);
let failures = 0;
try {
  // The first load and the first frame, each page in a fresh context (nothing cached).
  const gameLoad = await openPage(browser, game.base + "/play/");
  // The floor draws with the renderer the game chose (SDL's software renderer where
  // the page's GL is drawn by the CPU, as with headless Chromium's SwiftShader).
  const renderer = await gameLoad.page.evaluate(() => window.fzBench.renderer);
  const floorQuery = renderer === "software" ? "?renderer=software" : "";
  const floorIdle = await openPage(browser, floor.base + "/play/" + floorQuery);
  console.log("== the browser build (headless Chromium on loopback, phone profile; game beside a bare SDL2 page; " +
    `renderer: ${renderer || "none"})`);
  const loadMet = gameLoad.firstBytes > 0 && gameLoad.firstBytes <= 4e6;
  console.log(`first load: ${mb(gameLoad.firstBytes)} over the wire until the first frame; bare SDL2 page ` +
    `${mb(floorIdle.firstBytes)} (target at most 4 MB) ${verdict(loadMet)}`);
  const firstRatio = floorIdle.first > 0 ? gameLoad.first / floorIdle.first : Infinity;
  const firstMet = gameLoad.first > 0 && firstRatio <= 2;
  console.log(`first frame: ${gameLoad.first.toFixed(0)} ms from navigation to the splash's first frame; bare SDL2 ` +
    `page ${floorIdle.first.toFixed(0)} ms: ${firstRatio.toFixed(2)}x (target at most 2x) ${verdict(firstMet)}`);

  // The still map beside the floor's idle page, over the same window.
  await waitScene(gameLoad.page, "Map", 90000);
  const box = await gameLoad.page.locator("#canvas").boundingBox();
  await gameLoad.page.touchscreen.tap(box.x + box.width * 0.5, box.y + box.height * 0.52);
  await sleep(settleMs);
  await muted(gameLoad.page);
  const [map, idle] = [await windowOf(gameLoad), await windowOf(floorIdle)];
  // Two slivers of CPU below a millisecond a second are not told apart.
  const resolution = map.seconds;
  const stillMet = map.cpuMs <= 2 * idle.cpuMs || map.cpuMs - idle.cpuMs < resolution;
  console.log(`still map: ${map.cpuMs.toFixed(1)} ms main-thread CPU over ${map.seconds.toFixed(1)} s, ` +
    `${map.fps.toFixed(1)} frames drawn a second; idle bare SDL2 page ${idle.cpuMs.toFixed(1)} ms: ` +
    (idle.cpuMs >= resolution ? `${(map.cpuMs / idle.cpuMs).toFixed(2)}x` : `within ${resolution.toFixed(0)} ms: ` +
      (map.cpuMs - idle.cpuMs < resolution ? "yes" : "no")) + ` (target within 2x) ${verdict(stillMet)}`);
  await gameLoad.context.close();
  await floorIdle.context.close();

  // Level 1 by the bot beside the floor redrawing on every frame callback.
  const play = await openPage(browser, game.base + "/play/?level=1&autoplay=1&seed=3");
  await waitScene(play.page, "MainGame", 90000);
  await sleep(3000);
  await muted(play.page);
  const autoplay = await windowOf(play);
  await play.context.close();
  const redrawPage = await openPage(browser, floor.base + "/play/?mode=redraw" + floorQuery.replace("?", "&"));
  await sleep(2000);
  const redraw = await windowOf(redrawPage);
  await redrawPage.context.close();
  const fpsMet = autoplay.fps >= 55;
  const frameRatio = redraw.p50 > 0 ? autoplay.p50 / redraw.p50 : Infinity;
  console.log(`autoplay (level 1 by the bot): ${autoplay.fps.toFixed(1)} frames drawn a second (target at least 55) ` +
    `${verdict(fpsMet)}; frame p50 ${autoplay.p50.toFixed(2)} ms, bare SDL2 page redrawing every frame ` +
    `${redraw.p50.toFixed(2)} ms at ${redraw.fps.toFixed(1)} a second: ${frameRatio.toFixed(2)}x (target at most 2x) ` +
    `${verdict(frameRatio <= 2)}; main-thread CPU ${(autoplay.cpuMs / autoplay.seconds / 10).toFixed(1)} % of a core`);
  failures = [loadMet, firstMet, stillMet, fpsMet, frameRatio <= 2].filter((m) => !m).length;
} finally {
  await browser.close();
  for (const s of [game, floor]) rmSync(s.dir, { recursive: true, force: true });
}
// A budget not met is reported, not an error of the run: the figures are the result.
console.log(`${5 - failures} of 5 browser budgets met`);
process.exit(0);
