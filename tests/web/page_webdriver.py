"""The browsers other than chromium, for page_driver.py: Firefox ESR over WebDriver BiDi (its own protocol, spoken
on a WebSocket) and WebKitGTK's MiniBrowser through WebKitWebDriver (W3C WebDriver over HTTP) on a display of
its own (Xvfb). Each offers what the driver's commands need of a browser, the same for both:

  evaluate(EXPRESSION)      the value of a script's expression in the page (a promise waited for), as JSON gives it
  navigate(URL)             opens URL, waiting for nothing
  key(KEY, MODIFIERS)       a key pressed and let go: KEY as the DOM names it ("Enter", "ArrowLeft", "c"),
                            MODIFIERS the sum of 1 Alt, 2 Ctrl, 8 Shift
  type(TEXT)                each character of TEXT pressed as a key
  click(X, Y, COUNT)        the mouse's left button clicked COUNT times at X, Y of the viewport (CSS pixels)
  screenshot()              the viewport's picture, PNG
  viewport(W, H, SCALE)     the page's viewport W x H CSS pixels, at SCALE device pixels a CSS pixel (None: as
                            the browser has it); raises Unable where the engine cannot
  problems()                each error and warning of the console, and each failed request, since the last open
  requests()                the address of each request the page made since the last open
  clear()                   forgets the problems and requests seen so far
  close()

What an engine cannot do raises Unable, whose words say why; the driver answers them as an error.
"""

import base64
import json
import os
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

import websocket

DEADLINE = 20.0
# A browser's start, beside others on a loaded machine, takes longer than any step after it.
START_DEADLINE = 90.0

# WebDriver's code points for the keys the tests press that have no character of their own.
KEY_VALUES = {"Enter": "\uE007", "Backspace": "\uE003", "Delete": "\uE017", "ArrowLeft": "\uE012",
              "ArrowRight": "\uE014", "Home": "\uE011", "End": "\uE010", "Tab": "\uE004", "Insert": "\uE016",
              "PageUp": "\uE00E", "PageDown": "\uE00F"}
MODIFIERS = ((2, "\uE009"), (1, "\uE00A"), (8, "\uE008"))  # Ctrl, Alt, Shift


class Unable(RuntimeError):
    pass


def key_actions(key, modifiers):
    held = [value for bit, value in MODIFIERS if modifiers & bit]
    value = KEY_VALUES.get(key, key)
    return ([{"type": "keyDown", "value": v} for v in held] +
            [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}] +
            [{"type": "keyUp", "value": v} for v in reversed(held)])


def click_actions(x, y, count):
    actions = [{"type": "pointerMove", "x": int(round(x)), "y": int(round(y)), "origin": "viewport"}]
    for _ in range(count):
        actions += [{"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]
    return [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": actions}]


# The expression's value, through JSON, whatever the protocol makes of a value of its own.
def as_json(expression):
    return ("Promise.resolve().then(() => (%s)).then(v => JSON.stringify(v === undefined ? null : v))"
            % expression)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(probe, what, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        try:
            value = probe()
        except (OSError, ValueError):
            value = None
        if value:
            return value
        time.sleep(0.05)
    raise RuntimeError("no %s within %.0f s" % (what, deadline))


def stop(process):
    process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        pass
    try:
        os.killpg(process.pid, signal.SIGKILL)  # its helpers, which outlive it
    except ProcessLookupError:
        pass
    process.wait()


def display():
    """An X display of its own (Xvfb): its process, and its name for DISPLAY."""
    read, write = os.pipe()
    process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "2000x1400x24", "-nolisten", "tcp"],
                               pass_fds=[write], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(write)
    # Its number and then a line end, each written on its own: a reader gone before the line end ends the server.
    said = b""
    end = time.monotonic() + START_DEADLINE
    while not said.endswith(b"\n") and select.select([read], [], [], max(0, end - time.monotonic()))[0]:
        more = os.read(read, 16)
        if not more:
            break
        said += more
    os.close(read)
    number = said.decode().strip()
    if not number:
        raise RuntimeError("Xvfb gave no display")
    return process, ":" + number


class Keyboard:
    """Keys and clicks through WebDriver's actions, which each engine sends its own way (actions)."""

    def key(self, key, modifiers=0):
        self.actions([{"type": "key", "id": "keyboard", "actions": key_actions(key, modifiers)}])

    def type(self, text):
        self.actions([{"type": "key", "id": "keyboard",
                       "actions": [a for c in text for a in key_actions(c, 0)]}])

    def click(self, x, y, count=1):
        self.actions(click_actions(x, y, count))


class Firefox(Keyboard):
    """Firefox ESR in a window on a display of its own, over WebDriver BiDi."""

    def __init__(self):
        self.display, name = display()
        self.env = dict(os.environ, DISPLAY=name)
        self.profile = tempfile.mkdtemp(prefix="korvane2-firefox.")
        with open(os.path.join(self.profile, "user.js"), "w") as prefs:
            prefs.write('user_pref("browser.shell.checkDefaultBrowser", false);\n')
        self.process = subprocess.Popen(
            ["firefox-esr", "--no-remote", "--profile", self.profile, "--remote-debugging-port=0", "about:blank"],
            env=dict(os.environ, DISPLAY=name), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.profile, "stderr.txt"), "wb"), start_new_session=True)
        server = os.path.join(self.profile, "WebDriverBiDiServer.json")

        def bidi_port():
            if self.process.poll() is not None:
                raise RuntimeError("Firefox ended at its start, saying: " + self.said())
            return json.load(open(server))["ws_port"] if os.path.exists(server) else None
        try:
            port = wait_for(bidi_port, "WebDriver BiDi port of Firefox", START_DEADLINE)
        except RuntimeError as e:
            raise RuntimeError("%s (Firefox said: %s)" % (e, self.said()))
        self.socket = websocket.create_connection("ws://127.0.0.1:%d/session" % port, timeout=DEADLINE,
                                                  suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.call("session.new", capabilities={})
        self.call("session.subscribe", events=["log.entryAdded", "network.beforeRequestSent",
                                               "network.fetchError", "network.responseCompleted"])
        self.call("network.setCacheBehavior", cacheBehavior="bypass")
        self.context = self.call("browsingContext.getTree")["contexts"][0]["context"]
        # Only a real click gives its window the system's keyboard focus, without which the page never has it.
        wait_for(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "firefox"],
                                        env=dict(os.environ, DISPLAY=name), capture_output=True).returncode == 0,
                 "Firefox's window", START_DEADLINE)
        subprocess.run(["xdotool", "mousemove", "200", "300", "click", "1"], env=dict(os.environ, DISPLAY=name),
                       check=True, timeout=DEADLINE)
        wait_for(lambda: self.evaluate("document.hasFocus()"), "the keyboard's focus in Firefox")

    def said(self):
        try:
            with open(os.path.join(self.profile, "stderr.txt"), errors="replace") as f:
                return " ".join(f.read()[-600:].split())
        except OSError:
            return ""

    def call(self, method, **params):
        self.next_id += 1
        sent = self.next_id
        self.socket.send(json.dumps({"id": sent, "method": method, "params": params}))
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            message = json.loads(self.socket.recv())
            if message.get("id") == sent:
                if message.get("type") == "error":
                    raise RuntimeError("%s: %s %s" % (method, message.get("error"), message.get("message")))
                return message["result"]
            if message.get("type") == "event":
                self.events.append(message)
        raise RuntimeError(method + " had no answer in time")

    def evaluate(self, expression):
        result = self.call("script.evaluate", expression=as_json(expression), target={"context": self.context},
                           awaitPromise=True)
        if result["type"] != "success":
            raise RuntimeError("the page threw: " + json.dumps(result.get("exceptionDetails"))[:500])
        return json.loads(result["result"]["value"])

    def navigate(self, url):
        self.call("browsingContext.navigate", context=self.context, url=url, wait="none")

    def open_page(self, url):
        self.clear()
        self.navigate(url)

    def watch_console(self):
        pass  # BiDi reports the console from the start

    def preload(self, script):
        """Runs SCRIPT (a function's text) in every document before its own scripts; returns what undoes it."""
        return self.call("script.addPreloadScript", functionDeclaration=script)["script"]

    def unload(self, preloaded):
        self.call("script.removePreloadScript", script=preloaded)

    def actions(self, actions):
        self.call("input.performActions", context=self.context, actions=actions)


    def click(self, x, y, count=1):
        """A real click, which gives the page back the keyboard's focus, as a person's does, where the browser's
        own window has taken it (Shift+Tab from the page's first control, say); in an emulated viewport, one
        through BiDi."""
        left, top, scale = self.evaluate("[mozInnerScreenX, mozInnerScreenY, devicePixelRatio]")
        if scale != 1:
            self.actions(click_actions(x, y, count))
            return
        subprocess.run(["xdotool", "mousemove", "--sync", str(round(left + x)), str(round(top + y)), "click",
                        "--repeat", str(count), "--delay", "60", "1"], env=self.env, check=True, timeout=DEADLINE)

    def paste(self, text):
        """TEXT put on the clipboard, and Ctrl+V: a script's paste event brings no data in Firefox."""
        result = self.call("script.evaluate", expression="navigator.clipboard.writeText(%s)" % json.dumps(text),
                           target={"context": self.context}, awaitPromise=True, userActivation=True)
        if result["type"] != "success":
            raise RuntimeError("the clipboard took no text: " + json.dumps(result.get("exceptionDetails"))[:300])
        self.key("v", 2)

    def viewport(self, width, height, scale):
        size = None if width is None else {"width": width, "height": height}
        self.call("browsingContext.setViewport", context=self.context, viewport=size, devicePixelRatio=scale)

    def screenshot(self):
        return base64.b64decode(self.call("browsingContext.captureScreenshot", context=self.context)["data"])

    def http_cache(self, used):
        self.call("network.setCacheBehavior", cacheBehavior="default" if used else "bypass")

    def problems(self):
        found = []
        for event in self.events:
            method, params = event["method"], event.get("params", {})
            if method == "log.entryAdded" and params.get("level") in ("error", "warn"):
                found.append("%s %s: %s" % (params.get("type"), params["level"], params.get("text")))
            elif method == "network.fetchError":
                found.append("request failed: %s" % params.get("errorText"))
            elif method == "network.responseCompleted" and params["response"].get("status", 200) >= 400:
                found.append("request %s: %s" % (params["response"]["status"], params["request"]["url"]))
        return found

    def requests(self):
        return [e["params"]["request"]["url"] for e in self.events if e["method"] == "network.beforeRequestSent"
                and not e["params"]["request"]["url"].startswith("data:")]  # no request: the data is in the address

    def clear(self):
        self.events.clear()

    def close(self):
        try:
            self.call("browser.close")
        except Exception:
            pass
        try:
            self.socket.close()
        except Exception:
            pass
        stop(self.process)
        stop(self.display)
        shutil.rmtree(self.profile, ignore_errors=True)


# In the page, from as early as WebKitWebDriver lets a script run (the page load strategy "none": once the
# document exists): what the engine reports as uncaught, and the console's errors and warnings. WebKitWebDriver
# shows the browser's own console to nobody.
WEBKIT_CONSOLE = """(() => {
  if (window.korvane2Console) return true;
  const said = window.korvane2Console = [];
  for (const level of ['error', 'warn']) {
    const original = console[level];
    console[level] = function (...args) { said.push('console ' + level + ': ' + args.join(' ')); original.apply(console, args); };
  }
  // Once every listener has had the event: uncaught unless the page took it as no error.
  const after = (e, what) => setTimeout(() => { if (!e.defaultPrevented) said.push(what); }, 0);
  window.addEventListener('error', e => after(e, 'uncaught: ' + e.message), true);
  window.addEventListener('unhandledrejection', e => {
    after(e, 'unhandled rejection: ' + String(e.reason && e.reason.message || e.reason));
  }, true);
  return true;
})()"""


class WebKit(Keyboard):
    """WebKitGTK's MiniBrowser, in automation mode on a display of its own, through WebKitWebDriver."""

    MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
    NARROWEST = 447  # CSS pixels: its window goes no narrower

    def __init__(self):
        self.display, name = display()
        port = free_port()
        self.driver = subprocess.Popen(["WebKitWebDriver", "--port=%d" % port], env=dict(os.environ, DISPLAY=name), stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        self.base = "http://127.0.0.1:%d" % port
        wait_for(lambda: socket.create_connection(("127.0.0.1", port), timeout=1).close() or True,
                 "WebKitWebDriver listening", START_DEADLINE)
        self.begin()
        rect = self.http("GET", self.session + "/window/rect")
        self.default = (rect["width"], rect["height"])
        self.window = None  # the viewport's size asked for, None: the window's own

    def begin(self):
        capabilities = {"pageLoadStrategy": "none",
                        "webkitgtk:browserOptions": {"binary": self.MINIBROWSER, "args": ["--automation"]}}
        session = self.http("POST", "/session", {"capabilities": {"alwaysMatch": capabilities}}, START_DEADLINE)
        self.session = "/session/" + session["sessionId"]
        self.seen = 0  # the page's console entries already answered

    def restart(self):
        """A new browser, of the same window's size. WebKit keeps the files of a page it has left in memory, even
        those sent no-store, and the next page of the site takes them from there without asking the server: a
        first visit needs a browser that has seen none."""
        self.http("DELETE", self.session)
        self.begin()
        if self.window is not None:
            self.viewport(*self.window, 1)

    def http(self, method, path, body=None, deadline=DEADLINE + 5):
        request = urllib.request.Request(self.base + path, method=method,
                                         data=None if body is None else json.dumps(body).encode(),
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=deadline) as answer:
                return json.load(answer)["value"]
        except urllib.error.HTTPError as e:
            value = json.load(e).get("value", {})
            raise RuntimeError("%s %s: %s %s" % (method, path.rsplit("/", 1)[-1], value.get("error"),
                                                 " ".join(str(value.get("message", "")).split())[:300]))

    def evaluate(self, expression):
        script = ("const done = arguments[arguments.length - 1]; %s.then(v => done({value: v}), "
                  "e => done({threw: String(e && e.stack || e)}));" % as_json(expression))
        result = self.http("POST", self.session + "/execute/async", {"script": script, "args": []})
        if "threw" in result:
            raise RuntimeError("the page threw: " + result["threw"][:500])
        return json.loads(result["value"])

    def navigate(self, url):
        self.http("POST", self.session + "/url", {"url": url})
        self.seen = 0
        self.watch_console()  # perhaps not the new document yet: each look at the page takes it in

    def open_page(self, url):
        self.clear()
        self.navigate(url)

    def watch_console(self):
        try:
            self.evaluate(WEBKIT_CONSOLE)
        except RuntimeError:
            pass

    def actions(self, actions):
        self.http("POST", self.session + "/actions", {"actions": actions})


    def viewport(self, width, height, scale):
        if scale not in (None, 1):
            raise Unable("WebKitWebDriver sets no device pixel ratio")
        if width is not None and width < self.NARROWEST:
            raise Unable("MiniBrowser's window goes no narrower than %d px" % self.NARROWEST)
        self.window = (width, height) if width is not None else None
        width, height = (width, height) if width is not None else self.default
        # The window holds the viewport and its frame: the frame's size is what the window has more.
        for _ in range(3):
            inner = self.evaluate("[innerWidth, innerHeight]")
            outer = self.http("GET", self.session + "/window/rect")
            if inner == [width, height]:
                break
            self.http("POST", self.session + "/window/rect",
                      {"width": width + outer["width"] - inner[0], "height": height + outer["height"] - inner[1]})
            self.evaluate("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")

    def screenshot(self):
        return base64.b64decode(self.http("GET", self.session + "/screenshot"))

    def http_cache(self, used):
        if used:
            raise Unable("WebKitWebDriver cannot turn the browser's cache on and off")

    def problems(self):
        try:
            said = self.evaluate("window.korvane2Console || null")
        except RuntimeError:
            said = None
        if said is None:
            return []
        found, self.seen = said[self.seen:], len(said)
        return found

    def requests(self):
        try:
            return self.evaluate("[location.href, ...performance.getEntriesByType('resource').map(e => e.name)]")
        except RuntimeError:
            return []

    def clear(self):
        self.seen = 0

    def close(self):
        try:
            self.http("DELETE", self.session)
        except Exception:
            pass
        stop(self.driver)
        stop(self.display)
