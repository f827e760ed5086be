#!/usr/bin/python3
"""Drives korvane2's web page in headless chromium over the DevTools protocol, for the page tests.

Usage: page_driver.py SITE_DIR

Serves SITE_DIR on a port of 127.0.0.1, starts chromium on about:blank, and then takes one command a line on its
standard input; each answer is some lines and then the line "end" (or "error WHAT", and the driver ends):

  load                 opens the page afresh and waits until its terminal is there
  again [keyboard]     presses the page's button that starts the program again (with the mouse, or from the top
                       of the page by Tab and Enter), waits as load does, and says "same page", or "reloaded"
                       when the page was loaded afresh
  type TEXT            types TEXT (printable characters) as the keyboard does, or a phone's keyboard
  compose TEXT         types TEXT as an input method does: composed, growing a character at a time, then committed
  key NAME             presses a key of KEYS below (Ctrl, Shift as the name says)
  paste TEXT           pastes TEXT from the clipboard; \\n, \\r, \\t and \\\\ in it stand for those characters
  doubleclick X Y      double-clicks the terminal's cell X, Y (0-based): the word there is selected
  rightclick X Y       clicks the cell with the right button, as for the browser's menu, and answers "under" when the
                       terminal's input is then under the pointer, where the menu's Paste goes
  tap X Y              touches the cell and lifts the finger, as on a phone
  blur                 takes the keyboard focus from whatever has it, to the page itself
  clipboard [TEXT]     the text on the clipboard; with TEXT, puts TEXT there
  screen               the terminal's 25 rows from its DOM, one a line behind a "|", then
                       "cursor X Y" (0-based) or "cursor none" when it is not shown
  watch                starts recording the rows of every frame the browser paints, and when the program's last
                       clear reaches the terminal
  frames               the distinct screens painted since watch, each as its rows behind "|" and a line "frame";
                       and the line "last clear" where the program wrote its last clear
  colours              the text and background colours of the terminal's first character cell
  focus                what has the keyboard focus: "terminal", "button TEXT", "page" or another element's tag
  accessible           what assistive technology is given, from the browser's accessibility tree in the page's
                       order: "heading LEVEL NAME"; "text ROLE: TEXT" for each text, ROLE being that of the nearest
                       region, log, heading, button or contentinfo around it (else "page"); "live ROLE: POLITENESS"
                       for each live region; "focused ROLE NAME" for the node with the focus
  ended                the line shown below the terminal once the program has ended, or nothing
  problems             every error and warning of the browser's console, and every failed request
  requests             the address of every request the page made
  kept                 "nothing" when the page keeps no cookie and no storage, else what it keeps

KEYS: Enter, Backspace, Delete, Left, Right, Home, End, Tab, ShiftTab, CtrlC, CtrlShiftC, CtrlInsert, CtrlD, CtrlU,
CtrlW, CtrlV, ShiftInsert.

Every wait has a deadline: a page that does not answer is an error, never a hang.
"""

import functools
import http.server
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket

DEADLINE = 20.0  # seconds for any one step


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(site):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=site))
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

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message["result"]
            if "method" in message:
                self.events.append(message)
        raise RuntimeError(method + " had no answer in time")

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("the page threw: " + json.dumps(result["exceptionDetails"])[:500])
        return result["result"].get("value")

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


def until(probe, what):
    end = time.monotonic() + DEADLINE
    while time.monotonic() < end:
        try:
            value = probe()
        except (OSError, ValueError):
            value = None
        if value:
            return value
        time.sleep(0.05)
    raise RuntimeError("no %s within %.0f s" % (what, DEADLINE))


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

WATCH = """(() => {
  window.korvane2Frames = [];
  const write = Terminal.prototype.write;
  Terminal.prototype.write = function (data, callback) {
    if (typeof data !== 'string' && new TextDecoder().decode(data).includes('\\x1b[0m\\x1b[2J')) {
      window.korvane2Frames.push('last clear');
    }
    return write.call(this, data, callback);
  };
  const record = () => {
    const rows = [...document.querySelectorAll('.xterm-rows > div')].map(r => r.textContent.replace(/\\u00a0/g, ' '));
    const frames = window.korvane2Frames;
    const last = frames.filter(f => typeof f !== 'string').pop();
    if (last === undefined || last.join('\\n') !== rows.join('\\n')) frames.push(rows);
    requestAnimationFrame(record);
  };
  requestAnimationFrame(record);
  return true;
})()"""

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


def main():
    site = sys.argv[1]
    server = serve(site)
    address = "http://127.0.0.1:%d/" % server.server_address[1]
    browser = Browser()
    browser.call("Browser.grantPermissions", origin=address.rstrip("/"),
                 permissions=["clipboardReadWrite", "clipboardSanitizedWrite"])
    keys = {
        "Enter": ("Enter", "Enter", 13, "\r", 0),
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
    }
    try:
        for line in sys.stdin:
            command, _, argument = line.rstrip("\n").partition(" ")
            answer = []
            if command == "load":
                browser.events.clear()
                browser.call("Page.navigate", url=address)
                until(lambda: browser.evaluate("document.readyState === 'complete' && "
                                               "document.querySelectorAll('.xterm-rows > div').length === 25"),
                      "terminal on the page")
            elif command == "again":
                browser.evaluate("window.korvane2Before = true")
                if argument == "keyboard":
                    for kind in ("mousePressed", "mouseReleased"):  # on the page's top corner, where Tab starts
                        browser.call("Input.dispatchMouseEvent", type=kind, x=1, y=1, button="left", clickCount=1)
                    browser.key("Tab", "Tab", 9, "\t")
                    browser.key(*keys["Enter"])
                else:
                    browser.evaluate("document.getElementById('again').click()")
                until(lambda: browser.evaluate("document.readyState === 'complete' && "
                                               "document.getElementById('ended').hidden && "
                                               "document.querySelectorAll('.xterm-rows > div').length === 25"),
                      "terminal on the page started again")
                answer = ["same page" if browser.evaluate("window.korvane2Before === true") else "reloaded"]
            elif command == "kept":
                kept = browser.evaluate("[document.cookie ? 'cookies: ' + document.cookie : '', localStorage.length ? "
                                        "'local storage: ' + localStorage.length : '', sessionStorage.length ? "
                                        "'session storage: ' + sessionStorage.length : ''].filter(x => x)")
                answer = kept or ["nothing"]
            elif command == "type":
                browser.call("Input.insertText", text=argument)
            elif command == "compose":
                for end in range(1, len(argument) + 1):
                    browser.call("Input.imeSetComposition", text=argument[:end], selectionStart=end,
                                 selectionEnd=end)
                browser.call("Input.insertText", text=argument)
            elif command == "key":
                browser.key(*keys[argument])
            elif command in ("doubleclick", "rightclick"):
                x, y = browser.evaluate(CELL % tuple(int(n) for n in argument.split()))
                button = "right" if command == "rightclick" else "left"
                for count in (1, 2) if command == "doubleclick" else (1,):
                    for kind in ("mousePressed", "mouseReleased"):
                        browser.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button,
                                     clickCount=count)
                if command == "rightclick" and browser.evaluate(
                        "document.activeElement.classList.contains('xterm-helper-textarea') && "
                        "(r => r.left <= %f && %f <= r.right && r.top <= %f && %f <= r.bottom)("
                        "document.activeElement.getBoundingClientRect())" % (x, x, y, y)):
                    answer = ["under"]
            elif command == "tap":
                x, y = browser.evaluate(CELL % tuple(int(n) for n in argument.split()))
                browser.call("Emulation.setTouchEmulationEnabled", enabled=True)
                browser.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
                browser.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
                browser.call("Emulation.setTouchEmulationEnabled", enabled=False)
            elif command == "blur":
                browser.evaluate("document.activeElement.blur(), true")
            elif command == "clipboard":
                if argument:
                    browser.evaluate("navigator.clipboard.writeText(%s).then(() => true)" % json.dumps(argument))
                else:
                    answer = [browser.evaluate("navigator.clipboard.readText()")]
            elif command == "focus":
                answer = [browser.evaluate(FOCUS)]
            elif command == "accessible":
                answer = accessible(browser)
            elif command == "paste":
                browser.evaluate("(() => { const data = new DataTransfer(); data.setData('text/plain', %s); "
                                 "document.activeElement.dispatchEvent(new ClipboardEvent('paste', "
                                 "{clipboardData: data, bubbles: true, cancelable: true})); return true; })()"
                                 % json.dumps(unescape(argument)))
            elif command == "screen":
                shown = browser.evaluate(ROWS)
                answer = ["|" + row for row in shown["rows"]]
                answer.append("cursor %d %d" % tuple(shown["cursor"]) if shown["cursor"] else "cursor none")
            elif command == "watch":
                browser.evaluate(WATCH)
            elif command == "frames":
                for frame in browser.evaluate("window.korvane2Frames") or []:
                    answer += [frame] if isinstance(frame, str) else ["|" + row for row in frame] + ["frame"]
            elif command == "colours":
                answer = [" ".join(browser.evaluate(COLOURS) or ["none"])]
            elif command == "ended":
                text = browser.evaluate("(() => { const e = document.getElementById('ended'); "
                                        "return e.hidden ? '' : e.textContent; })()")
                answer = [text] if text else []
            elif command == "problems":
                browser.evaluate("true")  # the events sent before its answer come in first
                answer = problems(browser)
            elif command == "requests":
                browser.evaluate("true")
                answer = [e["params"]["request"]["url"] for e in browser.events
                          if e["method"] == "Network.requestWillBeSent"]
            else:
                raise RuntimeError("unknown command " + command)
            for row in answer:
                print(row)
            print("end", flush=True)
    except Exception as e:  # the test sees what went wrong, on one line
        print("error " + " ".join(str(e).split()), flush=True)
    finally:
        browser.close()
        server.shutdown()


if __name__ == "__main__":
    main()
