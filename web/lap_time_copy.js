// The control of korvane2's page that copies the last lap time. Built into korvane2.js ahead of the program,
// beside web/korvane2_host.js, which tells it what the program wrote.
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
