#!/usr/bin/env python3
"""Start-up time and peak memory of orvane.exe against the empty Win32 program, under Wine.

The anchor (bench/win32/anchor.cpp, orvane_anchor.exe) is an empty Win32 program with a window,
a menu bar and two buttons. Both are started with --quit-after-first-frame: each shows its
window, paints its first frame and exits with 0. As bench/startup.py does on Linux (whose
measurement and table this reuses), a run is timed from just before the launcher forks to the
program's exit, its memory is the process's peak resident set, the programs run in turn with the
order reversed every round, after one warm-up run each. Besides the ratio of the medians, the
median of the time ratios within each round is printed, with the middle half of them: the load of
a shared machine comes and goes between rounds more than within one.

The programs run as a person's would: on an X server with a window manager (a private Xvfb with
openbox), through Wine's X11 driver, in a prefix of their own (--prefix, made when missing), with
the desktop of the session already up (the prefix's server and its background processes are
started before the first run and held by a resident process, so no run pays for them). Each
program is started by the Wine loader of its processor (wine64 or wine) directly, so that it runs
in the launcher's child.

    bench/startup_windows.py --orvane build-windows-package-x64/app/orvane.exe \\
        --anchor build-windows-package-x64/bench/win32/orvane_anchor.exe \\
        --launcher build-wine/orvane_launcher --prefix build-wine/bench-prefix

--also NAME=PATH adds a program to the same runs (a variant being tried).
"""

import argparse
import os
import statistics
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import startup  # noqa: E402  (the Linux measurement: run_once, measure, report, start_xvfb)

LOADERS = {0x8664: "/usr/lib/wine/wine64", 0x14C: "/usr/lib/wine/wine"}


def loader_of(exe):
    """The Wine loader for the executable's processor, read from its PE header."""
    with open(exe, "rb") as f:
        head = f.read(4096)
    (pe,) = struct.unpack_from("<I", head, 0x3C)
    if head[pe:pe + 4] != b"PE\0\0":
        sys.exit(f"not a Windows executable: {exe}")
    (machine,) = struct.unpack_from("<H", head, pe + 4)
    if machine not in LOADERS:
        sys.exit(f"{exe}: a processor Wine is not measured on here ({machine:#x})")
    return LOADERS[machine]


def report_paired(results):
    """The time ratios of the runs made in the same round, whose median is steadier than the
    ratio of the medians when the machine's load comes and goes between rounds."""
    for other in [name for name in results if name != "orvane"]:
        ratios = sorted(ours[0] / theirs[0] for ours, theirs in zip(results["orvane"], results[other]))
        quarter = len(ratios) // 4
        print(f"  {'Orvane/' + other + ', run by run':34} {statistics.median(ratios):15.3f}x"
              f" (middle half {ratios[quarter]:.3f}..{ratios[-1 - quarter]:.3f})")


def stop(process):
    if process.stdin:
        process.stdin.close()
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def start_session(env, driver):
    """Starts the prefix's server with the graphics driver, and a console program that waits on
    its input and so keeps the session's processes (services, the desktop) up between the runs.
    Returns that program's process."""
    subprocess.run(["wineserver", "-k"], env=env, check=False)
    subprocess.run(["wineserver", "-w"], env=env, check=False)
    subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\Drivers", "/v", "Graphics", "/d",
                    driver, "/f"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=True)
    subprocess.run(["wineserver", "-w"], env=env, check=False)
    subprocess.run(["wineserver", "-p"], env=env, check=False)
    keeper = subprocess.Popen([LOADERS[0x8664], "cmd.exe"], env=env, stdin=subprocess.PIPE,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(2)
    return keeper


def end_session(keeper, env):
    stop(keeper)
    subprocess.run(["wineserver", "-k"], env=env, check=False)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--orvane", required=True, help="path of orvane.exe")
    parser.add_argument("--anchor", required=True, help="path of orvane_anchor.exe")
    parser.add_argument("--launcher", required=True, help="path of orvane_launcher (a Linux build)")
    parser.add_argument("--prefix", required=True, help="the Wine prefix to run in (made if missing)")
    parser.add_argument("--also", action="append", default=[], metavar="NAME=PATH",
                        help="another program measured in the same runs")
    parser.add_argument("--runs", type=int, default=20, help="counted runs of each (default 20)")
    parser.add_argument("--driver", choices=["all", "x11", "null"], default="all",
                        help="Wine's graphics driver: x11 on the private display, null (no "
                        "display), or both in turn (the default)")
    parser.add_argument("--timeout", type=float, default=30.0, help="seconds before a run fails")
    args = parser.parse_args()

    programs = {"orvane": os.path.abspath(args.orvane), "anchor": os.path.abspath(args.anchor)}
    for extra in args.also:
        name, _, path = extra.partition("=")
        programs[name] = os.path.abspath(path)
    launcher = os.path.abspath(args.launcher)
    for path in [launcher] + list(programs.values()):
        if not os.path.isfile(path):
            sys.exit(f"not found: {path}")
    commands = {name: [loader_of(path), path] for name, path in programs.items()}

    prefix = os.path.abspath(args.prefix)
    xvfb, display = startup.start_xvfb()
    helpers = []
    env = dict(os.environ, DISPLAY=display, WINEPREFIX=prefix, WINEDEBUG="-all",
               WINEDLLOVERRIDES="winedbg.exe=d")
    env.pop("WAYLAND_DISPLAY", None)
    try:
        ready = os.path.join(prefix, ".openbox-ready")
        if os.path.exists(ready):
            os.remove(ready)
        os.makedirs(prefix, exist_ok=True)
        helpers.append(subprocess.Popen(["openbox", "--startup", f"touch {ready}"], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        deadline = time.monotonic() + 10
        while not os.path.exists(ready):
            if time.monotonic() > deadline:
                raise startup.RunFailed("openbox did not start")
            time.sleep(0.05)
        if not os.path.exists(os.path.join(prefix, "system.reg")):
            print(f"making the Wine prefix {prefix}")
            subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False)
            subprocess.run(["wineserver", "-w"], env=env, check=False)
        for name, path in programs.items():
            print(f"  {name}: {path} ({os.path.getsize(path) / 1024:.0f} KiB)")
        version = subprocess.run(["wine", "--version"], env=env, capture_output=True, text=True)
        drivers = ["x11", "null"] if args.driver == "all" else [args.driver]
        for driver in drivers:
            helpers.append(start_session(env, driver))
            title = {"x11": f"Wine's X11 driver on Xvfb {display} with openbox",
                     "null": "Wine's null driver (no display)"}[driver]
            results = startup.measure(launcher, commands, env, args.runs, args.timeout)
            startup.report(f"{version.stdout.strip()}, {title}", results, args.runs)
            report_paired(results)
            end_session(helpers.pop(), env)
    except startup.RunFailed as failure:
        sys.exit(f"startup measurement failed: {failure}")
    finally:
        for helper in reversed(helpers):
            stop(helper)
        subprocess.run(["wineserver", "-k"], env=env, check=False)
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
