#!/usr/bin/python3
"""Generates the benchmark site, or changes some of its files for an update crawl.

Usage: generate.py OUT [--pages N] [--seed S] [--base-url URL] [--images N]
       generate.py OUT --change-pages N --change-images N [--seed S]

The first form writes a new site into OUT (emptied first): the document root
OUT/www and OUT/manifest.json, which lists every page and image with its URL
path and file. The same arguments always give the same files, byte for byte,
with the same modification times (Last-Modified); --base-url is written into
the absolute links, so generate after the server's port is known.

The site (N pages, 2,000 by default) has the shape of a documentation site:
a home page, sections /sNN/ and topics /sNN/tNN/, each folder with an
index.html, and in each topic pages of three kinds: pNNNN.html, suffix-less
pages (article-NNNN, served as text/html) and query pages (view?id=NNNN,
served from OUT/www/_q/<path>/<query>.html by the server's rewrite), plus
paged lists at /list.php?page=K&sort=asc. Every page holds 20 to 50 links:
relative, root-relative and absolute ones, folder links with and without the
final slash (the server redirects the latter), query links, a fragment, a
mailto: and a javascript: link and now and then an off-site one (to a host
under .invalid, never reached). Pages link a site style sheet (which imports
another) and their section's, and show images through <img src>, srcset and
style="background: url(...)"; the style sheets name images through url().
About one image for every seven pages (--images), each a small PNG.

Links a saved copy must get right offline come too: fragments on folder
links and suffix-less pages ("../#part2", "article-12#part1"), and the folder
/x/ (linked from the home page) of awkward cases: a redirect (/moved.html,
the server's 301) and a META refresh to pages in other folders, names the
server decodes into other names ("odd/%2e%2e/dots.html", "odd/a%2fb.html"), a
name longer than a file name may be, style sheets and scripts with a query
("style.css?v=1"), a script named "_sphinx_javascript_frameworks_compat.js" and
a style sheet whose url() and @import are written between blanks. They are
listed in the manifest under "extras" (the redirect under "redirects").

The second form changes an existing site as a site's authors would: N pages
get a new paragraph and N images new pixels, all with the current time as
their modification time. It picks them with the seed, prints their URL paths
(one a line, pages first) and writes them to OUT/changed.json.
"""

import argparse
import json
import os
import posixpath
import random
import shutil
import struct
import sys
import time
import zlib
import urllib.parse

# Every generated file gets this time plus its own index in seconds, so the
# server's Last-Modified is the same at each generation.
BASE_TIME = 1704067200  # 2024-01-01 00:00:00 UTC

WORDS = (
    "site mirror archive offline crawl page folder index link image style sheet query server "
    "request response header cache update change date time level depth host path file name "
    "document section topic article reference guide manual chapter note table list figure "
    "example detail summary overview history method result value option setting default "
    "network transfer download upload connection session cookie filter pattern suffix prefix "
    "the a of to and in for with on at by from as is are was be this that these those it").split()


def png_bytes(rng, width, height):
    """A valid PNG of noise: it barely compresses, as photographs do."""
    raw = bytearray()
    row_bytes = width * 3
    for _ in range(height):
        raw.append(0)
        raw += rng.randbytes(row_bytes)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 6))
            + chunk(b"IEND", b""))


def sentence(rng, count):
    words = [rng.choice(WORDS) for _ in range(count)]
    words[0] = words[0].capitalize()
    return " ".join(words) + "."


def folder_of(url):
    """The folder part of a URL path (query dropped), ending in "/"."""
    path = url.split("?", 1)[0]
    return path[:path.rfind("/") + 1]


def relative_link(source, target):
    """target (a URL path, maybe with a query) written relative to the page source."""
    path, _, query = target.partition("?")
    base = folder_of(source)
    if path.endswith("/"):
        rel = posixpath.relpath(path, base) if path != base else "."
        rel = "./" if rel == "." else rel + "/"
    else:
        folder, name = path.rsplit("/", 1)
        rel_folder = posixpath.relpath(folder + "/", base)
        rel = name if rel_folder == "." else rel_folder + "/" + name
    return rel + ("?" + query if query else "")


class Site:
    def __init__(self, pages, seed, base_url, images):
        self.rng = random.Random(seed)
        # Fragments draw from their own generator: the rest of the site stays as it was.
        self.fragment_rng = random.Random(seed * 31 + 7)
        self.count = pages
        self.base_url = base_url.rstrip("/")
        self.image_count = images
        self.pages = []  # dicts: url, file, kind, section, topic
        self.images = []  # dicts: url, file, width, height
        self.styles = []  # dicts: url, file, text

    def plan(self):
        rng = self.rng
        sections = max(2, round((self.count / 10) ** 0.5))
        topics = max(1, round(self.count / (sections * 12)))
        self.pages.append({"url": "/", "file": "index.html", "kind": "index", "section": None, "topic": None})
        folders = []
        for s in range(1, sections + 1):
            section = f"/s{s:02d}/"
            self.pages.append({"url": section, "file": section[1:] + "index.html", "kind": "index",
                               "section": s, "topic": None})
            for t in range(1, topics + 1):
                topic = f"{section}t{t:02d}/"
                self.pages.append({"url": topic, "file": topic[1:] + "index.html", "kind": "index",
                                   "section": s, "topic": t})
                folders.append((s, t, topic))
        lists = max(2, self.count // 400)
        for k in range(1, lists + 1):
            self.pages.append({"url": f"/list.php?page={k}&sort=asc", "file": f"_q/list.php/page={k}&sort=asc.html",
                               "kind": "query", "section": None, "topic": None})
        number = 0
        while len(self.pages) < self.count:
            s, t, topic = folders[number % len(folders)]
            number += 1
            roll = rng.random()
            if roll < 0.70:
                url, file, kind = f"{topic}p{number:05d}.html", f"{topic[1:]}p{number:05d}.html", "html"
            elif roll < 0.85:
                url, file, kind = f"{topic}article-{number:05d}", f"{topic[1:]}article-{number:05d}", "suffixless"
            else:
                url, file, kind = f"{topic}view?id={number}", f"_q{topic}view/id={number}.html", "query"
            self.pages.append({"url": url, "file": file, "kind": kind, "section": s, "topic": t})

        for i in range(self.image_count):
            if i % 5 < 3 or sections == 0:
                folder = "/img/"
            else:
                folder = f"/s{(i % sections) + 1:02d}/img/"
            width, height = rng.randint(16, 96), rng.randint(16, 96)
            url = f"{folder}i{i:05d}.png"
            self.images.append({"url": url, "file": url[1:], "width": width, "height": height})

        # Style sheets: the site's two, then one for each section; each names a few images.
        per_sheet = max(2, len(self.images) // (sections * 4 + 4))
        cursor = 0

        def take(n):
            nonlocal cursor
            chosen = [self.images[(cursor + j) % len(self.images)]["url"] for j in range(n)]
            cursor += n
            return chosen

        base_css = "\n".join(f".b{j} {{ background: url(\"{relative_link('/css/base.css', u)}\") no-repeat; }}"
                             for j, u in enumerate(take(per_sheet)))
        self.styles.append({"url": "/css/base.css", "file": "css/base.css",
                            "text": f"/* base */\nbody {{ margin: 0; }}\n{base_css}\n"})
        site_rules = "\n".join(f".s{j} {{ background-image: url({relative_link('/css/site.css', u)}); }}"
                               for j, u in enumerate(take(per_sheet)))
        self.styles.append({"url": "/css/site.css", "file": "css/site.css",
                            "text": f"@import \"base.css\";\n/* url(not-a-link.png) */\n{site_rules}\n"})
        for s in range(1, sections + 1):
            sheet = f"/s{s:02d}/section.css"
            rules = "\n".join(f".x{j} {{ background: url('{relative_link(sheet, u)}'); }}"
                              for j, u in enumerate(take(per_sheet)))
            self.styles.append({"url": sheet, "file": sheet[1:], "text": f"h1 {{ color: #335; }}\n{rules}\n"})
        self.image_cursor = cursor

    def write_link(self, source, target, folder_slash=True):
        """One link to target from source, in one of the forms sites use."""
        rng = self.rng
        roll = rng.random()
        if target.endswith("/") and target != "/" and not folder_slash:
            target = target[:-1]  # the server answers with a redirect to the folder
            return target if roll < 0.5 else self.base_url + target
        if roll < 0.55:
            return relative_link(source, target)
        if roll < 0.8:
            return target
        return self.base_url + target

    def page_html(self, index, page):
        rng = self.rng
        url = page["url"]
        title = f"{page['kind'].capitalize()} {index}: {sentence(rng, 4)[:-1]}"
        by_topic = self.by_topic.get((page["section"], page["topic"]), [])
        body = []
        links = []

        def anchor(target, text=None, folder_slash=True):
            href = self.write_link(url, target, folder_slash).replace("&", "&amp;")
            # Now and then a place in the page linked: on a folder, a suffix-less page or a page.
            if "?" not in href and self.fragment_rng.random() < 0.08:
                href += f"#part{self.fragment_rng.randrange(4)}"
            links.append(f'<a href="{href}">{text or sentence(rng, 2)[:-1]}</a>')

        # Navigation: home, the section and the topic.
        anchor("/", "Home")
        if url == "/":
            links.append('<a href="x/">Awkward links</a>')
        if page["section"] is not None:
            anchor(f"/s{page['section']:02d}/", "Section")
            if page["topic"] is not None:
                anchor(f"/s{page['section']:02d}/t{page['topic']:02d}/", "Topic")
        # A folder's index lists what is under it.
        for child in self.children.get(url, []):
            anchor(child)
        wanted = rng.randint(20, 50)
        while len(links) < wanted - 4:
            if by_topic and rng.random() < 0.5:
                target = rng.choice(by_topic)
            else:
                target = self.pages[rng.randrange(len(self.pages))]["url"]
            anchor(target, folder_slash=rng.random() > 0.1)
        links.append('<a href="#top">Top</a>')
        links.append('<a href="mailto:editor@example.invalid">Write to us</a>')
        links.append('<a href="javascript:void(0)">Print</a>')
        if rng.random() < 0.2:
            links.append(f'<a href="http://elsewhere.invalid/{rng.randrange(100)}.html">Elsewhere</a>')

        images = []
        for _ in range(rng.randint(0, 2)):
            image = self.images[rng.randrange(len(self.images))]
            src = self.write_link(url, image["url"])
            images.append(f'<img src="{src}" width="{image["width"]}" height="{image["height"]}" alt="">')
        # Every image is shown by some page or style sheet: the pages take the rest in turn.
        if self.image_cursor < len(self.images):
            image = self.images[self.image_cursor]
            self.image_cursor += 1
            src = relative_link(url, image["url"])
            if rng.random() < 0.5:
                second = self.images[rng.randrange(len(self.images))]
                images.append(f'<img src="{src}" srcset="{src} 1x, {self.write_link(url, second["url"])} 2x" alt="">')
            else:
                images.append(f'<div style="background: url(\'{src}\') no-repeat; height: 20px"></div>')

        rng.shuffle(links)
        paragraphs = []
        position = 0
        while position < len(links):
            step = rng.randint(3, 8)
            words = " ".join(links[position:position + step])
            paragraphs.append(f"<p>{sentence(rng, rng.randint(12, 40))} {words} {sentence(rng, rng.randint(8, 30))}</p>")
            position += step
        sheets = [relative_link(url, "/css/site.css") if rng.random() < 0.5 else "/css/site.css"]
        if page["section"] is not None:
            sheets.append(relative_link(url, f"/s{page['section']:02d}/section.css"))
        head = "".join(f'<link rel="stylesheet" href="{s}">' for s in sheets)
        body.append(f'<h1 id="top">{title}</h1>')
        body.extend(paragraphs[:2])
        body.extend(images)
        body.extend(paragraphs[2:])
        return (f'<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8"><title>{title}</title>'
                f'{head}</head>\n<body>\n' + "\n".join(body) + "\n</body></html>\n")

    def extras(self):
        """The files of /x/, the folder of awkward links, by their path under the document root."""
        topic_page = next(p["url"] for p in self.pages if p["kind"] == "html")
        suffixless = next(p["url"] for p in self.pages if p["kind"] == "suffixless")
        self.moved_target = topic_page  # the server's 301 for /moved.html (nginx.conf.in)
        image = self.images[0]["url"]
        long_name = "n" * 300 + ".html"
        index = f"""<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Awkward links</title>
<link rel="stylesheet" href="static/style.css?v=1"><link rel="stylesheet" href="static/plain.css">
<script src="static/_sphinx_javascript_frameworks_compat.js"></script><script src="static/app.js?v=2"></script>
</head>
<body id="top"><h1>Awkward links</h1>
<p><a href="../#part0">Home, part 0</a> <a href="./#top">This folder</a> <a href="../s01/#part1">A section</a>
<a href="{relative_link('/x/', suffixless)}#part1">A suffix-less page, part 1</a></p>
<p><a href="../moved.html">Moved</a> <a href="refresh.html">Refreshed</a></p>
<p><a href="odd/%2e%2e/dots.html">Dots</a> <a href="odd/a%2fb.html">A slash in a name</a>
<a href="long/{long_name}">A long name</a></p>
<p><a href="javascript:void(0)">Print</a></p>
<div style="background: url( {relative_link('/x/', image)} ) no-repeat; height: 20px"></div>
</body></html>
"""
        leaf = """<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>{title}</title></head>
<body><p><a href="{home}#part0">Home</a> <a href="{folder}">Awkward links</a></p></body></html>
"""
        return {
            "x/index.html": index,
            "x/refresh.html": ('<!DOCTYPE html>\n<html><head><meta http-equiv="refresh" content="0; url=../s01/">'
                               '<title>Refresh</title></head><body></body></html>\n'),
            # The server reads "/x/odd/%2e%2e/dots.html" as "/x/dots.html", and "a%2fb.html" as "a/b.html".
            "x/dots.html": leaf.format(title="Dots", home="../../../", folder="../../"),
            "x/odd/a/b.html": leaf.format(title="Slash", home="../../", folder="../"),
            # Every /x/long/... name is this file (nginx.conf.in).
            "x/long.html": leaf.format(title="Long", home="../../", folder="../"),
            "x/static/style.css": (f"@import url( plain.css );\nbody {{ background: url( "
                                   f"{relative_link('/x/static/style.css', image)} ) }}\n"
                                   f"h1 {{ background: url( \"{relative_link('/x/static/style.css', self.images[1]['url'])}\" ) }}\n"),
            "x/static/plain.css": "p { margin: 0 }\n",
            "x/static/_sphinx_javascript_frameworks_compat.js": "/* compat */\n",
            "x/static/app.js": "var app = 1;\n",
        }

    def generate(self, out):
        self.plan()
        self.by_topic = {}
        for page in self.pages:
            if page["kind"] != "index" and page["topic"] is not None:
                self.by_topic.setdefault((page["section"], page["topic"]), []).append(page["url"])
        self.children = {"/": [p["url"] for p in self.pages
                               if (p["kind"] == "index" and p["topic"] is None and p["section"] is not None)
                               or (p["section"] is None and p["kind"] == "query")]}
        for page in self.pages:
            if page["kind"] == "index" and page["topic"] is not None:
                self.children.setdefault(f"/s{page['section']:02d}/", []).append(page["url"])
        for key, urls in self.by_topic.items():
            self.children[f"/s{key[0]:02d}/t{key[1]:02d}/"] = list(urls)

        www = os.path.join(out, "www")
        if os.path.exists(out):
            shutil.rmtree(out)
        os.makedirs(www)
        stamp = 0
        made = set()

        def write(file, data):
            nonlocal stamp
            path = os.path.join(www, file)
            folder = os.path.dirname(path)
            if folder not in made:
                os.makedirs(folder, exist_ok=True)
                made.add(folder)
            with open(path, "wb") as stream:
                stream.write(data)
            os.utime(path, (BASE_TIME + stamp, BASE_TIME + stamp))
            stamp += 1

        for index, page in enumerate(self.pages):
            write(page["file"], self.page_html(index, page).encode())
        extras = self.extras()
        for file, text in extras.items():
            write(file, text.encode())
        for style in self.styles:
            write(style["file"], style["text"].encode())
        image_rng = random.Random(self.rng.random())
        for image in self.images:
            write(image["file"], png_bytes(image_rng, image["width"], image["height"]))

        manifest = {
            "pages": [[p["url"], p["file"], p["kind"]] for p in self.pages],
            "images": [[i["url"], i["file"], i["width"], i["height"]] for i in self.images],
            "styles": [[s["url"], s["file"]] for s in self.styles],
            "extras": sorted(extras),
            "redirects": [["/moved.html", self.moved_target]],
            "base_url": self.base_url,
        }
        with open(os.path.join(out, "manifest.json"), "w") as stream:
            json.dump(manifest, stream, indent=0)
        return manifest


def change(out, pages, images, seed):
    with open(os.path.join(out, "manifest.json")) as stream:
        manifest = json.load(stream)
    rng = random.Random(seed * 7919 + 1)
    www = os.path.join(out, "www")
    now = time.time()
    chosen_pages = rng.sample(manifest["pages"], min(pages, len(manifest["pages"])))
    chosen_images = rng.sample(manifest["images"], min(images, len(manifest["images"])))
    for url, file, _kind in chosen_pages:
        path = os.path.join(www, file)
        with open(path, "rb") as stream:
            text = stream.read()
        # The paragraph names its page, so a mirror's copy can be told apart.
        # The page's address fully percent-encoded, as text: a mirror's rewriting
        # changes what looks like a link, and the update's check must find it as written.
        revised = f'<p class="revised">Revised page {urllib.parse.quote(url, safe="")} at {now:.0f}.</p>\n</body>'
        text = text.replace(b"</body>", revised.encode(), 1)
        with open(path, "wb") as stream:
            stream.write(text)
        os.utime(path, (now, now))
    pixel_rng = random.Random(now)
    for url, file, width, height in chosen_images:
        path = os.path.join(www, file)
        with open(path, "wb") as stream:
            stream.write(png_bytes(pixel_rng, width, height))
        os.utime(path, (now, now))
    changed = {"pages": [p[0] for p in chosen_pages], "images": [i[0] for i in chosen_images]}
    with open(os.path.join(out, "changed.json"), "w") as stream:
        json.dump(changed, stream, indent=0)
    for url in changed["pages"] + changed["images"]:
        print(url)


def main(argv):
    parser = argparse.ArgumentParser(description="Generates the benchmark site or changes some of its files.")
    parser.add_argument("out", help="the site folder (document root OUT/www)")
    parser.add_argument("--pages", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--base-url", default="http://127.0.0.1:8080",
                        help="scheme, host and port written into absolute links")
    parser.add_argument("--images", type=int, help="images (default: one for every seven pages, at least 20)")
    parser.add_argument("--change-pages", type=int, help="change this many pages of the site in OUT")
    parser.add_argument("--change-images", type=int, help="change this many images of the site in OUT")
    args = parser.parse_args(argv)

    if args.change_pages is not None or args.change_images is not None:
        change(args.out, args.change_pages or 0, args.change_images or 0, args.seed)
        return 0
    if args.pages < 10:
        parser.error("--pages must be at least 10")
    images = args.images if args.images is not None else max(20, args.pages // 7)
    site = Site(args.pages, args.seed, args.base_url, images)
    manifest = site.generate(args.out)
    print(f"{len(manifest['pages'])} pages, {len(manifest['images'])} images, "
          f"{len(manifest['styles'])} style sheets in {os.path.join(args.out, 'www')}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
