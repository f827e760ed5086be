// korvane2's service worker: it keeps the site's files, fetched together when it is installed, so that the page
// opens and runs with no network. Each build names a cache of its own, by the release and a digest of its files
// (written in when the site is built): a new build installs beside the one before, and once it has taken over,
// the old cache goes.
'use strict';

const files = [@KORVANE2_CACHED_FILES@];
const scope = self.registration.scope;
const cache = 'korvane2 ' + scope + ' @KORVANE2_CACHE_VERSION@';

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(cache).then(function (kept) {
    // Past the browser's own cache, so that every file is of this build.
    return kept.addAll(files.map(function (file) { return new Request(file, {cache: 'reload'}); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    const ours = 'korvane2 ' + scope + ' ';
    const older = names.filter(function (name) { return name.startsWith(ours) && name !== cache; });
    return Promise.all(older.map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

// The site's own files come from the cache, anything else from the network as it would without a worker. The
// site's address without a file name is its index.html. The cache is looked in, never opened: a fetch that comes
// to this worker after the next build has taken over and dropped this cache would make it anew, and it would be
// kept, empty, until the build after that.
self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET' || !event.request.url.startsWith(scope)) return;
  const file = new URL(event.request.url).pathname.slice(new URL(scope).pathname.length) || 'index.html';
  if (!files.includes(file)) return;
  event.respondWith(caches.match(file, {cacheName: cache}).then(function (found) {
    return found || fetch(event.request);
  }));
});
