"""Helpers for tests that drive a Quillfin test program through AT-SPI, as a
screen reader sees it (python3-dogtail over pyatspi).

A test script runs under cmake/RunUnderAtSpi.sh (an X server, a private session
bus and the accessibility bus of its own) and gets the program to drive as its
first argument:

    import quillfin_atspi as qa
    with qa.start(sys.argv[1:]) as app:          # runs the program, finds it
        window = app.window("Accessible")
        qa.do(qa.find(window, "push button", "Start"), "click")
        app.wait_for_line("heard GRAB")          # what the program printed
        rows = qa.table_rows(qa.find(window, "table", "Realms"))
    # leaving the block closes the program's input; it prints its last lines
    # and must end with status 0 (a GTK critical aborts it: the test fails).
    assert "selected 2" in app.lines

The program reports what its models saw by printing lines (tests/support/
AtSpiTestProgram.h); the script checks them with wait_for_line or app.lines.
"""

import os
import signal
import subprocess
import sys
import threading
import time

from dogtail.config import config

# Quick and quiet: no pauses between actions, no log files.
config.actionDelay = 0.05
config.defaultDelay = 0.05
config.typingDelay = 0.02
config.searchBackoffDuration = 0.2
config.searchCutoffCount = 50
config.logDebugToFile = False
config.logDebugToStdOut = False
# Accessibility is on for the program whatever the desktop's settings say.
config.checkForA11y = False

import pyatspi  # noqa: E402  (after dogtail's configuration)
from dogtail import tree  # noqa: E402

TIMEOUT = 30.0


class TestFailure(Exception):
    pass


def check(condition, message):
    """Fails the test with the message when the condition is false."""
    if not condition:
        raise TestFailure(message)


def wait_until(predicate, what, timeout=TIMEOUT, interval=0.05):
    """Polls the predicate until it holds; fails naming what was awaited."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TestFailure("timed out waiting for " + what)
        time.sleep(interval)


class App:
    """The program under test: its process, its output lines and its AT-SPI node."""

    def __init__(self, argv):
        env = dict(os.environ)
        # A GTK critical in the program aborts it, so the test fails.
        env["G_DEBUG"] = "fatal-criticals,gc-friendly"
        self.lines = []
        self._cond = threading.Condition()
        self.process = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        env=env, text=True, bufsize=1)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.node = wait_until(self._find_node, "the program on the accessibility bus")

    def _read(self):
        for line in self.process.stdout:
            line = line.rstrip("\n")
            print("program: " + line, flush=True)
            with self._cond:
                self.lines.append(line)
                self._cond.notify_all()

    def _find_node(self):
        check(self.process.poll() is None, "the program ended early with status %s" % self.process.poll())
        for node in tree.root.applications():
            try:
                if node.get_process_id() == self.process.pid:
                    return node
            except Exception:  # an application going away meanwhile
                continue
        return None

    def wait_for_line(self, text, timeout=TIMEOUT):
        """Waits until the program printed a line holding the text; returns it."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                for line in self.lines:
                    if text in line:
                        return line
                left = deadline - time.monotonic()
                check(left > 0, "the program never printed %r (it printed %r)" % (text, self.lines))
                check(self.process.poll() is None or self._reader.is_alive(),
                      "the program ended without printing %r" % text)
                self._cond.wait(min(left, 0.2))

    def window(self, name):
        """The program's window of that title."""
        return find(self.node, "frame", name, recursive=False)

    def finish(self):
        """Closes the program's input: it prints its last lines and ends; its status must be 0."""
        if self.process.stdin and not self.process.stdin.closed:
            self.process.stdin.close()
        try:
            status = self.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise TestFailure("the program did not end when its input closed")
        self._reader.join(timeout=5)
        if status < 0:
            raise TestFailure("the program died of signal %s" % signal.Signals(-status).name)
        check(status == 0, "the program ended with status %d" % status)

    def __enter__(self):
        return self

    def __exit__(self, kind, value, trace):
        if kind is None:
            self.finish()
        else:
            self.process.kill()
            self.process.wait()
        return False


def start(argv):
    """Starts the program (argv: its path and arguments) and finds it on the bus."""
    return App(argv)


def find(parent, role, name=None, recursive=True):
    """The first node under parent with that role name (as AT-SPI says it:
    "push button", "text", "table", "tree table", "table cell", ...) and name."""
    return parent.child(name=name, roleName=role, recursive=recursive)


def do(node, action):
    """Runs the node's action of that name ("click", "activate", "expand or contract", ...)."""
    actions = node.actions
    check(action in actions, "%s has no action %r (it has %r)" % (node, action, sorted(actions)))
    node.doActionNamed(action)


def has_state(node, state):
    """Whether the node has the state (pyatspi.STATE_CHECKED, STATE_EXPANDED, ...)."""
    return node.getState().contains(state)


def attributes(node):
    """The node's object attributes as a dictionary ("level": "2", ...)."""
    result = {}
    for item in node.getAttributes() or []:
        key, _, value = item.partition(":")
        result[key] = value
    return result


def table_size(table):
    t = table.queryTable()
    return t.nRows, t.nColumns


def cell(table, row, col):
    """The cell at row and column (from 0)."""
    return table.queryTable().getAccessibleAt(row, col)


def table_rows(table):
    """Every row of a table as the list of its cells' names."""
    t = table.queryTable()
    return [[t.getAccessibleAt(r, c).name for c in range(t.nColumns)] for r in range(t.nRows)]


def column_headers(table):
    """The names of the table's column headers (None where a column has none)."""
    t = table.queryTable()
    headers = []
    for c in range(t.nColumns):
        header = t.getColumnHeader(c)
        headers.append(header.name if header is not None else None)
    return headers


def selected_rows(table):
    return list(table.queryTable().getSelectedRows())


def select_row(table, row):
    """Selects the row (from 0) through the table's selection."""
    t = table.queryTable()
    check(table.querySelection().selectChild(row * t.nColumns), "the table refused to select row %d" % row)


def set_text(node, text):
    """Replaces an editable text's contents (as pasting does)."""
    node.queryEditableText().setTextContents(text)


def labelled_by(node):
    """The nodes that label the node."""
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return [relation.getTarget(i) for i in range(relation.getNTargets())]
    return []


def run(test):
    """Runs test(argv) and turns its failure into the exit status (and a message)."""
    try:
        test(sys.argv[1:])
    except TestFailure as failure:
        print("FAILED: %s" % failure, file=sys.stderr, flush=True)
        sys.exit(1)
    print("passed", flush=True)
