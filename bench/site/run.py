#!/usr/bin/python3
"""Mirrors a generated site with wget and with quillfin, and compares them.

Usage: run.py [--pages N [N ...]] [--runs R] [--quillfin PATH] [--seed S]
              [--quillfin-args ARGS] [--quillfin-update-args ARGS]
              [--no-update] [--work DIR] [--keep] [--report FILE]

For each site size (--pages, 2000 by default; "--pages 2000 20000" adds the
ten times larger site) it generates the site (generate.py), serves it with
nginx on 127.0.0.1 (its own configuration and logs in the work folder, a free
port, no daemon configuration touched), then mirrors it R times (3) with

    wget -m -k -p -E -np http://127.0.0.1:PORT/
    quillfin --grab http://127.0.0.1:PORT/          (with --quillfin PATH)

in turn, each run into a fresh folder, each under /usr/bin/time -v. For each
tool it reports the median (and the range) of the wall time, the CPU time
(user + system), the peak resident memory, the requests nginx logged, the
files saved and the share of saved links that resolve on disk
(tests/support/check_links.py), and the ratios of quillfin's figures to
wget's.

Then the update scenario (unless --no-update): 40 pages and 40 images of the
site get new content and the current time, and each tool updates its first
mirror: wget with the same command (-m includes -N: the date check), once as
it is (If-Modified-Since) and once with --no-if-modified-since (HEAD first),
each on a copy of the first mirror; quillfin through the update hook
(Quillfin.update). It reports the wall time, the requests by method and
status, which files were downloaded again (GET answered with 200), whether the
changed files are on disk and whether the links still resolve.

quillfin runs with HOME and the XDG folders in a folder of its own per run, so
its preferences, configurations and download folder ("Grabbed Files") are
fresh; the download folder is found as the folder that holds the host's
folder. Without --quillfin, or when PATH does not exist, quillfin is skipped
with a note and only wget's figures are given.

Needs the Debian packages nginx, wget and time (installed when missing and
run as root). Never run by CI. The machine's load moves the figures: run it
on a quiet machine, and give the machine's processors with the figures.
"""

import argparse
import json
import os
import plistlib
import re
import shlex
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
GENERATOR = os.path.join(HERE, "generate.py")
CHECKER = os.path.join(ROOT, "tests", "support", "check_links.py")
NGINX_TEMPLATE = os.path.join(HERE, "nginx.conf.in")
HOST = "127.0.0.1"
CHANGED_PAGES = 40
CHANGED_IMAGES = 40
# The paragraph generate.py adds to a changed page, naming the page.
REVISED = re.compile(rb'<p class="revised">Revised page (\S*) at ')
# The preferences domain of the program (its bundle identifier).
PREFERENCES_DOMAIN = "com.varnocksoftware.Quillfin"


def ensure_tool(command, package):
    path = shutil.which(command) or (f"/usr/sbin/{command}" if os.path.exists(f"/usr/sbin/{command}") else None)
    if path:
        return path
    if os.geteuid() != 0:
        sys.exit(f"run.py: {command} is missing: install the Debian package {package}")
    print(f"Installing {package}", file=sys.stderr)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends", package], env=env, check=True)
    path = shutil.which(command) or f"/usr/sbin/{command}"
    if not os.path.exists(path):
        sys.exit(f"run.py: {command} is still missing after installing {package}")
    return path


def free_port():
    with socket.socket() as probe:
        probe.bind((HOST, 0))
        return probe.getsockname()[1]


class Nginx:
    """nginx serving one site folder, with its configuration and logs in a folder of its own."""

    def __init__(self, binary, folder, www, port, query_pages="", locations=""):
        self.folder = folder
        self.port = port
        self.access_log = os.path.join(folder, "access.log")
        os.makedirs(folder, exist_ok=True)
        with open(NGINX_TEMPLATE) as stream:
            text = stream.read()
        # As root, nginx's workers would switch to a user that may not read the work folder.
        user = "user root root;" if os.geteuid() == 0 else ""
        text = (text.replace("@USER@", user).replace("@PREFIX@", folder).replace("@ROOT@", www)
                .replace("@LISTEN@", f"{HOST}:{port}").replace("@HOST@", HOST)
                .replace("@QUERY_PAGES@", query_pages).replace("@LOCATIONS@", locations))
        self.conf = os.path.join(folder, "nginx.conf")
        with open(self.conf, "w") as stream:
            stream.write(text)
        self.process = subprocess.Popen(
            [binary, "-p", folder, "-c", self.conf, "-e", os.path.join(folder, "error.log")],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=open(os.path.join(folder, "nginx.out"), "w"))
        deadline = time.monotonic() + 20
        while True:
            if self.process.poll() is not None:
                with open(os.path.join(folder, "nginx.out")) as stream:
                    sys.exit(f"run.py: nginx did not start:\n{stream.read()}")
            try:
                with socket.create_connection((HOST, port), timeout=1):
                    break
            except OSError:
                if time.monotonic() > deadline:
                    self.stop()
                    sys.exit("run.py: nginx did not answer within 20 s")
                time.sleep(0.05)

    def log_size(self):
        return os.path.getsize(self.access_log) if os.path.exists(self.access_log) else 0

    def log_since(self, offset):
        """The access log's entries from a byte offset on: (method, uri, status)."""
        entries = []
        with open(self.access_log, "rb") as stream:
            stream.seek(offset)
            for line in stream.read().decode("utf-8", "replace").splitlines():
                parts = line.split(" ")
                if len(parts) >= 3:
                    entries.append((parts[0], parts[1], parts[2]))
        return entries

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGQUIT)  # graceful: finishes what it serves
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


# A query page is a file of its own: /a/view?id=3 is /_q/a/view/id=3.html. Only
# the generator's plain queries are mapped, so no query reaches outside _q.
QUERY_PAGES = """            if ($args ~ "^[A-Za-z0-9=&_-]+$") {
                rewrite ^(.*)$ /_q$1/$args.html? last;
            }"""


def site_locations(manifest):
    """The generated site's redirects, long names and queried style sheets and scripts, as nginx locations."""
    lines = [f"        location = {source} {{ return 301 {target}; }}"
             for source, target in manifest.get("redirects", [])]
    # Every name under /x/long/ (longer than a file name may be) is one file.
    lines.append("        location ^~ /x/long/ { rewrite ^ /x/long.html break; }")
    # A style sheet or a script answers whatever its query ("style.css?v=1").
    lines.append("        location ~ \\.(css|js)$ { }")
    return "\n".join(lines)


def timed(command, log_path, env=None):
    """Runs command under /usr/bin/time -v: wall and CPU seconds, peak RSS in MB, exit status."""
    time_file = log_path + ".time"
    with open(log_path, "ab") as log:
        start = time.monotonic()
        completed = subprocess.run(["/usr/bin/time", "-v", "-o", time_file] + command, stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=log, env=env)
        wall = time.monotonic() - start
    figures = {"wall": wall, "exit": completed.returncode}
    with open(time_file) as stream:
        for line in stream:
            key, _, value = line.strip().rpartition(": ")
            if key == "User time (seconds)":
                figures["user"] = float(value)
            elif key == "System time (seconds)":
                figures["sys"] = float(value)
            elif key == "Maximum resident set size (kbytes)":
                figures["rss_mb"] = int(value) / 1024
            elif key == "Exit status":
                figures["exit"] = int(value)
    figures["cpu"] = figures.get("user", 0) + figures.get("sys", 0)
    return figures


def host_folders(download):
    """The folders a mirror keeps the host's files in (wget "127.0.0.1:PORT", ours "127.0.0.1")."""
    if not download or not os.path.isdir(download):
        return []
    return [os.path.join(download, name) for name in sorted(os.listdir(download))
            if name == HOST or name.startswith(HOST + ":")]


def count_files(download):
    total = 0
    for folder in host_folders(download):
        for _, _, files in os.walk(folder):
            total += len(files)
    return total


def check_links(download):
    if not download:
        return None
    completed = subprocess.run([sys.executable, CHECKER, download, "--json", "--base-url-host", HOST],
                               capture_output=True, text=True)
    if completed.returncode not in (0, 1):
        return {"error": completed.stderr.strip()}
    result = json.loads(completed.stdout)
    result.pop("offsite_links", None)
    result["broken_links"] = result["broken_links"][:20]
    return result


def site_root(download, port):
    """The folder that stands for the site's "/" in a mirror."""
    for folder in host_folders(download):
        for candidate in (folder, os.path.join(folder, str(port))):
            if any(os.path.exists(os.path.join(candidate, n)) for n in ("index.html", "Index.html")):
                return candidate
    return None


class Wget:
    name = "wget"

    def __init__(self, binary):
        self.binary = binary

    def command(self, url, folder):
        return [self.binary, "-m", "-k", "-p", "-E", "-np", "-nv", "-P", os.path.join(folder, "download"), url]

    def mirror(self, url, folder):
        os.makedirs(folder)
        return self.command(url, folder), None

    def update_variants(self):
        # -m holds -N: a file is fetched again only when the server's copy is newer. By
        # default wget asks with If-Modified-Since; the second way asks with HEAD first.
        return [("wget -N", "wget -m -k -p -E -np (-N) on a copy of the first mirror", []),
                ("wget -N, HEAD", "the same with --no-if-modified-since (HEAD before GET)",
                 ["--no-if-modified-since"])]

    def update(self, url, folder, extra):
        command = self.command(url, folder)
        return command[:1] + extra + command[1:], None

    def download_folder(self, folder):
        return os.path.join(folder, "download")


class Quillfin:
    name = "quillfin"

    def __init__(self, binary, extra, update_extra):
        self.binary = binary
        self.extra = extra
        self.update_extra = update_extra

    def environment(self, folder):
        home = os.path.join(folder, "home")
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_STATE_HOME=os.path.join(home, ".local", "state"), XDG_RUNTIME_DIR=os.path.join(home, "run"))
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
            os.makedirs(env[name], exist_ok=True)
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        os.makedirs(os.path.join(home, "Downloads"), exist_ok=True)
        return env

    def mirror(self, url, folder):
        os.makedirs(folder)
        return [self.binary, "--grab", url] + self.extra, self.environment(folder)

    def update_variants(self):
        return [("quillfin update", "quillfin --grab with the date check, on the first mirror", None)]

    def update(self, url, folder, _extra):
        # HOOK: the update crawl. It runs in the first mirror's home, so it finds that
        # mirror's download folder, with the date check on: the preference "Check File
        # Modification Dates" is the default of a new configuration's date check. When
        # `quillfin --grab` takes a configuration or an option for the date check, pass
        # it with --quillfin-update-args (or change this function).
        env = self.environment(folder)
        preferences_folder = os.path.join(env["XDG_CONFIG_HOME"], "Quillfin")
        os.makedirs(preferences_folder, exist_ok=True)
        path = os.path.join(preferences_folder, PREFERENCES_DOMAIN + ".plist")
        preferences, form = {}, plistlib.FMT_XML
        if os.path.exists(path):
            with open(path, "rb") as stream:
                data = stream.read()
            form = plistlib.FMT_BINARY if data.startswith(b"bplist") else plistlib.FMT_XML
            preferences = plistlib.loads(data)
        preferences["Check File Modification Dates"] = "true"
        with open(path, "wb") as stream:
            plistlib.dump(preferences, stream, fmt=form)
        return [self.binary, "--grab", url] + self.extra + self.update_extra, env

    def download_folder(self, folder):
        home = os.path.join(folder, "home")
        for parent, dirs, _ in os.walk(home):
            if any(d == HOST or d.startswith(HOST + ":") for d in dirs):
                return parent
        return None


def median_range(values):
    if not values:
        return None
    return {"median": statistics.median(values), "min": min(values), "max": max(values)}


def measure_size(args, pages, tools, nginx_binary, work):
    folder = os.path.join(work, f"site-{pages}")
    port = free_port()
    url = f"http://{HOST}:{port}/"
    print(f"== {pages} pages: generating", file=sys.stderr)
    subprocess.run([sys.executable, GENERATOR, os.path.join(folder, "site"), "--pages", str(pages),
                    "--seed", str(args.seed), "--base-url", url.rstrip("/")], check=True, stdout=sys.stderr)
    with open(os.path.join(folder, "site", "manifest.json")) as stream:
        manifest = json.load(stream)
    server = Nginx(nginx_binary, os.path.join(folder, "nginx"), os.path.join(folder, "site", "www"), port,
                   QUERY_PAGES, site_locations(manifest))
    result = {"pages": pages, "images": len(manifest["images"]), "url": url, "tools": {}, "update": {}}
    try:
        runs = {tool.name: [] for tool in tools}
        commands = {}
        for run in range(1, args.runs + 1):
            for tool in tools:  # in turn, so that a change in the machine's load touches both alike
                run_folder = os.path.join(folder, f"{tool.name}-{run}")
                command, env = tool.mirror(url, run_folder)
                commands[tool.name] = shlex.join(command)
                offset = server.log_size()
                print(f"== {pages} pages: {tool.name} run {run}", file=sys.stderr)
                figures = timed(command, os.path.join(run_folder, "output.log"), env)
                figures["requests"] = len(server.log_since(offset))
                download = tool.download_folder(run_folder)
                figures["files"] = count_files(download)
                figures["links"] = check_links(download)
                runs[tool.name].append(figures)
                print(f"   {summary_line(figures)}", file=sys.stderr)
        for tool in tools:
            result["tools"][tool.name] = {"runs": runs[tool.name], "command": commands[tool.name]}
        if not args.no_update:
            print(f"== {pages} pages: changing {CHANGED_PAGES} pages and {CHANGED_IMAGES} images", file=sys.stderr)
            subprocess.run([sys.executable, GENERATOR, os.path.join(folder, "site"), "--seed", str(args.seed),
                            "--change-pages", str(CHANGED_PAGES), "--change-images", str(CHANGED_IMAGES)],
                           check=True, stdout=subprocess.DEVNULL)
            with open(os.path.join(folder, "site", "changed.json")) as stream:
                changed = json.load(stream)
            for tool in tools:
                first = os.path.join(folder, f"{tool.name}-1")
                variants = tool.update_variants()
                for number, (label, how, extra) in enumerate(variants, 1):
                    run_folder = first
                    if len(variants) > 1:
                        # Each way starts from the same first mirror, dates and all.
                        run_folder = os.path.join(folder, f"{tool.name}-update-{number}")
                        shutil.copytree(first, run_folder, symlinks=True)
                    result["update"][label] = update_once(server, tool, url, run_folder, extra, manifest, changed,
                                                          os.path.join(folder, "site", "www"), port)
                    result["update"][label]["how"] = how
    finally:
        server.stop()
    return result


def update_once(server, tool, url, run_folder, extra, manifest, changed, www, port):
    command, env = tool.update(url, run_folder, extra)
    offset = server.log_size()
    print(f"== {tool.name} update: {shlex.join(command)}", file=sys.stderr)
    figures = timed(command, os.path.join(run_folder, "update.log"), env)
    figures["command"] = shlex.join(command)
    entries = server.log_since(offset)
    download = tool.download_folder(run_folder)
    figures.update(classify_update(entries, manifest, changed))
    figures["pages_changed"] = len(changed["pages"])
    figures["images_changed"] = len(changed["images"])
    figures.update(changed_on_disk(download, port, www, manifest, changed))
    figures["links"] = check_links(download)
    return figures


def classify_update(entries, manifest, changed):
    """Requests by method and status, and which files were downloaded again (each counted once)."""
    pages = {p[0] for p in manifest["pages"]}
    images = {i[0] for i in manifest["images"]}
    changed_pages = set(changed["pages"])
    changed_images = set(changed["images"])
    counts = {"requests": len(entries), "get_200": 0, "not_modified": 0, "head": 0}
    fetched = set()
    for method, uri, status in entries:
        if method == "HEAD":
            counts["head"] += 1
        if status == "304":
            counts["not_modified"] += 1
        if method == "GET" and status == "200":
            counts["get_200"] += 1
            # A folder's page is asked for with or without its final slash, or by its index's name.
            if uri + "/" in pages:
                uri += "/"
            elif uri.endswith("/index.html") and uri[:-len("index.html")] in pages:
                uri = uri[:-len("index.html")]
            fetched.add(uri)
    counts["changed_pages"] = len(fetched & changed_pages)
    counts["changed_images"] = len(fetched & changed_images)
    counts["unchanged_pages"] = len(fetched & (pages - changed_pages))
    counts["unchanged_images"] = len(fetched & (images - changed_images))
    counts["other_downloads"] = len(fetched - pages - images)
    return counts


def changed_on_disk(download, port, www, manifest, changed):
    """How many changed pages hold their new paragraph, and changed images their new bytes, in a mirror."""
    root = site_root(download, port)
    pages_found = set()
    images_found = 0
    if root:
        for folder, _, files in os.walk(root):
            for name in files:
                if name.lower().endswith((".png", ".css")):
                    continue
                with open(os.path.join(folder, name), "rb") as stream:
                    for match in REVISED.finditer(stream.read()):
                        pages_found.add(urllib.parse.unquote(match.group(1).decode()))
        for url in changed["images"]:
            local = os.path.join(root, url.lstrip("/"))
            with open(os.path.join(www, url.lstrip("/")), "rb") as stream:
                expected = stream.read()
            if os.path.exists(local):
                with open(local, "rb") as stream:
                    images_found += stream.read() == expected
    return {"pages_on_disk": len(pages_found & set(changed["pages"])), "images_on_disk": images_found}


def summary_line(figures):
    links = figures.get("links") or {}
    share = links.get("share")
    share_text = f"{share * 100:.2f}%" if share is not None else "-"
    return (f"wall {figures['wall']:.2f} s, cpu {figures['cpu']:.2f} s, rss {figures.get('rss_mb', 0):.1f} MB, "
            f"{figures['requests']} requests, {figures['files']} files, links {share_text}, exit {figures['exit']}")


def fmt(value, digits=2):
    return "-" if value is None else f"{value:.{digits}f}"


def figure(runs, key, digits=2, scale=1.0):
    values = [r[key] * scale for r in runs if r.get(key) is not None]
    stats = median_range(values)
    if not stats:
        return None, "-"
    if stats["min"] == stats["max"]:
        return stats["median"], fmt(stats["median"], digits)
    return stats["median"], f"{fmt(stats['median'], digits)} ({fmt(stats['min'], digits)}-{fmt(stats['max'], digits)})"


def report(results, quillfin_note):
    lines = []
    out = lines.append
    for result in results:
        tools = result["tools"]
        out(f"### Site of {result['pages']} pages and {result['images']} images")
        out("")
        have_ours = "quillfin" in tools
        out("| | wget | quillfin | quillfin / wget |")
        out("|---|---|---|---|")
        rows = [("wall time, s", "wall", 2), ("CPU time (user + system), s", "cpu", 2),
                ("peak RSS, MB", "rss_mb", 1), ("requests", "requests", 0), ("files saved", "files", 0)]
        for label, key, digits in rows:
            w, w_text = figure(tools["wget"]["runs"], key, digits)
            if have_ours:
                q, q_text = figure(tools["quillfin"]["runs"], key, digits)
                ratio = fmt(q / w, 2) if q is not None and w else "-"
            else:
                q_text, ratio = "-", "-"
            out(f"| {label} | {w_text} | {q_text} | {ratio} |")
        shares = []
        for name in ("wget", "quillfin"):
            runs = tools.get(name, {}).get("runs", [])
            values = [r["links"]["share"] * 100 for r in runs if r.get("links") and "share" in r["links"]]
            detail = ""
            if values:
                last = runs[-1]["links"]
                detail = f"{fmt(statistics.median(values), 2)}% ({last['resolved']} of {last['links']})"
            shares.append(detail or "-")
        out(f"| saved links that resolve | {shares[0]} | {shares[1]} | |")
        out("")
        update = result.get("update") or {}
        if update:
            any_update = next(iter(update.values()))
            out(f"Update after {any_update['pages_changed']} pages and {any_update['images_changed']} images changed:")
            out("")
            labels = list(update)
            out("| | " + " | ".join(labels) + " |")
            out("|---" * (len(labels) + 1) + "|")

            def row(label, text):
                out(f"| {label} | " + " | ".join(text(update[name]) for name in labels) + " |")

            row("wall time, s", lambda d: fmt(d["wall"]))
            row("requests", lambda d: f"{d['requests']} ({d['get_200']} GET 200, {d['not_modified']} 304, "
                                      f"{d['head']} HEAD)")
            row("changed pages downloaded again", lambda d: f"{d['changed_pages']} of {d['pages_changed']}")
            row("changed images downloaded again", lambda d: f"{d['changed_images']} of {d['images_changed']}")
            row("unchanged pages downloaded again", lambda d: str(d["unchanged_pages"]))
            row("unchanged images downloaded again", lambda d: str(d["unchanged_images"]))
            row("other files downloaded again", lambda d: str(d["other_downloads"]))
            row("changed files on disk after the update",
                lambda d: f"{d['pages_on_disk']} pages, {d['images_on_disk']} images")
            row("saved links that resolve after the update",
                lambda d: f"{d['links']['share'] * 100:.2f}%" if d.get("links") and "share" in d["links"] else "-")
            out("")
            for name in labels:
                out(f"- {name}: {update[name]['how']}")
            out("")
    if len(results) > 1:
        small, large = results[0], results[-1]
        out(f"Growth from {small['pages']} to {large['pages']} pages (median wall time, large / small):")
        out("")
        for name in ("wget", "quillfin"):
            if name in small["tools"] and name in large["tools"]:
                s, _ = figure(small["tools"][name]["runs"], "wall")
                l, _ = figure(large["tools"][name]["runs"], "wall")
                out(f"- {name}: {fmt(l / s if s else None)}x")
        out("")
    if quillfin_note:
        out(quillfin_note)
        out("")
    return "\n".join(lines)


def main(argv):
    parser = argparse.ArgumentParser(description="Mirrors a generated site with wget and quillfin and compares them.")
    parser.add_argument("--pages", type=int, nargs="+", default=[2000], help="site sizes (default 2000)")
    parser.add_argument("--runs", type=int, default=3, help="mirrors per tool and size (default 3)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--quillfin", help="the quillfin program, e.g. build/src/app/quillfin")
    parser.add_argument("--quillfin-args", default="", help="more arguments for every quillfin crawl")
    parser.add_argument("--quillfin-update-args", default="", help="more arguments for quillfin's update crawl")
    parser.add_argument("--no-update", action="store_true", help="leave out the update scenario")
    parser.add_argument("--work", help="work folder (default: a new temporary folder)")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    parser.add_argument("--report", help="also write the report (Markdown) to this file, and every figure to FILE.json")
    args = parser.parse_args(argv)

    nginx_binary = ensure_tool("nginx", "nginx")
    wget_binary = ensure_tool("wget", "wget")
    if not os.path.exists("/usr/bin/time"):
        ensure_tool("time", "time")

    tools = [Wget(wget_binary)]
    note = ""
    if args.quillfin and os.access(args.quillfin, os.X_OK):
        tools.append(Quillfin(os.path.abspath(args.quillfin), shlex.split(args.quillfin_args),
                              shlex.split(args.quillfin_update_args)))
    elif args.quillfin:
        note = f"quillfin: skipped, {args.quillfin} is not an executable program (build it first)."
    else:
        note = "quillfin: skipped, no --quillfin given."
    if note:
        print(note, file=sys.stderr)

    work = args.work or tempfile.mkdtemp(prefix="quillfin-bench-")
    os.makedirs(work, exist_ok=True)
    results = []
    try:
        for pages in args.pages:
            results.append(measure_size(args, pages, tools, nginx_binary, work))
    finally:
        with open(os.path.join(work, "results.json"), "w") as stream:
            json.dump(results, stream, indent=1)
        if args.report:
            shutil.copyfile(os.path.join(work, "results.json"), args.report + ".json")
        if not args.keep and not args.work:
            shutil.rmtree(work, ignore_errors=True)
    machine = f"{os.cpu_count()} processors, load average {os.getloadavg()[0]:.1f} at the end"
    text = f"Machine: {machine}; {args.runs} runs per tool, median (min-max).\n\n" + report(results, note)
    print(text)
    if args.report:
        with open(args.report, "w") as stream:
            stream.write(text + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
