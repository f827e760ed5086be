// What korvane2's page gives a screen reader: the terminal draws its rows for the eye alone (hidden from
// assistive technology), so the page keeps a text copy of the screen, row by row, and a log of its own, a live
// region, that carries each new thing the program says. Built into korvane2.js ahead of the program, beside
// web/korvane2_host.js.
//
// The log is read out as it grows. It gets the rows of the screen whenever the program stops to wait (for input,
// or while it marks time): at the first wait every row, the menu and the prompt; later only the rows that the first
// screen did not have, so the menu, drawn again under every answer, is not read out again, while the answer or
// the error line above it is, every time, even when it is the same as the last.
'use strict';

// korvane2ScreenReader(term, copy, log) keeps the element `copy` holding the screen's rows and appends to the
// live region `log`. It returns:
//   settled()  the program waits: tell what its output brought, once the terminal has taken it in;
//   say(text)  tell one line of the page's own;
//   dispose()  stop keeping the copy, for the next run of the program to keep its own.
function korvane2ScreenReader(term, copy, log) {
  let first = null;  // the rows of the first screen

  function rows() {
    const buffer = term.buffer.active;
    const found = [];
    for (let y = 0; y < term.rows; ++y) {
      const row = buffer.getLine(buffer.viewportY + y);
      const text = row ? row.translateToString(true).trim() : '';
      if (text !== '') found.push(text);
    }
    return found;
  }

  function element(text) {
    const e = document.createElement('p');
    e.textContent = text;
    return e;
  }

  function say(text) {
    log.append(element(text));
    while (log.childElementCount > 100) log.firstElementChild.remove();  // what is long said goes
  }

  const written = term.onWriteParsed(function () { copy.replaceChildren(...rows().map(element)); });

  return {
    settled: function () {
      term.write('', function () {
        const now = rows();
        const known = first;
        if (known === null) first = new Set(now);
        now.filter(function (row) { return known === null || !known.has(row); }).forEach(say);
      });
    },
    say: say,
    dispose: function () { written.dispose(); },
  };
}
