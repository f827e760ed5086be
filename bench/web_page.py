#!/usr/bin/python3
"""Web page benchmark: the page's weight, and the time from navigation to its first menu on the screen against a
static page of the same bytes, alternating in one run in headless chromium with the cache off and past the
service worker, on a fast network (localhost) and on a phone's (562 ms round trip, 1.44 Mbit/s down, 675 kbit/s
up, gzip served); on the phone's network, the first answer too: the time from the navigation to the answer to a
line typed into the first screen as soon as it takes the keyboard, against the static page's first menu (what
the bytes alone take to come); then the start with no network at all, from what the service worker keeps.

The static page is the real page (index.html, page.js, xterm.js and the rest) with the program replaced by a
script as large as korvane2.js and korvane2.wasm together, which writes the program's first screen into the
terminal that page.js hands it, and without the first screen that the page shows from its own text: the
difference is the WebAssembly program, its start and its first output, against the page's own first screen.
"On the screen" is the first animation frame after the prompt is in the page's DOM (in the terminal or in the
page's own first screen), both pages timed alike, from the navigation's start (performance.now()).

Usage: bench/web_page.py [--pairs N] [--phone-pairs N] [--answers N] [--site DIR]   (Debian's python3, which has
python3-websocket; DIR a built site other than build/web, to measure it as it is)
"""

import argparse
import gzip
import http.server
import json
import mimetypes
import os
import re
import shutil
import subprocess
import sys
import tempfile

import common

sys.path.insert(0, os.path.join(common.TOP, "tests", "web"))
import page_driver  # noqa: E402  the DevTools driver of the page tests

SITE = os.path.join(common.TOP, "build", "web")

# The phone's network, as DevTools emulates it: the round trip added to every request, bytes a second.
PHONE = {"offline": False, "latency": 562, "downloadThroughput": 1.44e6 / 8, "uploadThroughput": 0.675e6 / 8}

# Run in each page before its own scripts: the time of the first frame after the prompt has been written.
FIRST_MENU = """(() => {
  const prompt = '( example: 112.345b ):';
  const observer = new MutationObserver(() => {
    const rows = document.querySelector('.xterm-rows');
    const first = document.getElementById('first-screen');
    if (!(rows !== null && rows.textContent.includes(prompt)) && !(first !== null && first.textContent.includes(prompt)))
      return;
    observer.disconnect();
    requestAnimationFrame(() => { window.korvane2FirstMenu = performance.now(); });
  });
  observer.observe(document, {childList: true, subtree: true, characterData: true});
  // The first answer: the first frame after the terminal shows the answer to the line typed at the first screen.
  const answered = new MutationObserver(() => {
    const rows = document.querySelector('.xterm-rows');
    if (rows === null || !rows.textContent.includes(ANSWER)) return;
    answered.disconnect();
    requestAnimationFrame(() => { window.korvane2FirstAnswer = performance.now(); });
  });
  answered.observe(document, {childList: true, subtree: true, characterData: true});
})();"""

# The line typed at the first screen, and the start of its answer.
TYPED = "112.345b"
ANSWER = "At Bristol, at 112.345 mph"
FIRST_MENU = FIRST_MENU.replace("ANSWER", json.dumps(ANSWER))


class Gzipped(http.server.SimpleHTTPRequestHandler):
    """Serves a folder as a static host does, each file gzipped for a browser that takes it so."""

    def do_GET(self):
        path = self.translate_path(self.path.split("?")[0])
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        try:
            with open(path, "rb") as f:
                body = f.read()
        except OSError:
            self.send_error(404, "File not found")
            return
        self.send_response(200)
        self.send_header("Content-Type", mimetypes.guess_type(path)[0] or "application/octet-stream")
        if "gzip" in self.headers.get("Accept-Encoding", ""):
            body = gzip.compress(body, 6, mtime=0)
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def serve_gzipped(folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), lambda *a: Gzipped(*a, directory=folder))
    page_driver.threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def build():
    for command in (["cmake", "--preset", "web"], ["cmake", "--build", "--preset", "web", "--target", "korvane2",
                                                    "web_page"]):
        done = subprocess.run(command, cwd=common.TOP, capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit(done.stdout + done.stderr)


def weight(site):
    files = sorted(os.listdir(site))
    total = gzipped = 0
    for name in files:
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        total += len(data)
        gzipped += len(gzip.compress(data, 9, mtime=0))
        print(f"  {name:20} {len(data):9,} B  {len(gzip.compress(data, 9, mtime=0)):9,} B gzipped")
    print(f"  {'the page':20} {total:9,} B  {gzipped:9,} B gzipped")


def static_peer(site, folder):
    """The static page: the real page's files, the WebAssembly program replaced by a script of the same bytes
    that writes the first screen, as the program writes it, into the terminal page.js made. It has no service
    worker."""
    first_screen = subprocess.run(["node", os.path.join(site, "korvane2.js")], stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, check=True).stdout
    first_screen = "\x1b[0;37;40m\x1b[2J\x1b[H" + first_screen[:first_screen.rindex(": ") + 2]
    program = ("korvane2.js", "korvane2.wasm")
    for name in os.listdir(site):
        if name not in program and name != "service-worker.js":
            shutil.copy(os.path.join(site, name), folder)
    with open(os.path.join(folder, "index.html"), encoding="utf-8") as f:
        page = f.read()
    with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as f:
        f.write(re.sub(r'(<label id="first-screen">)[^<]*', r"\1", page))
    script = ("function korvane2(run) {\n  run.terminal.write(%s);\n  return Promise.resolve(run);\n}\n"
              % json.dumps(first_screen))
    program_bytes = sum(os.path.getsize(os.path.join(site, n)) for n in program)
    padding = max(0, program_bytes - len(script) - len("//\n"))
    with open(os.path.join(folder, "korvane2.js"), "w") as f:
        f.write(script + "//" + "x" * padding + "\n")


def time_to_first_menu(browser, address):
    browser.call("Page.navigate", url=address)
    return page_driver.until(lambda: browser.evaluate("window.korvane2FirstMenu"), "first menu") / 1000.0


def time_to_first_answer(browser, address):
    """Navigates to the page, types a line into its first screen as soon as the first screen has the keyboard,
    and answers the time from the navigation to the frame that shows the program's answer."""
    browser.call("Page.navigate", url=address)
    page_driver.until(lambda: browser.evaluate("(() => { const e = document.getElementById('early'); "
                                               "return e !== null && e.matches(':focus'); })()"), "first screen")
    browser.call("Input.insertText", text=TYPED)
    browser.key("Enter", "Enter", 13, "\r")
    return page_driver.until(lambda: browser.evaluate("window.korvane2FirstAnswer"), "first answer") / 1000.0


def alternate(browser, real, peer, pairs):
    """The two pages' times to the first menu, one of each first unmeasured, then in pairs."""
    time_to_first_menu(browser, real)
    time_to_first_menu(browser, peer)
    pages, statics = [], []
    for _ in range(pairs):
        pages.append(time_to_first_menu(browser, real))
        statics.append(time_to_first_menu(browser, peer))
    return pages, statics


def report(network, pairs, pages, statics):
    print(f"{network}: navigation to the first menu, medians of {pairs}: the page "
          f"{common.median(pages) * 1000:.1f} ms, the static page {common.median(statics) * 1000:.1f} ms")
    print("  ratio " + common.spread([a / b for a, b in zip(pages, statics)]))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--pairs", type=int, default=21)
    parser.add_argument("--phone-pairs", type=int, default=7)
    parser.add_argument("--answers", type=int, default=3)
    parser.add_argument("--site", default=None)
    args = parser.parse_args()
    site = args.site or SITE
    if args.site is None:
        build()
    print("korvane2 web page benchmark")
    print("weight of %s:" % os.path.relpath(site, common.TOP))
    weight(site)
    with tempfile.TemporaryDirectory(prefix="korvane2-static.") as folder:
        static_peer(site, folder)
        real_server, peer_server = page_driver.serve(site), page_driver.serve(folder)
        real = "http://127.0.0.1:%d/" % real_server.server_address[1]
        peer = "http://127.0.0.1:%d/" % peer_server.server_address[1]
        real_gzipped, peer_gzipped = serve_gzipped(site), serve_gzipped(folder)
        browser = page_driver.Browser()
        try:
            browser.call("Page.addScriptToEvaluateOnNewDocument", source=FIRST_MENU)
            browser.call("Network.setBypassServiceWorker", bypass=True)
            pages, statics = alternate(browser, real, peer, args.pairs)
            browser.call("Network.emulateNetworkConditions", **PHONE)
            phone_real = "http://127.0.0.1:%d/" % real_gzipped.server_address[1]
            phone_peer = "http://127.0.0.1:%d/" % peer_gzipped.server_address[1]
            phone_pages, phone_statics = alternate(browser, phone_real, phone_peer, args.phone_pairs)
            answers, answer_statics = [], []
            for _ in range(args.answers):
                answers.append(time_to_first_answer(browser, phone_real))
                answer_statics.append(time_to_first_menu(browser, phone_peer))
            browser.call("Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1,
                         uploadThroughput=-1)
            # Offline: once the worker keeps the site, nothing answers on the page's address.
            browser.call("Network.setBypassServiceWorker", bypass=False)
            time_to_first_menu(browser, real)
            browser.evaluate("navigator.serviceWorker.ready.then(() => true)")
            real_server.shutdown()
            real_server.server_close()
            offline = [time_to_first_menu(browser, real) for _ in range(args.pairs)]
        finally:
            browser.close()
            for server in (real_server, peer_server, real_gzipped, peer_gzipped):
                server.shutdown()
    report("fast network", args.pairs, pages, statics)
    report("phone network (562 ms, 1.44 Mbit/s, gzip)", args.phone_pairs, phone_pages, phone_statics)
    print(f"phone network: navigation to the first answer to {TYPED} typed at the first screen, median of "
          f"{args.answers}: {common.median(answers) * 1000:.1f} ms (each: "
          f"{', '.join('%.0f' % (a * 1000) for a in answers)}), the static page's first menu "
          f"{common.median(answer_statics) * 1000:.1f} ms")
    print("  ratio " + common.spread([a / b for a, b in zip(answers, answer_statics)]))
    print(f"offline, from the service worker's cache: median {common.median(offline) * 1000:.1f} ms, "
          f"{common.median(offline) / common.median(pages):.3f} of the page's online start")


if __name__ == "__main__":
    main()
