// Keeps the page's few files, so that the game starts with no network and
// can be added to a phone's home screen. The cache is named after the hash of
// the build's files (cmake/service_worker.cmake): a new build is a new service
// worker, which the browser finds on the next visit; it fetches the new files, takes over the
// page and drops the old ones, so the visit after plays the new build.
'use strict';

const CACHE_PREFIX = 'coilix-';
const CACHE = `${CACHE_PREFIX}BUILD_VERSION`;
const FILES = ['./', 'index.html', 'coilix.js', 'coilix.wasm', 'speaker.wasm', 'speaker-worklet.js',
  'manifest.webmanifest', 'icon-128.png', 'icon-256.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith(CACHE_PREFIX) && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page's own files come from the cache, whatever their query (a key
// script's address is in the page's); anything else goes to the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const name = url.pathname.slice(scope.pathname.length) || './';
  if (!FILES.includes(name)) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(name === './' ? 'index.html' : name))
    .then((cached) => cached || fetch(request)));
});
