"""Drives the bookmarks window as a screen reader sees it: the outline's rows
and cells under the heading's titles, a folder opened, the buttons following
the selection, a new folder made with the button; the program then reports
the tree it saved."""

import pyatspi

import quillfin_atspi as qa


def test(argv):
    with qa.start(argv) as app:
        app.wait_for_line("ready")
        window = app.window("Bookmarks")

        tree = qa.find(window, "tree table", "Bookmarks")
        qa.check(qa.column_headers(tree) == ["URL", "Search", "Configuration"],
                 "headers %r" % qa.column_headers(tree))
        rows = qa.table_rows(tree)
        qa.check(rows == [["http://zeta.example/", "Search", "Deep"], ["News", "", ""]], "rows %r" % rows)

        # Opening the folder shows its bookmark one level down.
        news = qa.cell(tree, 1, 0)
        qa.do(news, "expand or contract")
        qa.wait_until(lambda: qa.table_size(tree)[0] == 3, "News to open")
        qa.check(qa.table_rows(tree)[2][0] == "http://paper.example/", "rows %r" % qa.table_rows(tree))
        qa.check(qa.attributes(qa.cell(tree, 2, 0)).get("level") == "2", "the bookmark is inside News")

        # The grabber buttons follow the selection: on for a bookmark, off for a folder.
        grab = qa.find(window, "push button", "Grab")
        qa.cell(tree, 0, 0).click()  # the real mouse, at the row's place on the screen
        qa.wait_until(lambda: qa.has_state(grab, pyatspi.STATE_ENABLED), "Grab to be enabled for a bookmark")
        qa.cell(tree, 1, 0).click()
        qa.wait_until(lambda: qa.selected_rows(tree) == [1], "News to be selected (%r)" % qa.selected_rows(tree))
        qa.wait_until(lambda: not qa.has_state(grab, pyatspi.STATE_ENABLED), "Grab to be disabled for a folder")

        # A new folder inside the selected one.
        qa.do(qa.find(window, "push button", "Folder"), "click")
        qa.wait_until(lambda: any(row[0] == "Untitled" for row in qa.table_rows(tree)), "the new folder's row")

    qa.check("saved News []" in app.lines and "saved   Untitled []" in app.lines,
             "the program saved %r" % app.lines)


qa.run(test)
