#!/usr/bin/python3
"""Checks that the links of a downloaded site work offline.

Usage: check_links.py FOLDER [--base-url-host HOST[:PORT]]... [--json]
                      [--show N] [--jobs N]

Walks every saved HTML and CSS file under FOLDER (a download folder), takes
every link out of it and says whether the link leads to a file on disk, the
way a browser opening the saved page would follow it:

  HTML   href (any element; <base href> is honoured), src, srcset, poster,
         background, <object data>, <meta http-equiv="refresh" content>,
         url() and @import in style="..." attributes and <style> elements
  CSS    url() and @import

Each link is resolved relative to the file that holds it (or its <base>);
percent escapes are decoded, and a query or fragment is dropped, as a browser
does for a file on disk ("page#part" is checked as "page", "../#part" as
"../"). A link to a folder (a final "/", or a name that is a folder on disk)
does not resolve: a browser shows a folder listing there, never its index
file. A link that leaves FOLDER, root-relative ones included, does not resolve.

Not checked, and counted apart: fragment-only links ("#top"), empty links,
javascript:, mailto:, data:, tel: and other non-web schemes ("skipped"), and
absolute http(s) links to hosts that were not mirrored ("off-site"). An
absolute link to a mirrored host is checked and never resolves: offline it
would go to the network, so the page was not rewritten for reading offline.
Nor does a file: link (it breaks when the folder moves).
The mirrored hosts are the --base-url-host values (repeatable or comma
separated; without a port they match every port), else the names of FOLDER's
top-level folders ("127.0.0.1", "127.0.0.1:8080").

HTML files are those named .html, .htm, .xhtml or .shtml, and files of any
other name (suffix-less pages, "page.php?id=3") whose first bytes look like
HTML; CSS files are named .css. Images and other media are never read.

Output: one summary line ("check_links: R of N links resolve (P%) ..."), then
up to --show broken links (20 by default), one a line as
"FILE: LINK -> TARGET (REASON)". With --json the standard output holds one
JSON object instead (the summary line goes to standard error) with the keys
folder, html_files, css_files, links, resolved, broken, share (resolved/links,
1.0 when there are no links), offsite, skipped (counts by kind),
broken_links (file, link, target, reason; paths relative to FOLDER) and
offsite_links (file, link).

Exit status: 0 when every checked link resolves, 1 when any does not, 2 when
FOLDER cannot be read or the arguments are wrong.
"""

import argparse
import concurrent.futures
import html.parser
import json
import multiprocessing
import os
import re
import sys
import urllib.parse

HTML_SUFFIXES = (".html", ".htm", ".xhtml", ".shtml")
# Never read in search of HTML: the media and archives a site holds.
MEDIA_SUFFIXES = frozenset(
    ".png .jpg .jpeg .gif .webp .svg .ico .bmp .tif .tiff .avif .pdf .zip .gz .tgz .bz2 .xz .7z"
    " .mp3 .mp4 .m4a .m4v .mov .avi .webm .ogg .ogv .wav .flac .woff .woff2 .ttf .otf .eot"
    " .js .mjs .json .xml .txt .csv .dmg .exe .iso .orig .webloc".split())
SKIPPED_SCHEMES = frozenset(
    ("javascript", "mailto", "data", "tel", "about", "blob", "ftp", "news", "irc", "sms"))

CSS_COMMENT = re.compile(r"/\*.*?\*/", re.S)
CSS_URL = re.compile(r"""url\(\s*(?:"([^"]*)"|'([^']*)'|([^)"'\s]*))\s*\)""", re.I)
CSS_IMPORT = re.compile(r"""@import\s+(?:"([^"]*)"|'([^']*)')""", re.I)
SCHEME = re.compile(r"([a-zA-Z][a-zA-Z0-9+.-]*):")
# Browsers drop tabs and line breaks anywhere in a URL and trim the spaces round it.
URL_NOISE = re.compile(r"[\t\n\r]")
REFRESH_URL = re.compile(r"""^\s*[\d.]*\s*[;,]?\s*(?:url\s*=\s*)?(.*)$""", re.I | re.S)
HTML_SNIFF = re.compile(rb"<(?:!doctype\s+html|html|head|body)[\s>]", re.I)

# Comments, and elements whose text is not HTML, with their start tags.
_TAG_BODY = r"""[^>"']*(?:(?:"[^"]*"|'[^']*')[^>"']*)*"""
NOT_HTML = re.compile(
    r"<!--.*?(?:-->|\Z)"
    r"|(?P<start><(?P<name>script|style)\b" + _TAG_BODY + r">)(?P<text>.*?)(?:</(?P=name)\s*>|\Z)",
    re.S | re.I)
# A start tag that holds one of the attributes LinkParser reads (a quoted value may hold ">").
LINK_TAG = re.compile(
    r"<[a-zA-Z](?=(?:[^>\"']|\"[^\"]*\"|'[^']*')*?[\s\"'/](?:href|src|srcset|style|background|poster|data|content)\s*=)"
    + _TAG_BODY + r">", re.I)

# Attributes that hold one URL, on any element (href is handled apart for <base>).
URL_ATTRIBUTES = frozenset(("href", "src", "poster", "background"))


def css_links(text):
    """The URLs named by url() and @import in a style sheet's text."""
    text = CSS_COMMENT.sub("", text)
    found = [a or b or c for a, b, c in CSS_URL.findall(text)]
    found += [a or b for a, b in CSS_IMPORT.findall(text)]
    return found


def srcset_links(value):
    """The URLs of a srcset value: candidates split on commas, each a URL and descriptors."""
    found = []
    i, n = 0, len(value)
    while i < n:
        while i < n and (value[i].isspace() or value[i] == ","):
            i += 1
        start = i
        while i < n and not value[i].isspace():
            i += 1
        url = value[start:i]
        # A URL directly followed by a comma has no descriptors; the comma is not part of it.
        stripped = url.rstrip(",")
        if stripped != url:
            url = stripped
        else:
            while i < n and value[i] != ",":
                i += 1
        if url:
            found.append(url)
    return found


class LinkParser(html.parser.HTMLParser):
    """Collects the links of start tags, and the first <base href>."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links = []
        self.base = None

    def handle_starttag(self, tag, attrs):
        links = self.links
        for name, value in attrs:
            if value is None:
                continue
            if name in URL_ATTRIBUTES:
                if tag == "base" and name == "href":
                    if self.base is None:
                        self.base = value
                    continue
                links.append(value)
            elif name == "srcset":
                links.extend(srcset_links(value))
            elif name == "style":
                links.extend(css_links(value))
            elif name == "data" and tag == "object":
                links.append(value)
        if tag == "meta":
            values = {name: value for name, value in attrs}
            if (values.get("http-equiv") or "").lower() == "refresh" and values.get("content"):
                match = REFRESH_URL.match(values["content"])
                url = match.group(1).strip().strip("'\"") if match else ""
                if url:
                    links.append(url)


def html_links(text):
    """(links, base href or None) of an HTML document.

    The text between tags, end tags and tags without a link attribute are of no
    interest, and html.parser spends most of its time on them: regular
    expressions take out comments, scripts' text and style elements (read as
    CSS) and find the start tags that may hold a link; the parser reads only those.
    """
    style_links = []

    def outside(match):
        start = match.group("start")
        if start is None:
            return ""  # a comment
        if match.group("name").lower() == "style":
            style_links.extend(css_links(match.group("text")))
        # The start tag stays (<script src>), renamed: the parser would read all that
        # follows an open script as its text.
        return "<x-" + start[1:]

    tags = LINK_TAG.findall(NOT_HTML.sub(outside, text))
    parser = LinkParser()
    try:
        parser.feed("".join(tags))
        parser.close()
    except Exception:  # html.parser copes with nearly anything; keep what it found
        pass
    return parser.links + style_links, parser.base


class Checker:
    """Resolves links against the files found under the root folder."""

    def __init__(self, root, hosts):
        self.root = root
        self.hosts = hosts  # set of "host" (any port) and "host:port" entries
        self.files = set()
        self.dirs = set()
        self.pages = []  # (path, "html" | "css")
        self.cache = {}

    def walk(self):
        stack = [self.root]
        self.dirs.add(self.root)
        while stack:
            folder = stack.pop()
            with os.scandir(folder) as entries:
                for entry in entries:
                    path = entry.path
                    if entry.is_dir(follow_symlinks=False):
                        self.dirs.add(path)
                        stack.append(path)
                        continue
                    self.files.add(path)
                    if entry.is_symlink():
                        # An alias of a saved file (the site's alias of its start
                        # page): the file is checked where it is.
                        continue
                    name = entry.name
                    lower = name.lower()
                    if lower.endswith(HTML_SUFFIXES):
                        self.pages.append((path, "html"))
                    elif lower.endswith(".css"):
                        self.pages.append((path, "css"))
                    elif os.path.splitext(lower)[1] not in MEDIA_SUFFIXES and entry.is_file():
                        if sniff_html(path):
                            self.pages.append((path, "html"))
        self.pages.sort()

    def is_mirrored(self, netloc):
        netloc = netloc.lower().rsplit("@", 1)[-1]
        host = netloc.rsplit(":", 1)[0] if not netloc.endswith("]") else netloc
        return netloc in self.hosts or host in self.hosts

    def resolve(self, folder, link):
        """(kind, target, reason): kind is "ok", "broken", "offsite" or a skipped kind."""
        key = (folder, link)
        hit = self.cache.get(key)
        if hit is not None:
            return hit
        result = self._resolve(folder, link)
        self.cache[key] = result
        return result

    def _resolve(self, folder, link):
        url = URL_NOISE.sub("", link).strip()
        if not url:
            return ("empty", None, None)
        if url[0] == "#":
            return ("fragment", None, None)
        scheme = SCHEME.match(url)
        if url.startswith("//"):
            url = "http:" + url
            scheme = SCHEME.match(url)
        if scheme:
            name = scheme.group(1).lower()
            if name in ("http", "https"):
                netloc = urllib.parse.urlsplit(url).netloc
                if self.is_mirrored(netloc):
                    return ("broken", None, "absolute link to a mirrored host")
                return ("offsite", None, None)
            if name == "file":
                # Works on this machine only, and only while the folder stays where it is.
                return ("broken", None, "absolute file link")
            return (name if name in SKIPPED_SCHEMES else "other", None, None)
        path = url.split("#", 1)[0]
        folder_link = path.split("?", 1)[0]
        if not folder_link:
            # Only a query: a browser opens the page itself again.
            return ("ok", None, None)
        decoded = urllib.parse.unquote(folder_link, errors="surrogateescape")
        target = os.path.normpath(os.path.join(folder, decoded))
        inside = target == self.root or target.startswith(self.root + os.sep)
        if not inside:
            return ("broken", target, "outside the folder")
        if target in self.dirs or decoded.endswith("/") or target == self.root:
            # Offline a folder opens as a listing, whatever it holds.
            if target in self.dirs:
                return ("broken", target, "folder")
            return ("broken", target, "missing folder")
        if target in self.files:
            return ("ok", None, None)
        return ("broken", target, "missing")

    def check_file(self, item):
        """Counts and problems of one saved file."""
        path, kind = item
        try:
            with open(path, "rb") as stream:
                data = stream.read()
        except OSError as error:
            return (path, kind, {"unreadable": 1}, [(path, "", None, str(error))], [])
        text = data.decode("utf-8", errors="surrogateescape")
        folder = os.path.dirname(path)
        base_url = None
        if kind == "css":
            links = css_links(text)
        else:
            links, base = html_links(text)
            if base:
                base = URL_NOISE.sub("", base).strip()
                if SCHEME.match(base) or base.startswith("//"):
                    base_url = base
                elif base:
                    base_path = urllib.parse.unquote(base.split("#")[0].split("?")[0])
                    joined = os.path.normpath(os.path.join(folder, base_path))
                    folder = joined if base_path.endswith("/") else os.path.dirname(joined)
        counts = {}
        broken = []
        offsite = []
        for link in links:
            if base_url and not SCHEME.match(URL_NOISE.sub("", link).strip()):
                stripped = URL_NOISE.sub("", link).strip()
                if stripped and stripped[0] != "#":
                    link = urllib.parse.urljoin(base_url, stripped)
            result, target, reason = self.resolve(folder, link)
            counts[result] = counts.get(result, 0) + 1
            if result == "broken":
                broken.append((path, link, target, reason))
            elif result == "offsite":
                offsite.append((path, link))
        return (path, kind, counts, broken, offsite)


def sniff_html(path):
    try:
        with open(path, "rb") as stream:
            head = stream.read(1024)
    except OSError:
        return False
    return HTML_SNIFF.search(head) is not None


_checker = None  # the worker processes' copy, inherited through fork


def _check_in_worker(items):
    return [_checker.check_file(item) for item in items]


def run_checks(checker, jobs):
    items = checker.pages
    if jobs <= 1 or len(items) < 400:
        return [checker.check_file(item) for item in items]
    global _checker
    _checker = checker
    size = max(50, len(items) // (jobs * 8))
    chunks = [items[i:i + size] for i in range(0, len(items), size)]
    context = multiprocessing.get_context("fork")
    results = []
    with concurrent.futures.ProcessPoolExecutor(jobs, mp_context=context) as pool:
        for part in pool.map(_check_in_worker, chunks):
            results.extend(part)
    return results


def default_hosts(root):
    hosts = set()
    with os.scandir(root) as entries:
        for entry in entries:
            if entry.is_dir(follow_symlinks=False):
                hosts.add(entry.name.lower())
    return hosts


def parse_hosts(values):
    hosts = set()
    for value in values:
        for part in value.split(","):
            part = part.strip().lower()
            if part:
                hosts.add(part)
    return hosts


def main(argv):
    parser = argparse.ArgumentParser(
        description="Checks that the links of a downloaded site lead to files on disk.")
    parser.add_argument("folder", help="the download folder")
    parser.add_argument("--base-url-host", action="append", default=[], metavar="HOST[:PORT]",
                        help="a mirrored host (repeatable); default: FOLDER's top-level folder names")
    parser.add_argument("--json", action="store_true", help="print the results as JSON")
    parser.add_argument("--show", type=int, default=20, metavar="N",
                        help="broken links listed after the summary (default 20, -1 for all)")
    parser.add_argument("--jobs", type=int, default=min(os.cpu_count() or 1, 8), metavar="N",
                        help="processes that read files (default: the processors, at most 8)")
    args = parser.parse_args(argv)
    # Names that are not UTF-8 come back as they are on disk, escaped, never as an error.
    sys.stdout.reconfigure(errors="backslashreplace")
    sys.stderr.reconfigure(errors="backslashreplace")

    root = os.path.abspath(args.folder)
    if not os.path.isdir(root):
        print(f"check_links: {args.folder}: not a folder", file=sys.stderr)
        return 2
    try:
        hosts = parse_hosts(args.base_url_host) if args.base_url_host else default_hosts(root)
        checker = Checker(root, hosts)
        checker.walk()
    except OSError as error:
        print(f"check_links: {error}", file=sys.stderr)
        return 2

    results = run_checks(checker, args.jobs)
    counts = {}
    broken = []
    offsite = []
    html_files = css_files = 0
    for path, kind, file_counts, file_broken, file_offsite in results:
        if kind == "html":
            html_files += 1
        else:
            css_files += 1
        for key, value in file_counts.items():
            counts[key] = counts.get(key, 0) + value
        broken.extend(file_broken)
        offsite.extend(file_offsite)

    resolved = counts.pop("ok", 0)
    broken_count = counts.pop("broken", 0) + counts.pop("unreadable", 0)
    offsite_count = counts.pop("offsite", 0)
    links = resolved + broken_count
    share = resolved / links if links else 1.0
    skipped = sum(counts.values())

    def relative(path):
        return os.path.relpath(path, root) if path else None

    summary = (f"check_links: {resolved} of {links} links resolve ({share * 100:.2f}%) in "
               f"{html_files} HTML and {css_files} CSS files; {broken_count} broken, "
               f"{offsite_count} off-site, {skipped} skipped")
    if args.json:
        print(summary, file=sys.stderr)
        document = {
            "folder": root,
            "html_files": html_files,
            "css_files": css_files,
            "links": links,
            "resolved": resolved,
            "broken": broken_count,
            "share": share,
            "offsite": offsite_count,
            "skipped": dict(sorted(counts.items())),
            "broken_links": [
                {"file": relative(path), "link": link, "target": relative(target), "reason": reason}
                for path, link, target, reason in broken
            ],
            "offsite_links": [{"file": relative(path), "link": link} for path, link in offsite],
        }
        json.dump(document, sys.stdout, indent=1)
        sys.stdout.write("\n")
    else:
        print(summary)
        shown = broken if args.show < 0 else broken[:args.show]
        for path, link, target, reason in shown:
            print(f"{relative(path)}: {link} -> {relative(target) or '-'} ({reason})")
        if len(shown) < len(broken):
            print(f"... and {len(broken) - len(shown)} more")
    return 0 if broken_count == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
