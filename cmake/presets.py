#!/usr/bin/env python3
"""Writes the CMake presets, CMakePresets.json and cmake/CrossPresets.json, from the tables below, where each
build is written once: its configure preset, and with it the build preset, the test preset and the workflow of
the same name that it has.

A new suite or download is one entry in NATIVE or CROSS, then `cmake/presets.py` writes both files again. With
--check it writes nothing and fails where a file is not as the tables write it (the release suite runs that).
"""

import json
import os
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BINARY_DIR = "${sourceDir}/build/${presetName}"
OUTPUT = {"outputOnFailure": True}


def hidden(name, inherits=None, **fields):
    """A configure preset that others inherit, with no build of its own."""
    preset = {"name": name, "hidden": True}
    if inherits:
        preset["inherits"] = inherits
    return preset | fields


def build(name, inherits, display, *, toolchain=None, binary_dir=None, cache=None, jobs=True, test=None,
          workflow=None):
    """A build: its configure preset and its build preset. `test`, when given, is its test preset's base (and
    filter): the build is a suite, and its workflow configures, builds and tests. A build without tests has a
    workflow only where `workflow` asks for one, which configures and builds."""
    configure = {"name": name, "inherits": inherits, "displayName": display}
    if binary_dir:
        configure["binaryDir"] = binary_dir
    if toolchain:
        configure["toolchainFile"] = "${sourceDir}/cmake/" + toolchain
    if cache:
        configure["cacheVariables"] = cache
    steps = ["configure", "build"]
    tests = None
    if test is not None:
        base, filters = test
        tests = {"name": name, "inherits": base, "configurePreset": name} | ({"filter": filters} if filters else {})
        steps.append("test")
    return {
        "configure": configure,
        "build": {"name": name, "configurePreset": name} | ({"jobs": 0} if jobs else {}),
        "test": tests,
        "workflow": ({"name": name, "steps": [{"type": step, "name": name} for step in steps]}
                     if tests or workflow else None),
    }


RELEASE = {"CMAKE_BUILD_TYPE": "Release"}
SANITIZE = {"CMAKE_BUILD_TYPE": "RelWithDebInfo", "KORVANE2_SANITIZE": "ON"}
TESTS = ("base", None)
CROSS_TESTS = ("cross", None)
# What the cross builds that cannot run every test under qemu run.
SOME = ("cross", {"include": {"name": "DialogueLines|^Dialogue\\.|^Fixed3|^NumberValue|^OneOperationPath|^Proof\\."
                                      "|^Build\\.|^Install\\.Linux"}})
# What the tests built against glibc leave out when the program under test is the musl build's.
BUT_THE_PROGRAMS_OWN = ("cross", {"exclude": {"name": "^Fixed3|^ScanNumber|^Number|^ScanOracle|^OneOperationPath"
                                                      "|^Console|^Build\\.|^Proof\\."
                                                      "|^Install\\.(Package|SourceArchive|ManualPage)"}})
LINUX_DOWNLOAD = RELEASE | {"KORVANE2_LINUX_TARBALL": "ON"}
REQUIRE_ALL = {"KORVANE2_REQUIRE_ALL": "ON"}
TESTS_ON = {"KORVANE2_TESTS": "ON"} | REQUIRE_ALL
WITH_ALL = RELEASE | REQUIRE_ALL
DOWNLOAD = {"KORVANE2_TESTS": "OFF", "KORVANE2_WERROR": "OFF"}

NATIVE_BASES = [
    hidden("base", binaryDir=BINARY_DIR, cacheVariables={"KORVANE2_WERROR": "ON"}),
    hidden("tests", "base", cacheVariables={"KORVANE2_TESTS": "ON", "KORVANE2_REQUIRE_ALL": "ON"}),
    hidden("native-tests", "tests", cacheVariables={"KORVANE2_BENCH": "ON"}),
    hidden("download", binaryDir=BINARY_DIR, cacheVariables=DOWNLOAD),
    hidden("gcc", cacheVariables={"CMAKE_C_COMPILER": "gcc", "CMAKE_CXX_COMPILER": "g++"}),
    hidden("clang", cacheVariables={"CMAKE_C_COMPILER": "clang", "CMAKE_CXX_COMPILER": "clang++"}),
]
NATIVE_TEST_BASE = {"name": "base", "hidden": True, "output": OUTPUT, "execution": {"jobs": 8, "timeout": 1800}}

# The builds of this machine's compilers, and the other platforms' builds that need their toolchain alone.
NATIVE = [
    build("program", "download", "The program alone, optimised; cpack makes its Debian package", cache=RELEASE,
          jobs=False),
    build("release", ["native-tests", "gcc"], "Optimised by g++, with every test and the benchmarks", cache=RELEASE,
          test=TESTS),
    build("release-clang", ["native-tests", "clang"],
          "Optimised by clang, with every test, the fuzzer and the benchmarks", cache=RELEASE, test=TESTS),
    build("sanitize", ["native-tests", "clang"],
          "clang with AddressSanitizer and UndefinedBehaviorSanitizer, with every test", cache=SANITIZE, test=TESTS),
    build("sanitize-gcc", ["native-tests", "gcc"],
          "g++ with AddressSanitizer and UndefinedBehaviorSanitizer, with every test", cache=SANITIZE, test=TESTS),
    build("windows", "download", "Windows console: korvane2.exe cross-compiled by MinGW-w64; cpack makes its zip",
          toolchain="mingw-w64-x86_64.cmake", cache=RELEASE),
    build("windows-tests", ["tests", "windows"], "The Windows build and every test of it, under Wine",
          cache={"CMAKE_CROSSCOMPILING_EMULATOR": "${sourceDir}/tests/windows/wine_run.sh"}, test=TESTS),
    build("web", "download", "The web page, in build/web: WebAssembly by emscripten, and xterm.js from npm",
          binary_dir="${sourceDir}/build/web-build", toolchain="emscripten.cmake",
          cache=RELEASE | {"KORVANE2_SITE_DIR": "${sourceDir}/build/web"}),
    build("web-tests", ["tests", "web"], "The web page and every test of it, under node and in headless chromium",
          cache={"CMAKE_CROSSCOMPILING_EMULATOR": "node", "KORVANE2_SITE_DIR": None}, test=TESTS),
    build("dos", "download", "MS-DOS: KORVANE2.COM cross-compiled by clang; cpack makes its zip",
          toolchain="dos-i386.cmake", cache={"CMAKE_BUILD_TYPE": "MinSizeRel"}),
    build("dos-tests", ["tests", "dos"], "The MS-DOS build and every test of it, in DOSBox and under qemu", test=TESTS),
]

CROSS_BASES = [
    hidden("cross", binaryDir=BINARY_DIR, cacheVariables={"KORVANE2_WERROR": "ON"}),
    hidden("cross-download", binaryDir=BINARY_DIR, cacheVariables=DOWNLOAD),
]
CROSS_TEST_BASE = {"name": "cross", "hidden": True, "execution": {"jobs": 4, "timeout": 1800}, "output": OUTPUT}



def linux_download(target, display, tests_display, tests):
    """A Linux download, linux-TARGET, and its tests, linux-TARGET-tests: built by cmake/linux-TARGET.cmake."""
    name = "linux-" + target
    return [build(name, "cross-download", display, toolchain=name + ".cmake", cache=LINUX_DOWNLOAD, workflow=True),
            build(name + "-tests", ["cross", name], tests_display, cache=TESTS_ON, test=tests)]


def linux_tests(target, display, tests):
    """A Linux target of tests alone, linux-TARGET: built by cmake/linux-TARGET.cmake."""
    name = "linux-" + target
    return [build(name, "cross", display, toolchain=name + ".cmake", cache=WITH_ALL, test=tests)]


# Linux on other CPUs, and against musl.
CROSS = [
    *linux_download("aarch64",
                    "Linux on 64-bit ARM: Debian's cross compiler, static; makes korvane2-VERSION-linux-aarch64.tar.gz",
                    "Linux on 64-bit ARM and its download, with the tests under qemu", CROSS_TESTS),
    *linux_download("armhf",
                    "Linux on 32-bit ARMv7 with hardware floating point (a Raspberry Pi 2 onwards): Debian's armhf "
                    "cross compiler, static; makes korvane2-VERSION-linux-armhf.tar.gz",
                    "Linux on 32-bit ARMv7 and its download, with the tests under qemu as a Cortex-A7 "
                    "(a Raspberry Pi 2)",
                    SOME),
    *linux_download("armv6",
                    "Linux on every 32-bit Raspberry Pi (ARMv6 with VFPv2, and later 32-bit ARM): Debian's armel cross "
                    "compiler, static; makes korvane2-VERSION-linux-armv6.tar.gz",
                    "Linux on every 32-bit Raspberry Pi and its download, with the tests under qemu as an ARM1176",
                    SOME),
    *linux_tests("i686",
                 "Linux on 32-bit x86 with default flags (x87 arithmetic): Debian's cross compiler, static, "
                 "tests under qemu", CROSS_TESTS),
    *linux_tests("ppc64el", "Linux on 64-bit little-endian POWER: Debian's cross compiler, static, tests under qemu",
                 SOME),
    *linux_tests("s390x", "Linux on IBM Z (big-endian): Debian's cross compiler, static, tests under qemu",
                 CROSS_TESTS),
    *linux_tests("riscv64", "Linux on 64-bit RISC-V: Debian's cross compiler, static, tests under qemu", SOME),
    build("linux-x86_64-musl", "cross-download",
          "Linux on x86-64 against musl: the program alone, static; makes korvane2-VERSION-linux-x86_64.tar.gz",
          toolchain="linux-x86_64-musl.cmake", cache=LINUX_DOWNLOAD, workflow=True),
    build("linux-x86_64-musl-tests", "cross",
          "The tests that start the program, built by g++ against glibc (optimised less: only the program under "
          "test counts), run on the musl build's program",
          cache=RELEASE | {"CMAKE_C_COMPILER": "gcc", "CMAKE_CXX_COMPILER": "g++",
                           "KORVANE2_PROGRAM_UNDER_TEST": "${sourceDir}/build/linux-x86_64-musl/korvane2",
                           "CMAKE_CXX_FLAGS_RELEASE": "-O1 -DNDEBUG"},
          test=BUT_THE_PROGRAMS_OWN),
]


def presets_file(bases, test_base, builds, include=None):
    """The file's text: one preset a line, each list in the order of the table."""
    lists = {
        "configurePresets": bases + [b["configure"] for b in builds],
        "buildPresets": [b["build"] for b in builds],
        "testPresets": [test_base] + [b["test"] for b in builds if b["test"]],
        "workflowPresets": [b["workflow"] for b in builds if b["workflow"]],
    }
    lines = ["{", '  "version": 6,']
    if include:
        lines.append(f'  "include": {json.dumps(include)},')
    for n, (key, presets) in enumerate(lists.items()):
        lines.append(f'  "{key}": [')
        lines += [f"    {json.dumps(p)}," for p in presets[:-1]] + [f"    {json.dumps(presets[-1])}"]
        lines.append("  ]" + ("," if n < len(lists) - 1 else ""))
    return "\n".join(lines + ["}"]) + "\n"


FILES = {
    "CMakePresets.json": presets_file(NATIVE_BASES, NATIVE_TEST_BASE, NATIVE, include=["cmake/CrossPresets.json"]),
    "cmake/CrossPresets.json": presets_file(CROSS_BASES, CROSS_TEST_BASE, CROSS),
}


def main():
    check = sys.argv[1:] == ["--check"]
    stale = []
    for path, text in FILES.items():
        full = os.path.join(TOP, path)
        with open(full, encoding="utf-8") as f:
            current = f.read()
        if current == text:
            continue
        if check:
            stale.append(path)
        else:
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
            print(f"wrote {path}")
    if stale:
        sys.exit("not as cmake/presets.py writes them: " + ", ".join(stale) + "; run cmake/presets.py")


if __name__ == "__main__":
    main()
