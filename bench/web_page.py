#!/usr/bin/python3
"""Web page benchmark: the page's weight, and the time from navigation to its first menu on the screen against a
static page of the same bytes, alternating in one run in headless chromium with the cache off and past the
service worker; then the start with no network at all, from what the service worker keeps.

The static page is the real page (index.html, page.js, xterm.js and the rest) with the program replaced by a
script as large as korvane2.js and korvane2.wasm together, which writes the program's first screen into the
terminal that page.js hands it: the difference is the WebAssembly program, its start and its first output. "On
the screen" is the first animation frame after the prompt is in the terminal's DOM, both pages timed alike,
from the navigation's start (performance.now()).

Usage: bench/web_page.py [--pairs N]      (Debian's python3, which has python3-websocket)
"""

import argparse
import gzip
import json
import os
import shutil
import subprocess
import sys
import tempfile

import common

sys.path.insert(0, os.path.join(common.TOP, "tests", "web"))
import page_driver  # noqa: E402  the DevTools driver of the page tests

SITE = os.path.join(common.TOP, "build", "web")

# Run in each page before its own scripts: the time of the first frame after the prompt has been written.
FIRST_MENU = """(() => {
  const observer = new MutationObserver(() => {
    const rows = document.querySelector('.xterm-rows');
    if (rows === null || !rows.textContent.includes('( example: 112.345b ):')) return;
    observer.disconnect();
    requestAnimationFrame(() => { window.korvane2FirstMenu = performance.now(); });
  });
  observer.observe(document, {childList: true, subtree: true, characterData: true});
})();"""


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
    script = ("function korvane2(run) {\n  run.terminal.write(%s);\n  return Promise.resolve(run);\n}\n"
              % json.dumps(first_screen))
    program_bytes = sum(os.path.getsize(os.path.join(site, n)) for n in program)
    padding = max(0, program_bytes - len(script) - len("//\n"))
    with open(os.path.join(folder, "korvane2.js"), "w") as f:
        f.write(script + "//" + "x" * padding + "\n")


def time_to_first_menu(browser, address):
    browser.call("Page.navigate", url=address)
    return page_driver.until(lambda: browser.evaluate("window.korvane2FirstMenu"), "first menu") / 1000.0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--pairs", type=int, default=21)
    args = parser.parse_args()
    build()
    print("korvane2 web page benchmark")
    print("weight of build/web:")
    weight(SITE)
    with tempfile.TemporaryDirectory(prefix="korvane2-static.") as folder:
        static_peer(SITE, folder)
        real_server, peer_server = page_driver.serve(SITE), page_driver.serve(folder)
        real = "http://127.0.0.1:%d/" % real_server.server_address[1]
        peer = "http://127.0.0.1:%d/" % peer_server.server_address[1]
        browser = page_driver.Browser()
        try:
            browser.call("Page.addScriptToEvaluateOnNewDocument", source=FIRST_MENU)
            browser.call("Network.setBypassServiceWorker", bypass=True)
            time_to_first_menu(browser, real)  # one of each first, unmeasured
            time_to_first_menu(browser, peer)
            pages, statics = [], []
            for _ in range(args.pairs):
                pages.append(time_to_first_menu(browser, real))
                statics.append(time_to_first_menu(browser, peer))
            # Offline: once the worker keeps the site, nothing answers on the page's address.
            browser.call("Network.setBypassServiceWorker", bypass=False)
            time_to_first_menu(browser, real)
            browser.evaluate("navigator.serviceWorker.ready.then(() => true)")
            real_server.shutdown()
            real_server.server_close()
            offline = [time_to_first_menu(browser, real) for _ in range(args.pairs)]
        finally:
            browser.close()
            real_server.shutdown()
            peer_server.shutdown()
    print(f"navigation to the first menu, medians of {args.pairs}: the page {common.median(pages) * 1000:.1f} ms, "
          f"the static page {common.median(statics) * 1000:.1f} ms")
    print("ratio " + common.spread([a / b for a, b in zip(pages, statics)]))
    print(f"offline, from the service worker's cache: median {common.median(offline) * 1000:.1f} ms, "
          f"{common.median(offline) / common.median(pages):.3f} of the page's online start")


if __name__ == "__main__":
    main()
