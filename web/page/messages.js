// What korvane2's page says in its status line: the loading line, and in plain words what keeps the program from
// running, with a way to try again where trying can help. Part of page.js.

import {typeOnFirstScreen} from './first_screen.js';

const status = document.getElementById('status');
const retry = document.getElementById('retry');
const box = document.getElementById('terminal');
const larger = document.getElementById('larger');
const serve = 'Serve the page\'s folder over HTTP, for example with ' +
              'python3 -m http.server --bind 127.0.0.1 -d build/web (build/web being that folder), ' +
              'and open http://127.0.0.1:8000/ in the browser.';
let retryWith = null;  // what "Try again" does

// Something keeps the program from running: the page says what, in the visitor's words, and offers to try
// again where trying can help (tryAgain).
export function cannotRun(text, tryAgain) {
  box.hidden = true;
  larger.hidden = true;
  document.getElementById('ended').hidden = true;
  status.textContent = text;
  status.className = 'failed';
  status.hidden = false;
  retryWith = tryAgain || null;
  retry.hidden = retryWith === null;
  if (retryWith !== null) retry.focus();
}

function loading() {
  box.hidden = false;
  larger.hidden = false;
  retry.hidden = true;
  status.textContent = 'Loading korvane2…';
  status.className = '';
  status.hidden = false;
}

// "Try again" shows the loading line and tries again; what is typed meanwhile goes into the first screen's line,
// as it did before the try (the button it was pressed on is gone).
export function offerRetry() {
  retry.addEventListener('click', function () {
    if (retryWith === null) return;
    const tryAgain = retryWith;
    retryWith = null;
    loading();
    typeOnFirstScreen();
    tryAgain();
  });
}

// Whether the page cannot run the program at all (it says why): opened as a file, or in a browser without
// WebAssembly.
export function cannotRunHere() {
  if (location.protocol === 'file:') {
    cannotRun('korvane2 cannot run from a file opened in the browser: browsers do not let such a page ' +
              'load its program (korvane2.wasm). ' + serve);
    return true;
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.compile !== 'function') {
    cannotRun('korvane2 cannot run in this browser: it runs as WebAssembly, which this browser lacks or ' +
              'has turned off. Any current browser runs it, with WebAssembly allowed.');
    return true;
  }
  return false;
}

// Files of the page (their names in `missing`) did not come.
export function couldNotLoad(missing, tryAgain) {
  cannotRun('korvane2 could not load its files (' + missing.join(', ') + '): the network failed, or ' +
            'the site is not answering. Check the connection, then try again.', tryAgain);
}

// The program runs: the loading line goes.
export function loaded() {
  status.hidden = true;
}
