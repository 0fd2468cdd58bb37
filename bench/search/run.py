#!/usr/bin/env python3
"""Times a search of a generated mirror beside grep -rliw over the same files.

The mirror is bench/site/generate.py's site (2,000 pages by default). The search
is build/bench/search_timing: the search window's own thread, without a display,
run twice in one process (the first run with an empty term cache, the second
with the terms it kept). grep -rliw gets the same terms with the same options:
whole words, any letter case, files holding any of the terms. Each tool runs
--rounds times, taking turns; the report gives the medians and the ratio.

    python3 bench/search/run.py [--pages N] [--rounds N] [--work DIR] [TERM TERM]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def grep_time(folder, terms):
    command = ["grep", "-rliw"]
    for term in terms:
        command += ["-e", term]
    start = time.perf_counter()
    out = subprocess.run(command + [folder], stdout=subprocess.PIPE, check=False).stdout
    return time.perf_counter() - start, set(out.decode().split("\n")) - {""}


def search_time(program, folder, terms, env):
    out = subprocess.run([program, "--any", "--runs", "2", "--list", folder] + terms, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, env=env, check=True).stdout.decode().split("\n")
    cold, warm = float(out[0]), float(out[1])
    return cold, warm, set(line for line in out[2:] if line)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("terms", nargs="*", default=["offline", "cookie"])
    parser.add_argument("--pages", type=int, default=2000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--work", default=None, help="the folder for the mirror (default: a new one)")
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "bench", "search_timing"))
    args = parser.parse_args()

    work = args.work or tempfile.mkdtemp(prefix="search-bench-")
    site = os.path.join(work, "site")
    if not os.path.isdir(os.path.join(site, "www")):
        subprocess.run([sys.executable, os.path.join(ROOT, "bench", "site", "generate.py"), "--pages",
                        str(args.pages), site], check=True, stdout=subprocess.DEVNULL)
    folder = os.path.join(site, "www")
    files = sum(len(names) for _, _, names in os.walk(folder))

    # A home of its own, and the build's resources and term extractor.
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               QUILLFIN_SHARE_DIR=os.path.join(ROOT, "build", "share", "quillfin"))

    grep_time(folder, args.terms)  # the files in the page cache for both
    greps, colds, warms = [], [], []
    for _ in range(args.rounds):
        seconds, grep_files = grep_time(folder, args.terms)
        greps.append(seconds)
        cold, warm, found = search_time(args.program, folder, args.terms, env)
        colds.append(cold)
        warms.append(warm)

    grep_median = statistics.median(greps)
    cold_median = statistics.median(colds)
    warm_median = statistics.median(warms)
    print("%d files (%s), terms %s, %d rounds; load average %.1f" %
          (files, folder, " ".join(args.terms), args.rounds, os.getloadavg()[0]))
    print("grep -rliw:            %.3f s median (%.3f-%.3f), %d files" %
          (grep_median, min(greps), max(greps), len(grep_files)))
    print("search, empty cache:   %.3f s median (%.3f-%.3f), %d files, %.2f x grep" %
          (cold_median, min(colds), max(colds), len(found), cold_median / grep_median))
    print("search, terms kept:    %.3f s median (%.3f-%.3f), %.2f x grep" %
          (warm_median, min(warms), max(warms), warm_median / grep_median))
    only_grep = grep_files - found
    only_search = found - grep_files
    print("files grep found and the search did not: %d; the search found and grep did not: %d" %
          (len(only_grep), len(only_search)))
    print("(grep reads markup and attributes too; the search reads a page's text)")


if __name__ == "__main__":
    main()
