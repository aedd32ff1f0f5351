// The page's side of the game, run before the game starts (emcc --pre-js): the query
// options as the game's command line, the settings that point the game at the page's
// own origin, the store's folder in IndexedDB, and plain words when loading fails.
var fzPage = typeof window !== "undefined" ? window.fzPage || {} : {};

// ?level=1&autoplay=1&seed=3, ?scene=Withdraw, ?lang=DE: the command line's options.
Module.arguments = (function () {
  var args = [];
  var q = new URLSearchParams(location.search);
  var valued = {level: "--level", seed: "--seed", scene: "--scene", gold: "--gold"};
  var flags = {autoplay: "--autoplay", keys: "--keys"};
  q.forEach(function (value, name) {
    if (valued[name] && /^[A-Za-z0-9_-]{1,40}$/.test(value)) args.push(valued[name], value);
    else if (flags[name] && value !== "0") args.push(flags[name]);
  });
  return args;
})();

Module.canvas = document.getElementById("canvas");
Module.print = function (text) { console.log(text); };
Module.printErr = function (text) { console.warn(text); };
Module.onAbort = function (what) { fzPage.fail && fzPage.fail("The game stopped: " + what); };

function fzNewString(text) {
  var length = lengthBytesUTF8(text) + 1;
  var out = _malloc(length);
  stringToUTF8(text, out, length);
  return out;
}

// The store's folder: loaded from IndexedDB before the game starts, written back
// after every save of the store (one IndexedDB transaction a copy). A browser that
// refuses the storage (private mode, quota full) gets one message and the game
// plays on from memory.
var fzStore = {folder: "/data", busy: false, again: false, refused: false};
function fzStorageRefused(error) {
  if (fzStore.refused) return;
  fzStore.refused = true;
  console.warn("storage refused: " + error);
  fzPage.notice && fzPage.notice("This browser does not let the game keep your progress on this device " +
    "(private browsing or full storage). You can play on, but what you win is kept only until this page closes.");
}
function fzPersist() {
  if (fzStore.refused) return;
  if (fzStore.busy) { fzStore.again = true; return; }
  fzStore.busy = true;
  FS.syncfs(false, function (error) {
    fzStore.busy = false;
    if (error) fzStorageRefused(error);
    else if (fzStore.again) { fzStore.again = false; fzPersist(); }
  });
}
// What the page's tests read: a stored value as the store holds it, the scene shown.
function fzTaken(p) {
  var text = UTF8ToString(p);
  _free(p);
  return text;
}
Module.fzPrefText = function (key) {
  var k = fzNewString(key);
  var text = fzTaken(Module._fz_pref_text(k));
  _free(k);
  return text;
};
Module.fzPrefInt = function (key) {
  var k = fzNewString(key);
  var n = Module._fz_pref_int(k);
  _free(k);
  return n;
};
Module.fzSceneName = function () { return fzTaken(Module._fz_scene_name()); };

// The music comes after the first frame, so that the first load carries only what the
// splash needs: the packed folder holds a silent stand-in of each track's length
// (tools/web/page-assets.py), and each track, once fetched, takes its stand-in's
// place; the game opens a track's file each time it starts it, so from then on it
// plays. A track that cannot be fetched leaves its stand-in: that music is silent
// until the next start. The service worker comes last (fzPage.register).
function fzFetchLater() {
  var later = fzPage.later || {};
  Promise.all(Object.keys(later).map(function (path) {
    return fetch(later[path]).then(function (reply) {
      if (!reply.ok) throw new Error(reply.status + " " + reply.statusText);
      return reply.arrayBuffer();
    }).then(function (bytes) {
      // A stream the mixer has open on the stand-in keeps reading it to its end.
      FS.unlink(path);
      FS.writeFile(path, new Uint8Array(bytes));
    }).catch(function (e) { console.warn("no music from " + later[path] + " yet: " + e); });
  })).then(function () { fzPage.register && fzPage.register(); });
}
function fzAwaitFirstFrame() {
  // A scene has loaded once the game names one; the frame after next has drawn it.
  if (!Module.calledRun || !Module.fzSceneName()) { setTimeout(fzAwaitFirstFrame, 50); return; }
  requestAnimationFrame(function () { requestAnimationFrame(fzFetchLater); });
}

// Added to, not replaced: the packed assets' loader has its own step here.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var q = new URLSearchParams(location.search);
  // The canvas is the game's display (the game looks for one in the environment).
  ENV.DISPLAY = "canvas";
  ENV.FIZZMARROW_HOST = location.origin;
  ENV.FIZZMARROW_FRONTEND_WEB = location.origin;
  ENV.FIZZMARROW_REACHABILITY_URL = location.origin + "/generate_204";
  ENV.FIZZMARROW_DATA = fzStore.folder;
  var lang = q.get("lang");
  if (lang && /^[A-Za-z_-]{2,10}$/.test(lang)) ENV.FIZZMARROW_LANGUAGE = lang;
  FS.mkdir(fzStore.folder);
  FS.mount(IDBFS, {}, fzStore.folder);
  addRunDependency("fz-store");
  try {
    FS.syncfs(true, function (error) {
      if (error) fzStorageRefused(error);
      removeRunDependency("fz-store");
    });
  } catch (e) {
    fzStorageRefused(e);
    removeRunDependency("fz-store");
  }
  fzAwaitFirstFrame();
});
