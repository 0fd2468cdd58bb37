#!/usr/bin/python3
"""Tests of tests/support/check_links.py, the saved-link checker of the crawl's
end-to-end tests: hand-made download folders with known good and broken links."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "check_links.py")
HOST = "127.0.0.1:8080"

# A mirror of one host in the layout wget uses ("host:port" folder). Every link
# form the checker reads appears at least once resolving and once not.
SITE = {
    "index.html": """<!DOCTYPE html><html><head>
<meta http-equiv="refresh" content="30; URL='a/page.html'">
<link rel="stylesheet" href="css/site.css">
<style>@import url("css/base.css"); .x { background: url(img/missing-in-style.png) }</style>
<script src="js/app.js"></script>
<script>document.write('<a href="in-script.html">');</script>
</head><body>
<!-- <a href="in-comment.html">old</a> -->
<a href="a/page.html">a</a> <a href="a/">folder</a> <a href="a">folder, no slash</a>
<a href="./a/page.html#part">fragment</a> <a href="a/page.html?x=1">query</a>
<a href="a/#part">folder and fragment</a> <a href="./#top">this folder</a> <a href="article#part">page and fragment</a>
<a href="%61/page.html">escaped</a> <a href="&#97;/page.html">entity</a>
<a href="list.php%3Fpage=2.html">saved query page</a> <a href="article">suffix-less page</a>
<a href=" a/page.html
">spaces and a line break</a>
<img src="img/p.png" srcset="img/p.png 1x,img/2x.png 2x, img/gone.png 3x">
<div style="background: url('img/bg.png')"></div>
<a href="missing.html">missing</a> <a href="a/b/">folder without index</a>
<a href="../../outside.html">outside</a> <a href="/a/page.html">root-relative</a>
<a href="http://127.0.0.1:8080/a/page.html">absolute, this host</a>
<a href="file:///etc/hostname">file</a>
<a href="https://example.org/x">off-site</a> <a href="//cdn.example.net/lib.js">off-site</a>
<a href="http://127.0.0.1:9999/other-port.html">another port</a>
<a href="#top">top</a> <a href="mailto:a@example.org">mail</a>
<a href="javascript:void(0)">js</a> <img src="data:image/png;base64,AAAA"> <a href="">self</a>
</body></html>""",
    "a/Index.html": '<html><body><a href="page.html">page</a></body></html>',
    "a/page.html": '<html><body><a href="../index.html">home</a><img src=../img/p.png></body></html>',
    "a/based.html": ('<html><head><base href="../img/"></head><body>'
                     '<img src="p.png"><img src="nothere.png"><a href="#x">x</a></body></html>'),
    "a/b/x.png": "",
    "img/p.png": "",
    "img/2x.png": "",
    "img/bg.png": "",
    "js/app.js": "document.write('<a href=\"never-read.html\">');",
    "css/site.css": '@import "base.css";\n@import url( base.css );\n/* url(in-comment.png) */\n'
                    'b { background: url(../img/bg.png) }\ni { background: url("missing.png") }\n'
                    'u { background: url( ../img/bg.png ) }\nq { background: url( "../img/p.png" ) }\n'
                    'v { background: url(\n gone.png\t) }\n',
    "css/base.css": "p { color: red }",
    "list.php?page=2.html": '<html><body><a href="index.html">home</a></body></html>',
    "article": '<!DOCTYPE html>\n<html><body><a href="a/page.html">a</a><a href="nowhere">x</a></body></html>',
}

# (file, link, reason) of every link that must not resolve.
BROKEN = {
    ("index.html", "img/missing-in-style.png", "missing"),
    ("index.html", "img/gone.png", "missing"),
    ("index.html", "missing.html", "missing"),
    # Offline a folder opens as a listing, never its index file.
    ("index.html", "a/", "folder"),
    ("index.html", "a", "folder"),
    ("index.html", "a/#part", "folder"),
    ("index.html", "./#top", "folder"),
    ("index.html", "a/b/", "folder"),
    ("index.html", "../../outside.html", "outside the folder"),
    ("index.html", "/a/page.html", "outside the folder"),
    ("index.html", "http://127.0.0.1:8080/a/page.html", "absolute link to a mirrored host"),
    ("index.html", "file:///etc/hostname", "absolute file link"),
    ("a/based.html", "nothere.png", "missing"),
    ("css/site.css", "missing.png", "missing"),
    ("css/site.css", "gone.png", "missing"),
    ("article", "nowhere", "missing"),
}
RESOLVED = {
    # the refresh, 2 style sheets, the script, 9 links, an image, srcset's 2, the style attribute
    "index.html": 17,
    "a/Index.html": 1,
    "a/page.html": 2,
    "a/based.html": 1,
    "css/site.css": 5,
    "list.php?page=2.html": 1,
    "article": 1,
}
OFFSITE = {"https://example.org/x", "//cdn.example.net/lib.js", "http://127.0.0.1:9999/other-port.html"}
SKIPPED = {"fragment": 2, "mailto": 1, "javascript": 1, "data": 1, "empty": 1}


def make_site(root, files):
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as stream:
            stream.write(text)


def run_checker(*args):
    return subprocess.run([sys.executable, CHECKER, *args], capture_output=True, text=True)


class CheckLinksTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        self.addCleanup(self.folder.cleanup)

    def test_counts_good_and_broken_links_of_every_form(self):
        make_site(os.path.join(self.root, HOST), SITE)
        result = run_checker(self.root, "--json")
        self.assertEqual(result.returncode, 1, result.stderr)
        report = json.loads(result.stdout)
        broken = {(b["file"].split("/", 1)[1], b["link"].strip(), b["reason"]) for b in report["broken_links"]}
        self.assertEqual(broken, BROKEN)
        self.assertEqual(report["resolved"], sum(RESOLVED.values()))
        self.assertEqual(report["broken"], len(BROKEN))
        self.assertEqual(report["links"], report["resolved"] + report["broken"])
        self.assertAlmostEqual(report["share"], report["resolved"] / report["links"])
        self.assertEqual({o["link"] for o in report["offsite_links"]}, OFFSITE)
        self.assertEqual(report["skipped"], SKIPPED)
        self.assertEqual((report["html_files"], report["css_files"]), (6, 2))
        self.assertIn(f"check_links: {report['resolved']} of {report['links']} links resolve", result.stderr)

    def test_mirrored_hosts_come_from_the_option_or_the_top_folders(self):
        make_site(os.path.join(self.root, HOST), {"index.html": '<a href="http://127.0.0.1:9999/x.html">x</a>'})
        cases = [
            ([], 0),  # the folder names 127.0.0.1:8080 only: port 9999 is another site
            (["--base-url-host", "127.0.0.1"], 1),  # a host without a port stands for every port
            (["--base-url-host", "example.org,127.0.0.1:9999"], 1),
            (["--base-url-host", "127.0.0.1:8080"], 0),
        ]
        for options, broken in cases:
            with self.subTest(options=options):
                report = json.loads(run_checker(self.root, "--json", *options).stdout)
                self.assertEqual((report["broken"], report["offsite"]), (broken, 1 - broken))

    def test_a_whole_mirror_passes_and_the_summary_lists_what_breaks(self):
        make_site(self.root, {"index.html": '<a href="a/index.html">a</a><img src="i.png">', "a/index.html": "<p>",
                              "i.png": ""})
        result = run_checker(self.root)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout.splitlines(),
                         ["check_links: 2 of 2 links resolve (100.00%) in 2 HTML and 0 CSS files; "
                          "0 broken, 0 off-site, 0 skipped"])
        os.remove(os.path.join(self.root, "i.png"))
        result = run_checker(self.root)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.splitlines()[1], "index.html: i.png -> i.png (missing)")

    def test_many_files_are_checked_in_parallel_with_the_same_result(self):
        files = {f"p{i}.html": f'<a href="p{(i + 1) % 600}.html">n</a><a href="q{i}.html">m</a>' for i in range(600)}
        make_site(self.root, files)
        reports = [json.loads(run_checker(self.root, "--json", "--jobs", jobs).stdout) for jobs in ("1", "4")]
        self.assertEqual(reports[0], reports[1])
        self.assertEqual((reports[0]["resolved"], reports[0]["broken"]), (600, 600))

    def test_a_missing_folder_is_a_usage_error(self):
        result = run_checker(os.path.join(self.root, "nothing-here"))
        self.assertEqual(result.returncode, 2)
        self.assertIn("not a folder", result.stderr)


if __name__ == "__main__":
    unittest.main()
