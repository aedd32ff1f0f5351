// Completes a web withdrawal in headless Chromium, as a player would on the page the
// game opened: wallet, e-mail, amount, send, and the page says it is on its way.
// Usage: node complete-withdrawal.mjs PAGE_URL AMOUNT [SCREENSHOT_FILE]
import { openBrowser } from "./page-harness.mjs";

const [url, amount, shot] = process.argv.slice(2);
const { browser, page, pageErrors: errors } = await openBrowser();
const watchdog = setTimeout(() => { console.log("the page did not answer in 40 s"); process.exit(1); }, 40000);
let status = 0;
try {
  await page.goto(url);
  await page.waitForSelector("#form-card:not([hidden])");
  console.log("page limits: " + (await page.textContent("#limits")));
  await page.fill("#wallet", "LZx9vUQzq4tYxJ7pWkcR2mN8bH3sD5fG6a");
  await page.fill("#email", "player@example.com");
  await page.fill("#amount", amount);
  await page.click("#send");
  await page.waitForSelector("#message:not([hidden])");
  const ok = await page.locator("#message.ok").count();
  console.log("page message: " + (await page.textContent("#message")));
  if (shot) await page.screenshot({ path: shot, fullPage: true });
  if (!ok || errors.length) { console.log("not completed " + errors.join("; ")); status = 1; }
} catch (e) {
  console.log("the page could not be completed: " + (e && e.stack || e));
  status = 1;
} finally {
  clearTimeout(watchdog);
  await browser.close();
}
process.exit(status);
