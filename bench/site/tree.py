#!/usr/bin/python3
"""Mirrors a folder of web pages served by nginx with quillfin, and checks the mirror.

Usage: tree.py FOLDER --quillfin PATH [--start PATH] [--work DIR] [--keep]
               [--report FILE] [--wget] [--runs N]

FOLDER (a documentation tree such as Debian's python3-doc HTML,
/usr/share/doc/python3/html) is served as it is by nginx on 127.0.0.1 (the
configuration of nginx.conf.in without the generated site's rules, a free
port), and `quillfin --grab http://127.0.0.1:PORT/START` mirrors it with HOME
and the XDG folders in a folder of its own. Then it reports:

  pages         the tree's HTML files, those the crawl asked for, and those
                saved in the mirror (under a name ending in .html or .htm)
  style sheets  the .css files asked for (with or without a query), and those
                saved under a name ending in .css
  scripts       the same for .js
  requests      by status, as nginx logged them
  links         tests/support/check_links.py over the mirror: links that resolve
                on disk, and of the broken ones, how many the server answers
                (a GET of the link's URL gives 200): those are the crawl's faults

With --wget, wget -m -k -p -E -np mirrors the same tree too, the two taking
turns --runs times, and the wall and CPU times of both (medians) and their
ratio are reported; the checks above are of quillfin's last mirror.

Needs nginx (the Debian package; installed when missing and run as root).
Never run by CI.
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import urllib.error
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run  # noqa: E402  (the benchmark's nginx, quillfin and checker helpers)

PAGE_SUFFIXES = (".html", ".htm")


def tree_files(folder):
    """Every file of the tree (links to files followed, as nginx does), by URL path."""
    found = set()
    for parent, _, files in os.walk(folder, followlinks=True):
        for name in files:
            path = os.path.relpath(os.path.join(parent, name), folder)
            found.add("/" + path.replace(os.sep, "/"))
    return found


def mirror_files(root):
    found = set()
    for parent, _, files in os.walk(root):
        for name in files:
            found.add(os.path.relpath(os.path.join(parent, name), root).replace(os.sep, "/"))
    return found


def saved_with_suffix(asked, saved, suffix):
    """How many of the asked URL paths (queries dropped) have a saved file ending in suffix in the same folder
    under their own name, or under a generated name when they had a query."""
    count = 0
    missing = []
    by_folder = {}
    for name in saved:
        folder, _, file = name.rpartition("/")
        by_folder.setdefault(folder, []).append(file)
    for uri in sorted(asked):
        path, _, query = uri.partition("?")
        folder, _, file = path.lstrip("/").rpartition("/")
        files = by_folder.get(folder, [])
        if not query and file in files and file.endswith(suffix):
            count += 1
        elif query and any(re.fullmatch(r"[0-9A-F-]{36}" + re.escape(suffix), f) for f in files):
            count += 1
        else:
            missing.append(uri)
    return count, missing


def answered(url):
    try:
        with urllib.request.urlopen(urllib.request.Request(url, method="GET"), timeout=10) as response:
            return response.status == 200
    except (urllib.error.URLError, OSError):
        return False


def main(argv):
    parser = argparse.ArgumentParser(description="Mirrors a served folder of pages with quillfin and checks it.")
    parser.add_argument("folder", help="the folder of pages to serve")
    parser.add_argument("--quillfin", required=True, help="the quillfin program, e.g. build/src/app/quillfin")
    parser.add_argument("--start", default="", help="the start page's path in the folder (default: its index)")
    parser.add_argument("--work", help="work folder (default: a new temporary folder)")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    parser.add_argument("--report", help="also write the figures (JSON) to this file")
    parser.add_argument("--wget", action="store_true", help="mirror with wget too, taking turns, and compare times")
    parser.add_argument("--runs", type=int, default=1, help="mirrors per tool (default 1)")
    args = parser.parse_args(argv)

    folder = os.path.realpath(args.folder)
    if not os.path.isdir(folder):
        sys.exit(f"tree.py: {args.folder} is not a folder")
    nginx_binary = run.ensure_tool("nginx", "nginx")
    work = args.work or tempfile.mkdtemp(prefix="quillfin-tree-")
    os.makedirs(work, exist_ok=True)
    port = run.free_port()
    base = f"http://{run.HOST}:{port}"
    server = run.Nginx(nginx_binary, os.path.join(work, "nginx"), folder, port)
    try:
        tool = run.Quillfin(os.path.abspath(args.quillfin), [], [])
        wget = run.Wget(run.ensure_tool("wget", "wget")) if args.wget else None
        times = {"quillfin": [], "wget": []}
        for attempt in range(max(1, args.runs)):
            if wget:
                folder = os.path.join(work, f"wget-{attempt}")
                command, env = wget.mirror(f"{base}/{args.start}", folder)
                print(f"== {' '.join(command)}", file=sys.stderr)
                times["wget"].append(run.timed(command, os.path.join(folder, "output.log"), env))
            folder = os.path.join(work, f"quillfin-{attempt}")
            command, env = tool.mirror(f"{base}/{args.start}", folder)
            print(f"== {' '.join(command)}", file=sys.stderr)
            mark = len(server.log_since(0))
            figures = run.timed(command, os.path.join(folder, "output.log"), env)
            times["quillfin"].append(figures)
        entries = server.log_since(0)[mark:]
        download = tool.download_folder(folder)
        root = run.site_root(download, port) if download else None
        links = run.check_links(download) if download else None
        # The broken links whose URL the server answers: mirror file -> URL, then the link against it.
        answerable = []
        if links and root:
            full = subprocess.run([sys.executable, run.CHECKER, download, "--json", "--base-url-host", run.HOST],
                                  capture_output=True, text=True)
            for broken in json.loads(full.stdout).get("broken_links", []):
                file = os.path.relpath(os.path.join(download, broken["file"]), root).replace(os.sep, "/")
                url = urllib.parse.urljoin(f"{base}/{file}", broken["link"].strip())
                if answered(url.split("#", 1)[0]):
                    answerable.append({"file": broken["file"], "link": broken["link"], "url": url})
    finally:
        server.stop()

    tree = tree_files(folder)
    saved = mirror_files(root) if root else set()
    asked = {uri for method, uri, status in entries if method == "GET" and status == "200"}
    statuses = {}
    for method, _, status in entries:
        key = f"{method} {status}"
        statuses[key] = statuses.get(key, 0) + 1
    tree_pages = {p for p in tree if p.lower().endswith(PAGE_SUFFIXES)}
    asked_paths = {uri.split("?", 1)[0] for uri in asked}
    asked_pages = {p for p in asked_paths if p.lower().endswith(PAGE_SUFFIXES) or p.endswith("/")}
    saved_pages = {p for p in saved if p.lower().endswith(PAGE_SUFFIXES)}
    sheets = {u for u in asked if u.split("?", 1)[0].endswith(".css")}
    scripts = {u for u in asked if u.split("?", 1)[0].endswith(".js")}
    sheets_saved, sheets_missing = saved_with_suffix(sheets, saved, ".css")
    scripts_saved, scripts_missing = saved_with_suffix(scripts, saved, ".js")
    result = {
        "folder": folder,
        "exit": figures.get("exit"),
        "wall": figures.get("wall"),
        "pages": {"tree": len(tree_pages), "asked": len(asked_pages), "saved": len(saved_pages),
                  "tree_not_asked": sorted(tree_pages - asked_paths)[:20]},
        "style_sheets": {"asked": len(sheets), "saved_as_css": sheets_saved, "not_saved": sheets_missing},
        "scripts": {"asked": len(scripts), "saved_as_js": scripts_saved, "not_saved": scripts_missing},
        "requests": dict(sorted(statuses.items())),
        "links": links,
        "broken_but_answered": answerable,
    }
    share = links.get("share") if links else None
    print(f"pages: {len(tree_pages)} in the tree, {len(asked_pages)} asked for, {len(saved_pages)} saved")
    print(f"style sheets: {len(sheets)} asked for, {sheets_saved} saved under .css")
    print(f"scripts: {len(scripts)} asked for, {scripts_saved} saved under .js")
    print(f"requests: {', '.join(f'{k}: {v}' for k, v in sorted(statuses.items()))}")
    if links:
        print(f"links: {links['resolved']} of {links['links']} resolve ({share * 100:.2f}%), "
              f"{links['offsite']} off-site, {sum(links['skipped'].values())} skipped; "
              f"{len(answerable)} broken links the server answers")
        for item in links["broken_links"][:20]:
            print(f"  broken: {item['file']}: {item['link']} ({item['reason']})")
    print(f"wall time {figures.get('wall', 0):.1f} s, exit {figures.get('exit')}")
    if wget:
        median = {name: {key: statistics.median(f.get(key, 0) for f in runs) for key in ("wall", "cpu")}
                  for name, runs in times.items()}
        result["times"] = median
        print(f"medians of {len(times['quillfin'])}: wget {median['wget']['wall']:.2f} s wall, "
              f"{median['wget']['cpu']:.2f} s CPU; quillfin {median['quillfin']['wall']:.2f} s wall, "
              f"{median['quillfin']['cpu']:.2f} s CPU; quillfin / wget wall "
              f"{median['quillfin']['wall'] / median['wget']['wall']:.2f}, CPU "
              f"{median['quillfin']['cpu'] / median['wget']['cpu']:.2f}")
    if args.report:
        with open(args.report, "w") as stream:
            json.dump(result, stream, indent=1)
    if not args.keep and not args.work:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
