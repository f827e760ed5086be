// Each run of the program: a new instance of the WebAssembly module (korvane2.js), whose code is fetched and
// compiled once, so that "Start it again" needs no network; what keeps the first run from starting, said with a
// way to try again; and the button that starts the program again once it has ended. Part of page.js.
import {cannotRun, loaded} from './messages.js';
import {handOver, typeOnFirstScreen} from './first_screen.js';
import {keepOffline} from './worker_registration.js';

// Runs the program in the terminal `term`, which fit() fits to the window, and again at the button's asking.
export function runs(term, fit) {
  // The program's code, fetched and compiled on the first run and kept for every later one. Any host serves it
  // this way, whatever type it gives a .wasm.
  let compiled = null;
  function program() {
    if (compiled === null) {
      compiled = fetch('korvane2.wasm').then(function (response) {
        if (!response.ok) {
          const reason = response.statusText ? ' ' + response.statusText : '';
          throw Object.assign(new Error(response.status + reason), {answered: true});
        }
        return response.arrayBuffer();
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
      cannotRun('korvane2 could not start: its program, korvane2.wasm, came damaged or is not WebAssembly (' +
                error.message + '). Try again later.', started);
    } else if (error.answered) {
      cannotRun('korvane2 could not load its program, korvane2.wasm: the site answered ' + error.message +
                '. Try again later.', started);
    } else {
      cannotRun('korvane2 could not load its program, korvane2.wasm: the network failed (' +
                String(error.message || error) + '). Check the connection, then try again.', started);
    }
  }

  // A run of the program: a new instance of the module, with memory and state of its own, in the cleared
  // terminal, which the run before lets go first. It resolves once the program waits for its first line, its
  // menu written. What was typed before the first run, into the first screen's line, is the run's first input.
  let current = null;  // the run that has the terminal: the module's instance, which its host completes
  function run() {
    if (current !== null && current.dispose) current.dispose();
    document.getElementById('ended').hidden = true;
    term.reset();
    current = {
      terminal: term,
      instantiateWasm: function (imports, receive) {
        program().then(function (module) {
          // WebKit compiles under a policy that forbids it, and refuses only to instantiate.
          return WebAssembly.instantiate(module, imports).catch(function (error) {
            throw Object.assign(new Error(String(error.message || error)), {compiling: true});
          }).then(function (instance) { receive(instance, module); });
        }).catch(failed);
        return {};  // the exports come later, through receive
      },
    };
    const running = korvane2(current);
    typeOnFirstScreen();
    return running;
  }

  // The runtime ends the program by throwing its exit status, out of a timer's callback (console_web.cpp), or on
  // a failure out of a promise's: that is no error.
  window.addEventListener('unhandledrejection', function (event) {
    if (event.reason && event.reason.name === 'ExitStatus') event.preventDefault();
  });
  window.addEventListener('error', function (event) {
    if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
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

  // The first run, and every try again after something kept it from starting. Once the program's menu is on
  // the screen, the page's own copy of it goes, and what was typed into it goes to the program.
  function started() {
    fit();
    run().then(function () {
      term.write('', function () {
        requestAnimationFrame(function () {
          handOver(term);
          loaded();
        });
      });
      keepOffline();
    }, function (error) {
      cannotRun('korvane2 stopped before its first menu (' + String(error && error.message || error) + '). ' +
                'Try again later.', started);
    });
  }
  started();
}
