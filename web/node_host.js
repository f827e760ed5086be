// The program's host under node (see web/korvane2_host.js): the process's standard streams, its signals, and a
// file as the standard input left as a C program leaves it. Built into korvane2.js ahead of the program.
'use strict';

// korvane2NodeHost() returns the Module.host of a run under node.
function korvane2NodeHost() {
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
}
