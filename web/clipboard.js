// The clipboard, as a page may write it: what the page's keys (web/page_keys.js) and the control that copies the
// lap time (web/lap_time_copy.js) copy. Built into korvane2.js ahead of the program.
'use strict';

// Puts text on the clipboard, from within the handling of a key or a click (which lets a page copy); returns
// whether it did.
function korvane2Copy(text) {
  let put = false;
  const copy = function (event) {
    event.clipboardData.setData('text/plain', text);
    event.preventDefault();
    event.stopImmediatePropagation();
    put = true;
  };
  document.addEventListener('copy', copy, true);
  try {
    return document.execCommand('copy') && put;
  } finally {
    document.removeEventListener('copy', copy, true);
  }
}
