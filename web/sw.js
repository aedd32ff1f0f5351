// The offline start: every file of this version is cached when the worker installs;
// pages and files are answered from the cache first, the entry page from the network
// first (so a new version is seen on the next start) and from the cache offline. A
// new version's worker takes over at once and drops the old version's cache. Only
// the game's own files are cached: the service's answers always go to the network.
var VERSION = "@VERSION@";
var FILES = @FILES@;
var CACHE = "fizzmarrow-" + VERSION;

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.concat(["./"]));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf("fizzmarrow-") === 0 && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (event) {
  var url = new URL(event.request.url);
  var scope = new URL(self.registration.scope);
  if (event.request.method !== "GET" || url.origin !== scope.origin || url.pathname.indexOf(scope.pathname) !== 0) return;
  var entry = url.pathname === scope.pathname || url.pathname === scope.pathname + "index.html";
  if (entry) {
    event.respondWith(fetch(event.request).then(function (response) {
      var copy = response.clone();
      caches.open(CACHE).then(function (cache) { cache.put("./", copy); });
      return response;
    }).catch(function () {
      return caches.match("./", {cacheName: CACHE});
    }));
    return;
  }
  event.respondWith(caches.match(event.request, {ignoreSearch: true}).then(function (hit) {
    return hit || fetch(event.request);
  }));
});
