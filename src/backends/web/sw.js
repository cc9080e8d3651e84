// The app's service worker: it keeps the app's files, so that the page
// starts offline too. Each build names its own cache (web.sh puts a digest
// of the files in VERSION), which replaces the caches of older builds.
const version = 'orvex-@VERSION@';
const files = ['./', 'index.html', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(version).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (e) => {
  const old = (keys) => keys.filter((k) => k.startsWith('orvex-') && k !== version);
  e.waitUntil(caches.keys().then((keys) => Promise.all(old(keys).map((k) => caches.delete(k)))).then(() => self.clients.claim()));
});
// The page's parameters (?-s) do not make another page.
self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET') return;
  e.respondWith(caches.match(e.request, { ignoreSearch: true }).then((kept) => kept || fetch(e.request)));
});
