// korvane2's surroundings as a WebAssembly program, built into korvane2.js ahead of the program itself: on a web
// page, the page's terminal (xterm.js, made by page.js and handed to each run of the program as Module.terminal)
// with its line editor (web/line_editor.js) and what it tells a screen reader (web/screen_reader.js); under
// node, the process's standard streams. The program calls them through Module.host (console_web.cpp):
//   write(stream, bytes)  writes all of the bytes, or throws the system's error;
//   read(room)            resolves to the next input, at most room bytes; none at the end of the input;
//   isTerminal()          whether the output is a screen;
//   showOutput()          resolves once what was written has been painted;
//   finish(unread)        the program ends, unread bytes of what it read never taken.
'use strict';

// korvane2LapTimeCopy(box, button, done, term, say): the control below the terminal that copies the last answer's lap
// time, for a phone, where nothing on the screen can be selected by touch. answered(lines) tells it the new lines
// the program wrote before it waited (none: nothing new, the control stays as it was; null: the program ended);
// the control shows while the last answer is a lap time, and `done` beside it once it has copied. dispose() lets it
// go, for the next run of the program.
function korvane2LapTimeCopy(box, button, done, term, say) {
  let lap = null;
  // The clipboard's own interface where the browser has it (some phones' browsers copy nothing without a
  // selection otherwise), else the copy command; the keyboard goes back to the terminal for the next line.
  function copy() {
    if (lap === null) return;
    const text = lap;
    // Said, and shown beside the control until the next answer
    const copied = function () {
      say('Copied ' + text + '.');
      if (lap === text) done.hidden = false;
    };
    const byCommand = function () {
      if (korvane2Copy(text)) copied();
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).then(copied, byCommand);
    } else {
      byCommand();
    }
    term.focus();
  }
  button.addEventListener('click', copy);
  return {
    answered: function (lines) {
      if (lines !== null && lines.length === 0) return;
      done.hidden = true;
      // The lap time ends the report: "... the time in seconds = 17.987".
      const found = lines === null ? null : /= *(\d+\.\d{3})$/.exec(lines[lines.length - 1]);
      lap = found === null ? null : found[1];
      if (lap !== null) button.textContent = 'Copy the lap time, ' + lap;
      box.hidden = lap === null;
    },
    dispose: function () {
      button.removeEventListener('click', copy);
      box.hidden = true;
      done.hidden = true;
    },
  };
}

if (typeof window === 'object') {
  Module.host = (function pageHost() {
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
  })();
} else {
  Module.host = (function nodeHost() {
    const fs = require('fs');
    const path = require('path');
    const tty = require('tty');
    // Node's fetch cannot take a file path: hand the loader the program's code itself.
    Module.wasmBinary = fs.readFileSync(path.join(__dirname, 'korvane2.wasm'));

    const pause = new Int32Array(new SharedArrayBuffer(4));
    function wait() { Atomics.wait(pause, 0, 0, 5); }  // a stream that is not ready yet

    // Ctrl-C, SIGTERM, SIGQUIT, SIGHUP on a terminal: the terminal's own colours back, then the end the signal
    // gives by default, so that whoever waits for node sees it killed by that signal, as the POSIX program does.
    // The handler runs while the program waits for input: its reads let node's event loop run.
    function endBySignal(signal) {
      try {
        fs.writeSync(1, '\x1b[0m');
      } catch (e) {
        // nothing is left to do if it fails
      }
      process.removeAllListeners(signal);  // node takes the signal's default back
      process.kill(process.pid, signal);
    }

    // A file as the standard input is read at explicit offsets from where its offset stood at the start, and at
    // the end its offset is moved just past what the program took, by reading that much of it: a C program's
    // exit leaves a file so for the next reader, and node has no lseek. Linux tells the start in /proc.
    let start = null;
    let next = null;
    try {
      if (fs.fstatSync(0).isFile()) {
        start = next = Number(/^pos:\s*(\d+)/m.exec(fs.readFileSync('/proc/self/fdinfo/0', 'utf8'))[1]);
      }
    } catch (e) {
      start = next = null;  // read as a stream: nothing can be given back
    }

    let bytes = new Uint8Array(0);  // the buffer of every read: input streams through it

    return {
      write: function (stream, bytes) {
        for (let done = 0; done < bytes.length;) {
          try {
            done += fs.writeSync(stream, bytes, done, bytes.length - done);
          } catch (e) {
            if (e.code !== 'EAGAIN') throw e;
            wait();
          }
        }
      },
      // Resolves once the read is done; node's event loop runs meanwhile.
      read: function (room) {
        if (bytes.length < room) bytes = new Uint8Array(room);
        return new Promise(function (resolve, reject) {
          (function attempt() {
            fs.read(0, bytes, 0, room, next, function (e, n) {
              if (e === null) {
                if (next !== null) next += n;
                resolve(bytes.subarray(0, n));
              } else if (e.code === 'EOF') {
                resolve(bytes.subarray(0, 0));  // a terminal's end of input, on some systems
              } else if (e.code === 'EAGAIN') {
                setTimeout(attempt, 5);  // a stream that is not ready yet
              } else {
                reject(e);
              }
            });
          })();
        });
      },
      // Asked once, at the first clear; a terminal then gets the signals' handlers.
      isTerminal: function () {
        const terminal = tty.isatty(1);
        if (terminal) {
          for (const signal of ['SIGINT', 'SIGTERM', 'SIGQUIT', 'SIGHUP']) process.once(signal, endBySignal);
        }
        return terminal;
      },
      showOutput: function () {},
      finish: function (unread) {
        if (start === null) return;
        const scratch = new Uint8Array(65536);
        for (let skip = next - unread - start; skip > 0;) {
          let n = 0;
          try {
            n = fs.readSync(0, scratch, 0, Math.min(skip, scratch.length), null);
          } catch (e) {
            return;  // nothing else is the worse for it
          }
          if (n <= 0) return;
          skip -= n;
        }
      },
    };
  })();
}
