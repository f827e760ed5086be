// The keys of korvane2's page that are not the line editor's (web/line_editor.js): the page's own, and the
// browser's in place of a terminal's. Built into korvane2.js ahead of the program, beside web/korvane2_host.js,
// which gives them the terminal.
'use strict';

// korvane2Keys(term, take): the keys that belong to the page rather than to the line, and the keys a browser
// lets a page have in place of a terminal's. Tab and Shift+Tab move the focus on, as everywhere on a page, and
// type nothing. Ctrl+Backspace and Alt+Backspace erase the word before the cursor (given to take(), as
// korvane2Typing's take), as a browser's own text fields do: the terminal's Ctrl-W is the browser's, which
// closes the tab. With text selected on the screen, Ctrl+C and Ctrl+Shift+C copy it (without a selection, Ctrl+C
// types nothing, as no signal reaches the program here); Ctrl+V and Ctrl+Shift+V are the browser's paste, which
// the terminal takes as typed. Ctrl+Insert and Shift+Insert, which the terminal leaves alone, are the browser's
// copy and paste as they are. It returns an object whose dispose() gives the keys back, for the next run of the
// program to take.
function korvane2Keys(term, take) {
  function plain(event) { return !event.ctrlKey && !event.altKey && !event.metaKey; }
  // Tab never reaches the terminal, which would otherwise wait for the key's release, which comes to where the
  // focus went, and until then take no text that comes without keys (a phone's keyboard).
  function tab(event) {
    if (event.key === 'Tab' && plain(event)) event.stopPropagation();
  }
  for (const type of ['keydown', 'keypress']) term.element.addEventListener(type, tab, true);

  term.attachCustomKeyEventHandler(function (event) {
    const ctrl = event.ctrlKey && !event.altKey && !event.metaKey;
    const alt = event.altKey && !event.ctrlKey && !event.metaKey;
    if (event.key === 'Backspace' && (ctrl || alt)) {
      if (event.type === 'keydown') {
        event.preventDefault();  // the field's own word erase, which would come as input too
        take(korvane2WordErase);
      }
      return false;
    }
    if (ctrl && event.code === 'KeyV') return false;
    if (ctrl && event.code === 'KeyC' && term.hasSelection()) {
      if (event.type === 'keydown') {
        korvane2Copy(term.getSelection());
        event.preventDefault();
      }
      return false;
    }
    return true;
  });

  return {
    dispose: function () {
      for (const type of ['keydown', 'keypress']) term.element.removeEventListener(type, tab, true);
    },
  };
}
