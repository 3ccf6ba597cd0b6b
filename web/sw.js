// The game's service worker: keeps one build's files (the page, script, wasm, data package,
// manifest and icons, and the name faces fetched so far) in a cache named after that build's content hash and serves them from
// there, so the game starts without the network after one visit. A new build installs into a
// cache of its own and takes over only when no page of the old one is open (no skipWaiting):
// a page is always served by one build, never a mix of two. Once it has taken over, the old
// caches are deleted. (web/postbuild.cjs fills in the two lines below.)
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'ramkart-' + VERSION;

self.addEventListener('install', (event) => {
  // addAll stores all of them or none; the browser's HTTP cache usually has them from the
  // visit that registered this worker, so they are revalidated rather than sent again.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('ramkart-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page's flags are in its query string: any ramkart.html?... is the cached page. A face of
  // another script (fonts/) is fetched the first time a name needs it and kept with the build's
  // files from then on, so the name still shows offline.
  const isFont = new URL(request.url).pathname.includes('/fonts/');
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true })
      .then((hit) => hit || fetch(request).then((response) => {
        if (isFont && response.ok) cache.put(request, response.clone());
        return response;
      }))));
});
