// korvane2's web page around the program: the terminal, sized to fit the window whatever its size, its text made
// larger at the reader's asking (or the browser's zoom), the view following the cursor where the terminal is
// larger than the window; the first screen, which the page shows from its own text until the program has drawn
// it, and what was typed meanwhile, handed to the program; in plain words what keeps the program from running,
// and a way to try again; each run of the program, a new instance of the WebAssembly module (korvane2.js), which
// is fetched and compiled once, so that "Start it again" needs no network; and the service worker that keeps the
// site's files for use offline.
'use strict';

(function page() {
  const status = document.getElementById('status');
  const view = document.getElementById('view');
  const box = document.getElementById('terminal');
  const retry = document.getElementById('retry');
  const larger = document.getElementById('larger');
  const firstScreen = document.getElementById('first-screen');
  const answerLine = document.getElementById('answer-line');
  const serve = 'Serve the page\'s folder over HTTP, for example with ' +
                'python3 -m http.server --bind 127.0.0.1 -d build/web (build/web being that folder), ' +
                'and open http://127.0.0.1:8000/ in the browser.';
  let retryWith = null;  // what "Try again" does
  let enlarged = false;
  let refit = null;  // fits the terminal to the window, once there is one
  let term = null;
  // Typing goes to the first screen's line while it is shown, else to the running program's terminal.
  function typingPlace() {
    const early = document.getElementById('early');
    if (box.hidden) return;
    if (early !== null) early.focus();
    else if (term !== null && document.getElementById('ended').hidden) term.focus();
  }

  // Shown once it works: before the terminal is made, it enlarges the first screen.
  larger.hidden = false;
  larger.addEventListener('click', function () {
    enlarged = !enlarged;
    larger.setAttribute('aria-pressed', String(enlarged));
    if (refit !== null) {
      refit();
    } else {
      firstScreen.style.fontSize = '';
      if (enlarged) firstScreen.style.fontSize = 2 * parseFloat(getComputedStyle(firstScreen).fontSize) + 'px';
    }
    typingPlace();
  });

  // Something keeps the program from running: the page says what, in the visitor's words, and offers to try
  // again where trying can help.
  function cannotRun(text, tryAgain) {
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

  retry.addEventListener('click', function () {
    if (retryWith === null) return;
    const tryAgain = retryWith;
    retryWith = null;
    loading();
    tryAgain();
  });

  if (location.protocol === 'file:') {
    return cannotRun('korvane2 cannot run from a file opened in the browser: browsers do not let such a page ' +
                     'load its program (korvane2.wasm). ' + serve);
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.compile !== 'function') {
    return cannotRun('korvane2 cannot run in this browser: it runs as WebAssembly, which this browser lacks or ' +
                     'has turned off. Any current browser runs it, with WebAssembly allowed.');
  }

  // The page's scripts that did not come (the network failed while the page loaded): fetched again, in order.
  // The terminal is an ES module, which the page imports (it was fetched with the page, through its preload);
  // the program's script is a classic one, which defines korvane2.
  let Terminal = null;
  function terminal(again) {
    return import(again ? './xterm.js?again=' + Date.now() : './xterm.js').then(function (module) {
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
  function start() {
    const missing = scripts();
    if (missing.length > 0) return couldNotLoad(missing, function () { loadScripts(missing, start); });
    styled(function (applies) {
      if (!applies) return couldNotLoad(['xterm.css'], start);
      begin();
    });
  }
  function couldNotLoad(missing, tryAgain) {
    cannotRun('korvane2 could not load its files (' + missing.join(', ') + '): the network failed, or ' +
              'the site is not answering. Check the connection, then try again.', tryAgain);
  }

  function begin() {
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

    // The whole terminal fits the room the window gives, in both directions: its font grows or shrinks until its
    // 80 columns fill the width or its 25 rows the height of the view, which the line below it and the footer
    // leave of the window. The window is the visual viewport unzoomed (a pinch zooms over it), which a phone's
    // keyboard makes smaller; but an opened keyboard does not shrink the text: on a touch screen a window that
    // only got shorter keeps the size of text it had, and its rows scroll, the cursor kept in view. The text is
    // then made larger by the page's own control (twice the fitted size) and by the browser's zoom: zoomed since
    // the page opened (by the pixel ratio, or in WebKit by the layout narrowed in a window of the same size), the
    // text is the zoom times the fitted size, and never smaller than it was unzoomed. A desktop opened zoomed
    // shows it by its layout (narrower than the window) or only by its pixel ratio, as a dense screen does: its
    // text is never smaller on the screen than fitted at no zoom to a window of that size. The view then follows the cursor. The terminal's size grows in proportion
    // to its font, but for the rounding of its cells to whole pixels: from the same first size, one step scales
    // it, a few more take it back inside.
    const touch = window.matchMedia('(pointer: coarse)');
    const openedRatio = window.devicePixelRatio || 1;
    const opened = {outerWidth: window.outerWidth, innerWidth: window.innerWidth, outerHeight: window.outerHeight,
                    innerHeight: window.innerHeight};
    let unzoomed = 0;  // the text's size at the zoom the page opened with
    let tallest = {width: -1, height: 0};  // the tallest window of this width, on a touch screen
    function fitted(screen, roomWidth, roomHeight) {
      let size = 16;
      term.options.fontSize = size;
      for (let step = 0; step < 8; ++step) {
        const outer = box.getBoundingClientRect();
        const shown = screen.getBoundingClientRect();
        const ratio = Math.min((roomWidth - (outer.width - shown.width)) / shown.width,
                               (roomHeight - (outer.height - shown.height)) / shown.height);
        if (ratio >= 1 && (ratio < 1.03 || step > 0)) break;
        size = Math.max(1, step === 0 ? size * ratio : size * Math.min(ratio, 0.98));
        term.options.fontSize = size;
      }
      return size;
    }
    // The layout's zoom: the window's inner size shrunk both ways, its outer size kept (a turned phone, a keyboard
    // or a resized window change the two together, or one way only).
    function layoutZoom() {
      if (!(window.outerWidth > 0 && opened.outerWidth > 0 && opened.outerHeight > 0)) return 1;
      return Math.min((window.outerWidth / window.innerWidth) / (opened.outerWidth / opened.innerWidth),
                      (window.outerHeight / window.innerHeight) / (opened.outerHeight / opened.innerHeight));
    }
    // The size fitted at a ratio of 1 (in CSS pixels), the page's own lines taking a ratio's share of their room.
    function fittedAtRatioOne(screen, size, width, height, roomWidth, roomHeight, ratio) {
      const outer = box.getBoundingClientRect();
      const shown = screen.getBoundingClientRect();
      const aside = {width: width - roomWidth + outer.width - shown.width,
                     height: height - roomHeight + outer.height - shown.height};
      return Math.min((width * ratio - aside.width / ratio) / (shown.width / size),
                      (height * ratio - aside.height / ratio) / (shown.height / size)) / ratio;
    }
    function fit() {
      const screen = box.querySelector('.xterm-screen');
      if (screen === null || box.hidden) return;
      const visual = window.visualViewport;
      const width = visual ? visual.width * visual.scale : document.documentElement.clientWidth;
      const height = visual ? visual.height * visual.scale : window.innerHeight;
      document.body.style.height = height + 'px';
      if (!touch.matches || Math.abs(width - tallest.width) > 1 || height > tallest.height) {
        tallest = {width: width, height: height};
      }
      // The room without the answer's line, which shows only where the terminal is larger than it.
      const roomHeight = view.clientHeight + (answerLine.hidden ? 0 : answerLine.getBoundingClientRect().height) +
                         (tallest.height - height);
      const size = fitted(screen, view.clientWidth, roomHeight);
      const ratio = window.devicePixelRatio || 1;
      const zoom = Math.max(ratio / openedRatio, layoutZoom());
      if (zoom <= 1.01) {
        unzoomed = size;
        // zoomed as it opened: by the pixel ratio (which a dense screen gives too), or by the layout (WebKit)
        const opening = Math.max(ratio, opened.outerWidth / opened.innerWidth || 1);
        if (!touch.matches && opening > 1.05) {
          unzoomed = Math.max(size, fittedAtRatioOne(screen, size, width, height, view.clientWidth, roomHeight, opening));
        }
      }
      const wanted = (zoom > 1.01 ? Math.max(size * zoom, unzoomed) : unzoomed) * (enlarged ? 2 : 1);
      if (wanted !== size) term.options.fontSize = wanted;
      answerLine.style.fontSize = wanted + 'px';
      if (firstScreen.isConnected) {
        const row = screen.getBoundingClientRect().height / term.rows;
        firstScreen.style.width = screen.getBoundingClientRect().width + 'px';
        firstScreen.style.fontSize = wanted + 'px';
        firstScreen.style.lineHeight = row + 'px';
        firstScreen.style.height = (row * term.rows) + 'px';
      }
      follow();
    }
    refit = fit;

    // The terminal's cells, in the view's coordinates.
    function cells() {
      const shown = box.querySelector('.xterm-screen').getBoundingClientRect();
      const outer = box.getBoundingClientRect();
      return {left: shown.left - outer.left, top: shown.top - outer.top, width: shown.width / term.cols,
              height: shown.height / term.rows};
    }

    // Where the terminal is larger than its view, the view shows the cursor's cell, and as much as it can of the
    // rows above it and of the line to its left: the prompt row, and the typed line up to the cursor, panning
    // sideways as the line grows. PageUp and PageDown (with Shift too) move the view a page at a time; the next
    // thing drawn brings it back to the cursor.
    function follow() {
      if (box.querySelector('.xterm-screen') === null) return;
      const cell = cells();
      const buffer = term.buffer.active;
      const right = cell.left + (buffer.cursorX + 2) * cell.width;
      const bottom = cell.top + (buffer.cursorY + 1) * cell.height;
      view.scrollLeft = Math.max(0, Math.min(right - view.clientWidth, view.scrollWidth - view.clientWidth));
      view.scrollTop = Math.max(0, Math.min(bottom + 4 - view.clientHeight, view.scrollHeight - view.clientHeight));
      answer(follow);
    }
    term.onRender(follow);
    view.addEventListener('keydown', function (event) {
      if ((event.key !== 'PageUp' && event.key !== 'PageDown') || event.ctrlKey || event.altKey || event.metaKey) {
        return;
      }
      event.preventDefault();
      event.stopPropagation();
      const page = Math.max(cells().height, view.clientHeight - 2 * cells().height);
      view.scrollTop += event.key === 'PageUp' ? -page : page;
      answer(function () {});
    }, true);

    // The line the program wrote above its menu (the screen's first row, and those it wrapped into), where the
    // view does not show it whole: in the page's text above the view, seen with the prompt. When it shows or goes,
    // `again` puts the view right.
    let settling = false;
    function answer(again) {
      const buffer = term.buffer.active;
      let text = '';
      let rows = 0;
      for (let line; (line = buffer.getLine(rows)) && rows < term.rows && (rows === 0 || line.isWrapped); ++rows) {
        text += line.translateToString();
      }
      text = firstScreen.isConnected ? '' : text.trimEnd();
      const cell = cells();
      const from = cell.left + (text.length - text.trimStart().length) * cell.width - view.scrollLeft;
      const to = cell.left + (rows > 1 ? term.cols : text.length) * cell.width - view.scrollLeft;
      const top = cell.top - view.scrollTop;
      const show = text !== '' && (from < -0.5 || to > view.clientWidth + 0.5 || top < -0.5 ||
                                   top + rows * cell.height > view.clientHeight + 0.5);
      text = text.trim();
      if (show && answerLine.textContent !== text) answerLine.textContent = text;
      if (answerLine.hidden !== show || settling) return;
      answerLine.hidden = !show;
      settling = true;
      again();
      settling = false;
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
            return WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); });
          }).catch(failed);
          return {};  // the exports come later, through receive
        },
      };
      const running = korvane2(current);
      // Until the program has drawn its first screen, typing goes on into the page's own copy, where it is seen.
      const early = document.getElementById('early');
      if (early !== null) early.focus();
      return running;
    }

    // The program has drawn its first screen: what was typed into the page's copy is typed into the program's
    // terminal, in order, before anything typed after, and the copy goes.
    function handOver() {
      const early = document.getElementById('early');
      if (early !== null) {
        const typed = early.value;
        const focused = document.activeElement === early;
        early.remove();
        if (focused) term.focus();
        if (typed !== '') term.input(typed, true);
      }
      firstScreen.remove();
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

    // The first run, and every try again after something kept it from starting. Once the program's menu is on
    // the screen, the page's own copy of it goes, and what was typed into it goes to the program.
    function started() {
      fit();
      run().then(function () {
        term.write('', function () {
          requestAnimationFrame(function () {
            handOver();
            status.hidden = true;
          });
        });
        // Once the program runs, the browser keeps the site's files for the next start, with or without a network.
        if ('serviceWorker' in navigator) navigator.serviceWorker.register('service-worker.js').catch(function () {});
      }, function (error) {
        cannotRun('korvane2 stopped before its first menu (' + String(error && error.message || error) + '). ' +
                  'Try again later.', started);
      });
    }
    started();
  }

  terminal(false).then(start);
})();
