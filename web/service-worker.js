// korvane2's service worker: it keeps the site's files, fetched together when it is installed, so that the page
// opens and runs with no network. Each build names a cache of its own, by the release and a digest of its files
// (written in when the site is built): a new build installs beside the one before, and once it has taken over,
// the old cache goes.
'use strict';

const files = [@KORVANE2_CACHED_FILES@];
// Each file's SHA-256 as this build wrote it.
const digests = {@KORVANE2_FILE_DIGESTS@};
const scope = self.registration.scope;
const cache = 'korvane2 ' + scope + ' @KORVANE2_CACHE_VERSION@';

async function digest(bytes) {
  const sum = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(sum, function (byte) { return byte.toString(16).padStart(2, '0'); }).join('');
}

// A file of this build. The page has just downloaded most of them, and the browser keeps them: the worker takes
// the browser's copy, stale or not (index.html also under the site's address without a file name, which is how
// the page is mostly opened), or one download that it shares with the page's where that is under way (the
// browser's icon); else the network's, past the browser's copy. Only bytes whose digest is this build's are
// kept: what the browser held of an earlier build, or a server half way through an update, is never taken for
// this one. When the network's bytes are not this build's either, the install fails, and the worker before
// stays.
async function take(file) {
  const ways = [{address: file, cache: 'force-cache'}, {address: file, cache: 'reload'}];
  if (file === 'index.html') ways.unshift({address: './', cache: 'only-if-cached'});
  for (const way of ways) {
    let response;
    try {
      response = await fetch(way.address, {cache: way.cache, mode: 'same-origin'});
    } catch (e) {
      continue;  // not held, or no network
    }
    if (!response.ok) continue;
    const bytes = await response.arrayBuffer();
    if (await digest(bytes) === digests[file]) {
      return new Response(bytes, {headers: {'Content-Type': response.headers.get('Content-Type') || ''}});
    }
  }
  throw new Error(file + ': no copy of this build');
}

self.addEventListener('install', function (event) {
  event.waitUntil(Promise.all(files.map(take)).then(function (responses) {
    return caches.open(cache).then(function (kept) {
      return Promise.all(files.map(function (file, i) { return kept.put(file, responses[i]); }));
    });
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
