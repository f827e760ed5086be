// korvane2's web page around the program: the terminal, sized to fit the window whatever its size; what the page
// is doing until the first menu, and in plain words what keeps the program from running; each run of the
// program, a new instance of the WebAssembly module (korvane2.js), which is fetched and compiled once, so that
// "Start it again" needs no network; and the service worker that keeps the site's files for use offline.
'use strict';

(function page() {
  const status = document.getElementById('status');
  const box = document.getElementById('terminal');
  const serve = 'Serve the page\'s folder over HTTP, for example with ' +
                'python3 -m http.server --bind 127.0.0.1 -d build/web (build/web being that folder), ' +
                'and open http://127.0.0.1:8000/ in the browser.';

  function cannotRun(text) {
    box.hidden = true;
    document.getElementById('ended').hidden = true;
    status.textContent = text;
    status.className = 'failed';
    status.hidden = false;
  }

  if (location.protocol === 'file:') {
    return cannotRun('korvane2 cannot run from a file opened in the browser: browsers do not let such a page ' +
                     'load its program (korvane2.wasm). ' + serve);
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.compile !== 'function') {
    return cannotRun('korvane2 cannot run in this browser: it runs as WebAssembly, which this browser lacks or ' +
                     'has turned off. Any current browser runs it, with WebAssembly allowed.');
  }
  if (typeof Terminal !== 'function' || typeof korvane2 !== 'function') {
    return cannotRun('korvane2 could not load its files (' + (typeof Terminal !== 'function' ? 'xterm.js'
                     : 'korvane2.js') + '). Copy the page\'s whole folder again. ' + serve);
  }

  const term = new Terminal({
    cols: 80,
    rows: 25,
    scrollback: 0,
    convertEol: true,  // the program's \n starts a new line at its first column, as a terminal's driver does
    // The program's light grey on black (palette entries 7 and 0), which are also the terminal's own colours.
    theme: {background: '#000000', foreground: '#aaaaaa', black: '#000000', white: '#aaaaaa'},
  });
  term.open(box);

  // The whole terminal fits the room the window gives, in both directions: its font grows or shrinks until its
  // 80 columns fill the width or its 25 rows the height, with a line kept below it for what the page says. The
  // room is the visual viewport unzoomed (a pinch zooms over it), which a phone's keyboard makes smaller. The
  // terminal's size grows in proportion to its font, but for the rounding of its cells to whole pixels: one
  // step scales it, a few more take it back inside.
  function fit() {
    const screen = box.querySelector('.xterm-screen');
    if (screen === null || box.hidden) return;
    const view = window.visualViewport;
    const body = getComputedStyle(document.body);
    const below = 2.5 * parseFloat(body.fontSize);
    const roomWidth = (view ? view.width * view.scale : document.documentElement.clientWidth) -
                      parseFloat(body.paddingLeft) - parseFloat(body.paddingRight);
    const roomHeight = (view ? view.height * view.scale : window.innerHeight) - below;
    let size = term.options.fontSize;
    for (let step = 0; step < 8; ++step) {
      const outer = box.getBoundingClientRect();
      const shown = screen.getBoundingClientRect();
      const aside = outer.width - shown.width, above = outer.top + window.scrollY;
      const ratio = Math.min((roomWidth - aside) / shown.width,
                             (roomHeight - above - (outer.height - shown.height)) / shown.height);
      if (ratio >= 1 && (ratio < 1.03 || step > 0)) return;
      size = Math.max(1, step === 0 ? size * ratio : size * Math.min(ratio, 0.98));
      term.options.fontSize = size;
    }
  }
  fit();
  window.addEventListener('resize', fit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', fit);

  // The program's code, fetched and compiled on the first run and kept for every later one. Any host serves it
  // this way, whatever type it gives a .wasm.
  let compiled = null;
  function program() {
    if (compiled === null) {
      compiled = fetch('korvane2.wasm').then(function (response) {
        if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
        return response.arrayBuffer();
      }, function (error) {
        throw new Error(String(error.message || error));
      }).then(function (bytes) {
        return WebAssembly.compile(bytes).catch(function (error) {
          throw Object.assign(new Error(String(error.message || error)), {compiling: true});
        });
      });
    }
    return compiled;
  }

  function failed(error) {
    compiled = null;  // the next try fetches it again
    if (error.compiling) {
      cannotRun('korvane2 could not start: its program, korvane2.wasm, is damaged or is not WebAssembly (' +
                error.message + '). Copy the page\'s whole folder again. ' + serve);
    } else {
      cannotRun('korvane2 could not load its program, korvane2.wasm (' + error.message + '). ' + serve);
    }
  }

  // A run of the program: a new instance of the module, with memory and state of its own, in the cleared
  // terminal, which the run before lets go first. It resolves once the program waits for its first line, its
  // menu written.
  let current = null;  // the run that has the terminal: the module's instance, which its host completes
  function run() {
    if (current !== null && current.dispose) current.dispose();
    document.getElementById('ended').hidden = true;
    term.reset();
    current = {
      terminal: term,
      instantiateWasm: function (imports, receive) {
        program().then(function (module) {
          return WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); });
        }).catch(failed);
        return {};  // the exports come later, through receive
      },
    };
    return korvane2(current);
  }

  // The runtime ends the program by throwing its exit status out of the program's last read: that is no error.
  window.addEventListener('unhandledrejection', function (event) {
    if (event.reason && event.reason.name === 'ExitStatus') event.preventDefault();
  });
  // Only a key pressed on the button starts the program again: not one pressed while the banner stayed (though
  // the page, busy with the program's pause, may take it in only after the end), held across the end (its
  // repeats), or released on the button (a Space clicks the button its release lands on). A pointer's click, or
  // assistive technology's, always does.
  const again = document.getElementById('again');
  let focusedAt = 0;  // when the button took the keyboard, by the clock of the events' own times
  let pressedOnAgain = false;  // a key went down on the button since it took the keyboard
  let keyOnAgain = false;  // a key's event on the button is under way: a click now is that key's
  function keyEvent(event) {
    if (event.type === 'keydown' && !event.repeat && event.timeStamp >= focusedAt) pressedOnAgain = true;
    keyOnAgain = true;
    setTimeout(function () { keyOnAgain = false; }, 0);
  }
  again.addEventListener('keydown', keyEvent);
  again.addEventListener('keyup', keyEvent);
  again.addEventListener('focus', function () { focusedAt = performance.now(); });
  again.addEventListener('blur', function () { pressedOnAgain = false; });
  again.addEventListener('click', function () {
    if (keyOnAgain && !pressedOnAgain) return;
    pressedOnAgain = false;
    run();
  });

  run().then(function () {
    status.hidden = true;
    // Once the program runs, the browser keeps the site's files for the next start, with or without a network.
    if ('serviceWorker' in navigator) navigator.serviceWorker.register('service-worker.js').catch(function () {});
  }, function (error) {
    cannotRun('korvane2 stopped before its first menu (' + String(error && error.message || error) + '). ' + serve);
  });
})();
