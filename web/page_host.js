// The program's host on a web page (see web/korvane2_host.js): the page's terminal (xterm.js, made by page.js and
// handed to each run of the program as Module.terminal), with its line editor (web/line_editor.js), its typing
// (web/typing.js) and keys (web/page_keys.js), what it tells a screen reader (web/screen_reader.js) and the control
// that copies the lap time (web/lap_time_copy.js). Built into korvane2.js ahead of the program.
'use strict';

// korvane2PageHost() joins them for one run of the program and returns its Module.host.
function korvane2PageHost() {
  // The terminal takes typing again, and the keyboard, as when the page opened; it gives both up at the end.
  const term = Module.terminal;
  term.options.disableStdin = false;
  term.write('\x1b[?25h');  // its cursor shown
  if (term.textarea) term.textarea.removeAttribute('tabindex');
  term.focus();

  const encoder = new TextEncoder();
  const handed = [];  // input handed over and not yet read: byte arrays, then null once the input has ended
  let reader = null;  // the program's read, waiting for input
  let ended = false;

  function serve() {
    if (reader === null || handed.length === 0) return;
    const room = reader.room;
    const resolve = reader.resolve;
    reader = null;
    if (handed[0] === null) return resolve(new Uint8Array(0));  // stays ended for every later read
    const bytes = handed[0];
    if (bytes.length <= room) {
      handed.shift();
      return resolve(bytes);
    }
    handed[0] = bytes.subarray(room);
    resolve(bytes.subarray(0, room));
  }

  function handOver(text) {
    if (handed[handed.length - 1] === null) return;
    handed.push(text === null ? null : encoder.encode(text));
    serve();
  }

  // A key the line has no room for is refused where it is seen, below the terminal, as DOS beeps at it.
  const status = document.getElementById('status');
  const editor = korvane2LineEditor(term, handOver, function (full) {
    status.className = '';
    status.textContent = full ? 'The line is full: it takes ' + korvane2LineRoom + ' characters.' : '';
    status.hidden = !full;
  });
  const typing = korvane2Typing(term, function (data) {
    if (!ended) editor.type(data);
  }, editor.compose);
  const keys = korvane2Keys(term, typing.type);
  const spoken = korvane2ScreenReader(term, document.getElementById('screen-text'),
                                      document.getElementById('said'));
  const lapTime = korvane2LapTimeCopy(document.getElementById('copying'), document.getElementById('copy'),
                                      document.getElementById('copied'), term, spoken.say);
  // Before the next run takes the terminal (page.js), this one lets it go.
  Module.dispose = function () {
    typing.dispose();
    keys.dispose();
    spoken.dispose();
    lapTime.dispose();
  };

  function frame() {
    return new Promise(function (resolve) { requestAnimationFrame(resolve); });
  }

  Module.onExit = function () {
    ended = true;
    term.options.disableStdin = true;
    term.write('\x1b[?25l');  // the terminal stays blank: no cursor inviting more typing
    // The keyboard leaves the terminal, which would keep Tab, for the page, and the terminal leaves the order
    // of Tab: typing starts nothing, and Tab reaches the button that does.
    term.blur();
    if (term.textarea) term.textarea.tabIndex = -1;
    lapTime.answered(null);
    status.hidden = true;
    document.getElementById('ended').hidden = false;
    spoken.say('korvane2 has ended.');
    document.getElementById('again').focus();
  };

  return {
    write: function (stream, bytes) {
      editor.hide();
      term.write(bytes);
      spoken.wrote(bytes);
    },
    read: function (room) {
      lapTime.answered(spoken.settled());
      editor.show();
      return new Promise(function (resolve) {
        reader = {room: room, resolve: resolve};
        serve();
      });
    },
    isTerminal: function () { return true; },
    // The terminal paints in the browser's next frames once it has taken the text in: wait for that, and for
    // the frame after, so that what the program shows while it marks time is on the screen meanwhile.
    showOutput: function () {
      spoken.settled();
      return new Promise(function (resolve) { term.write('', resolve); }).then(frame).then(frame);
    },
    finish: function () {},
  };
}
