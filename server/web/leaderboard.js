// The leaderboard page. Names, the game and the board come from the address or from a
// reply, so they go into the page as text (textContent), never as markup.
"use strict";

(function () {
  const params = new URLSearchParams(window.location.search);
  const game = params.get("game") || "";
  const wanted = params.get("board") || "";
  const $ = (id) => document.getElementById(id);

  function show(text) {
    const box = $("message");
    box.textContent = text;
    box.className = "message bad";
    box.hidden = false;
  }

  function boardAddress(board) {
    return "/leaderboards/" + encodeURIComponent(game) + "/" + encodeURIComponent(board) + "?top=100";
  }

  function renderRows(entries) {
    const body = $("rows");
    body.replaceChildren();
    for (const e of entries) {
      const tr = document.createElement("tr");
      if (e.rank <= 3) tr.className = "podium rank" + e.rank;
      for (const text of [String(e.rank), String(e.name), String(e.score)]) {
        const td = document.createElement("td");
        td.textContent = text;
        tr.append(td);
      }
      body.append(tr);
    }
    $("empty").hidden = entries.length > 0;
    $("board-card").hidden = false;
  }

  function renderBoardLinks(boards, current) {
    const nav = $("boards");
    nav.replaceChildren();
    if (boards.length < 2) { nav.hidden = true; return; }
    for (const b of boards) {
      const a = document.createElement("a");
      a.textContent = b;
      a.href = "?game=" + encodeURIComponent(game) + "&board=" + encodeURIComponent(b);
      if (b === current) a.setAttribute("aria-current", "page");
      nav.append(a);
    }
    nav.hidden = false;
  }

  async function start() {
    if (!game) {
      $("who").textContent = "No game named";
      show("Open this page with ?game= and the game's name.");
      return;
    }
    $("who").textContent = game;
    try {
      const list = await fetch("/leaderboards/" + encodeURIComponent(game));
      if (!list.ok) { show(await list.text()); return; }
      const boards = (await list.json()).boards || [];
      const board = wanted || boards[0] || "";
      if (!board) { renderRows([]); return; }
      $("who").textContent = game + " · " + board;
      renderBoardLinks(boards, board);
      const r = await fetch(boardAddress(board));
      if (!r.ok) { show(await r.text()); return; }
      renderRows((await r.json()).entries || []);
    } catch (e) {
      show("The service could not be reached. Check your connection and reload the page.");
    }
  }

  document.addEventListener("DOMContentLoaded", start);
})();
