#!/usr/bin/env python3
"""Start-up time and peak memory of Orvane against an empty Qt Widgets program.

Both programs are started with --quit-after-first-frame (and ORVANE_QUIT_AFTER_FIRST_FRAME=1):
each shows its window, paints its first frame and exits with 0. A run's time is the wall time
from just before the process is forked to its exit; its memory is the child's peak resident set
(ru_maxrss from wait4). Both are taken by a small launcher (--launcher, orvane_launcher next to
the baseline by default) that forks and execs the program: a child forked from this interpreter
would start its peak RSS from the interpreter's (some 13 MiB), hiding anything smaller. The
programs run in turn, the order reversed on every round, after one warm-up run each that is not
counted. Medians are printed with the ratio Orvane/baseline. The empty one drawing a line of text
(--draw-text) splits off what loading the fonts costs; the empty one with a menu bar (--menu-bar)
is the empty main window of a menu program.

    bench/startup.py --orvane build/app/orvane --baseline build/bench/orvane_baseline

--platform offscreen runs under Qt's offscreen platform; xvfb starts one private Xvfb server
for the whole measurement (with -noreset: otherwise the server resets when a client leaves and
the next client waits for it) and runs the programs on it (xcb); all (the default) does
offscreen and then, if Xvfb is installed, xvfb.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

QUIT_FLAG = "--quit-after-first-frame"


class RunFailed(Exception):
    pass


def run_once(launcher, command, env, timeout):
    """Returns (seconds, peak RSS in KiB) of one run that quit after its first frame."""
    program = command[0]
    with tempfile.TemporaryFile() as err:
        try:
            done = subprocess.run([launcher] + command + [QUIT_FLAG], env=env,
                                  stdout=subprocess.PIPE, stderr=err, timeout=timeout, check=True)
        except subprocess.TimeoutExpired:
            raise RunFailed(f"{program} did not quit within {timeout} s: does it handle {QUIT_FLAG}?")
        except subprocess.CalledProcessError as failure:
            raise RunFailed(f"the launcher failed with {failure.returncode}")
        code, nanoseconds, kib = (int(field) for field in done.stdout.split())
        if code != 0:
            err.seek(0)
            tail = err.read().decode(errors="replace")[-2000:]
            raise RunFailed(f"{program} exited with {code}:\n{tail}")
        return nanoseconds / 1e9, kib


def measure(launcher, programs, env, runs, timeout):
    """programs: name -> command. Returns name -> list of (seconds, KiB)."""
    names = list(programs)
    for name in names:
        run_once(launcher, programs[name], env, timeout)  # warm-up: page cache, font cache
    results = {name: [] for name in names}
    for i in range(runs):
        order = names if i % 2 == 0 else list(reversed(names))
        for name in order:
            results[name].append(run_once(launcher, programs[name], env, timeout))
    return results


def report(title, results, runs):
    def median_time(name):
        return statistics.median(t for t, _ in results[name])

    def median_rss(name):
        return statistics.median(m for _, m in results[name])

    print(f"\n{title}: {runs} runs each, in turn")
    print(f"  {'':18} {'start to first frame: median (min..max)':>42} {'peak RSS, median':>18}")
    for name in results:
        times = [t for t, _ in results[name]]
        span = (f"{median_time(name) * 1000:7.1f} ms "
                f"({min(times) * 1000:.1f}..{max(times) * 1000:.1f})")
        print(f"  {name:18} {span:>42} {median_rss(name) / 1024:14.1f} MiB")
    for other in [name for name in results if name != "orvane"]:
        print(f"  {'Orvane/' + other:28} {median_time('orvane') / median_time(other):21.3f}x"
              f" {median_rss('orvane') / median_rss(other):17.3f}x")


def start_xvfb():
    """Starts a private Xvfb; returns (process, display name)."""
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=[write_fd],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        number = f.readline().strip()
    if not number:
        proc.kill()
        raise RunFailed("Xvfb did not start")
    return proc, f":{number}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--orvane", required=True, help="path of Orvane's executable")
    parser.add_argument("--baseline", required=True, help="path of the empty Qt program")
    parser.add_argument("--launcher", help="path of orvane_launcher (default: next to --baseline)")
    parser.add_argument("--runs", type=int, default=20, help="counted runs of each (default 20)")
    parser.add_argument("--platform", choices=["all", "offscreen", "xvfb"], default="all")
    parser.add_argument("--timeout", type=float, default=20.0, help="seconds before a run fails")
    args = parser.parse_args()

    orvane, baseline = os.path.abspath(args.orvane), os.path.abspath(args.baseline)
    launcher = os.path.abspath(args.launcher or os.path.join(os.path.dirname(baseline),
                                                             "orvane_launcher"))
    for path in (orvane, baseline, launcher):
        if not os.access(path, os.X_OK):
            sys.exit(f"not an executable: {path}")
    # The empty window is the yardstick; the one that also draws a line of text shows what
    # loading the fonts costs, which any window with a caption on a control pays.
    programs = {"orvane": [orvane], "baseline": [baseline], "baseline+text": [baseline, "--draw-text"],
                "baseline+menubar": [baseline, "--menu-bar"]}

    with tempfile.TemporaryDirectory(prefix="orvane-startup-") as runtime_dir:
        os.chmod(runtime_dir, 0o700)
        env = dict(os.environ, ORVANE_QUIT_AFTER_FIRST_FRAME="1", XDG_RUNTIME_DIR=runtime_dir)
        platforms = [args.platform] if args.platform != "all" else ["offscreen", "xvfb"]
        try:
            for platform in platforms:
                if platform == "offscreen":
                    penv = dict(env, QT_QPA_PLATFORM="offscreen")
                    penv.pop("DISPLAY", None)
                    report("Qt offscreen platform", measure(launcher, programs, penv, args.runs, args.timeout),
                           args.runs)
                else:
                    if shutil.which("Xvfb") is None:
                        if args.platform == "xvfb":
                            sys.exit("Xvfb is not installed (apt-get install xvfb)")
                        print("\n(Xvfb is not installed: the X11 measurement is skipped)")
                        continue
                    xvfb, display = start_xvfb()
                    try:
                        penv = dict(env, QT_QPA_PLATFORM="xcb", DISPLAY=display)
                        penv.pop("WAYLAND_DISPLAY", None)
                        report(f"X11 (xcb) on a private Xvfb {display}",
                               measure(launcher, programs, penv, args.runs, args.timeout), args.runs)
                    finally:
                        xvfb.terminate()
                        xvfb.wait()
        except RunFailed as failure:
            sys.exit(f"startup measurement failed: {failure}")


if __name__ == "__main__":
    main()
