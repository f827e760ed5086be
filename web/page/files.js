// The page's other files that did not come (the network failed while the page loaded), fetched again, in order,
// until the terminal, the program's script and the terminal's style sheet are all there. Part of page.js.
import {couldNotLoad} from './messages.js';

// The terminal is an ES module, which the page imports (it was fetched with the page, through its preload);
// the program's script is a classic one, which defines korvane2. The terminal's name is held apart, so that the
// build leaves the import to the browser.
const terminalModule = './xterm.js';
let Terminal = null;
function terminal(again) {
  return import(again ? terminalModule + '?again=' + Date.now() : terminalModule).then(function (module) {
    Terminal = module.Terminal;
  }, function () {});
}
function scripts() {
  const missing = [];
  if (typeof Terminal !== 'function') missing.push('xterm.js');
  if (typeof korvane2 !== 'function') missing.push('korvane2.js');
  return missing;
}
function loadScripts(names, done) {
  if (names.length === 0) return done();
  const next = function () { loadScripts(names.slice(1), done); };
  if (names[0] === 'xterm.js') return terminal(true).then(next);
  const script = document.createElement('script');
  script.src = names[0] + '?again=' + Date.now();
  script.onload = next;
  script.onerror = function () { done(); };
  document.body.appendChild(script);
}
// The terminal's style sheet, made to apply (index.html): done(true) once it does, done(false) if it did not
// come. One still on its way is asked for by a link that applies: the browser gives both the one download.
let styleFailed = false;
function styled(done) {
  const sheet = document.getElementById('terminal-style');
  if (sheet.sheet !== null && !styleFailed) {
    sheet.media = 'all';
    return done(true);
  }
  const again = document.createElement('link');
  again.rel = 'stylesheet';
  again.href = 'xterm.css' + (styleFailed ? '?again=' + Date.now() : '');
  again.onload = function () {
    sheet.remove();
    again.id = 'terminal-style';
    done(!(styleFailed = false));
  };
  again.onerror = function () {
    again.remove();
    done(!(styleFailed = true));
  };
  document.head.appendChild(again);
}

// begin(Terminal) is called once every file is there, with the terminal's class.
export function loadFiles(begin) {
  function start() {
    const missing = scripts();
    if (missing.length > 0) return couldNotLoad(missing, function () { loadScripts(missing, start); });
    styled(function (applies) {
      if (!applies) return couldNotLoad(['xterm.css'], start);
      begin(Terminal);
    });
  }
  terminal(false).then(start);
}
