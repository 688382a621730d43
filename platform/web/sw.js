// SPDX-License-Identifier: MIT
// The game's service worker: keeps every file of one version in a cache of its own, so the game
// starts without a network after one visit. A new version installs in the background and takes
// over at the next launch (never while a game is open); the saved game is not touched.
'use strict';
const VERSION = "TAVRIN_VERSION";
const FILES = /*TAVRIN_FILES*/[];
const PREFIX = 'tavrin-';
const CACHE = PREFIX + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

// Only now, with no page of the old version open, the old caches go.
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((keys) => Promise.all(
      keys.filter((k) => k.startsWith(PREFIX) && k !== CACHE).map((k) => caches.delete(k)))));
});

const scope = new URL(self.registration.scope);
const known = new Set(FILES.map((f) => new URL(f, scope).href));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  let key = url.href;
  if (request.mode === 'navigate' && (key === scope.href || key === new URL('index.html', scope).href))
    key = scope.href;
  if (!known.has(key)) return;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(key)).then(
      (hit) => hit || fetch(request)));
});
