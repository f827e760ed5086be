// korvane2's web page around the program, built from its components in web/page/ into the one script the site
// serves: the terminal, fitted to the window and its text made larger (fit.js); the first screen, which the page
// shows from its own text until the program has drawn it (first_screen.js); what keeps the program from running,
// with a way to try again (messages.js); the page's other files fetched again where they did not come
// (files.js); each run of the program (runs.js); and the service worker that keeps the site's files for use
// offline (worker_registration.js). Here they are put together, in the order the page starts.
import {fitFirstScreen, fitTerminal, largerText} from './page/fit.js';
import {loadFiles} from './page/files.js';
import {typingPlace} from './page/first_screen.js';
import {cannotRunHere, offerRetry} from './page/messages.js';
import {runs} from './page/runs.js';

const box = document.getElementById('terminal');
const firstScreen = document.getElementById('first-screen');
let term = null;

largerText(function () { typingPlace(term); });
fitFirstScreen();
window.addEventListener('resize', function () { fitFirstScreen(); });
offerRetry();
if (!cannotRunHere()) {
  loadFiles(function begin(Terminal) {
    term = new Terminal({
      fontFamily: getComputedStyle(firstScreen).fontFamily,  // the first screen's, so that nothing moves
      cols: 80,
      rows: 25,
      scrollback: 0,
      convertEol: true,  // the program's \n starts a new line at its first column, as a terminal's driver does
      // The program's light grey on black (palette entries 7 and 0), which are also the terminal's own colours.
      theme: {background: '#000000', foreground: '#aaaaaa', black: '#000000', white: '#aaaaaa'},
    });
    term.open(box);
    box.classList.add('running');  // the first screen, while it is shown, lies over the terminal
    runs(term, fitTerminal(term));
  });
}
