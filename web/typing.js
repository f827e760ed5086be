// The one way all that is typed on korvane2's page reaches its line editor (web/line_editor.js), whatever way the
// browser delivers it. Built into korvane2.js ahead of the program, beside web/korvane2_host.js, which joins it to
// the editor.
'use strict';

// korvane2Typing(term, take, compose): every way the browser delivers what is typed, into one path: take(data)
// gets the terminal's input in the order it was typed, as korvane2LineEditor's type() takes it, and compose(text)
// what an input method shows before it commits. The terminal (xterm.js) turns the keys that edit (Enter,
// Backspace, the arrows, Ctrl and Alt with a key) into its input; a paste is the clipboard's text, every line end
// an Enter; text of any other kind comes from the browser's input events on the terminal's input field, and from
// nothing else: a printable key, a phone keyboard's keyCode 229 and the text after it, an input method's
// composition, a line end inserted as text. Each is taken as its event comes, with no timer between, and the
// field is kept empty, so that it never holds text that the line does not. It returns type(data), for keys the
// page makes (korvane2Keys), and dispose(), which lets the terminal go, for the next run of the program to take.
function korvane2Typing(term, take, compose) {
  const field = term.textarea;
  let composition = null;  // the text being composed, or null; closed once something else came in its course

  // A composition still open when something else comes ends there, as what the screen shows.
  function typed(data) {
    if (composition !== null && !composition.closed) {
      const text = composition.text;
      composition.closed = true;
      compose('');
      if (text !== '') take(text);
    }
    take(data);
  }
  const keys = term.onData(typed);

  // An input event's text as the terminal's input: its line ends are Enter.
  const meaning = {
    insertLineBreak: () => '\r',
    insertParagraph: () => '\r',
    deleteContentBackward: () => '\x7f',
    deleteContentForward: () => '\x1b[3~',
    deleteWordBackward: () => korvane2WordErase,
    deleteSoftLineBackward: () => '\x15',
    deleteHardLineBackward: () => '\x15',
  };
  function lines(data) { return (data || '').replace(/\r\n|\n|\r/g, '\r'); }
  function text(event) {
    if (meaning[event.inputType]) return meaning[event.inputType]();
    if (!event.inputType.startsWith('insert')) return '';
    let data = event.data;
    if ((data === null || data === undefined) && event.dataTransfer) data = event.dataTransfer.getData('text/plain');
    return lines(data);
  }

  let taken = false;  // the last beforeinput was taken, and could not be cancelled
  const listeners = {
    // Printable keys (no Ctrl, Alt or Meta with them) type through the input events that follow, as do the
    // keys of a phone's keyboard and of an input method: the terminal is not told of them.
    keydown: function (event) {
      const plain = !event.ctrlKey && !event.altKey && !event.metaKey && Array.from(event.key).length === 1;
      if (plain || event.isComposing || event.keyCode === 229 || event.key === 'Process' ||
          event.key === 'Unidentified') {
        event.stopPropagation();
      }
    },
    keypress: function (event) { event.stopPropagation(); },
    beforeinput: function (event) {
      event.stopPropagation();
      if (event.inputType === 'insertCompositionText') return;
      takeInput(event);
      taken = !event.cancelable;
      event.preventDefault();
    },
    // An input whose beforeinput was cancelled never comes: one came without (a command), or one could not be.
    input: function (event) {
      event.stopPropagation();
      if (event.inputType === 'insertCompositionText' || event.isComposing) return;
      if (!taken) takeInput(event);
      taken = false;
      field.value = '';
    },
    // A paste is taken from the clipboard's text here, in place of the terminal, which would leave the field to
    // take it in as well.
    paste: function (event) {
      event.stopPropagation();
      event.preventDefault();
      const data = lines(event.clipboardData ? event.clipboardData.getData('text/plain') : '');
      if (data !== '') typed(data);
    },
    compositionstart: function (event) {
      event.stopPropagation();
      composition = {text: '', closed: false};
    },
    compositionupdate: function (event) {
      event.stopPropagation();
      if (composition === null || composition.closed) return;
      composition.text = event.data || '';
      compose(composition.text);
    },
    compositionend: function (event) {
      event.stopPropagation();
      const open = composition !== null && !composition.closed;
      composition = null;
      if (open) {
        compose('');
        take(event.data || '');
      }
      field.value = '';
    },
  };
  function takeInput(event) {
    const data = text(event);
    if (data !== '') typed(data);
  }
  for (const type in listeners) term.element.addEventListener(type, listeners[type], true);

  return {
    type: typed,
    dispose: function () {
      keys.dispose();
      for (const type in listeners) term.element.removeEventListener(type, listeners[type], true);
    },
  };
}
