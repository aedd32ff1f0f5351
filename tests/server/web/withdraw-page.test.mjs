// The web withdrawal page in headless Chromium against the real service on loopback:
// a refusal shows its reason, a submission lands in the history and in the
// substractable reply exactly once, and markup in the address stays text.
// Usage: node withdraw-page.test.mjs SERVER_BINARY [SCREENSHOT_DIR]
import { createHash, createCipheriv } from "node:crypto";
import { join } from "node:path";
import { pageTest } from "./page-harness.mjs";

const binary = process.argv[2];
const shots = process.argv[3];
const key = "PAGE_TEST_KEY";
const player = "1700000042";
// The stored-value format: MD5 of the key, two-key Triple DES (K3 = K1), ECB, PKCS#7, Base64.
function encrypt(text) {
  const d = createHash("md5").update(key, "utf8").digest();
  const c = createCipheriv("des-ede3", Buffer.concat([d, d.subarray(0, 8)]), null);
  return Buffer.concat([c.update(text, "utf8"), c.final()]).toString("base64");
}

await pageTest(binary, { FIZZMARROW_SERVER_DYNAMIC_KEY: key }, async ({ base, check, page, admin }) => {
  // What the player's won levels paid, on the service's ledger.
  admin(["credit", player, "LTC", "0.002", "levels", "won", "before", "the", "test"]);
  const snapshot = JSON.stringify({ UnityGraphicsQuality: 3, DynamicProperties: { LTC_AMOUNT: encrypt("0.00200000") } });
  const made = await fetch(`${base}/withdraws/createWithdrawFramework/${player}`, {
    method: "POST",
    body: new URLSearchParams({ sub: "NON_LOGGED", game: "Fizzmarrow", transactionHash: "", network: "LTC",
      unityId: player, playerPrefsOnRequest: snapshot }),
  });
  const { _id } = await made.json();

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

  // Typed with a decimal comma, as many players write it: read as meant, never as 15.
  await page.fill("#amount", "0,0015");
  await page.click("#send");
  await page.waitForSelector("#message.ok");
  await page.waitForSelector("#history li");
  check("the submission shows in the page's history", (await page.locator("#history li").count()) === 1);
  if (shots) await page.screenshot({ path: join(shots, "withdraw-page.png"), fullPage: true });

  const history = await (await fetch(`${base}/withdraws/${player}/Fizzmarrow`)).json();
  check("the submission is in the history reply", history.length === 1 && history[0].weiRequested === 0.0015);
  const first = await (await fetch(`${base}/getSubstractableWithdraws/${player}/Fizzmarrow`)).json();
  const second = await (await fetch(`${base}/getSubstractableWithdraws/${player}/Fizzmarrow`)).json();
  check("the substractable reply lists it until the game acknowledges it",
    first.length === 1 && first[0].network === "LTC" && JSON.stringify(second) === JSON.stringify(first),
    JSON.stringify([first, second]));
  // The page's history comes with its own link: the player's requests, no secret needed.
  const viaLink = await (await fetch(`${base}/web/frameworks/${_id}/history`)).json();
  check("the page's history is read with the link", viaLink.length === 1 && viaLink[0].weiRequested === 0.0015,
    JSON.stringify(viaLink));

  const markup = `<img src=x onerror="window.__hit=1"><b id="injected">bold</b>`;
  await page.goto(`${base}/withdraws.html?id=${encodeURIComponent(markup)}&game=Fizzmarrow&unityId=${player}`);
  await page.waitForSelector("#message:not([hidden])");
  const text = await page.textContent("#message");
  const injected = await page.locator("#injected").count();
  const hit = await page.evaluate(() => window.__hit);
  check("an id holding markup is shown as text", text.includes(markup) && injected === 0 && hit === undefined,
    JSON.stringify({ text, injected, hit }));
});
