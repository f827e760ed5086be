// The line editor of korvane2's page: what a Unix terminal's line discipline does for a program that reads its
// input a line at a time, in the page's terminal (xterm.js), which echoes nothing of its own. Built into
// korvane2.js ahead of the program, beside web/korvane2_host.js, which gives it the terminal and the program.
// Its counterpart on MS-DOS, the line editor of KORVANE2.COM, is dos/line_editor.cpp.
//
// The line being typed is always what the screen shows after the program's output: characters echo where the
// cursor stands, Left/Right/Home/End move along the line, Backspace and Delete erase, Ctrl-U kills back to the
// start of the line, Alt+Backspace (and Ctrl+Backspace, which the page's keys make the same) the word before the
// cursor; Enter hands the line over with its line end wherever the cursor stands, Ctrl-D without one (on an empty
// line, that is the end of the input). A paste comes with every line end as Enter, so each of its lines is handed
// over in turn. When the program writes while a line is shown, the line is taken off the screen first and drawn
// again after the output once the program waits for input. Text an input method is still composing is shown at
// the cursor, and becomes part of the line only once committed.
//
// The terminal is put into reverse wraparound, so that a backspace at the first column of a row the line wrapped
// into goes back to the last column of the row above: every move back is a backspace a character, and every move
// forward the character itself written again, so the editor never needs to know where on the screen it is.
'use strict';

// Of a line longer than this, the rest is dropped, as a terminal drops what overflows its line buffer: below the
// prompt the screen has room for it, so the line never scrolls its start away.
const korvane2LineRoom = 256;

// What the editor takes for the word erase: Alt+Backspace as a terminal sends it.
const korvane2WordErase = '\x1b\x7f';

// korvane2LineEditor(term, handOver, full) edits lines on the terminal; handOver(text) gets each finished line, or
// null at the end of the input; full(true) is told of a character refused, the line having no room for it, and
// full(false) once the line has room again or is handed over. It returns:
//   type(data)      the terminal's input, keys and pastes alike (korvane2Typing gives it all there is);
//   compose(text)   what an input method is composing, shown at the cursor ('' when there is none);
//   show()          the program waits for input: draw the line after what the program wrote;
//   hide()          the program is about to write: take the line off the screen.
function korvane2LineEditor(term, handOver, full) {
  term.write('\x1b[?45h');  // reverse wraparound

  let line = [];       // the line's characters
  let at = 0;          // where the cursor stands in it
  let composing = [];  // an input method's text, not yet in the line
  let shown = null;    // the line and cursor as the screen shows them, or null while the line is not shown

  // The characters the terminal shows in one cell each. Others (control characters, combining marks, wide
  // characters) are not typed: the program reads ASCII, and the line could not be erased exactly.
  function typeable(c) {
    const code = c.codePointAt(0);
    return (code >= 0x20 && code < 0x7f) || (code >= 0xa0 && code < 0x300);
  }

  // Brings the screen from what it shows to the characters `next` with the cursor at `to`: back over what
  // stays, the rest written again, what the line lost blanked, and back to the cursor.
  function paintTo(next, to) {
    if (shown === null) return;
    const old = shown.line;
    let same = 0;
    while (same < old.length && same < next.length && old[same] === next[same]) ++same;
    const changed = same < old.length || same < next.length;
    let out = '';
    let cursor = shown.at;
    const start = changed ? Math.min(same, to) : to;
    if (cursor > start) {
      out += '\b'.repeat(cursor - start);
    } else if (cursor < start) {
      out += next.slice(cursor, start).join('');
    }
    cursor = start;
    if (changed) {
      out += next.slice(start).join('') + ' '.repeat(Math.max(0, old.length - next.length));
      cursor = Math.max(old.length, next.length);
    }
    if (cursor > to) {
      out += '\b'.repeat(cursor - to);
    } else if (out !== '') {
      // Just past the last column the terminal keeps the cursor on the last character until the next one comes:
      // write what is under the cursor and step back, so that the cursor shows on the row below.
      out += (to < next.length ? next[to] : ' ') + '\b';
    }
    if (out !== '') term.write(out);
    shown = {line: next, at: to};
  }

  // The line with what is being composed at its cursor.
  function paint() {
    paintTo(line.slice(0, at).concat(composing, line.slice(at)), at + composing.length);
  }

  let refusing = false;  // a character was refused, and the line has had no room since
  function refused(now) {
    if (refusing === now) return;
    refusing = now;
    full(now);
  }

  function draw(next, to) {
    line = next;
    at = to;
    paint();
    if (line.length < korvane2LineRoom) refused(false);
  }

  // Ends the shown line as the terminal's echo would: the cursor just after its last character.
  function toEnd() {
    draw(line, line.length);
    if (shown !== null && line.length > 0) term.write('\b' + line[line.length - 1]);
  }

  function finish(text) {
    refused(false);
    line = [];
    at = 0;
    if (shown !== null) shown = {line: line, at: 0};
    handOver(text);
  }

  // The start of the word before the cursor, as a terminal's word erase finds it: blanks, then the rest.
  function wordStart() {
    let i = at;
    while (i > 0 && line[i - 1] === ' ') --i;
    while (i > 0 && line[i - 1] !== ' ') --i;
    return i;
  }

  function insert(c) {
    if (line.length >= korvane2LineRoom) return refused(true);
    draw(line.slice(0, at).concat(c, line.slice(at)), at + 1);
  }

  // The keys whose escape sequences edit the line (in both of the terminal's cursor key modes); any other
  // sequence is a key that types nothing.
  const sequences = {
    '\x1b[D': () => draw(line, Math.max(0, at - 1)),
    '\x1b[C': () => draw(line, Math.min(line.length, at + 1)),
    '\x1b[H': () => draw(line, 0),
    '\x1b[F': () => draw(line, line.length),
    '\x1b[3~': () => {
      if (at < line.length) draw(line.slice(0, at).concat(line.slice(at + 1)), at);
    },
  };
  sequences[korvane2WordErase] = () => {
    const from = wordStart();
    draw(line.slice(0, from).concat(line.slice(at)), from);
  };
  const controls = {
    '\r': () => {
      const text = line.join('');
      toEnd();
      if (shown !== null) term.write('\r\n');
      finish(text + '\n');
    },
    '\x7f': () => {
      if (at > 0) draw(line.slice(0, at - 1).concat(line.slice(at)), at - 1);
    },
    '\x04': () => {
      const text = line.join('');
      toEnd();
      finish(text === '' ? null : text);
    },
    '\x15': () => draw(line.slice(at), 0),
  };
  controls['\n'] = controls['\r'];
  controls['\b'] = controls['\x7f'];
  controls['\t'] = () => insert(' ');  // a pasted tab: one blank, which the screen shows as it is sent

  function type(data) {
    const chars = Array.from(data);
    for (let i = 0; i < chars.length; ++i) {
      const c = chars[i];
      if (c === '\x1b') {
        // ESC [ parameters final, ESC O final, or ESC and one character (a key with Alt)
        let end = i + 1;
        if (chars[end] === '[') {
          ++end;
          while (end < chars.length && chars[end] >= '0' && chars[end] <= '?') ++end;
        } else if (chars[end] === 'O') {
          ++end;
        }
        const sequence = chars.slice(i, end + 1).join('').replace('\x1bO', '\x1b[');
        if (sequences[sequence]) sequences[sequence]();
        i = end;
      } else if (controls[c]) {
        controls[c]();
      } else if (typeable(c)) {
        insert(c);
      }
    }
  }

  return {
    type: type,
    compose: function (text) {
      const typed = Array.from(text).filter(typeable);
      composing = typed.slice(0, Math.max(0, korvane2LineRoom - line.length));
      if (composing.length < typed.length) refused(true);
      paint();
    },
    show: function () {
      if (shown !== null) return;
      shown = {line: [], at: 0};
      paint();
    },
    hide: function () {
      if (shown === null) return;
      paintTo([], 0);
      shown = null;
    },
  };
}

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
