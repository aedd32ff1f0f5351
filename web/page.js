// The page around the game: plain words when the browser cannot run it, the stage's
// size, the service worker, sound on the first touch, and the back gesture.
(function () {
  "use strict";
  var page = (window.fzPage = window.fzPage || {});
  var message = document.getElementById("message");
  var notice = document.getElementById("notice");
  page.fail = function (text) {
    message.textContent = text;
    message.hidden = false;
  };
  page.notice = function (text) {
    notice.textContent = text;
    notice.hidden = false;
    setTimeout(function () { notice.hidden = true; }, 12000);
  };

  function webglWorks() {
    try {
      var c = document.createElement("canvas");
      return !!(c.getContext("webgl") || c.getContext("experimental-webgl"));
    } catch (e) {
      return false;
    }
  }
  if (typeof WebAssembly !== "object") {
    page.fail("This browser cannot run the game: it has no WebAssembly. Please update it or try another browser.");
    page.unable = true;
  } else if (!webglWorks()) {
    page.fail("This browser cannot draw the game: WebGL is switched off or missing. Please switch it on or try another browser.");
    page.unable = true;
  }
  window.addEventListener("error", function (e) {
    var where = e.target && e.target.src ? " (" + e.target.src.split("/").pop() + ")" : "";
    if (e.target && e.target.tagName === "SCRIPT") page.fail("The game could not be loaded" + where + ". Check the connection and reload the page.");
  }, true);

  // 9:16, as large as fits the safe area.
  var stage = document.getElementById("stage");
  function layout() {
    var w = stage.clientWidth, h = stage.clientHeight;
    var width = Math.min(w, Math.floor((h * 9) / 16));
    var height = Math.floor((width * 16) / 9);
    document.documentElement.style.setProperty("--stage-width", width + "px");
    document.documentElement.style.setProperty("--stage-height", height + "px");
  }
  layout();
  window.addEventListener("resize", layout);

  // Browsers start sound only after the player's own touch or key.
  function unlock() {
    var sdl = window.Module && Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== "running") sdl.audioContext.resume();
  }
  ["pointerdown", "touchend", "keydown"].forEach(function (name) {
    window.addEventListener(name, unlock, {capture: true});
  });
  document.addEventListener("contextmenu", function (e) { e.preventDefault(); });
  document.addEventListener("dblclick", function (e) { e.preventDefault(); }, {passive: false});
  document.addEventListener("touchmove", function (e) { e.preventDefault(); }, {passive: false});

  // The back gesture is the game's back key: a step of history kept in front of the
  // game's own entry is taken back, the game hears Escape, and the step is put back.
  history.pushState({fizzmarrow: 1}, "");
  window.addEventListener("popstate", function () {
    var canvas = document.getElementById("canvas");
    ["keydown", "keyup"].forEach(function (type) {
      window.dispatchEvent(new KeyboardEvent(type, {key: "Escape", code: "Escape", keyCode: 27, which: 27, bubbles: true}));
    });
    history.pushState({fizzmarrow: 1}, "");
    if (canvas) canvas.focus();
  });

  // Called once the game's first frame is up and its music has come (web/pre.js): the
  // worker's install then finds this version's files in the browser's cache, rather
  // than fetching them a second time beside the game's own first load.
  page.register = function () {
    if (!("serviceWorker" in navigator) || location.protocol === "file:") return;
    navigator.serviceWorker.register(page.worker || "sw.js", {scope: "./"}).catch(function (e) {
      console.warn("no offline start: " + e);
    });
  };
  if (!page.unable) window.Module = window.Module || {};
})();
