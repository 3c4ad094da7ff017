// The offline copy: every file of the site is cached when the service worker installs, and
// served from the cache first, so the game starts with no network after the first visit.
// scripts/build-web-site fills in the file list and a version made from the files' contents;
// a new version installs beside the old one and replaces it once it has every file.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'tidytruck-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('tidytruck-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page's address may carry query parameters (?script=...): it is still index.html.
  const navigation = request.mode === 'navigate';
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(navigation ? './' : request, { ignoreSearch: navigation })
        .then((hit) => hit || (navigation ? cache.match('index.html') : undefined))
        .then((hit) => hit || fetch(request))));
});
