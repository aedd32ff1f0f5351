// The web withdrawal page. Everything from the address or from a reply goes into the page
// as text (textContent, value), never as markup.
"use strict";

(function () {
  const params = new URLSearchParams(window.location.search);
  const linkId = params.get("id") || "";
  const $ = (id) => document.getElementById(id);
  let framework = null;
  let networks = [];
  let selected = null;

  function show(text, ok) {
    const box = $("message");
    box.textContent = text;
    box.className = "message " + (ok ? "ok" : "bad");
    box.hidden = false;
  }

  // minWithdrawal × 10^decimals on decimal text, so that no digit is lost to floating point.
  // A number from the network list reads back in exponent form when it is small
  // (0.00000000001 is "1e-11"); its digits are exact either way.
  function shift(text, places) {
    const m = /^([0-9]+(?:\.[0-9]+)?)(?:e([+-]?[0-9]+))?$/i.exec(String(text));
    if (!m) return "0";
    places += Number(m[2] || 0);
    let [whole, fraction = ""] = m[1].split(".");
    let digits = whole + fraction;
    let exponent = places - fraction.length;
    if (exponent >= 0) digits += "0".repeat(exponent);
    else {
      const f = -exponent;
      if (digits.length <= f) digits = "0".repeat(f - digits.length + 1) + digits;
      digits = digits.slice(0, digits.length - f) + "." + digits.slice(digits.length - f);
    }
    digits = digits.replace(/^0+(?=[0-9])/, "");
    if (digits.includes(".")) digits = digits.replace(/0+$/, "").replace(/\.$/, "");
    return digits || "0";
  }

  function updateLimits() {
    const n = networks.find((x) => x.symbol === selected);
    if (!n) { $("limits").textContent = ""; return; }
    const balance = (framework && framework.balances[n.symbol]) || "0";
    $("limits").textContent = "Minimum " + shift(n.minWithdrawal, n.decimals) + " " + n.unitName +
      " · Available " + balance + " " + n.unitName;
    $("amount").placeholder = "Amount of " + n.unitName;
    $("wallet").placeholder = n.placeholder || n.symbol + " address";
  }

  function select(symbol) {
    selected = symbol;
    for (const b of $("networks").children) b.setAttribute("aria-checked", String(b.dataset.symbol === symbol));
    updateLimits();
  }

  function renderNetworks() {
    const box = $("networks");
    box.replaceChildren();
    for (const n of networks) {
      const b = document.createElement("button");
      b.type = "button";
      b.className = "network";
      b.setAttribute("role", "radio");
      b.dataset.symbol = n.symbol;
      b.disabled = !!n.disabled;
      const name = document.createElement("strong");
      name.textContent = n.symbol;
      const balance = document.createElement("small");
      balance.textContent = n.disabled ? "closed for now" : (framework.balances[n.symbol] || "0") + " " + n.unitName;
      b.append(name, balance);
      b.addEventListener("click", () => select(n.symbol));
      box.append(b);
    }
    const first = networks.find((n) => n.symbol === framework.network && !n.disabled) || networks.find((n) => !n.disabled);
    if (first) select(first.symbol);
  }

  // The amount as the player meant it, in the page's language: its decimal mark, or a
  // single mark where it cannot be grouping ("0,5" is a half whatever the language); a
  // group mark only where grouping puts one ("1.000,5", "1,000.5", "1 000,5"). Anything
  // else is refused rather than read as another number. A plain decimal, or null.
  function readAmount(typed) {
    const decimal = (1.5).toLocaleString(navigator.language).includes(",") ? "," : ".";
    const group = decimal === "," ? "." : ",";
    const text = typed.trim().replace(/[\s\u00a0\u202f]/g, (m, i, all) =>
      /^[1-9]\d{0,2}([\s\u00a0\u202f]\d{3})+([.,]\d*)?$/.test(all.trim()) ? "" : "x");
    const plain = (t) => (/^\d*\.?\d*$/.test(t) && /\d/.test(t) ? t.replace(/^\./, "0.").replace(/\.$/, "") : null);
    const marks = text.match(/[.,]/g) || [];
    if (marks.length === 0) return plain(text);
    const grouped = (t, g) => new RegExp("^[1-9]\\d{0,2}(\\" + g + "\\d{3})+$").test(t);
    if (marks.length === 1) {
      const mark = marks[0];
      if (mark === group && grouped(text, group)) return plain(text.split(group).join(""));
      return plain(text.replace(mark, "."));
    }
    const last = text.search(/[.,][^.,]*$/);
    const whole = text.slice(0, last), rest = text.slice(last + 1);
    if (text[last] === decimal && grouped(whole, group)) return plain(whole.split(group).join("") + "." + rest);
    if (!whole.includes(decimal) && !rest.includes(group) && grouped(text, group)) return plain(text.split(group).join(""));
    return null;
  }

  async function loadHistory() {
    // With the link's own id: the page has no installation secret, and needs none.
    const r = await fetch("/web/frameworks/" + encodeURIComponent(framework._id) + "/history");
    if (!r.ok) return;
    const list = await r.json();
    const ul = $("history");
    ul.replaceChildren();
    for (const w of list.slice().reverse()) {
      const li = document.createElement("li");
      const title = document.createElement("strong");
      title.textContent = String(w.weiRequested) + " " + w.network;
      const badge = document.createElement("span");
      const kind = w.status === "completed" ? "completed" : w.status === "error" ? "error" : "pending";
      badge.className = "badge " + kind;
      badge.textContent = kind === "error" ? "denied" : kind;
      const when = document.createElement("span");
      when.className = "when";
      when.textContent = new Date(w.createdAt).toLocaleString() + " · " + w.walletAddress;
      li.append(title, badge, when);
      ul.append(li);
    }
    $("history-empty").hidden = list.length > 0;
    $("history-card").hidden = false;
  }

  async function submit(event) {
    event.preventDefault();
    if (!selected) { show("Pick a network first.", false); return; }
    const body = new URLSearchParams();
    body.set("framework", framework._id);
    body.set("network", selected);
    body.set("walletAddress", $("wallet").value.trim());
    body.set("email", $("email").value.trim());
    const amount = readAmount($("amount").value);
    if (amount === null) {
      const mark = (1.5).toLocaleString(navigator.language).includes(",") ? "," : ".";
      show("Type the amount in digits with one decimal mark, such as 0" + mark + "002.", false);
      return;
    }
    body.set("weiRequested", amount);
    $("send").disabled = true;
    try {
      const r = await fetch("/web/withdraws", { method: "POST", body });
      const text = await r.text();
      if (r.ok) {
        const w = JSON.parse(text);
        show("Your request for " + String(w.weiRequested) + " " + w.network + " is on its way. " +
          "The game takes it off your balance the next time you return to it.", true);
        $("form-card").hidden = true;
        await loadHistory();
      } else {
        show(text || "The request was refused.", false);
      }
    } catch (e) {
      show("The service could not be reached. Check your connection and try again.", false);
    } finally {
      $("send").disabled = false;
    }
  }

  async function start() {
    $("link-id").textContent = linkId;
    if (!/^[0-9a-f]{24}$/.test(linkId)) {
      $("who").textContent = "This withdrawal link is not valid.";
      show("This withdrawal link is not known: " + linkId, false);
      return;
    }
    try {
      const [f, c] = await Promise.all([fetch("/web/frameworks/" + linkId), fetch("/chainsAvalaible")]);
      if (!f.ok) { show(await f.text(), false); $("who").textContent = "Link not found"; return; }
      framework = await f.json();
      networks = await c.json();
    } catch (e) {
      show("The service could not be reached. Check your connection and reload the page.", false);
      return;
    }
    $("who").textContent = framework.game + " · player " + framework.unityId;
    if (!framework.open) {
      show("This withdrawal link has been used or has expired. Start a new withdrawal from the game.", false);
    } else {
      renderNetworks();
      $("form-card").hidden = false;
    }
    $("form").addEventListener("submit", submit);
    $("max").addEventListener("click", () => {
      if (selected) $("amount").value = framework.balances[selected] || "0";
    });
    await loadHistory();
  }

  document.addEventListener("DOMContentLoaded", start);
})();
