#!/usr/bin/python3
"""Web page benchmark: the page's weight, and the time from navigation to its first menu on the screen against a
static page of the same bytes, alternating in one run in headless chromium with the cache off.

The static page loads the same xterm.js and xterm.css and a script as large as korvane2.js and korvane2.wasm
together, which writes the program's first screen into a terminal set up as the real page's: the difference is
the WebAssembly program, its start and its first output. "On the screen" is the first animation frame after the
prompt is in the terminal's DOM, both pages timed alike, from the navigation's start (performance.now()).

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
    """The static page: the real page's bytes, the WebAssembly program replaced by a script that writes the
    first screen, as the program writes it, into the same terminal."""
    first_screen = subprocess.run(["node", os.path.join(site, "korvane2.js")], stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, check=True).stdout
    first_screen = "\x1b[0;37;40m\x1b[2J\x1b[H" + first_screen[:first_screen.rindex(": ") + 2]
    for name in ("xterm.js", "xterm.css"):
        shutil.copy(os.path.join(site, name), folder)
    with open(os.path.join(site, "index.html")) as f:
        index = f.read()
    with open(os.path.join(folder, "index.html"), "w") as f:
        f.write(index.replace("korvane2.js", "menu.js"))
    script = ("const term = new Terminal({cols: 80, rows: 25, scrollback: 0, convertEol: true, theme: "
              "{background: '#000000', foreground: '#aaaaaa', black: '#000000', white: '#aaaaaa'}});\n"
              "term.open(document.getElementById('terminal'));\nterm.focus();\n"
              "term.write(%s);\n" % json.dumps(first_screen))
    program_bytes = sum(os.path.getsize(os.path.join(site, n)) for n in ("korvane2.js", "korvane2.wasm"))
    padding = max(0, program_bytes - len(script) - len("//\n"))
    with open(os.path.join(folder, "menu.js"), "w") as f:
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
            time_to_first_menu(browser, real)  # one of each first, unmeasured
            time_to_first_menu(browser, peer)
            pages, statics = [], []
            for _ in range(args.pairs):
                pages.append(time_to_first_menu(browser, real))
                statics.append(time_to_first_menu(browser, peer))
        finally:
            browser.close()
            real_server.shutdown()
            peer_server.shutdown()
    print(f"navigation to the first menu, medians of {args.pairs}: the page {common.median(pages) * 1000:.1f} ms, "
          f"the static page {common.median(statics) * 1000:.1f} ms")
    print("ratio " + common.spread([a / b for a, b in zip(pages, statics)]))


if __name__ == "__main__":
    main()
