// The app folder's page (web.sh) names its manifest and its build's
// version; its service worker (sw.js) keeps the app's files for use
// offline. A newer build found while the page runs takes over the worker:
// the page then says so and offers to reload. The single file has none.
import { standing } from './notes.js';
import { $ } from './page.js';

const build = document.querySelector('meta[name="orvex-version"]');

export function startAppWorker() {
  if (!build || !document.querySelector('link[rel="manifest"]') || !navigator.serviceWorker) return;
  if (!/^https?:$/.test(location.protocol)) return;
  const worker = navigator.serviceWorker;
  worker.register('sw.js').then(
    // Back in the app after a while, a look for a newer build.
    (registration) =>
      document.addEventListener('visibilitychange', () => {
        if (!document.hidden) registration.update().catch(() => {});
      }),
    (e) => console.warn('ORVEX will not start offline: ' + e),
  );
  // A worker that takes over says which build it is.
  worker.addEventListener('controllerchange', () => worker.controller && worker.controller.postMessage('build?'));
  worker.addEventListener('message', (e) => {
    if (!e.data || !e.data.build || e.data.build === 'orvex-' + build.content) return;
    standing('A newer build of ORVEX is ready: reload the page to use it.', 'build');
    $('reload').hidden = false;
  });
  $('reload').addEventListener('click', () => location.reload());
}
