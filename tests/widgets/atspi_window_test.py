"""Drives AtSpiTestWindow.cpp's window as a screen reader sees it: finds the
controls by role and name, reads the drawn table's and the outline's rows,
cells, headers, levels and states, and acts on them (AT-SPI actions, the
table's selection, a real mouse click on a cell); the program reports what
its models saw."""

import pyatspi

import quillfin_atspi as qa


def test(argv):
    with qa.start(argv) as app:
        app.wait_for_line("ready")
        window = app.window("AT-SPI test")

        # A field named by the caption on its left, which labels it.
        field = qa.find(window, "text", "URL")
        qa.check(field.text == "http://example.com/", "the field shows %r" % field.text)
        qa.check([n.name for n in qa.labelled_by(field)] == ["URL:"], "the field's label is wrong")
        qa.set_text(field, "http://127.0.0.1/site/")

        # Buttons: the model hears the clicks.
        qa.do(qa.find(window, "push button", "Grab"), "click")
        app.wait_for_line("heard GRAB")
        box = qa.find(window, "check box", "Stay in folder")
        qa.check(not qa.has_state(box, pyatspi.STATE_CHECKED), "the check box starts checked")
        qa.do(box, "click")
        app.wait_for_line("heard STAY 1")
        qa.wait_until(lambda: qa.has_state(box, pyatspi.STATE_CHECKED), "the check box to show checked")

        # The drawn table: its rows and cells, selected through AT-SPI and by the mouse.
        table = qa.find(window, "table", "Realms")
        qa.check(qa.table_rows(table) == [["one"], ["two"], ["three"]], "rows %r" % qa.table_rows(table))
        qa.select_row(table, 1)
        qa.wait_until(lambda: qa.selected_rows(table) == [1], "row 2 to be selected")
        qa.check(qa.has_state(qa.cell(table, 1, 0), pyatspi.STATE_SELECTED), "the selected cell says so")
        qa.cell(table, 0, 0).click()  # the real mouse, at the cell's place on the screen
        qa.wait_until(lambda: qa.selected_rows(table) == [0], "the click to select row 1")
        qa.do(qa.cell(table, 2, 0), "click")
        qa.wait_until(lambda: qa.selected_rows(table) == [2], "the click action to select row 3")

        # The outline: a tree table with its heading's titles, levels and open rows.
        tree = qa.find(window, "tree table", "Search Results")
        qa.check(qa.column_headers(tree) == ["Name", "Size", "Last Modified"],
                 "headers %r" % qa.column_headers(tree))
        names = [row[0] for row in qa.table_rows(tree)]
        qa.check(names == ["Search Results", "Root", "home", "a.txt", "b.txt"], "outline rows %r" % names)
        qa.check(qa.table_rows(tree)[3][1] == "1000 bytes", "a.txt's size")
        levels = [qa.attributes(qa.cell(tree, row, 0)).get("level") for row in range(5)]
        qa.check(levels == ["1", "2", "3", "4", "4"], "levels %r" % levels)
        home = qa.cell(tree, 2, 0)
        qa.check(qa.has_state(home, pyatspi.STATE_EXPANDED), "home is open")
        qa.do(home, "expand or contract")
        qa.wait_until(lambda: qa.table_size(tree)[0] == 3, "home's rows to go")
        qa.check(not qa.has_state(home, pyatspi.STATE_EXPANDED), "home still says it is open")

    for line in ("field http://127.0.0.1/site/", "check box 1", "table selected 3", "home expanded 0"):
        qa.check(line in app.lines, "the program ended with %r, not %r" % (app.lines, line))


qa.run(test)
