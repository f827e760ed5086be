// The terminal sized to fit the window whatever its size, its text made larger at the reader's asking ("Larger
// text") or by the browser's zoom, and the view following the cursor where the terminal is larger than the
// window, PageUp and PageDown moving it, with the line the program wrote above its menu shown in the page's own
// text where the view does not show it. Part of page.js.

const view = document.getElementById('view');
const box = document.getElementById('terminal');
const larger = document.getElementById('larger');
const firstScreen = document.getElementById('first-screen');
const answerLine = document.getElementById('answer-line');
let enlarged = false;
let refit = null;  // fits the terminal to the window, once there is one

// The "Larger text" control, shown once it works: before the terminal is made, it enlarges the first screen.
// typingPlace() then gives the keyboard back to where typing goes.
export function largerText(typingPlace) {
  larger.hidden = false;
  larger.addEventListener('click', function () {
    enlarged = !enlarged;
    larger.setAttribute('aria-pressed', String(enlarged));
    if (refit !== null) {
      refit();
    } else if (!fitFirstScreen()) {
      firstScreen.style.fontSize = '';
      if (enlarged) firstScreen.style.fontSize = 2 * parseFloat(getComputedStyle(firstScreen).fontSize) + 'px';
    }
    typingPlace();
  });
}

// Until there is a terminal, the first screen fits the window as the terminal will: the same font at the size
// the terminal takes, its cells as wide as the font's, its rows the font's height rounded up to whole device
// pixels, as the terminal rounds them, so that nothing moves when it takes over. Returns whether it could
// measure the font (else the style sheet's fit stays).
let measure = null;
export function fitFirstScreen() {
  if (refit !== null || !firstScreen.isConnected || box.hidden) return true;
  if (measure === null) {
    if (typeof OffscreenCanvas !== 'function') return false;
    measure = new OffscreenCanvas(1, 1).getContext('2d');
  }
  const family = getComputedStyle(firstScreen).fontFamily;
  const ratio = window.devicePixelRatio || 1;
  function cell(size) {
    measure.font = size + 'px ' + family;
    const metrics = measure.measureText('W');
    const height = metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent;
    return {width: metrics.width, height: height, row: Math.ceil(height * ratio) / ratio};
  }
  const around = getComputedStyle(box);  // the terminal's padding
  const roomWidth = view.clientWidth - parseFloat(around.paddingLeft) - parseFloat(around.paddingRight);
  const roomHeight = view.clientHeight - parseFloat(around.paddingTop) - parseFloat(around.paddingBottom);
  const unit = cell(100);
  if (!(unit.width > 0 && unit.height > 0)) return false;
  let size = Math.min(roomWidth / (80 * unit.width / 100),
                      Math.floor(roomHeight * ratio / 25) / ratio / (unit.height / 100));
  for (let step = 0; step < 8 && size > 1 && 25 * cell(size).row > roomHeight; ++step) size *= 0.995;
  if (enlarged) size *= 2;
  const shown = cell(size);
  firstScreen.style.fontSize = size + 'px';
  firstScreen.style.lineHeight = shown.row + 'px';
  firstScreen.style.height = 25 * shown.row + 'px';
  firstScreen.style.width = 80 * shown.width + 'px';
  return true;
}

// Fits the terminal `term`, open in the page, now and whenever the window changes; returns fit(), which fits it
// again.
export function fitTerminal(term) {
  // The whole terminal fits the room the window gives, in both directions: its font grows or shrinks until its
  // 80 columns fill the width or its 25 rows the height of the view, which the line below it and the footer
  // leave of the window. The window is the visual viewport unzoomed (a pinch zooms over it), which a phone's
  // keyboard makes smaller; but an opened keyboard does not shrink the text: on a touch screen a window that
  // only got shorter keeps the size of text it had, and its rows scroll, the cursor kept in view. The text is
  // then made larger by the page's own control (twice the fitted size) and by the browser's zoom: zoomed since
  // the page opened (by the pixel ratio, or in WebKit by the layout narrowed in a window of the same size), the
  // text is the zoom times the fitted size, and never smaller than it was unzoomed. A desktop opened zoomed
  // shows it by its layout (narrower than the window) or only by its pixel ratio, as a dense screen does: its
  // text is never smaller on the screen than fitted at no zoom to a window of that size. The view then follows the cursor. The terminal's size grows in proportion
  // to its font, but for the rounding of its cells to whole pixels: from the same first size, one step scales
  // it, a few more close in on the largest size that fits. Before there is a terminal, the first screen is fitted
  // the same way (fitFirstScreen).
  const touch = window.matchMedia('(pointer: coarse)');
  const openedRatio = window.devicePixelRatio || 1;
  const opened = {outerWidth: window.outerWidth, innerWidth: window.innerWidth, outerHeight: window.outerHeight,
                  innerHeight: window.innerHeight};
  let unzoomed = 0;  // the text's size at the zoom the page opened with
  let tallest = {width: -1, height: 0};  // the tallest window of this width, on a touch screen
  function fitted(screen, roomWidth, roomHeight) {
    let size = 16;
    let fits = 0;  // the largest size tried that fits, and the smallest that does not
    let over = Infinity;
    for (let step = 0; step < 12; ++step) {
      term.options.fontSize = size;
      const outer = box.getBoundingClientRect();
      const shown = screen.getBoundingClientRect();
      const ratio = Math.min((roomWidth - (outer.width - shown.width)) / shown.width,
                             (roomHeight - (outer.height - shown.height)) / shown.height);
      if (ratio >= 1) fits = Math.max(fits, size);
      else over = Math.min(over, size);
      if ((ratio >= 1 && ratio < 1.005) || over - fits < 0.04) break;
      // scaled by the ratio until a size that fits and one that does not are known, then half way between
      size = fits > 0 && over < Infinity ? (fits + over) / 2 : Math.max(1, size * ratio);
    }
    if (fits === 0) fits = Math.max(1, size / 2);
    if (term.options.fontSize !== fits) term.options.fontSize = fits;
    return fits;
  }
  // The layout's zoom: the window's inner size shrunk both ways, its outer size kept (a turned phone, a keyboard
  // or a resized window change the two together, or one way only).
  function layoutZoom() {
    if (!(window.outerWidth > 0 && opened.outerWidth > 0 && opened.outerHeight > 0)) return 1;
    return Math.min((window.outerWidth / window.innerWidth) / (opened.outerWidth / opened.innerWidth),
                    (window.outerHeight / window.innerHeight) / (opened.outerHeight / opened.innerHeight));
  }
  // The size fitted at a ratio of 1 (in CSS pixels), the page's own lines taking a ratio's share of their room.
  function fittedAtRatioOne(screen, size, width, height, roomWidth, roomHeight, ratio) {
    const outer = box.getBoundingClientRect();
    const shown = screen.getBoundingClientRect();
    const aside = {width: width - roomWidth + outer.width - shown.width,
                   height: height - roomHeight + outer.height - shown.height};
    return Math.min((width * ratio - aside.width / ratio) / (shown.width / size),
                    (height * ratio - aside.height / ratio) / (shown.height / size)) / ratio;
  }
  function fit() {
    const screen = box.querySelector('.xterm-screen');
    if (screen === null || box.hidden) return;
    const visual = window.visualViewport;
    const width = visual ? visual.width * visual.scale : document.documentElement.clientWidth;
    const height = visual ? visual.height * visual.scale : window.innerHeight;
    document.body.style.height = height + 'px';
    if (!touch.matches || Math.abs(width - tallest.width) > 1 || height > tallest.height) {
      tallest = {width: width, height: height};
    }
    // The room without the answer's line, which shows only where the terminal is larger than it.
    const roomHeight = view.clientHeight + (answerLine.hidden ? 0 : answerLine.getBoundingClientRect().height) +
                       (tallest.height - height);
    const size = fitted(screen, view.clientWidth, roomHeight);
    const ratio = window.devicePixelRatio || 1;
    const zoom = Math.max(ratio / openedRatio, layoutZoom());
    if (zoom <= 1.01) {
      unzoomed = size;
      // zoomed as it opened: by the pixel ratio (which a dense screen gives too), or by the layout (WebKit)
      const opening = Math.max(ratio, opened.outerWidth / opened.innerWidth || 1);
      if (!touch.matches && opening > 1.05) {
        unzoomed = Math.max(size, fittedAtRatioOne(screen, size, width, height, view.clientWidth, roomHeight, opening));
      }
    }
    const wanted = (zoom > 1.01 ? Math.max(size * zoom, unzoomed) : unzoomed) * (enlarged ? 2 : 1);
    if (wanted !== size) term.options.fontSize = wanted;
    answerLine.style.fontSize = wanted + 'px';
    if (firstScreen.isConnected) {
      const row = screen.getBoundingClientRect().height / term.rows;
      firstScreen.style.width = screen.getBoundingClientRect().width + 'px';
      firstScreen.style.fontSize = wanted + 'px';
      firstScreen.style.lineHeight = row + 'px';
      firstScreen.style.height = (row * term.rows) + 'px';
    }
    follow();
  }
  refit = fit;

  // The terminal's cells, in the view's coordinates.
  function cells() {
    const shown = box.querySelector('.xterm-screen').getBoundingClientRect();
    const outer = box.getBoundingClientRect();
    return {left: shown.left - outer.left, top: shown.top - outer.top, width: shown.width / term.cols,
            height: shown.height / term.rows};
  }

  // Where the terminal is larger than its view, the view shows the cursor's cell, and as much as it can of the
  // rows above it and of the line to its left: the prompt row, and the typed line up to the cursor, panning
  // sideways as the line grows. PageUp and PageDown (with Shift too) move the view a page at a time; the next
  // thing drawn brings it back to the cursor.
  function follow() {
    if (box.querySelector('.xterm-screen') === null) return;
    const cell = cells();
    const buffer = term.buffer.active;
    const right = cell.left + (buffer.cursorX + 2) * cell.width;
    const bottom = cell.top + (buffer.cursorY + 1) * cell.height;
    view.scrollLeft = Math.max(0, Math.min(right - view.clientWidth, view.scrollWidth - view.clientWidth));
    view.scrollTop = Math.max(0, Math.min(bottom + 4 - view.clientHeight, view.scrollHeight - view.clientHeight));
    answer(follow);
  }
  term.onRender(follow);
  view.addEventListener('keydown', function (event) {
    if ((event.key !== 'PageUp' && event.key !== 'PageDown') || event.ctrlKey || event.altKey || event.metaKey) {
      return;
    }
    event.preventDefault();
    event.stopPropagation();
    const page = Math.max(cells().height, view.clientHeight - 2 * cells().height);
    view.scrollTop += event.key === 'PageUp' ? -page : page;
    answer(function () {});
  }, true);

  // The line the program wrote above its menu (the screen's first row, and those it wrapped into), where the
  // view does not show it whole: in the page's text above the view, seen with the prompt. When it shows or goes,
  // `again` puts the view right.
  let settling = false;
  function answer(again) {
    const buffer = term.buffer.active;
    let text = '';
    let rows = 0;
    for (let line; (line = buffer.getLine(rows)) && rows < term.rows && (rows === 0 || line.isWrapped); ++rows) {
      text += line.translateToString();
    }
    text = firstScreen.isConnected ? '' : text.trimEnd();
    const cell = cells();
    const from = cell.left + (text.length - text.trimStart().length) * cell.width - view.scrollLeft;
    const to = cell.left + (rows > 1 ? term.cols : text.length) * cell.width - view.scrollLeft;
    const top = cell.top - view.scrollTop;
    const show = text !== '' && (from < -0.5 || to > view.clientWidth + 0.5 || top < -0.5 ||
                                 top + rows * cell.height > view.clientHeight + 0.5);
    text = text.trim();
    if (show && answerLine.textContent !== text) answerLine.textContent = text;
    if (answerLine.hidden !== show || settling) return;
    answerLine.hidden = !show;
    settling = true;
    again();
    settling = false;
  }

  fit();
  window.addEventListener('resize', fit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', fit);
  return fit;
}
