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
