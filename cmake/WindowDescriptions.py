#!/usr/bin/env python3
"""Turns window descriptions (text) into the stream form the panes read.

Usage: WindowDescriptions.py OUTPUT_DIR STAMP SOURCE...

Each source describes one resource:

    # A comment runs to the end of the line.
    resource 139
    dlog {
        id 0
        title "Quit Quillfin?"
        frame 200 200 380 130          # left top width height
        attributes modal,title_bar
        capt { id 1 frame 20 16 340 40 text "Downloads are still running." }
        push { id 900 frame 270 90 90 24 title "Quit" value_message 900 }
    }

An object is a class ID (a word, or four characters in single quotes such as
'D&DT') and braces holding its fields and the objects inside it. A field is its
name and its values; fields left out take the class's default. Numbers are
decimal or 0x hexadecimal; an ID or a message may also be four characters in
single quotes; texts are double-quoted UTF-8 (escapes \\" \\\\ \\n \\r \\t \\xHH)
of at most 255 bytes (a list of texts is the texts one after another); switches
are true or false; flag sets (bind, attributes) are names joined by commas.

The stream form (big-endian) is what UReanimator.h describes: 'QWin', version 1,
then per object 'objd', the length of its data, its class ID and its data (the
fields in the order of CLASSES below, which is the order its C++ stream
constructor reads them), 'begs' ... 'ends' around the objects inside it, and
'end.' at the end. OUTPUT_DIR/<resource>.desc gets each one.

To add a class: add its layout to CLASSES (base class first, then its own fields
in the order its stream constructor reads them) and register the C++ class
(RegisterClasses in src/app).
"""

import os
import re
import struct
import sys

# ---- field types: (number of values, encoder)


def _int(value, bits, signed, where):
    if isinstance(value, str):
        raise DescriptionError(where, "expected a number, got %r" % value)
    low, high = (-(1 << (bits - 1)), (1 << (bits - 1)) - 1) if signed else (0, (1 << bits) - 1)
    if not low <= value <= high:
        raise DescriptionError(where, "%d does not fit %d bits" % (value, bits))
    return value & ((1 << bits) - 1)


def enc_s16(values, where):
    return struct.pack(">H", _int(values[0], 16, True, where))


def enc_s32(values, where):
    return struct.pack(">I", _int(values[0], 32, True, where))


def enc_u32(values, where):
    return struct.pack(">I", _int(values[0], 32, False, where))


def enc_bool(values, where):
    if values[0] not in (True, False):
        raise DescriptionError(where, "expected true or false")
    return struct.pack(">B", 1 if values[0] else 0)


def enc_pstr(values, where):
    text = values[0]
    if not isinstance(text, bytes):
        raise DescriptionError(where, "expected a text in double quotes")
    if len(text) > 255:
        raise DescriptionError(where, "a text of %d bytes is longer than 255" % len(text))
    return struct.pack(">B", len(text)) + text


def enc_texts(values, where):  # a count (16) and that many length-prefixed texts
    return struct.pack(">H", _int(len(values), 16, True, where)) + b"".join(enc_pstr([v], where) for v in values)


def enc_frame(values, where):  # left top (32) width height (16)
    left, top, width, height = values
    return (struct.pack(">II", _int(left, 32, True, where), _int(top, 32, True, where)) +
            struct.pack(">HH", _int(width, 16, True, where), _int(height, 16, True, where)))


def enc_rect16(values, where):  # left top width height (16 each)
    return b"".join(struct.pack(">H", _int(v, 16, True, where)) for v in values)


def enc_pair32(values, where):
    return b"".join(struct.pack(">I", _int(v, 32, True, where)) for v in values)


def enc_pair16(values, where):
    return b"".join(struct.pack(">H", _int(v, 16, True, where)) for v in values)


def flags(names, width):
    def encode(values, where):
        bits = 0
        for name in values[0].split(",") if values[0] else []:
            if name not in names:
                raise DescriptionError(where, "unknown flag %r (known: %s)" % (name, ", ".join(names)))
            bits |= names[name]
        return struct.pack({8: ">B", 16: ">H"}.get(width, ">I"), bits)
    return encode


BINDINGS = {"left": 1, "top": 2, "right": 4, "bottom": 8, "all": 15, "none": 0}
# The bits of LWindow.h's windAttr_ constants.
WINDOW_ATTRIBUTES = {"modal": 1 << 0, "floating": 1 << 1, "regular": 1 << 2, "close_box": 1 << 3,
                     "title_bar": 1 << 4, "resizable": 1 << 5, "zoomable": 1 << 6, "targetable": 1 << 7,
                     "live_resize": 1 << 8}

# The bits of LEditText.h's and LTextEditView.h's attributes.
EDIT_ATTRIBUTES = {"password": 1, "box": 2, "none": 0}
TEXT_ATTRIBUTES = {"editable": 1, "selectable": 2, "word_wrap": 4, "auto_scroll": 8, "none": 0}


def enc_rgb(values, where):  # red green blue (16 each)
    return b"".join(struct.pack(">H", _int(v, 16, False, where)) for v in values)


TYPES = {
    "s16": (1, enc_s16), "s32": (1, enc_s32), "u32": (1, enc_u32), "id": (1, enc_s32),
    "bool": (1, enc_bool), "pstr": (1, enc_pstr), "texts": (None, enc_texts), "frame": (4, enc_frame), "rect16": (4, enc_rect16),
    "pair32": (2, enc_pair32), "pair16": (2, enc_pair16),
    "bindings": (1, flags(BINDINGS, 8)), "window_attributes": (1, flags(WINDOW_ATTRIBUTES, 32)),
    "edit_attributes": (1, flags(EDIT_ATTRIBUTES, 8)), "text_attributes": (1, flags(TEXT_ATTRIBUTES, 16)),
    "rgb": (3, enc_rgb),
}

# ---- class layouts: class ID -> (base class ID or None, [(field, type, default), ...])
# A default of None makes the field required.

CLASSES = {
    # LAttachment
    "attachment": (None, [("message", "s32", 0), ("execute_host", "bool", True)]),
    # LPane
    "pane": (None, [("id", "id", 0), ("frame", "frame", None), ("visible", "bool", True),
                    ("enabled", "bool", True), ("bind", "bindings", ""), ("user_con", "s32", 0)]),
    # LView: an image of 0 by 0 is the frame's size
    "view": ("pane", [("image", "pair32", (0, 0)), ("scroll_pos", "pair32", (0, 0)),
                      ("scroll_unit", "pair16", (1, 1)), ("reconcile", "bool", False)]),
    # LPlaceHolder: the occupant's alignment (LPlaceHolder.h)
    "plac": ("view", [("alignment", "s16", 0)]),
    # LControl
    "cntl": ("pane", [("value_message", "id", 0), ("value", "s32", 0), ("min", "s32", 0), ("max", "s32", 0)]),
    # LPushButton, LStdButton
    "push": ("cntl", [("title", "pstr", b""), ("text_traits", "s16", 0)]),
    "pbut": ("push", []),
    # LTable: rows and columns, row height, column width, cell data size
    "tabl": ("view", [("rows", "s32", 0), ("cols", "s32", 0), ("row_height", "s16", 20), ("col_width", "s16", 100),
                      ("cell_size", "s32", 0)]),
    # LTableView, LOutlineTable (their parts are set by the classes that use them)
    "tabv": ("view", []),
    "otab": ("tabv", []),
    # LOffscreenView
    "offv": ("view", []),
    # LCaption
    "capt": ("pane", [("text", "pstr", b""), ("text_traits", "s16", 0)]),
    # The class library's controls (UControlRegistry). Lists (popup items, tab
    # titles) are one text with ';' between the entries.
    "bbut": ("cntl", [("title", "pstr", b""), ("text_traits", "s16", 0), ("behavior", "s16", 0)]),
    "chbx": ("cntl", [("title", "pstr", b""), ("text_traits", "s16", 0)]),
    "cbox": ("chbx", []),
    "rdbt": ("cntl", [("title", "pstr", b""), ("text_traits", "s16", 0)]),
    "rgpv": ("view", [("message", "id", 0)]),
    "larr": ("cntl", [("increment", "s32", 1)]),
    "stxt": ("cntl", [("text", "pstr", b""), ("text_traits", "s16", 0)]),
    "icnp": ("pane", [("icon", "pstr", b"")]),
    "pict": ("view", [("picture", "pstr", b"")]),
    "pbar": ("cntl", [("indeterminate", "bool", False)]),
    "carr": ("cntl", []),
    "clck": ("cntl", []),
    "popb": ("cntl", [("title", "pstr", b""), ("text_traits", "s16", 0), ("menu_id", "s16", 0),
                      ("items", "pstr", b"")]),
    "tabs": ("cntl", [("title", "pstr", b""), ("text_traits", "s16", 0), ("tabs", "pstr", b"")]),
    "mpvw": ("view", [("switcher", "id", 0)]),
    # LEditText: key_filter 0 printing characters, 1 integers, 2 negative integers, 3 letters and digits
    "etxt": ("cntl", [("text", "pstr", b""), ("text_traits", "s16", 0), ("max_chars", "s16", 255),
                      ("attributes", "edit_attributes", "box"), ("key_filter", "s16", 0)]),
    "edit": ("etxt", []),
    "txtv": ("view", [("attributes", "text_attributes", "selectable,word_wrap,auto_scroll"),
                      ("text_traits", "s16", 0)]),
    # LTabGroup: the fields after it in the same list are its subcommanders
    "tabg": (None, []),
    # LDataBrowser: columns "PROP,title,width,minimum,maximum" separated by ';'
    "dbrw": ("cntl", [("columns", "pstr", b"")]),
    # LWindow: frame is the global content bounds; standard size 0 is as large as the screen allows
    "wind": (None, [("id", "id", 0), ("title", "pstr", b""), ("frame", "rect16", None),
                    ("attributes", "window_attributes", "regular,title_bar,close_box"),
                    ("min_size", "pair16", (64, 64)), ("max_size", "pair16", (32767, 32767)),
                    ("standard_size", "pair16", (0, 0)), ("user_con", "s32", 0), ("visible", "bool", False)]),
    # LDialogBox
    "dlog": ("wind", [("default_button", "id", 0), ("cancel_button", "id", 0)]),
    # GGrayscaleWindow
    "GRAY": ("wind", []),
    # CDragAndDropTable: its rows' texts (one column)
    "D&DT": ("tabl", [("texts", "texts", ())]),
    # CQuickTimeView
    "CQTV": ("plac", []),
    # CHierOutlineTable, COutlineTable
    "CHOT": ("otab", []),
    "Cout": ("otab", []),
    # CHeadingTable: linked table (-1 none), selection message, default column width, text traits,
    # radio behaviour; CResizableHeading adds resize cursor, default minimum width, resizing, live resizing
    "HdTb": ("tabv", [("linked_table", "id", -1), ("selection_message", "id", 0), ("col_width", "s16", 100),
                      ("text_traits", "s16", 0), ("radio", "bool", False)]),
    "RzHd": ("HdTb", [("resize_cursor", "s16", 1), ("min_width", "s16", 20), ("resizing", "bool", True),
                      ("live", "bool", False)]),
    # CResizerTrackerView
    "RzTk": ("offv", []),
    # CLiveResizeAttachment (its message is always the finish-create message)
    "RSiz": ("attachment", []),
    # The configuration editor (CEditConfigurationWindow) and its panels
    # (CEditConfigurationPanel and the classes derived from it), the hosts sheet
    # (CHostsWindow, CHostsTable), the configurations window and its list
    "PCGR": ("GRAY", []),
    "CONP": ("view", []),
    "GENP": ("view", []),
    "MISP": ("view", []),
    "NEGP": ("view", []),
    "POSP": ("view", []),
    "OTHP": ("view", []),
    "REAP": ("view", []),
    "RTBL": ("D&DT", []),
    "DELP": ("view", []),
    "DTBL": ("D&DT", []),
    "LOGN": ("view", []),
    "ITBL": ("D&DT", []),
    "HSTW": ("dlog", []),
    "HSTL": ("otab", []),
    "slGR": ("GRAY", []),
    "FIGT": ("D&DT", []),
    # The Logging panel's message window (CMessageWindow)
    "MSGW": ("wind", []),
    # CDDTextField, CDirtyText
    "CDDT": ("etxt", []),
    "Dtxt": ("txtv", []),
    # CURLPushButton: the look fields are read and replaced by the button's own
    "URpb": ("cntl", [("title", "pstr", b""), ("url", "pstr", b""), ("text_traits", "s16", 179),
                      ("pressed_text_traits", "s16", -1), ("use_pressed_color", "bool", True),
                      ("pressed_color", "rgb", (0, 65535, 65535))]),
    # GArrowField: the pane ID of its little arrows (whose value message is that ID)
    "Arrf": ("etxt", [("arrows", "id", 0)]),
    # CAboutBox
    "Abot": ("wind", []),
    # CQuickerGrabber (the standard, quick and media grabbers) and CGrabber
    "QGRB": ("GRAY", []),
    "GRAB": ("GRAY", []),
    # CBatchDownloadWindow and its list view
    "BtWn": ("wind", []),
    "BtLV": ("tabv", []),
    # CSearcher (a GGrayscaleWindow)
    "Srch": ("wind", []),
    # CQuickLookPanel
    "QkLk": ("wind", []),
    # CBookmarksWindow, CHierBookmarkTable
    "BOOK": ("wind", []),
    "CHBT": ("otab", []),
    # CUpdateIteratorWindow (a GGrayscaleWindow)
    "UDTE": ("wind", []),
    # CPreferencesWindow (a GGrayscaleWindow)
    "Pref": ("wind", []),
}


class DescriptionError(Exception):
    def __init__(self, where, message):
        super().__init__("%s: %s" % (where, message))


def layout(class_id, where):
    if class_id not in CLASSES or class_id in ("attachment", "pane"):
        known = sorted(k for k in CLASSES if k not in ("attachment", "pane"))
        raise DescriptionError(where, "unknown class %r (known: %s)" % (class_id, ", ".join(known)))
    fields = []
    while class_id:
        base, own = CLASSES[class_id]
        fields = own + fields
        class_id = base
    return fields


# ---- reading the text

TOKEN = re.compile(r"""
    (?P<space>\s+|\#[^\n]*) |
    (?P<string>"(?:[^"\\\n]|\\.)*") |
    (?P<code>'[^'\n]{4}') |
    (?P<number>-?(?:0x[0-9A-Fa-f]+|\d+)\b) |
    (?P<word>[A-Za-z_][A-Za-z0-9_,]*) |
    (?P<brace>[{}])
""", re.VERBOSE)


def unescape(body, where):
    out = bytearray()
    i = 0
    raw = body.encode("utf-8")
    while i < len(raw):
        c = raw[i]
        if c != ord("\\"):
            out.append(c)
            i += 1
            continue
        nxt = chr(raw[i + 1])
        if nxt in "\"\\":
            out.append(ord(nxt))
            i += 2
        elif nxt in "nrt":
            out.append({"n": 10, "r": 13, "t": 9}[nxt])
            i += 2
        elif nxt == "x":
            out.append(int(raw[i + 2:i + 4], 16))
            i += 4
        else:
            raise DescriptionError(where, "unknown escape \\%s" % nxt)
    return bytes(out)


def tokenize(text, path):
    tokens = []
    line = 1
    pos = 0
    while pos < len(text):
        m = TOKEN.match(text, pos)
        where = "%s:%d" % (path, line)
        if not m:
            raise DescriptionError(where, "cannot read %r" % text[pos:pos + 20])
        kind = m.lastgroup
        value = m.group()
        if kind == "string":
            tokens.append(("value", unescape(value[1:-1], where), where))
        elif kind == "code":
            code = value[1:-1].encode("latin-1")
            tokens.append(("value", struct.unpack(">i", code)[0], where, value[1:-1]))
        elif kind == "number":
            tokens.append(("value", int(value, 0), where))
        elif kind == "word":
            if value in ("true", "false"):
                tokens.append(("value", value == "true", where))
            else:
                tokens.append(("word", value, where))
        elif kind == "brace":
            tokens.append((value, value, where))
        line += value.count("\n")
        pos = m.end()
    return tokens


class Parser:
    def __init__(self, tokens, path):
        self.tokens = tokens
        self.i = 0
        self.path = path

    def peek(self, offset=0):
        j = self.i + offset
        return self.tokens[j] if j < len(self.tokens) else ("end", None, "%s:end" % self.path)

    def take(self):
        token = self.peek()
        self.i += 1
        return token

    def class_id(self, token):
        if token[0] == "word":
            name = token[1]
        elif token[0] == "value" and len(token) == 4:
            name = token[3]
        else:
            raise DescriptionError(token[2], "expected a class ID")
        if name in CLASSES:
            return name
        if len(name) != 4:
            raise DescriptionError(token[2], "a class ID has four characters: %r" % name)
        return name

    def obj(self):
        head = self.take()
        class_id = self.class_id(head)
        fields = layout(class_id, head[2])
        if self.take()[0] != "{":
            raise DescriptionError(head[2], "expected { after %s" % class_id)
        values = {}
        children = []
        while True:
            token = self.peek()
            if token[0] == "}":
                self.take()
                break
            if token[0] == "end":
                raise DescriptionError(head[2], "%s is not closed" % class_id)
            if self.peek(1)[0] == "{":
                children.append(self.obj())
                continue
            if token[0] != "word":
                raise DescriptionError(token[2], "expected a field name")
            self.take()
            spec = next((f for f in fields if f[0] == token[1]), None)
            if spec is None:
                raise DescriptionError(token[2], "%s has no field %r (fields: %s)" %
                                       (class_id, token[1], ", ".join(f[0] for f in fields)))
            count = TYPES[spec[1]][0]
            got = []
            if count is None:  # a list: every text that follows
                while self.peek()[0] == "value" and isinstance(self.peek()[1], bytes):
                    got.append(self.take()[1])
            for _ in range(count or 0):
                value = self.take()
                if value[0] not in ("value", "word"):
                    raise DescriptionError(token[2], "%s takes %d value(s)" % (token[1], count))
                got.append(value[1])
            if token[1] in values:
                raise DescriptionError(token[2], "%s is given twice" % token[1])
            values[token[1]] = (got, token[2])
        data = b""
        for name, kind, default in fields:
            if name in values:
                got, where = values[name]
            elif default is None:
                raise DescriptionError(head[2], "%s needs the field %s" % (class_id, name))
            else:
                got, where = (list(default) if isinstance(default, tuple) else [default]), head[2]
            data += TYPES[kind][1](got, "%s (%s)" % (where, name))
        return (class_id, data, children)


def encode_object(node):
    class_id, data, children = node
    code = class_id.encode("latin-1")
    out = b"objd" + struct.pack(">I", len(data)) + code + data
    if children:
        out += b"begs" + b"".join(encode_object(child) for child in children) + b"ends"
    return out


def convert(path):
    with open(path, encoding="utf-8") as f:
        tokens = tokenize(f.read(), path)
    parser = Parser(tokens, path)
    head = parser.take()
    if head[0] != "word" or head[1] != "resource":
        raise DescriptionError(head[2], "a description begins with: resource <ID>")
    res_id = parser.take()
    if res_id[0] != "value" or isinstance(res_id[1], (bool, bytes)) or not -32768 <= res_id[1] <= 32767:
        raise DescriptionError(res_id[2], "expected a 16-bit resource ID")
    root = parser.obj()
    if parser.peek()[0] != "end":
        raise DescriptionError(parser.peek()[2], "a description holds one object")
    return res_id[1], b"QWin" + struct.pack(">H", 1) + encode_object(root) + b"end."


def write_atomically(path, data):
    temp = path + ".tmp"
    with open(temp, "wb") as f:
        f.write(data)
    os.replace(temp, path)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    out_dir, stamp, sources = argv[0], argv[1], argv[2:]
    os.makedirs(out_dir, exist_ok=True)
    seen = {}
    try:
        for source in sources:
            res_id, data = convert(source)
            if res_id in seen:
                raise DescriptionError(source, "resource %d is also described in %s" % (res_id, seen[res_id]))
            seen[res_id] = source
            write_atomically(os.path.join(out_dir, "%d.desc" % res_id), data)
    except DescriptionError as error:
        print("window description: %s" % error, file=sys.stderr)
        return 1
    write_atomically(stamp, b"")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
