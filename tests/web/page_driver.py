#!/usr/bin/python3
"""Drives korvane2's web page in headless chromium over the DevTools protocol, for the page tests.

Usage: page_driver.py SITE_DIR

Serves SITE_DIR on a port of 127.0.0.1, starts chromium on about:blank, and then takes one command a line on its
standard input; each answer is some lines and then the line "end" (or "error WHAT", and the driver ends):

  load [PATH]          opens the page afresh (at PATH of the site, else its address without a file name) and waits
                       for the program's first menu on the terminal, within a start's own deadline: a page that
                       does not start fails at once, saying what it was waiting for
  start [PATH]         the same, answering "started in S s" or "not started within S s: waiting for WHAT"
  again [keyboard]     presses the page's button that starts the program again (with the mouse, or from the top
                       of the page by Tab and Enter), waits as load does, and says "same page", or "reloaded"
                       when the page was loaded afresh
  type TEXT            types TEXT (printable characters) as the keyboard does, or a phone's keyboard
  compose TEXT         types TEXT as an input method does: composed, growing a character at a time, then committed
  key NAME             presses a key of KEYS below (Ctrl, Shift as the name says)
  keydown NAME [repeat|early], keyup NAME
                       only presses the key down (with repeat, as a held key's repeats come; early, as a key
                       pressed two seconds ago that a busy page takes in only now), or only lets it go
  composing TEXT       has an input method compose TEXT, and leaves it uncommitted
  input TYPE [TEXT]    the terminal's input field is told of an edit of that inputType, with TEXT as its data,
                       as some keyboards make them (a phone's Backspace, its autocorrect): a beforeinput event
  deliver ORDER TEXT   types TEXT (\\n in it is Enter) as one kind of keyboard delivers it, ORDER being one of
                       DELIVERIES below; an order ending in "-nogap" sends all of its events before the browser
                       answers the first, one ending in "-spaced" leaves 40 ms after each character
  paste TEXT           pastes TEXT from the clipboard; \\n, \\r, \\t and \\\\ in it stand for those characters
  doubleclick X Y      double-clicks the terminal's cell X, Y (0-based): the word there is selected
  rightclick X Y       clicks the cell with the right button, as for the browser's menu, and answers "under" when the
                       terminal's input is under the pointer as the menu opens, where the menu's Paste goes
  tap X Y              touches the cell and lifts the finger, as on a phone, and answers once the page has taken
                       the tap's click in
  tapcontrol ID        the same on the page's element of that id, a control below the terminal
  click ID             clicks the middle of the page's element of that id with the mouse, as a person does (the
                       element takes the keyboard's focus if it can)
  control ID           the text of the page's element of that id, or "hidden" while it is not shown
  blur                 takes the keyboard focus from whatever has it, to the page itself
  clipboard [TEXT]     the text on the clipboard; with TEXT, puts TEXT there
  screen               the terminal's 25 rows from its DOM, one a line behind a "|", then
                       "cursor X Y" (0-based) or "cursor none" when it is not shown
  watch                starts recording the rows of every frame the browser paints, and when the program's last
                       clear reaches the terminal
  frames               the distinct screens painted since watch, each as its rows behind "|" and a line "frame MS"
                       with the time of the frame that first painted it (milliseconds of the page's clock);
                       and the line "last clear" where the program wrote its last clear
  colours              the text and background colours of the terminal's first character cell
  focus                what has the keyboard focus: "terminal", "button TEXT", "page" or another element's tag
  heard                each text that the page's live region was given since the page was loaded, in order
  accessible           what assistive technology is given, from the browser's accessibility tree in the page's
                       order: "heading LEVEL NAME"; "text ROLE: TEXT" for each text, ROLE being that of the nearest
                       region, log, heading, button or contentinfo around it (else "page"); "live ROLE: POLITENESS"
                       for each live region; "focused ROLE NAME" for the node with the focus
  ended                the line shown below the terminal once the program has ended, or nothing
  problems             every error and warning of the browser's console, and every failed request
  requests             the address of every request the page made
  kept                 "nothing" when the page keeps no cookie and no storage, else what it keeps
  open [file|nowasm|early]
                       opens the page afresh past its service worker (from the site folder as a file, or in a
                       browser without WebAssembly) and waits until it is loaded, not for its terminal ("early":
                       until its own first screen is there, its line with the keyboard, its scripts perhaps not)
  serve FILE HOW       from now on the server answers FILE as it is ("as is"), not at all ("missing", 404;
                       "missing without a reason", 404 with no reason phrase, as HTTP/2 answers),
                       with bytes that are no WebAssembly ("broken"), only once told "as is" ("held"), by
                       dropping the connection unanswered, as a failed network does ("cut"), for index.html with
                       a policy that forbids compiling WebAssembly ("without wasm"), or, for the service worker,
                       as another build's, its cache named "... next-release"
  site DIR|as built    from now on the server answers from another build's folder, or the site's own again
  caching on|off       whether every answer carries headers that let the browser keep it a year
  fresh on|off         whether every answer says its file was changed just now, as on a host that was just
                       updated (a browser then takes none of its copies as fresh)
  http on|off|clear    the browser's own cache used (as a browser does) or not (as the tests have it), or cleared
  forget               a first visit from here on: no worker, no cache, no storage, and nothing asked for yet
  downloads            "PATH N": how often the server sent each path's bytes since "forget" (a browser's check
                       of a copy it holds, answered "not modified", sends none: it is not a download)
  compare DIR          each file of the worker's caches ("CACHE FILE"), then "same" when it holds the bytes of
                       DIR's file, else "not the bytes of DIR"
  media NAME=VALUE...  the media features the browser reports (forced-colors=active, prefers-color-scheme=dark);
                       "media off" gives its own back
  press TEXT           clicks the page's shown button of that text ("no button TEXT" when there is none)
  same                 "same page" when no load came since the last press or click, else "reloaded"
  text                 "font CSS device PX": the terminal's font size in CSS pixels and the device's
  where TEXT|TEXT...   for each text, wherever the page shows it (the terminal's rows, the page's own lines), "TEXT:
                       in view, L,T to R,B" (its box, CSS pixels) when some place of it lies whole within the visual
                       viewport and every box that clips it, else "TEXT: not in view, L,T to R,B" or "TEXT: not
                       shown"
  look X Y N           the pixels painted over the terminal's cells X to X+N-1 of row Y (0-based), as the screen
                       shows them: "pixels W H", then a line a row of pixels, each pixel six hex digits RRGGBB
  system               the system's colours as the browser paints them now: "NAME RRGGBB" for Canvas,
                       CanvasText, Highlight
  shot FILE            a picture of the window as it is painted, written to FILE (PNG)
  seen [TEXT|TEXT...]  for each text of the terminal whether it can be seen (within the terminal's view and the
                       visual viewport) and whether its row is in view; the cursor's; then "page: fits" when
                       nothing scrolls, and whether the footer is in view
  first                the first screen the page shows from its own text, line by line behind "|", or "none"
  status               what the page says below its terminal ("status" and the text; nothing when hidden),
                       and "terminal shown" or "terminal hidden"
  viewport W H SCALE mobile|desktop [ZOOM]
                       the window's size in CSS pixels, its device pixel ratio and kind (a phone with touch, or
                       not); the window's outer size is the phone's, and on a desktop SCALE times that, as the
                       browser's zoom makes it (chromium's zoom is the pixel ratio); with ZOOM, ZOOM times it, the
                       ratio left at SCALE, as WebKit zooms. "viewport off" gives the browser's own back
  keyboard H           a phone's keyboard that shrinks the visual viewport alone to H CSS pixels high, as Safari's
                       does (the window keeps its size): the visual viewport says so, and that it was resized
  fits                 whether the ends of the menu, the prompt and the cursor lie within the visual viewport,
                       whether the page scrolls sideways, and whether the terminal fills the room in one direction
  listeners            the number of the page's event listeners, once its garbage is collected
  phone on|off         the browser's network as a phone's: 562 ms round trip, 1.44 Mbit/s down, 675 kbit/s up
                       (off: as it is)
  waterfall            each request since the page was last opened, in the order asked: "PATH asked A came C",
                       the milliseconds after the page's own request at which it was asked for and at which its
                       answer began to come ("came never" when none did)
  offline / online     stops the server (nothing answers on its port) / starts it again on the same port
  update               has the browser look for a new service worker now, as it does itself now and then
  cached [names]       the name of the service worker's cache, then the site's files it holds, once the
                       worker controls the page; with "names", the names of its caches alone, which it leaves as
                       they are (opening a cache that the worker has just dropped would make it anew)
  worker               once the page's worker has been asked for and is no longer installing: "active" or "no
                       worker" (none installed: a first install that failed), then the names of the caches
                       kept, one a line behind "cache " (looked at without waiting for a worker to be ready)
  drop                 drops every cache the service worker keeps, as the next build's worker does once it has taken
                       over, then has the page fetch a file of the site through the worker: "fetched" when it came
  manifest             the web app manifest as the browser read it, its errors, and what keeps the page from
                       being installed
  policy               the page's Content-Security-Policy, as its page states it, and what it lets the page run:
                       its own script, an inline one, a data: one, another origin's, and eval

KEYS: Enter, Space, Backspace, Delete, Left, Right, Home, End, Tab, ShiftTab, CtrlC, CtrlShiftC, CtrlInsert, CtrlD, CtrlU,
CtrlW, CtrlV, ShiftInsert, AltB, CtrlBackspace, AltBackspace, PageUp, PageDown, ShiftPageUp, ShiftPageDown.

DELIVERIES, each character of TEXT (an Enter as the same kind of keyboard gives it):
  keys        a key's keydown with its text, then its keyup (a desktop keyboard; Enter the Enter key)
  android     keydown with keyCode 229, the character inserted, keyup with keyCode 229 (Enter: "\n" inserted)
  text        the character inserted with no key event at all ("\n" for Enter)
  composed    a composition of the character alone, then committed, inside keydown and keyup with keyCode 229
              (Enter: the Enter key)
  mixed       keys, android, text and composed in turn, character by character
  word        the whole TEXT composed, growing a character at a time, then committed (Enter: the Enter key)
  char        a character event alone, with no keydown: "\r" for Enter, as some keyboards send it
  command     the editing command insertText (an input event with no beforeinput); Enter as insertLineBreak
  linebreak   the text inserted; Enter as the editing command insertLineBreak
  paragraph   the same, Enter as the command insertParagraph

Every wait has a deadline: a page that does not answer is an error, never a hang.
"""

import base64
import functools
import http.server
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import struct
import zlib

import websocket

import page_webdriver

DEADLINE = 20.0  # seconds for any one step
BLANK = "/.blank"  # a page of the server's own, on the site's origin


class Quiet(http.server.SimpleHTTPRequestHandler):
    # How the server answers a file, by its path ("/korvane2.wasm"): "missing", "broken" or "held"; and what a
    # held answer waits for.
    tampered = {}
    release = threading.Event()
    # Another build's folder served in place of the site's (None: the site's); whether the answers carry caching
    # headers that let the browser keep them a year; how often each path was asked for, and how often its bytes
    # were sent.
    site = None
    caching = False
    fresh = False
    asked = {}
    sent = {}
    asked_lock = threading.Lock()

    # Whether a browser may keep the answers it has no caching headers for (WebKit's cache cannot be turned off:
    # for it, they say no-store).
    stored = True

    def do_GET(self):
        path = self.path.split("?")[0]
        if path == BLANK:  # no part of the site
            self.answer(b"<!doctype html><title>blank</title>", "text/html")
            return
        with self.asked_lock:
            self.asked[path] = self.asked.get(path, 0) + 1
        if self.site is not None:
            self.directory = self.site
        how = self.tampered.get("/index.html" if path == "/" else path)
        if how == "without wasm":  # the page's policy without the compiling of its WebAssembly
            with open(os.path.join(self.directory, "index.html"), "rb") as f:
                self.answer(f.read().replace(b" 'wasm-unsafe-eval'", b""), "text/html")
            return
        if how == "cut":  # the connection drops before any answer, as when the network fails
            self.close_connection = True
            return
        if how == "missing":
            self.send_error(404, "File not found")
            return
        if how == "missing without a reason":
            self.send_response(404, "")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if how == "broken":
            self.answer(b"\x00asm but nothing of a program", "application/wasm")
            return
        if how == "held":
            self.release.wait(DEADLINE)
        if how == "next release":
            with open(os.path.join(self.directory, self.path.lstrip("/")), "rb") as f:
                self.answer(re.sub(rb" [0-9a-f]{16}(['\"]);", rb" next-release\1;", f.read()), "text/javascript")
            return
        super().do_GET()

    def send_response(self, code, message=None):
        if code == 200:
            path = self.path.split("?")[0]
            with self.asked_lock:
                self.sent[path] = self.sent.get(path, 0) + 1
        super().send_response(code, message)

    def send_header(self, keyword, value):
        if keyword == "Last-Modified" and self.fresh:  # as a host whose files were put there just now
            value = self.date_time_string(time.time())
        super().send_header(keyword, value)

    def end_headers(self):
        if self.caching:
            self.send_header("Cache-Control", "public, max-age=31536000")
        elif not self.stored:
            self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def answer(self, body, kind):
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def serve(site, port=0):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Quiet, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Browser:
    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="korvane2-chromium.")
        self.process = subprocess.Popen(
            ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--no-default-browser-check",
             "--disable-extensions", "--disable-background-networking", "--remote-debugging-port=0",
             "--user-data-dir=" + self.profile, "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        port = until(lambda: open(port_file).readline().strip() if os.path.exists(port_file) else None,
                     "chromium's DevTools port")
        page = until(lambda: next((t for t in json.load(urllib.request.urlopen(
            "http://127.0.0.1:%s/json/list" % port, timeout=DEADLINE)) if t["type"] == "page"), None), "a page")
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=DEADLINE,
                                                  suppress_origin=True)
        self.next_id = 0
        self.events = []
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.call(domain + ".enable")
        self.call("Emulation.setFocusEmulationEnabled", enabled=True)
        self.call("Network.setCacheDisabled", cacheDisabled=True)
        self.call("Page.addScriptToEvaluateOnNewDocument", source=HEARD)

    def call(self, method, **params):
        return self.calls((method, params))[0]

    # Sends every call before the answer to the first is in, so that the browser has them all at once; returns
    # their answers in order.
    def calls(self, *sent):
        ids = []
        for method, params in sent:
            self.next_id += 1
            ids.append(self.next_id)
            self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        answers = {}
        end = time.monotonic() + DEADLINE
        while len(answers) < len(ids) and time.monotonic() < end:
            message = json.loads(self.socket.recv())
            if message.get("id") in ids:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (sent[ids.index(message["id"])][0], message["error"]))
                answers[message["id"]] = message["result"]
            elif "method" in message:
                self.events.append(message)
        if len(answers) < len(ids):
            raise RuntimeError(" ".join(m for m, _ in sent) + " had no answer in time")
        return [answers[i] for i in ids]

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("the page threw: " + json.dumps(result["exceptionDetails"])[:500])
        return result["result"].get("value")

    # Opens url afresh, through the service worker or past it.
    def open_page(self, url, past_worker=False):
        self.events.clear()
        self.call("Network.setBypassServiceWorker", bypass=past_worker)
        self.call("Page.navigate", url=url)

    def watch_console(self):
        pass  # DevTools reports the console from the start

    def key(self, key, code, number, text=None, modifiers=0):
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
                "windowsVirtualKeyCode": number, "modifiers": modifiers}
        if text:
            down["text"] = text
        self.call("Input.dispatchKeyEvent", **down)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, windowsVirtualKeyCode=number,
                  modifiers=modifiers)

    def close(self):
        try:
            self.socket.close()
        except Exception:
            pass
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            pass
        try:
            os.killpg(self.process.pid, signal.SIGKILL)  # its helpers, which outlive it
        except ProcessLookupError:
            pass
        self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


until = page_webdriver.wait_for  # a probe's first true value, within a step's deadline


# In every page, from its start: each text added to its live region, as assistive technology is told it.
HEARD = """window.korvane2Heard = [];
new MutationObserver(changes => {
  for (const change of changes) {
    if (change.target.id !== 'said') continue;
    for (const node of change.addedNodes) window.korvane2Heard.push(node.textContent);
  }
}).observe(document, {childList: true, subtree: true});"""

# In the page: the rows as the DOM renderer shows them, and where its cursor is.
ROWS = """(() => {
  const rows = [...document.querySelectorAll('.xterm-rows > div')];
  const text = rows.map(row => row.textContent.replace(/\\u00a0/g, ' '));
  let cursor = null;
  rows.forEach((row, y) => {
    const cell = row.querySelector('.xterm-cursor');
    if (cell === null) return;
    let x = 0;
    const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
    for (let node; (node = walker.nextNode()) !== null && !cell.contains(node);) x += node.textContent.length;
    cursor = [x, y];
  });
  return {rows: text, cursor: cursor};
})()"""

WATCH = """import('./xterm.js').then(({Terminal}) => {
  window.korvane2Frames = [];
  const write = Terminal.prototype.write;
  Terminal.prototype.write = function (data, callback) {
    if (typeof data !== 'string' && new TextDecoder().decode(data).includes('\\x1b[0m\\x1b[2J')) {
      window.korvane2Frames.push('last clear');
    }
    return write.call(this, data, callback);
  };
  const record = now => {
    const rows = [...document.querySelectorAll('.xterm-rows > div')].map(r => r.textContent.replace(/\\u00a0/g, ' '));
    const frames = window.korvane2Frames;
    const last = frames.filter(f => typeof f !== 'string').pop();
    if (last === undefined || last.join('\\n') !== rows.join('\\n')) frames.push(Object.assign(rows, {at: now}));
    requestAnimationFrame(record);
  };
  requestAnimationFrame(record);
  return true;
})"""

COLOURS = """(() => {
  const cell = document.querySelector('.xterm-rows > div > span');
  const screen = document.querySelector('.xterm-screen');
  if (cell === null) return null;
  const style = getComputedStyle(cell);
  return [style.color, style.backgroundColor, getComputedStyle(document.querySelector('.xterm-viewport')).backgroundColor];
})()"""


# In the page: the middle of the terminal's cell X, Y in the viewport's pixels.
CELL = """((x, y) => {
  const row = document.querySelectorAll('.xterm-rows > div')[y].getBoundingClientRect();
  return [row.left + row.width / 80 * (x + 0.5), row.top + row.height / 2];
})(%d, %d)"""

# In the page: a promise of the next click anywhere, and the wait for it (within half a step's deadline).
AWAIT_CLICK = """(() => {
  window.korvane2Clicked = new Promise(r => document.addEventListener('click', () => r(true),
                                                                     {capture: true, once: true}));
  return true;
})()"""
CLICKED = "Promise.race([window.korvane2Clicked, new Promise(r => setTimeout(() => r(false), %d))])" % (
    DEADLINE * 500)

# In the page: where the next context menu opens, as the browser finds it once the page has handled the menu's
# event (a listener on the window comes after the terminal's own): "under" when the terminal's input has the
# keyboard and lies under the pointer, so that the menu is that of a text field, with Paste into the terminal.
# What the terminal draws afterwards may move its input back to the cursor; the menu is open by then.
AWAIT_MENU = """(() => {
  window.korvane2Menu = new Promise(r => window.addEventListener('contextmenu', e => {
    const input = document.activeElement;
    r(input.classList.contains('xterm-helper-textarea') && document.elementFromPoint(e.clientX, e.clientY) === input
      ? 'under' : 'elsewhere');
  }, {once: true}));
  return true;
})()"""
MENU_OVER = "Promise.race([window.korvane2Menu, new Promise(r => setTimeout(() => r('no menu'), %d))])" % (
    DEADLINE * 500)

FOCUS = """(() => {
  const e = document.activeElement;
  if (!document.hasFocus() || e === null || e === document.body) return 'page';
  if (e.classList.contains('xterm-helper-textarea')) return 'terminal';
  return e.tagName === 'BUTTON' ? 'button ' + e.textContent : e.tagName.toLowerCase();
})()"""


def accessible(browser):
    nodes = {n["nodeId"]: n for n in browser.call("Accessibility.getFullAXTree")["nodes"]}
    root = next(n for n in nodes.values() if "parentId" not in n)
    answer = []

    def visit(node, around):
        role = node.get("role", {}).get("value", "")
        name = " ".join(str(node.get("name", {}).get("value", "")).split())
        properties = {p["name"]: p["value"].get("value") for p in node.get("properties", [])}
        if not node.get("ignored"):
            if role == "heading":
                answer.append("heading %s %s" % (properties.get("level"), name))
            if role in ("region", "log", "heading", "button", "contentinfo"):
                around = role
            if role == "StaticText":
                answer.append("text %s: %s" % (around, name))
            if properties.get("live") not in (None, "off"):
                answer.append("live %s: %s" % (role, properties["live"]))
            if properties.get("focused") and role != "RootWebArea":
                answer.append("focused %s %s" % (role, name))
        for child in node.get("childIds", []):
            if child in nodes:
                visit(nodes[child], around)

    visit(root, "page")
    return answer


# In the page: whether each end of the texts that must be seen lies within the visual viewport.
FITS = """(() => {
  const view = visualViewport;
  const inside = r => r.width > 0 && r.left >= view.offsetLeft - 0.5 && r.top >= view.offsetTop - 0.5 &&
                      r.right <= view.offsetLeft + view.width + 0.5 && r.bottom <= view.offsetTop + view.height + 0.5;
  const where = r => `${Math.round(r.left)},${Math.round(r.top)} to ${Math.round(r.right)},${Math.round(r.bottom)} ` +
                     `in ${Math.round(view.offsetLeft)},${Math.round(view.offsetTop)} ` +
                     `${Math.round(view.width)}x${Math.round(view.height)}`;
  const rows = [...document.querySelectorAll('.xterm-rows > div')];
  const answer = [];
  for (const text of ['NORTH WILKESBORO', 'QUIT/EXIT', '( example: 112.345b ):']) {
    const row = rows.find(r => r.textContent.replace(/\\u00a0/g, ' ').includes(text));
    if (row === undefined) { answer.push(text + ': not shown'); continue; }
    const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
    const range = document.createRange();
    let at = row.textContent.replace(/\\u00a0/g, ' ').indexOf(text), end = at + text.length, seen = 0;
    for (let node; (node = walker.nextNode()) !== null; seen += node.textContent.length) {
      const length = node.textContent.length;
      if (seen <= at && at < seen + length) range.setStart(node, at - seen);
      if (seen < end && end <= seen + length) range.setEnd(node, end - seen);
    }
    const first = range.getClientRects()[0], box = range.getBoundingClientRect();
    answer.push(text + ': ' + (first && inside(first) && inside(box) ? 'inside' : 'outside, ' + where(box)));
  }
  const cursor = document.querySelector('.xterm-cursor');
  answer.push('cursor: ' + (cursor === null ? 'not shown' : inside(cursor.getBoundingClientRect()) ? 'inside'
                            : 'outside, ' + where(cursor.getBoundingClientRect())));
  const page = document.documentElement;
  const wide = page.scrollWidth > page.clientWidth;
  answer.push('sideways: ' + (wide ? `scrolls, ${page.scrollWidth} in ${page.clientWidth}` : 'fits'));
  // Filled: what is left beside it or below it, of the room the page gives it (what the line below it and the
  // footer leave of the window), is a small part.
  const screen = document.querySelector('.xterm-screen').getBoundingClientRect();
  const room = document.getElementById('view').getBoundingClientRect();
  const right = Math.min(room.right, view.offsetLeft + view.width) - screen.right;
  const below = Math.min(room.bottom, view.offsetTop + view.height) - screen.bottom;
  answer.push('room: ' + (right <= 0.1 * view.width || below <= 0.1 * view.height ? 'filled'
                          : `${Math.round(right)} px left beside it, ${Math.round(below)} below`));
  return answer;
})()"""

# In the page: a keyboard that covers the lower part of the window but leaves the window its size: the visual
# viewport alone is smaller, and tells its listeners so; then a frame for the page to take it in.
KEYBOARD = """(() => {
  const height = %d;
  Object.defineProperty(visualViewport, 'height', {get: () => height, configurable: true});
  visualViewport.dispatchEvent(new Event('resize'));
  return new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(true))));
})()"""

CACHED = """((namesAlone) => navigator.serviceWorker.ready.then(async registration => {
  for (let waited = 0; navigator.serviceWorker.controller === null && waited < 100; ++waited)
    await new Promise(resolve => setTimeout(resolve, 50));
  if (navigator.serviceWorker.controller === null) return ['no worker controls the page'];
  const names = await caches.keys();
  const answer = [];
  for (const name of names) {
    answer.push('cache ' + name);
    if (namesAlone) continue;
    const kept = await (await caches.open(name)).keys();
    answer.push(...kept.map(request => new URL(request.url).pathname.slice(1)).sort());
  }
  return answer;
}))(%s)"""

# In the page: whether a worker is installed, once it is done installing, and the caches kept; null until then.
WORKER = """(async () => {
  // A registration with no worker yet is fetching its script or installing it; one whose first install failed
  // is gone.
  const registration = await navigator.serviceWorker.getRegistration();
  if (registration !== undefined && registration.active === null && registration.waiting === null) return null;
  return [registration === undefined ? 'no worker' : 'active', ...(await caches.keys()).map(name => 'cache ' + name)];
})()"""

DROP = """navigator.serviceWorker.ready.then(async () => {
  for (const name of await caches.keys()) await caches.delete(name);
  if (navigator.serviceWorker.controller === null) return 'no worker controls the page';
  const response = await fetch('xterm-LICENSE.txt');
  return response.ok ? 'fetched' : 'not fetched: ' + response.status;
})"""

MANIFEST_ICONS = """(async () => {
  const answer = [];
  for (const icon of %s) {
    const image = await createImageBitmap(await (await fetch(icon)).blob());
    answer.push(`${icon.replace(/^.*\\//, '')}: ${image.width}x${image.height}`);
  }
  return answer;
})()"""

# In the page: what its policy lets it run, each script tried as the page would add it.
RUNS = """(async () => {
  const tried = (what, setup) => new Promise(resolve => {
    const script = document.createElement('script');
    window.korvane2Ran = false;
    const done = ran => { script.remove(); resolve(what + ': ' + (ran ? 'runs' : 'blocked')); };
    script.onload = () => done(true);
    script.onerror = () => done(false);
    setup(script);
    document.head.appendChild(script);
    if (!script.src) setTimeout(() => done(window.korvane2Ran), 100);
  });
  const here = location.origin;
  const elsewhere = here.replace('127.0.0.1', 'localhost');
  const answer = [
    await tried('its own script', s => { s.src = here + '/korvane2.js'; }),
    await tried('an inline script', s => { s.textContent = 'window.korvane2Ran = true;'; }),
    await tried('a data: script', s => { s.src = 'data:text/javascript,window.korvane2Ran=true'; }),
    await tried('a script of another origin', s => { s.src = elsewhere + '/korvane2.js'; }),
  ];
  let evaluated = false;
  try { evaluated = (0, eval)('true'); } catch (e) {}
  answer.push('eval: ' + (evaluated ? 'runs' : 'blocked'));
  window.korvane2Ran = false;
  try { setTimeout('window.korvane2Ran = true', 0); } catch (e) {}
  await new Promise(resolve => setTimeout(resolve, 100));
  answer.push('a timer of text: ' + (window.korvane2Ran ? 'runs' : 'blocked'));
  return answer;
})()"""


# In the page: each file the worker's cache holds, as base64.
CACHED_BYTES = """navigator.serviceWorker.ready.then(async () => {
  const answer = {};
  for (const name of await caches.keys()) {
    const kept = await caches.open(name);
    for (const request of await kept.keys()) {
      const bytes = new Uint8Array(await (await kept.match(request)).arrayBuffer());
      let text = '';
      for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode(...bytes.subarray(i, i + 8192));
      answer[name + ' ' + new URL(request.url).pathname.slice(1)] = btoa(text);
    }
  }
  return answer;
})"""


# In the page: whether each text of the terminal, and its cursor, can be seen: within the terminal's view and the
# visual viewport; then whether the page fits its window (no scrolling either way) and its footer can be seen.
SEEN = """(async (texts) => {
  await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));  // what was typed, drawn
  const visual = visualViewport;
  const room = document.getElementById('view').getBoundingClientRect();
  const left = Math.max(room.left, visual.offsetLeft), top = Math.max(room.top, visual.offsetTop);
  const right = Math.min(room.right, visual.offsetLeft + visual.width);
  const bottom = Math.min(room.bottom, visual.offsetTop + visual.height);
  const inside = r => r.width > 0 && r.left >= left - 0.5 && r.top >= top - 0.5 && r.right <= right + 0.5 &&
                      r.bottom <= bottom + 0.5;
  const where = r => `outside, ${Math.round(r.left)},${Math.round(r.top)} to ${Math.round(r.right)},` +
                     `${Math.round(r.bottom)} in ${Math.round(left)},${Math.round(top)} to ${Math.round(right)},` +
                     `${Math.round(bottom)}`;
  const rows = [...document.querySelectorAll('.xterm-rows > div')];
  const answer = [];
  for (const text of texts) {
    const row = rows.find(r => r.textContent.replace(/\u00a0/g, ' ').includes(text));
    if (row === undefined) { answer.push(text + ': not shown'); continue; }
    const range = document.createRange();
    const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
    const at = row.textContent.replace(/\u00a0/g, ' ').indexOf(text), end = at + text.length;
    for (let node, seen = 0; (node = walker.nextNode()) !== null; seen += node.textContent.length) {
      const length = node.textContent.length;
      if (seen <= at && at < seen + length) range.setStart(node, at - seen);
      if (seen < end && end <= seen + length) range.setEnd(node, end - seen);
    }
    const box = range.getBoundingClientRect();
    answer.push(text + ': ' + (inside(box) ? 'inside' : where(box)));
    // and whether its row is in view, though the text may not be seen across
    const row_in = box.top >= top - 0.5 && box.bottom <= bottom + 0.5;
    answer.push(text + "'s row: " + (row_in ? 'in view' : 'not in view'));
  }
  const cursor = document.querySelector('.xterm-rows .xterm-cursor');
  answer.push('cursor: ' + (cursor === null ? 'not shown' : inside(cursor.getBoundingClientRect()) ? 'inside'
                            : where(cursor.getBoundingClientRect())));
  const page = document.scrollingElement;
  answer.push('page: ' + (page.scrollHeight > page.clientHeight || page.scrollWidth > page.clientWidth
                          ? `scrolls, ${page.scrollWidth}x${page.scrollHeight} in ${page.clientWidth}x${page.clientHeight}`
                          : 'fits'));
  const footer = document.querySelector('footer').getBoundingClientRect();
  answer.push('footer: ' + (footer.top >= visual.offsetTop - 0.5 && footer.bottom <= visual.offsetTop + visual.height + 0.5
                            ? 'inside' : 'outside'));
  return answer;
})(%s)"""

# In the page: the middle of the element of that id, in the viewport's pixels.
MIDDLE = """((id) => {
  const r = document.getElementById(id).getBoundingClientRect();
  return [r.left + r.width / 2, r.top + r.height / 2];
})(%s)"""

# In the page: the box of the terminal's cells X to X+N-1 of row Y, in the viewport's pixels, whole pixels within.
CELLS = """((x, y, n) => {
  const row = document.querySelectorAll('.xterm-rows > div')[y].getBoundingClientRect();
  const cell = document.querySelector('.xterm-screen').getBoundingClientRect().width / 80;
  return [Math.ceil(row.left + cell * x), Math.ceil(row.top), Math.floor(row.left + cell * (x + n)),
          Math.floor(row.bottom)];
})(%d, %d, %d)"""

# In the page: the system's colours as painted, each by an element of its own that the browser leaves as it is.
SYSTEM = """(() => ['Canvas', 'CanvasText', 'Highlight'].map(name => {
  const probe = document.createElement('div');
  probe.style.cssText = 'forced-color-adjust: none; color: ' + name;
  document.body.append(probe);
  const [r, g, b] = getComputedStyle(probe).color.match(/[0-9.]+/g).map(Number);
  probe.remove();
  return name + ' ' + [r, g, b].map(c => Math.round(c).toString(16).padStart(2, '0')).join('');
}))()"""

# In the page: whether each text is in view wherever the page shows it: the deepest elements that hold it whole,
# each place of it within the visual viewport and every box around it that clips what overflows.
WHERE = """((texts) => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))).then(() => {
  const visual = visualViewport;
  const plain = s => s.replace(/\u00a0/g, ' ');
  const clips = element => {
    const boxes = [{left: visual.offsetLeft, top: visual.offsetTop, right: visual.offsetLeft + visual.width,
                    bottom: visual.offsetTop + visual.height}];
    for (let e = element; e !== null && e !== document.documentElement; e = e.parentElement) {
      const style = getComputedStyle(e);
      if (style.overflowX !== 'visible' || style.overflowY !== 'visible' || style.clipPath !== 'none') {
        const r = e.getBoundingClientRect();
        boxes.push({left: r.left + e.clientLeft, top: r.top + e.clientTop, right: r.left + e.clientLeft + e.clientWidth,
                    bottom: r.top + e.clientTop + e.clientHeight});
      }
    }
    return boxes;
  };
  const within = (r, boxes) => r.width > 0 && boxes.every(b => r.left >= b.left - 0.5 && r.top >= b.top - 0.5 &&
                                                              r.right <= b.right + 0.5 && r.bottom <= b.bottom + 0.5);
  return texts.map(text => {
    const holders = [...document.body.querySelectorAll('*')].filter(e =>
      plain(e.textContent).includes(text) && ![...e.children].some(c => plain(c.textContent).includes(text)) &&
      (!e.checkVisibility || e.checkVisibility({opacityProperty: true, visibilityProperty: true})));
    let outside = null;
    for (const holder of holders) {
      const walker = document.createTreeWalker(holder, NodeFilter.SHOW_TEXT);
      const nodes = [];
      for (let node; (node = walker.nextNode()) !== null;) nodes.push(node);
      const whole = plain(nodes.map(n => n.textContent).join(''));
      const boxes = clips(holder);
      for (let at = whole.indexOf(text); at >= 0; at = whole.indexOf(text, at + 1)) {
        const range = document.createRange();
        const end = at + text.length;
        for (let i = 0, seen = 0; i < nodes.length; seen += nodes[i].textContent.length, ++i) {
          const length = nodes[i].textContent.length;
          if (seen <= at && at < seen + length) range.setStart(nodes[i], at - seen);
          if (seen < end && end <= seen + length) range.setEnd(nodes[i], end - seen);
        }
        const rects = [...range.getClientRects()].filter(r => r.width > 0);
        const b = range.getBoundingClientRect();
        const place = [b.left, b.top].map(n => n.toFixed(1)).join(',') + ' to ' +
                      [b.right, b.bottom].map(n => n.toFixed(1)).join(',');
        if (rects.length > 0 && rects.every(r => within(r, boxes))) return text + ': in view, ' + place;
        outside = place;
      }
    }
    return text + ': ' + (outside === null ? 'not shown' : 'not in view, ' + outside);
  });
}))(%s)"""


def picture(browser, clip):
    """The pixels of the viewport's part `clip` as painted: width, height and rows of "RRGGBB" texts."""
    shot = browser.call("Page.captureScreenshot", format="png", clip=clip)
    return png_pixels(base64.b64decode(shot["data"]))


def png_pixels(data):
    """A PNG's width, height and rows of "RRGGBB" texts (8-bit RGB or RGBA, not interlaced: what browsers make)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise RuntimeError("the screenshot is no PNG")
    at, chunks, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise RuntimeError("a PNG of a kind this driver does not read: depth %d, colour %d" % (depth, colour))
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - corner
                near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up), (abs(guess - corner), 2, corner))
                line[i] = (line[i] + near[2]) & 0xFF
        rows.append(["%02x%02x%02x" % tuple(line[x * step:x * step + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def cached_against(browser, folder):
    """Each file of the worker's caches ("CACHE-NAME FILE"), then "same" or "not the bytes of FOLDER"."""
    answer = []
    for key, data in sorted(browser.evaluate(CACHED_BYTES).items()):
        name = key.rsplit(" ", 1)[1]
        try:
            with open(os.path.join(folder, name), "rb") as f:
                same = f.read() == base64.b64decode(data)
        except OSError:
            same = False
        answer.append("%s %s" % (key, "same" if same else "not the bytes of " + folder))
    return answer


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"n": "\n", "r": "\r", "t": "\t", "\\": "\\"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


# A page start has a deadline of its own, a small multiple of the fraction of a second it takes, so that a page
# that never shows its first menu fails the tests in moments rather than at every step of every test after it.
START_DEADLINE = 15.0

# In the page: what its start still waits for, or "" once the program's first menu is on the screen.
WAITING = """(() => {
  if (document.readyState !== 'complete') return 'the page to load';
  const rows = document.querySelectorAll('.xterm-rows > div');
  if (rows.length !== 25) return 'the terminal';
  const status = document.getElementById('status');
  if (!status.hidden) return 'the first menu, the page saying: ' + status.textContent;
  if (![...rows].some(r => r.textContent.replace(/\\u00a0/g, ' ').includes('( example: 112.345b ):')))
    return 'the first menu';
  if (document.getElementById('early') !== null) return 'the terminal to take over from the first screen';
  if (!document.activeElement.classList.contains('xterm-helper-textarea')) return 'the terminal to take the keyboard';
  return '';
})()"""


# In the page: whether it still has nothing to wait for (the expression) once two frames have been painted.
PAINTED = "new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(%s === ''))))"


def start(browser, url):
    """Opens the page at url afresh and waits, within START_DEADLINE, for the program's first menu; answers
    "started in S s", or "not started within S s: waiting for WHAT"."""
    begun = time.monotonic()
    browser.open_page(url)
    waiting = "the page to load"
    while time.monotonic() - begun < START_DEADLINE:
        try:
            browser.watch_console()
            waiting = browser.evaluate(WAITING)
        except RuntimeError as e:  # between two documents
            waiting = "the page to load (%s)" % e
        waiting = " ".join(waiting.split())  # one line, whatever the browser's words
        if waiting == "":
            # Once the browser has painted it, in the same document: WebKit's first key, sent before, may be lost
            # on a loaded machine.
            try:
                if browser.evaluate(PAINTED % WAITING):
                    return "started in %.1f s" % (time.monotonic() - begun)
            except RuntimeError:  # a document that went meanwhile
                pass
        time.sleep(0.05)
    return "not started within %.0f s: waiting for %s" % (START_DEADLINE, waiting)


def delivery(order, text):
    """The protocol calls that type TEXT as ORDER says (without its -nogap or -spaced), a list a character."""
    def key(kind, key, code, number, typed=None):
        event = {"type": kind, "key": key, "code": code, "windowsVirtualKeyCode": number}
        if typed is not None:
            event["text"] = typed
        return ("Input.dispatchKeyEvent", event)
    unknown = lambda kind: key(kind, "Unidentified", "", 229)
    enter = [key("keyDown", "Enter", "Enter", 13, "\r"), key("keyUp", "Enter", "Enter", 13)]
    inserted = lambda c: ("Input.insertText", {"text": c})

    def typed(way, c):
        if way == "keys":
            if c == "\n":
                return enter
            code = "Key" + c.upper() if c.isalpha() else "Digit" + c if c.isdigit() else ""
            number = ord(c.upper()) if c.isalnum() else 0
            return [key("keyDown", c, code, number, c), key("keyUp", c, code, number)]
        if way == "android":
            return [unknown("rawKeyDown"), inserted(c), unknown("keyUp")]
        if way == "text":
            return [inserted(c)]
        if way == "composed":
            if c == "\n":
                return enter
            return [unknown("rawKeyDown"),
                    ("Input.imeSetComposition", {"text": c, "selectionStart": 1, "selectionEnd": 1}),
                    inserted(c), unknown("keyUp")]
        if way == "char":
            return [("Input.dispatchKeyEvent", {"type": "char", "text": "\r" if c == "\n" else c,
                                                "key": "Enter" if c == "\n" else c})]
        if way in ("command", "linebreak", "paragraph"):
            command = "insertParagraph" if way == "paragraph" else "insertLineBreak"
            if c == "\n":
                return [("Runtime.evaluate", {"expression": "document.execCommand('%s')" % command})]
            if way == "command":
                return [("Runtime.evaluate", {"expression": "document.execCommand('insertText', false, %s)"
                                                            % json.dumps(c)})]
            return [inserted(c)]
        raise RuntimeError("unknown delivery " + way)

    if order == "word":
        calls, run = [], ""
        for c in text:
            if c == "\n":
                calls.append([inserted(run)] + enter if run else enter)
                run = ""
                continue
            run += c
            calls.append([("Input.imeSetComposition", {"text": run, "selectionStart": len(run),
                                                       "selectionEnd": len(run)})])
        if run:
            calls.append([inserted(run)])
        return calls
    ways = ["keys", "android", "text", "composed"] if order == "mixed" else [order]
    return [typed(ways[i % len(ways)], c) for i, c in enumerate(text)]


# A phone's network, as DevTools emulates it: the round trip added to every request, and bytes a second.
PHONE = {"offline": False, "latency": 562, "downloadThroughput": 1.44e6 / 8, "uploadThroughput": 0.675e6 / 8}


def waterfall(browser, address):
    """Each request of the site since the page was opened: "PATH asked A came C", in milliseconds after the
    first request, in the order they were asked."""
    asked, came = {}, {}
    for event in browser.events:
        params = event.get("params", {})
        if event["method"] == "Network.requestWillBeSent" and params["request"]["url"].startswith(address):
            asked.setdefault(params["requestId"], (params["timestamp"], params["request"]["url"]))
        elif event["method"] == "Network.responseReceived":
            came.setdefault(params["requestId"], params["timestamp"])
    if not asked:
        return []
    first = min(at for at, _ in asked.values())
    answer = []
    for request, (at, url) in sorted(asked.items(), key=lambda item: item[1][0]):
        path = "/" + url[len(address):].split("?")[0]
        answer.append("%s asked %.0f came %s" % (path, (at - first) * 1000, "never" if request not in came else
                                                 "%.0f" % ((came[request] - first) * 1000)))
    return answer


def problems(browser):
    found = []
    for event in browser.events:
        method, params = event["method"], event.get("params", {})
        if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "warning", "assert"):
            found.append("console %s: %s" % (params["type"], " ".join(
                str(a.get("value", a.get("description", ""))) for a in params.get("args", []))))
        elif method == "Runtime.exceptionThrown":
            found.append("exception: " + params["exceptionDetails"].get("text", "") + " " + str(
                params["exceptionDetails"].get("exception", {}).get("description", "")))
        elif method == "Log.entryAdded" and params["entry"].get("level") in ("error", "warning"):
            found.append("log %s: %s" % (params["entry"].get("source"), params["entry"].get("text")))
        elif method == "Network.loadingFailed":
            found.append("request failed: %s" % params.get("errorText"))
        elif method == "Network.responseReceived" and params["response"].get("status", 200) >= 400:
            found.append("request %s: %s" % (params["response"]["status"], params["response"]["url"]))
    return found


KEYS = {
    "Enter": ("Enter", "Enter", 13, "\r", 0),
    "Space": (" ", "Space", 32, " ", 0),
    "Backspace": ("Backspace", "Backspace", 8, None, 0),
    "Delete": ("Delete", "Delete", 46, None, 0),
    "Left": ("ArrowLeft", "ArrowLeft", 37, None, 0),
    "Right": ("ArrowRight", "ArrowRight", 39, None, 0),
    "Home": ("Home", "Home", 36, None, 0),
    "End": ("End", "End", 35, None, 0),
    "Tab": ("Tab", "Tab", 9, "\t", 0),
    "ShiftTab": ("Tab", "Tab", 9, None, 8),
    "CtrlD": ("d", "KeyD", 68, None, 2),
    "CtrlC": ("c", "KeyC", 67, None, 2),
    "CtrlShiftC": ("C", "KeyC", 67, None, 10),
    "CtrlInsert": ("Insert", "Insert", 45, None, 2),
    "CtrlU": ("u", "KeyU", 85, None, 2),
    "CtrlW": ("w", "KeyW", 87, None, 2),
    "CtrlV": ("v", "KeyV", 86, None, 2),
    "ShiftInsert": ("Insert", "Insert", 45, None, 8),
    "AltB": ("b", "KeyB", 66, None, 1),
    "CtrlBackspace": ("Backspace", "Backspace", 8, None, 2),
    "AltBackspace": ("Backspace", "Backspace", 8, None, 1),
    "PageUp": ("PageUp", "PageUp", 33, None, 0),
    "PageDown": ("PageDown", "PageDown", 34, None, 0),
    "ShiftPageUp": ("PageUp", "PageUp", 33, None, 8),
    "ShiftPageDown": ("PageDown", "PageDown", 34, None, 8),
}


# The commands, each answered by its handler (the driver, the command's name, its argument) with the lines of its
# answer: those in EVERY_ENGINE by each engine alike, through what every engine's browser offers (its page's
# scripts, the server); those in CHROMIUM through DevTools; those in WEBDRIVER the other engines' way.
EVERY_ENGINE, CHROMIUM, WEBDRIVER = {}, {}, {}


def handles(table, *names):
    def register(handler):
        for name in names:
            table[name] = handler
        return handler
    return register


@handles(EVERY_ENGINE, "load")
def on_load(d, command, argument):
    begun = start(d.browser, d.address + argument)
    if not begun.startswith("started"):
        raise RuntimeError(begun)
    return []


@handles(EVERY_ENGINE, "start")
def on_start(d, command, argument):
    answer = [start(d.browser, d.address + argument)]
    return answer


@handles(CHROMIUM, "open")
def on_open(d, command, argument):
    without = None
    if argument == "nowasm":
        without = d.browser.call("Page.addScriptToEvaluateOnNewDocument",
                                 source="delete window.WebAssembly;")["identifier"]
    url = "file://" + os.path.abspath(os.path.join(d.site, "index.html")) if argument == "file" else d.address
    d.browser.open_page(url, past_worker=True)
    # "early": once the page's own text is there and its line has the keyboard, its scripts perhaps
    # still on their way. Its autofocus names it the active element a moment before keys reach it:
    # it has the keyboard once it matches :focus.
    loaded = "document.getElementById('early') !== null && " \
             "document.getElementById('early').matches(':focus')" if argument == "early" else \
        "document.readyState === 'complete'"
    until(lambda: d.browser.evaluate("%s && location.href === %s" % (loaded, json.dumps(url))),
          "page loaded")
    if without is not None:
        d.browser.call("Page.removeScriptToEvaluateOnNewDocument", identifier=without)
    return []


@handles(EVERY_ENGINE, "serve")
def on_serve(d, command, argument):
    name, _, how = argument.partition(" ")
    Quiet.release.clear()
    if how == "as is":
        Quiet.release.set()
        Quiet.tampered.pop("/" + name, None)
    else:
        Quiet.tampered["/" + name] = how
    return []


@handles(EVERY_ENGINE, "status")
def on_status(d, command, argument):
    answer = []
    shown = d.browser.evaluate("(() => { const s = document.getElementById('status'); "
                             "return [s.hidden ? '' : 'status ' + s.textContent, 'terminal ' + "
                             "(document.getElementById('terminal').hidden ? 'hidden' : 'shown')]; })()")
    answer = [line for line in shown if line]
    return answer


@handles(CHROMIUM, "viewport")
def on_viewport(d, command, argument):
    window = d.browser.call("Browser.getWindowForTarget")["windowId"]
    if argument == "off":
        d.browser.call("Emulation.clearDeviceMetricsOverride")
        d.browser.call("Emulation.setTouchEmulationEnabled", enabled=False)
        d.browser.call("Browser.setWindowBounds", windowId=window, bounds={"width": 780, "height": 580})
    else:
        width, height, scale, kind, *zoom = argument.split()
        d.browser.call("Emulation.setDeviceMetricsOverride", width=int(width), height=int(height),
                       deviceScaleFactor=float(scale), mobile=kind == "mobile")
        d.browser.call("Emulation.setTouchEmulationEnabled", enabled=kind == "mobile")
        # The window's own size, in the screen's units: a desktop's zoomed as the browser zooms, a
        # phone's the viewport's.
        times = float(zoom[0]) if zoom else float(scale) if kind == "desktop" else 1
        d.browser.call("Browser.setWindowBounds", windowId=window,
                       bounds={"width": round(int(width) * times), "height": round(int(height) * times)})
    # Once the page has had a frame to take the new size in.
    d.browser.evaluate("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")
    return []


@handles(EVERY_ENGINE, "keyboard")
def on_keyboard(d, command, argument):
    d.browser.evaluate(KEYBOARD % int(argument))
    return []


@handles(EVERY_ENGINE, "fits")
def on_fits(d, command, argument):
    answer = d.browser.evaluate(FITS)
    return answer


@handles(CHROMIUM, "listeners")
def on_listeners(d, command, argument):
    answer = []
    d.browser.call("HeapProfiler.collectGarbage")
    answer = [str(d.browser.call("Memory.getDOMCounters")["jsEventListeners"])]
    return answer


@handles(EVERY_ENGINE, "offline")
def on_offline(d, command, argument):
    if d.server is not None:
        d.server.shutdown()
        d.server.server_close()
        d.server = None
    return []


@handles(EVERY_ENGINE, "online")
def on_online(d, command, argument):
    if d.server is None:
        d.server = serve(d.site, d.port)
    return []


@handles(CHROMIUM, "phone")
def on_phone(d, command, argument):
    if argument == "on":
        d.browser.call("Network.emulateNetworkConditions", **PHONE)
    else:
        d.browser.call("Network.emulateNetworkConditions", offline=False, latency=0,
                       downloadThroughput=-1, uploadThroughput=-1)
    return []


@handles(CHROMIUM, "waterfall")
def on_waterfall(d, command, argument):
    answer = []
    d.browser.evaluate("true")  # the events sent before its answer come in first
    answer = waterfall(d.browser, d.address)
    return answer


@handles(EVERY_ENGINE, "update")
def on_update(d, command, argument):
    d.browser.evaluate("navigator.serviceWorker.getRegistration().then(r => r.update()).then(() => true)")
    return []


@handles(EVERY_ENGINE, "cached")
def on_cached(d, command, argument):
    answer = d.browser.evaluate(CACHED % json.dumps(argument == "names"))
    return answer


@handles(EVERY_ENGINE, "worker")
def on_worker(d, command, argument):
    answer = []
    until(lambda: "/service-worker.js" in Quiet.asked, "request of the service worker")
    answer = until(lambda: d.browser.evaluate(WORKER), "worker done installing")
    return answer


@handles(EVERY_ENGINE, "compare")
def on_compare(d, command, argument):
    answer = cached_against(d.browser, argument)
    return answer


@handles(CHROMIUM, "http")
def on_http(d, command, argument):
    # the browser's own cache: "on", "off" (as the tests have it) or "clear"
    if argument == "clear":
        d.browser.call("Network.clearBrowserCache")
    else:
        d.browser.call("Network.setCacheDisabled", cacheDisabled=argument == "off")
    return []


@handles(CHROMIUM, "forget")
def on_forget(d, command, argument):
    # a first visit from here on: no worker, no cache, nothing asked for yet
    d.browser.call("Page.navigate", url="about:blank")
    d.browser.call("Storage.clearDataForOrigin", origin=d.address.rstrip("/"), storageTypes="all")
    d.browser.call("Network.clearBrowserCache")
    with Quiet.asked_lock:
        Quiet.asked.clear()
        Quiet.sent.clear()
    return []


@handles(EVERY_ENGINE, "downloads")
def on_downloads(d, command, argument):
    # how often each path's bytes were sent since "forget"
    answer = []
    with Quiet.asked_lock:
        answer = ["%s %d" % (path, n) for path, n in sorted(Quiet.sent.items())]
    return answer


@handles(EVERY_ENGINE, "site")
def on_site(d, command, argument):
    # "DIR", another build's folder served on the same address, or "as built"
    Quiet.site = None if argument == "as built" else argument
    return []


@handles(EVERY_ENGINE, "caching")
def on_caching(d, command, argument):
    # "on": every answer may be kept a year; "off": no caching headers
    Quiet.caching = argument == "on"
    return []


@handles(EVERY_ENGINE, "fresh")
def on_fresh(d, command, argument):
    # "on": every file changed just now, by its answer's Last-Modified
    Quiet.fresh = argument == "on"
    return []


@handles(CHROMIUM, "media")
def on_media(d, command, argument):
    # NAME=VALUE ... as the browser's settings would have them; "media off"
    features = [dict(zip(("name", "value"), f.split("=", 1))) for f in argument.split() if f != "off"]
    d.browser.call("Emulation.setEmulatedMedia", features=features)
    return []


@handles(EVERY_ENGINE, "press")
def on_press(d, command, argument):
    # the page's button of that text, clicked; "same page" then tells a reload
    answer = []
    d.browser.evaluate("window.korvane2Before = true")
    if not d.browser.evaluate("(() => { const b = [...document.querySelectorAll('button')].find(b => "
                            "b.offsetParent !== null && b.textContent === %s); if (b) b.click(); "
                            "return !!b; })()" % json.dumps(argument)):
        answer = ["no button " + argument]
    return answer


@handles(EVERY_ENGINE, "same")
def on_same(d, command, argument):
    answer = ["same page" if d.browser.evaluate("window.korvane2Before === true") else "reloaded"]
    return answer


@handles(EVERY_ENGINE, "text")
def on_text(d, command, argument):
    # the terminal's font size in CSS pixels and in the device's
    answer = [d.browser.evaluate("(() => { const size = parseFloat(getComputedStyle(document.querySelector("
                               "'.xterm-rows')).fontSize); return 'font ' + size.toFixed(1) + ' device ' "
                               "+ (size * devicePixelRatio).toFixed(1); })()")]
    return answer


@handles(EVERY_ENGINE, "where")
def on_where(d, command, argument):
    # TEXT|TEXT...: whether each is in view, wherever the page shows it
    answer = d.browser.evaluate(WHERE % json.dumps([t for t in argument.split("|") if t]))
    return answer


@handles(CHROMIUM, "look")
def on_look(d, command, argument):
    # X Y N: the pixels over those cells
    answer = []
    x, y, n = (int(a) for a in argument.split())
    d.browser.evaluate("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")
    left, top, right, bottom = d.browser.evaluate(CELLS % (x, y, n))
    width, height, pixels = picture(d.browser, {"x": left, "y": top, "width": right - left,
                                              "height": bottom - top, "scale": 1})
    answer = ["pixels %d %d" % (width, height)] + ["".join(row) for row in pixels]
    return answer


@handles(EVERY_ENGINE, "system")
def on_system(d, command, argument):
    answer = d.browser.evaluate(SYSTEM)
    return answer


@handles(CHROMIUM, "shot")
def on_shot(d, command, argument):
    shot = d.browser.call("Page.captureScreenshot", format="png")
    with open(argument, "wb") as f:
        f.write(base64.b64decode(shot["data"]))
    return []


@handles(EVERY_ENGINE, "seen")
def on_seen(d, command, argument):
    # TEXT|TEXT...: each text's place, and the page's
    answer = d.browser.evaluate(SEEN % json.dumps([t for t in argument.split("|") if t]))
    return answer


@handles(EVERY_ENGINE, "first")
def on_first(d, command, argument):
    # the first screen the page shows from its own text, line by line behind "|"
    answer = []
    shown = d.browser.evaluate("(() => { const e = document.getElementById('first-screen'); "
                             "return e === null ? null : e.textContent; })()")
    answer = ["none"] if shown is None else ["|" + line for line in shown.split("\n")]
    return answer


@handles(EVERY_ENGINE, "drop")
def on_drop(d, command, argument):
    answer = [d.browser.evaluate(DROP)]
    return answer


@handles(CHROMIUM, "manifest")
def on_manifest(d, command, argument):
    answer = []
    found = d.browser.call("Page.getAppManifest")
    manifest = found.get("manifest", {})
    answer = ["url " + found.get("url", "").replace(d.address, "/")]
    answer += ["error " + e.get("message", "") for e in found.get("errors", [])]
    fields = ("name", "display", "startUrl", "scope", "themeColor", "backgroundColor")
    answer += ["%s %s" % (k, str(manifest.get(k)).replace(d.address, "/")) for k in fields]
    answer += d.browser.evaluate(MANIFEST_ICONS % json.dumps([i["url"] for i in manifest.get("icons", [])]))
    answer += ["not installable: " + e.get("errorId", "") for e in
               d.browser.call("Page.getInstallabilityErrors")["installabilityErrors"]]
    return answer


@handles(CHROMIUM, "policy")
def on_policy(d, command, argument):
    answer = []
    d.browser.evaluate("true")
    before = len(d.browser.events)
    answer = ["policy " + p for p in d.browser.evaluate(
        "[...document.querySelectorAll('meta[http-equiv=\"Content-Security-Policy\"]')]"
        ".map(m => m.content)")]
    answer += d.browser.evaluate(RUNS)
    d.browser.evaluate("true")
    del d.browser.events[before:]  # the violations it meant to cause
    return answer


@handles(CHROMIUM, "again")
def on_again(d, command, argument):
    answer = []
    d.browser.evaluate("window.korvane2Before = true")
    if argument == "keyboard":
        for kind in ("mousePressed", "mouseReleased"):  # on the page's top corner, where Tab starts
            d.browser.call("Input.dispatchMouseEvent", type=kind, x=1, y=1, button="left", clickCount=1)
        d.browser.key("Tab", "Tab", 9, "\t")
        d.browser.key(*KEYS["Enter"])
    else:
        d.browser.evaluate("document.getElementById('again').click()")
    until(lambda: d.browser.evaluate("document.readyState === 'complete' && "
                                   "document.getElementById('ended').hidden && "
                                   "document.querySelectorAll('.xterm-rows > div').length === 25"),
          "terminal on the page started again")
    answer = ["same page" if d.browser.evaluate("window.korvane2Before === true") else "reloaded"]
    return answer


@handles(EVERY_ENGINE, "kept")
def on_kept(d, command, argument):
    answer = []
    kept = d.browser.evaluate("[document.cookie ? 'cookies: ' + document.cookie : '', localStorage.length ? "
                            "'local storage: ' + localStorage.length : '', sessionStorage.length ? "
                            "'session storage: ' + sessionStorage.length : ''].filter(x => x)")
    answer = kept or ["nothing"]
    return answer


@handles(CHROMIUM, "type")
def on_type(d, command, argument):
    d.browser.call("Input.insertText", text=argument)
    return []


@handles(CHROMIUM, "compose")
def on_compose(d, command, argument):
    answer = []
    for end in range(1, len(argument) + 1):
        d.browser.call("Input.imeSetComposition", text=argument[:end], selectionStart=end,
                       selectionEnd=end)
    d.browser.call("Input.insertText", text=argument)
    # The terminal takes the committed text in a timer of its own: answer once it has, so that what
    # is typed next comes after it, as a person's next key would.
    d.browser.evaluate("new Promise(r => setTimeout(() => requestAnimationFrame(() => r(true)), 0))")
    return answer


@handles(CHROMIUM, "key")
def on_key(d, command, argument):
    d.browser.key(*KEYS[argument])
    return []


@handles(CHROMIUM, "keydown", "keyup")
def on_keydown(d, command, argument):
    name, _, how = argument.partition(" ")
    key, code, number, text, modifiers = KEYS[name]
    event = {"type": "keyUp" if command == "keyup" else "keyDown" if text else "rawKeyDown",
             "key": key, "code": code, "windowsVirtualKeyCode": number, "modifiers": modifiers,
             "autoRepeat": how == "repeat"}
    if how == "early":
        event["timestamp"] = time.time() - 2
    if text and command == "keydown":
        event["text"] = text
    d.browser.call("Input.dispatchKeyEvent", **event)
    return []


@handles(CHROMIUM, "composing")
def on_composing(d, command, argument):
    d.browser.call("Input.imeSetComposition", text=argument, selectionStart=len(argument),
                   selectionEnd=len(argument))
    return []


@handles(EVERY_ENGINE, "input")
def on_input(d, command, argument):
    kind, _, data = argument.partition(" ")
    d.browser.evaluate("document.activeElement.dispatchEvent(new InputEvent('beforeinput', {inputType: %s, "
                     "data: %s, bubbles: true, cancelable: true})), true"
                     % (json.dumps(kind), json.dumps(data) if data else "null"))
    return []


@handles(CHROMIUM, "deliver")
def on_deliver(d, command, argument):
    order, _, text = argument.partition(" ")
    way = re.sub("-(nogap|spaced)$", "", order)
    each = delivery(way, unescape(text))
    if order.endswith("-nogap"):
        d.browser.calls(*[call for calls in each for call in calls])
    else:
        for calls in each:
            for call in calls:
                d.browser.call(call[0], **call[1])
            if order.endswith("-spaced"):
                time.sleep(0.04)
    return []


@handles(CHROMIUM, "doubleclick", "rightclick")
def on_doubleclick(d, command, argument):
    answer = []
    x, y = d.browser.evaluate(CELL % tuple(int(n) for n in argument.split()))
    if command == "rightclick":
        d.browser.evaluate(AWAIT_MENU)
    button = "right" if command == "rightclick" else "left"
    for count in (1, 2) if command == "doubleclick" else (1,):
        for kind in ("mousePressed", "mouseReleased"):
            d.browser.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button,
                           clickCount=count)
    if command == "rightclick" and d.browser.evaluate(MENU_OVER) == "under":
        answer = ["under"]
    return answer


@handles(EVERY_ENGINE, "control")
def on_control(d, command, argument):
    answer = [d.browser.evaluate("(() => { const e = document.getElementById(%s); "
                               "return e.offsetParent === null ? 'hidden' : e.textContent; })()"
                               % json.dumps(argument))]
    return answer


@handles(EVERY_ENGINE, "heard")
def on_heard(d, command, argument):
    answer = [" ".join(text.split()) for text in d.browser.evaluate("window.korvane2Heard")]
    return answer


@handles(CHROMIUM, "click")
def on_click(d, command, argument):
    d.browser.evaluate("window.korvane2Before = true")
    x, y = d.browser.evaluate(MIDDLE % json.dumps(argument))
    for kind in ("mousePressed", "mouseReleased"):
        d.browser.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)
    return []


@handles(CHROMIUM, "tap", "tapcontrol")
def on_tap(d, command, argument):
    answer = []
    if command == "tap":
        x, y = d.browser.evaluate(CELL % tuple(int(n) for n in argument.split()))
    else:
        x, y = d.browser.evaluate(MIDDLE % json.dumps(argument))
    d.browser.call("Emulation.setTouchEmulationEnabled", enabled=True)
    d.browser.evaluate(AWAIT_CLICK)
    # The finger lifted at once, however slowly the browser answers: never held long enough to be a
    # long press. The browser makes the tap's click from the two afterwards: answer once it has
    # been taken in (the keyboard's focus goes with it), and only then end the touch screen.
    d.browser.calls(("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]}),
                    ("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []}))
    if not d.browser.evaluate(CLICKED):
        raise RuntimeError("the tap made no click within %.0f s" % (DEADLINE / 2))
    d.browser.call("Emulation.setTouchEmulationEnabled", enabled=False)
    return answer


@handles(EVERY_ENGINE, "blur")
def on_blur(d, command, argument):
    d.browser.evaluate("document.activeElement.blur(), true")
    return []


@handles(EVERY_ENGINE, "clipboard")
def on_clipboard(d, command, argument):
    answer = []
    if argument:
        d.browser.evaluate("navigator.clipboard.writeText(%s).then(() => true)" % json.dumps(argument))
    else:
        answer = [d.browser.evaluate("navigator.clipboard.readText()")]
    return answer


@handles(EVERY_ENGINE, "focus")
def on_focus(d, command, argument):
    answer = [d.browser.evaluate(FOCUS)]
    return answer


@handles(CHROMIUM, "accessible")
def on_accessible(d, command, argument):
    answer = accessible(d.browser)
    return answer


@handles(EVERY_ENGINE, "paste")
def on_paste(d, command, argument):
    if hasattr(d.browser, "paste"):  # an engine whose page takes no clipboard's data from a script: real keys
        d.browser.paste(unescape(argument))
        return []
    d.browser.evaluate("(() => { const data = new DataTransfer(); data.setData('text/plain', %s); "
                     "document.activeElement.dispatchEvent(new ClipboardEvent('paste', "
                     "{clipboardData: data, bubbles: true, cancelable: true})); return true; })()"
                     % json.dumps(unescape(argument)))
    return []


@handles(EVERY_ENGINE, "screen")
def on_screen(d, command, argument):
    answer = []
    shown = d.browser.evaluate(ROWS)
    answer = ["|" + row for row in shown["rows"]]
    answer.append("cursor %d %d" % tuple(shown["cursor"]) if shown["cursor"] else "cursor none")
    return answer


@handles(EVERY_ENGINE, "watch")
def on_watch(d, command, argument):
    d.browser.evaluate(WATCH)
    return []


@handles(EVERY_ENGINE, "frames")
def on_frames(d, command, argument):
    answer = []
    # The screen the terminal shows now, painted in the next frames: recorded too, before the answer.
    d.browser.evaluate("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))")
    frames = d.browser.evaluate("window.korvane2Frames.map(f => typeof f === 'string' ? f : "
                              "{rows: [...f], at: f.at})") or []
    for frame in frames:
        answer += ([frame] if isinstance(frame, str) else
                   ["|" + row for row in frame["rows"]] + ["frame %.1f" % frame["at"]])
    return answer


@handles(EVERY_ENGINE, "colours")
def on_colours(d, command, argument):
    answer = [" ".join(d.browser.evaluate(COLOURS) or ["none"])]
    return answer


@handles(EVERY_ENGINE, "ended")
def on_ended(d, command, argument):
    answer = []
    text = d.browser.evaluate("(() => { const e = document.getElementById('ended'); "
                            "return e.hidden ? '' : e.textContent; })()")
    answer = [text] if text else []
    return answer


@handles(CHROMIUM, "problems")
def on_problems(d, command, argument):
    answer = []
    d.browser.evaluate("true")  # the events sent before its answer come in first
    answer = problems(d.browser)
    return answer


@handles(CHROMIUM, "requests")
def on_requests(d, command, argument):
    answer = []
    d.browser.evaluate("true")
    answer = [e["params"]["request"]["url"] for e in d.browser.events
              if e["method"] == "Network.requestWillBeSent"]
    return answer


# Firefox and WebKit, through WebDriver (page_webdriver.py). They lack DevTools' emulation: no touch screen, no
# phone's keyboard, no input method, no media features; a tap is a click.

# In the page: a first visit from here on, for a browser that cannot clear a site's data itself: the service
# worker gone, its caches and the site's storage too, from a page of the site that is no part of it.
FORGET = """(async () => {
  for (const registration of await navigator.serviceWorker.getRegistrations()) await registration.unregister();
  for (const name of await caches.keys()) await caches.delete(name);
  // until the browser says no worker is left (WebKit lets one go a while after)
  for (let waited = 0; (await navigator.serviceWorker.getRegistrations()).length > 0 && waited < 100; ++waited)
    await new Promise(resolve => setTimeout(resolve, 50));
  localStorage.clear();
  sessionStorage.clear();
  return true;
})()"""


def holds(browser, expression):
    """Whether the page's expression is true; false too between two documents, where WebDriver has no page."""
    try:
        return browser.evaluate(expression)
    except RuntimeError:
        return False


@handles(WEBDRIVER, "forget")
def forget(d, command="forget", argument=""):
    if hasattr(d.browser, "restart"):
        d.browser.restart()
    d.browser.navigate(d.address + BLANK.lstrip("/"))
    until(lambda: holds(d.browser, "location.pathname === %s && document.readyState === 'complete'"
                                     % json.dumps(BLANK)), "a blank page of the site")
    d.browser.evaluate(FORGET)
    d.browser.navigate("about:blank")
    until(lambda: holds(d.browser, "location.href === 'about:blank'"), "about:blank")
    with Quiet.asked_lock:
        Quiet.asked.clear()
    return []


@handles(WEBDRIVER, "open")
def on_open_without_devtools(d, command, argument):
    # No way past the service worker but to have none.
    forget(d)
    preloaded = None
    if argument == "nowasm":
        if not hasattr(d.browser, "preload"):
            raise page_webdriver.Unable("%s runs no script before a page's own" % d.engine)
        preloaded = d.browser.preload("() => { delete window.WebAssembly; }")
    url = "file://" + os.path.abspath(os.path.join(d.site, "index.html")) if argument == "file" else d.address
    d.browser.open_page(url)
    loaded = "document.getElementById('early') !== null && " \
             "document.getElementById('early').matches(':focus')" if argument == "early" else \
        "document.readyState === 'complete'"
    until(lambda: holds(d.browser, "%s && location.href === %s" % (loaded, json.dumps(url))), "page loaded")
    if preloaded is not None:
        d.browser.unload(preloaded)
    return []


@handles(WEBDRIVER, "again")
def on_again_without_devtools(d, command, argument):
    d.browser.evaluate("window.korvane2Before = true")
    if argument == "keyboard":
        d.browser.click(1, 1)  # on the page's top corner, where Tab starts
        d.browser.key("Tab")
        d.browser.key("Enter")
    else:
        d.browser.evaluate("document.getElementById('again').click()")
    until(lambda: holds(d.browser, "document.readyState === 'complete' && "
                                     "document.getElementById('ended').hidden && "
                                     "document.querySelectorAll('.xterm-rows > div').length === 25"),
          "terminal on the page started again")
    return ["same page" if d.browser.evaluate("window.korvane2Before === true") else "reloaded"]


@handles(WEBDRIVER, "type")
def on_type_without_devtools(d, command, argument):
    d.browser.type(argument)
    return []


@handles(WEBDRIVER, "key")
def on_key_without_devtools(d, command, argument):
    key, _, _, _, modifiers = KEYS[argument]
    d.browser.key(key, modifiers)
    return []


@handles(WEBDRIVER, "doubleclick")
def on_doubleclick_without_devtools(d, command, argument):
    x, y = d.browser.evaluate(CELL % tuple(int(n) for n in argument.split()))
    d.browser.click(x, y, 2)
    return []


@handles(WEBDRIVER, "tap", "tapcontrol")
def on_tap_without_devtools(d, command, argument):
    if command == "tap":
        x, y = d.browser.evaluate(CELL % tuple(int(n) for n in argument.split()))
    else:
        x, y = d.browser.evaluate("(() => { const r = document.getElementById(%s).getBoundingClientRect(); "
                                  "return [r.left + r.width / 2, r.top + r.height / 2]; })()" % json.dumps(argument))
    d.browser.evaluate(AWAIT_CLICK)
    d.browser.click(x, y)
    if not d.browser.evaluate(CLICKED):
        raise RuntimeError("the click made no click event within %.0f s" % (DEADLINE / 2))
    return []


@handles(WEBDRIVER, "viewport")
def on_viewport_without_devtools(d, command, argument):
    """Answers "unable: WHY" for a window this engine cannot make."""
    try:
        if argument == "off":
            d.browser.viewport(None, None, None)
        else:
            width, height, scale, kind, *_ = argument.split()  # the window's outer size kept to the viewport's
            if kind == "mobile":
                raise page_webdriver.Unable("%s emulates no phone (no touch screen)" % d.engine)
            d.browser.viewport(int(width), int(height), float(scale))
    except page_webdriver.Unable as e:
        return ["unable: %s" % e]
    d.browser.evaluate("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")
    return []


@handles(WEBDRIVER, "http")
def on_http_without_devtools(d, command, argument):
    if argument == "clear":
        raise page_webdriver.Unable("%s's cache cannot be cleared through WebDriver" % d.engine)
    d.browser.http_cache(argument == "on")
    return []


@handles(WEBDRIVER, "click")
def on_click_without_devtools(d, command, argument):
    d.browser.evaluate("window.korvane2Before = true")
    d.browser.click(*d.browser.evaluate(MIDDLE % json.dumps(argument)))
    return []


@handles(WEBDRIVER, "shot")
def on_shot_without_devtools(d, command, argument):
    with open(argument, "wb") as f:
        f.write(d.browser.screenshot())
    return []


@handles(WEBDRIVER, "phone")
def on_phone_without_devtools(d, command, argument):
    if argument != "off":
        raise page_webdriver.Unable("%s emulates no phone's network" % d.engine)
    return []


@handles(WEBDRIVER, "media")
def on_media_without_devtools(d, command, argument):
    if argument != "off":
        raise page_webdriver.Unable("%s emulates no media features" % d.engine)
    return []


@handles(WEBDRIVER, "problems")
def on_problems_without_devtools(d, command, argument):
    d.browser.evaluate("true")  # the events sent before its answer come in first
    return d.browser.problems()


@handles(WEBDRIVER, "requests")
def on_requests_without_devtools(d, command, argument):
    d.browser.evaluate("true")
    return d.browser.requests()


class Driver:
    """What the commands act on: the site's folder and its server, on the same port throughout, and the browser."""

    def __init__(self, site, engine):
        self.site, self.engine = site, engine
        self.server = serve(site)
        self.port = self.server.server_address[1]
        self.address = "http://127.0.0.1:%d/" % self.port
        self.browser = None
        if engine == "chromium":
            self.browser = Browser()
            self.browser.call("Browser.grantPermissions", origin=self.address.rstrip("/"),
                              permissions=["clipboardReadWrite", "clipboardSanitizedWrite"])
        else:
            self.browser = page_webdriver.Firefox() if engine == "firefox" else page_webdriver.WebKit()
            Quiet.stored = engine == "firefox"  # WebKit's cache cannot be turned off
        self.commands = dict(EVERY_ENGINE, **(CHROMIUM if engine == "chromium" else WEBDRIVER))

    def close(self):
        if self.browser is not None:
            self.browser.close()
        if self.server is not None:
            self.server.shutdown()


def main():
    engine = sys.argv[2] if len(sys.argv) > 2 else "chromium"
    if engine not in ("chromium", "firefox", "webkit"):
        print("error no engine " + engine, flush=True)
        return
    d = None
    try:
        d = Driver(sys.argv[1], engine)
        for line in sys.stdin:
            command, _, argument = line.rstrip("\n").partition(" ")
            if command not in d.commands:
                raise RuntimeError("unknown command %s in %s" % (command, engine))
            for row in d.commands[command](d, command, argument):
                print(row)
            print("end", flush=True)
    except Exception as e:  # the test sees what went wrong, on one line
        print("error " + " ".join(str(e).split()), flush=True)
    finally:
        if d is not None:
            d.close()


if __name__ == "__main__":
    main()
