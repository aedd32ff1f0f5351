// What the page tests share: Debian's Chromium through playwright-core, the real
// service on a free loopback port with its own SQLite file, the ok/FAIL lines and the
// closing "N passed, N failed" line.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";

// A headless browser and one phone-sized page whose script errors are collected.
export async function openBrowser() {
  const executablePath = execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"]).toString().trim();
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await chromium.launch({ executablePath, args });
  const page = await (await browser.newContext({ viewport: { width: 390, height: 844 } })).newPage();
  const pageErrors = [];
  page.on("pageerror", (e) => pageErrors.push(String(e)));
  return { browser, page, pageErrors };
}

const freePort = () => new Promise((resolve) => {
  const s = createServer();
  s.listen(0, "127.0.0.1", () => { const p = s.address().port; s.close(() => resolve(p)); });
});

// Runs body({ base, check, page, pageErrors, admin }) against a fresh service and exits
// with the outcome; env is added to the service's environment and serviceArgs to its
// command line; admin(args) runs an operator's command on its store.
export async function pageTest(binary, env, body, serviceArgs = []) {
  let passed = 0, failed = 0;
  const check = (name, ok, detail = "") => {
    if (ok) { passed++; console.log("ok   " + name); }
    else { failed++; console.log("FAIL " + name + (detail ? ": " + detail : "")); }
  };
  const dir = mkdtempSync(join(tmpdir(), "fz-page-"));
  const port = await freePort();
  const base = `http://127.0.0.1:${port}`;
  const service = spawn(binary, ["--listen", `127.0.0.1:${port}`, "--db", `sqlite://${join(dir, "s.db")}`, ...serviceArgs],
    { env: { ...process.env, ...env }, stdio: "ignore" });
  const watchdog = setTimeout(() => { console.log("FAIL the page test took longer than 50 s"); process.exit(1); }, 50000);
  let browser;
  try {
    for (let i = 0; i < 100; i++) {
      try { if ((await fetch(base + "/generate_204")).status === 204) break; } catch { }
      await new Promise((r) => setTimeout(r, 50));
    }
    const opened = await openBrowser();
    browser = opened.browser;
    const admin = (args) => execFileSync(binary, ["admin", "--db", `sqlite://${join(dir, "s.db")}`, ...args],
      { env: { ...process.env, ...env } }).toString();
    await body({ base, check, page: opened.page, pageErrors: opened.pageErrors, admin });
    check("the page ran without script errors", opened.pageErrors.length === 0, opened.pageErrors.join("; "));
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
}
