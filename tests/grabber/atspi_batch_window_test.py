"""Drives the batch window as a screen reader user would: reads the list's
column headers and rows, selects a row through AT-SPI and
deletes it with the Delete button; the program reports the list it kept."""

import quillfin_atspi as qa  # first: it configures dogtail
import pyatspi  # noqa: E402


def test(argv):
    with qa.start(argv) as app:
        app.wait_for_line("ready")
        window = app.window("Batch Download")
        table = qa.find(window, "table", "Batch URLs")
        headers = qa.column_headers(table)
        qa.check(headers == ["#", "URL", "File Name", "Date", "Status", "Progress", "Link Name"],
                 "headers %r" % headers)
        urls = [row[1] for row in qa.table_rows(table)]
        qa.check(urls == ["http://c.example/three.html", "http://a.example/one.html",
                          "http://b.example/two.html"], "rows %r" % urls)
        qa.check(qa.table_rows(table)[0][4] == "0" and qa.table_rows(table)[0][5] == "0%",
                 "a new row's status and progress: %r" % qa.table_rows(table)[0])

        # The second row (a) selected and deleted.
        qa.select_row(table, 1)
        qa.wait_until(lambda: qa.selected_rows(table) == [1], "row 2 to be selected")
        # Delete is enabled once the window has heard of the selection, which may
        # come after the table shows it: a click on a disabled button does nothing.
        delete = qa.find(window, "push button", "Delete")
        qa.wait_until(lambda: qa.has_state(delete, pyatspi.STATE_SENSITIVE), "Delete to be enabled")
        qa.do(delete, "click")
        qa.wait_until(lambda: qa.table_size(table)[0] == 2, "the row to go")
        urls = [row[1] for row in qa.table_rows(table)]
        qa.check(urls == ["http://c.example/three.html", "http://b.example/two.html"], "rows left %r" % urls)

    line = "entries http://c.example/three.html http://b.example/two.html"
    qa.check(line in app.lines, "the program ended with %r" % app.lines)


qa.run(test)
