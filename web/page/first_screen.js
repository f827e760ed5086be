// The first screen, which the page shows from its own text (index.html) until the program has drawn it, and
// what was typed into its line meanwhile, handed to the program. Part of page.js.

const firstScreen = document.getElementById('first-screen');
const box = document.getElementById('terminal');

// Typing goes to the first screen's line while it is shown, else to the running program's terminal (term, null
// before there is one).
export function typingPlace(term) {
  const early = document.getElementById('early');
  if (box.hidden) return;
  if (early !== null) early.focus();
  else if (term !== null && document.getElementById('ended').hidden) term.focus();
}

// Until the program has drawn its first screen, typing goes on into the page's own copy, where it is seen.
export function typeOnFirstScreen() {
  const early = document.getElementById('early');
  if (early !== null) early.focus();
}

// The program has drawn its first screen: what was typed into the page's copy is typed into the program's
// terminal, in order, before anything typed after, and the copy goes.
export function handOver(term) {
  const early = document.getElementById('early');
  if (early !== null) {
    const typed = early.value;
    const focused = document.activeElement === early;
    early.remove();
    if (focused) term.focus();
    if (typed !== '') term.input(typed, true);
  }
  firstScreen.remove();
}
