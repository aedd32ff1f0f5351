// The page around the game: plain words when the browser cannot run it, the stage's
// size, the on-screen keyboard, the service worker, sound on the first touch, and the
// back gesture.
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

  // The on-screen keyboard (platform/render/SdlHost.cpp): while a field of the game's
  // takes text, the hidden field sits over it and has the focus, so a phone opens its
  // keyboard. What the field's value gains or loses (typing, a composition, a
  // correction, a paste) goes to the game as the text and Backspaces the desktop
  // keyboard would give; the editing keys (Enter, Tab, the arrows) reach the game as
  // they are and leave the hidden field alone.
  var typing = document.getElementById("typing");
  var typed = "";
  var modes = {"e-mail": ["email", "email"], decimal: ["decimal", "text"], plain: ["text", "text"]};
  function sendKey(type, init) {
    window.dispatchEvent(new KeyboardEvent(type, Object.assign({bubbles: true, cancelable: true}, init)));
  }
  function sendBackspace() {
    var init = {key: "Backspace", code: "Backspace", keyCode: 8, which: 8};
    sendKey("keydown", init);
    sendKey("keyup", init);
  }
  function sendText(text) {
    for (var ch of text) {
      var cp = ch.codePointAt(0);
      sendKey("keypress", {key: ch, charCode: cp, which: cp});
    }
  }
  page.keyboardShow = function (x, y, w, h, content) {
    var canvas = document.getElementById("canvas");
    var box = canvas.getBoundingClientRect(), stageBox = stage.getBoundingClientRect();
    var mode = modes[content] || modes.plain;
    typing.style.left = box.left - stageBox.left + x + "px";
    typing.style.top = box.top - stageBox.top + y + "px";
    typing.style.width = Math.max(1, w) + "px";
    typing.style.height = Math.max(1, h) + "px";
    typing.setAttribute("inputmode", mode[0]);
    typing.type = mode[1];
    typing.value = typed = "";
    if (document.activeElement !== typing) typing.focus({preventScroll: true});
  };
  page.keyboardHide = function () {
    typing.value = typed = "";
    if (document.activeElement === typing) {
      typing.blur();
      var canvas = document.getElementById("canvas");
      if (canvas) canvas.focus({preventScroll: true});
    }
  };
  typing.addEventListener("input", function () {
    var now = typing.value, same = 0;
    while (same < now.length && same < typed.length && now[same] === typed[same]) same++;
    for (var gone = Array.from(typed.slice(same)).length; gone > 0; gone--) sendBackspace();
    sendText(now.slice(same));
    typed = now;
  });
  // The game takes keys from the window, where a key typed in the hidden field comes
  // too. Its text comes from the field's value (above), not a second time from SDL's
  // key press. A Backspace the field can take is taken there (and so reaches the game
  // once, from the value); in an empty field it goes to the game, which deletes what
  // was there before. The other editing keys are the game's and leave the field alone.
  typing.addEventListener("keypress", function (e) { e.stopPropagation(); });
  typing.addEventListener("keydown", function (e) {
    if (e.key === "Backspace") {
      if (typed) e.stopPropagation();
    } else if (/^(Enter|Tab|Delete|Arrow|Home|End|PageUp|PageDown)/.test(e.key)) {
      e.preventDefault();
    }
  });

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
