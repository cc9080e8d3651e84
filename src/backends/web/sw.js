// The app's service worker: it keeps the app's files, so that the page
// starts offline too. Each build names its own cache (web.sh puts a digest
// of the files in VERSION); a new build's worker takes over at once and
// removes the caches of older builds. The page comes from the server
// whenever it answers within a few seconds, so that the first start after
// a rebuild is the new build's; without the network, the kept copy.
const version = 'orvex-@VERSION@';
const files = ['./', 'index.html', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png'];
const serverWaitMs = 3000;

self.addEventListener('install', (e) => {
  // Past the browser's HTTP cache: this build's files, never an older copy.
  const fresh = files.map((file) => new Request(file, { cache: 'reload' }));
  e.waitUntil(caches.open(version).then((cache) => cache.addAll(fresh)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (e) => {
  const old = (keys) => keys.filter((k) => k.startsWith('orvex-') && k !== version);
  e.waitUntil(caches.keys().then((keys) => Promise.all(old(keys).map((k) => caches.delete(k)))).then(() => self.clients.claim()));
});

// The page asks which build took over.
self.addEventListener('message', (e) => {
  if (e.data === 'build?' && e.source) e.source.postMessage({ build: version });
});

// The page from the server, checked against the HTTP cache; the kept one
// when the server fails or is slow to answer.
function pageFromServer(request) {
  const kept = caches.match(request, { ignoreSearch: true });
  return new Promise((resolve) => {
    let answered = false;
    const answer = (response) => {
      if (answered || !response) return;
      answered = true;
      resolve(response);
    };
    const useKept = () => kept.then(answer);
    const timer = setTimeout(useKept, serverWaitMs);
    fetch(request, { cache: 'no-cache' }).then(
      (response) => {
        clearTimeout(timer);
        if (response.ok) answer(response);
        else kept.then((k) => answer(k || response));
      },
      () => {
        clearTimeout(timer);
        kept.then((k) => answer(k || Response.error()));
      },
    );
  });
}

// The page's parameters (?-s) do not make another page.
self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET') return;
  if (e.request.mode === 'navigate') e.respondWith(pageFromServer(e.request));
  else e.respondWith(caches.match(e.request, { ignoreSearch: true }).then((kept) => kept || fetch(e.request)));
});
