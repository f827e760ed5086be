// The service worker registered (web/service-worker.js): once the program runs, the browser keeps the site's
// files for the next start, with or without a network. Part of page.js.
export function keepOffline() {
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('service-worker.js').catch(function () {});
}
