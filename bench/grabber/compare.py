#!/usr/bin/python3
"""Times a crawl in the standard grabber window against `quillfin --grab`.

Usage: compare.py --quillfin PATH [--window-grab PATH] [--pages N] [--runs R]
                  [--seed S] [--work DIR] [--keep]

Generates the benchmark site of N pages (20000 by default) with
bench/site/generate.py, serves it with nginx on 127.0.0.1 as bench/site/run.py
does, then mirrors it R times (3) with each of

    quillfin --grab http://127.0.0.1:PORT/              (the terminal grab)
    bench/grabber/window-grab.sh --grab http://...      (the same crawl in the
                                                         standard grabber window,
                                                         on an X server of its own)

in turn, each run into a fresh home, and prints the median (and range) of the
wall time, CPU time, peak memory, requests and files of each. The window's
process also starts an X server and the toolkit, so its crawl is timed by
itself as well, from the press of Grab to the crawl's end (the driver prints
it); that time is set against the terminal grab's whole wall time (which holds
its own short start). Run by hand on a quiet machine; never by CI.
"""

import argparse
import os
import re
import shutil
import statistics
import sys
import tempfile
import types

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "site"))
import run  # noqa: E402  (bench/site/run.py: the site, nginx and the timed runs)


class Window(run.Quillfin):
    name = "window"


CRAWL_TIME = re.compile(r"Grabbed in the window in ([0-9.]+) seconds")


def crawl_times(work, pages, runs):
    """The window's crawl times, read from each run's output."""
    times = []
    for number in range(1, runs + 1):
        with open(os.path.join(work, f"site-{pages}", f"window-{number}", "output.log"), errors="replace") as log:
            found = CRAWL_TIME.findall(log.read())
        if found:
            times.append(float(found[-1]))
    return times


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quillfin", required=True, help="the quillfin program, e.g. build/src/app/quillfin")
    parser.add_argument("--window-grab", default=os.path.join(HERE, "window-grab.sh"))
    parser.add_argument("--pages", type=int, default=20000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--work")
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args(argv)

    nginx = run.ensure_tool("nginx", "nginx")
    tools = [run.Quillfin(os.path.abspath(args.quillfin), [], []),
             Window(os.path.abspath(args.window_grab), [], [])]
    work = args.work or tempfile.mkdtemp(prefix="quillfin-window-bench-")
    options = types.SimpleNamespace(runs=args.runs, seed=args.seed, no_update=True)
    try:
        result = run.measure_size(options, args.pages, tools, nginx, work)
        crawls = crawl_times(work, args.pages, args.runs)
    finally:
        if not args.keep and not args.work:
            shutil.rmtree(work, ignore_errors=True)

    print(f"{args.pages} pages, {args.runs} runs each, in turn; {os.cpu_count()} processors, "
          f"load average {os.getloadavg()[0]:.1f} at the end. Median (min-max).")
    print("| | quillfin --grab | the grabber window |")
    print("|---|---|---|")
    for key, label, digits in (("wall", "wall time (s)", 2), ("cpu", "CPU time (s)", 2),
                               ("rss_mb", "peak memory (MB)", 1), ("requests", "requests", 0),
                               ("files", "files saved", 0)):
        cells = [run.figure(result["tools"][tool.name]["runs"], key, digits)[1] for tool in tools]
        print(f"| {label} | {cells[0]} | {cells[1]} |")
    stats = run.median_range(crawls)
    if stats:
        print(f"| the crawl alone (s) | | {stats['median']:.2f} ({stats['min']:.2f}-{stats['max']:.2f}) |")
    terminal = statistics.median(r["wall"] for r in result["tools"]["quillfin"]["runs"])
    if crawls:
        print(f"\nThe window's crawl takes {statistics.median(crawls) / terminal:.3f} times the terminal "
              f"grab's wall time.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
