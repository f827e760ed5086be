// What korvane2's page gives a screen reader: the terminal draws its rows for the eye alone (hidden from
// assistive technology), so the page keeps a text copy of the screen, line by line, and a live region of its own
// that says each new line the program writes. Built into korvane2.js ahead of the program, beside
// web/korvane2_host.js.
//
// The live region is told what the program wrote whenever it stops to wait (for input, or while it marks time):
// at the first wait every line, the menu and the prompt; later only the lines that the first screen did not
// have, so the menu, drawn again under every answer, is not said again, while the answer or the error line
// above it is, every time it is written, even when it is the same as the last. A wait with nothing written
// (a blank Enter, which the program reads past) says nothing. A line is said whole, however many rows the
// terminal wraps it into, and the copy of the screen holds it whole too. What was said leaves the live region
// a few seconds later, so that reading the page through meets each line of the screen once, in the copy.
'use strict';

// How long a line that was said stays in the live region, in milliseconds: time enough for assistive
// technology to take it up.
const korvane2SaidFor = 3000;

// korvane2ScreenReader(term, copy, log) keeps the element `copy` holding the screen's lines and tells the live
// region `log` what the program writes. It returns:
//   wrote(bytes)  the program wrote these bytes to the terminal;
//   settled()     the program waits: tell the new lines it wrote since it last waited, and return them;
//   say(text)     tell one line of the page's own;
//   dispose()     stop keeping the copy, for the next run of the program to keep its own.
function korvane2ScreenReader(term, copy, log) {
  let first = null;  // the lines of the first screen
  let written = [];  // the lines written since the last wait
  let partial = '';  // what was written after the last of them, a line not ended yet
  const decoder = new TextDecoder();
  let clearing = null;

  // The screen's lines, each row that the terminal wrapped joined to the row it goes on from.
  function lines() {
    const buffer = term.buffer.active;
    const found = [];
    for (let y = 0; y < term.rows; ++y) {
      const row = buffer.getLine(buffer.viewportY + y);
      const text = row ? row.translateToString(false) : '';
      if (row && row.isWrapped && found.length > 0) {
        found[found.length - 1] += text;
      } else {
        found.push(text);
      }
    }
    return found.map(function (line) { return line.trim(); }).filter(function (line) { return line !== ''; });
  }

  function element(text) {
    const e = document.createElement('p');
    e.textContent = text;
    return e;
  }

  function say(text) {
    log.append(element(text));
    while (log.childElementCount > 100) log.firstElementChild.remove();  // what is long said goes
    clearTimeout(clearing);
    clearing = setTimeout(function () { log.replaceChildren(); }, korvane2SaidFor);
  }

  const shown = term.onWriteParsed(function () { copy.replaceChildren(...lines().map(element)); });

  return {
    wrote: function (bytes) {
      // Without the escape sequences (colours, clears, the cursor's moves), which say nothing.
      const text = decoder.decode(bytes, {stream: true}).replace(/\x1b\[[0-?]*[ -/]*[@-~]/g, '');
      const ended = (partial + text).split('\n');
      partial = ended.pop();
      written.push(...ended);
    },
    settled: function () {
      const now = written.concat([partial]).map(function (line) { return line.trim(); })
                         .filter(function (line) { return line !== ''; });
      written = [];
      partial = '';
      const known = first;
      if (known === null) first = new Set(now);
      const said = now.filter(function (line) { return known === null || !known.has(line); });
      said.forEach(say);
      return known === null ? [] : said;
    },
    say: say,
    dispose: function () {
      shown.dispose();
      clearTimeout(clearing);
    },
  };
}
