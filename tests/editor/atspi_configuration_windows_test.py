"""Drives the configuration windows as a screen reader sees them
(AtSpiConfigurationWindows.cpp): a configuration made in the configurations
window through its name dialog, opened in the editor, changed on the General
tab, in the hosts sheet, on the Form tab (its controls by name) and on the
Logging tab (an agent chosen from its menu),
and saved through the close question; the program reports what the file holds."""

import quillfin_atspi as qa  # first: it configures dogtail

import pyatspi  # noqa: E402
from dogtail import rawinput, tree  # noqa: E402


def now(parent, role, name=None):
    """The node as it is now, or None (for waits on windows that come and go)."""
    try:
        return parent.child(name=name, roleName=role, retry=False)
    except tree.SearchError:
        return None


def window_now(app, name):
    return now(app.node, "frame", name)


def test(argv):
    with qa.start(argv) as app:
        app.wait_for_line("ready")
        window = app.window("Configurations")
        table = qa.find(window, "table", "Your configuration files")
        qa.check(qa.table_rows(table) == [], "the list starts empty: %r" % qa.table_rows(table))
        edit = qa.find(window, "push button", "Edit...")
        qa.check(not qa.has_state(edit, pyatspi.STATE_SENSITIVE), "Edit is enabled with nothing to edit")

        # New: the name dialog, answered as a user does. A button that opens a
        # modal dialog is pressed with the mouse: the dialog's loop runs until
        # it is answered, and an accessible action would wait for it as long.
        qa.find(window, "push button", "New...").click()
        dialog = qa.wait_until(lambda: window_now(app, "New Configuration"),
                               "the name dialog")
        qa.set_text(qa.find(dialog, "text", "Name of the new configuration"), "Site")
        qa.do(qa.find(dialog, "push button", "Create"), "click")
        qa.wait_until(lambda: qa.table_rows(table) == [["Site"]], "the new configuration's row")
        app.wait_for_line("configurations changed")

        # Edit opens the editor on it; the configurations window goes.
        qa.wait_until(lambda: qa.has_state(edit, pyatspi.STATE_SENSITIVE), "Edit to be enabled")
        qa.do(edit, "click")
        editor = qa.wait_until(lambda: window_now(app, "Site"), "the editor")
        qa.set_text(qa.find(editor, "text", "Link depth"), "3")

        # The hosts sheet, once offsite URLs are grabbed.
        hosts = qa.find(editor, "push button", "Hosts...")
        qa.check(not qa.has_state(hosts, pyatspi.STATE_SENSITIVE), "Hosts is enabled without offsite URLs")
        qa.do(qa.find(editor, "check box", "Grab offsite URLs"), "click")
        qa.wait_until(lambda: qa.has_state(hosts, pyatspi.STATE_SENSITIVE), "Hosts to be enabled")
        qa.do(hosts, "click")
        sheet = qa.wait_until(lambda: window_now(app, "Allowed Offsite Hosts"),
                              "the hosts sheet")
        qa.check(qa.has_state(sheet, pyatspi.STATE_MODAL), "the sheet is not modal")
        list_ = qa.find(sheet, "tree table", "Allowed hosts")
        qa.do(qa.find(sheet, "push button", "Add"), "click")
        qa.wait_until(lambda: [row[0] for row in qa.table_rows(list_)] == ["????"], "the added host")
        qa.do(qa.cell(list_, 0, 0), "activate")
        field = qa.wait_until(lambda: now(sheet, "text"), "the row's edit field")
        qa.set_text(field, "cdn.example.net")
        qa.do(qa.find(sheet, "push button", "Done"), "click")
        qa.wait_until(lambda: window_now(app, "Allowed Offsite Hosts") is None,
                      "the sheet to close")

        # The Logging tab, and an agent from its menu.
        tabs = qa.find(editor, "page tab list")
        tab_names = [tab.name for tab in tabs.children]
        qa.check(tab_names == ["General", "Authentication", "Negative filters", "Positive filters",
                               "Other filters", "Logging", "Form"], "tabs %r" % tab_names)
        # The Form tab: its fields, buttons and table named as a screen reader reads them.
        qa.check(tabs.querySelection().selectChild(6), "the Form tab could not be chosen")
        qa.wait_until(lambda: now(editor, "text", "Form page URL"), "the Form panel")
        qa.find(editor, "text", "Action URL")
        qa.find(editor, "combo box", "Method")
        for button in ["Load and Parse", "Browser URL", "New...", "Delete...", "Edit...", "Test...", "Clear"]:
            qa.find(editor, "push button", button)
        qa.find(editor, "table", "Input items submitted before the crawl (name, value)")

        qa.check(tabs.querySelection().selectChild(5), "the Logging tab could not be chosen")
        agent = qa.wait_until(lambda: now(editor, "text", "User agent"),
                              "the Logging panel")
        menu = qa.find(editor, "combo box", "Agents")
        items = [item.name for item in qa.find(menu, "menu").children]
        qa.check(items[:3] == ["Quillfin", "", "Chrome (Linux)"] and items[-1] == "Wget", "agents %r" % items)
        qa.check(menu.querySelection().selectChild(len(items) - 1), "the agent could not be chosen")
        qa.wait_until(lambda: agent.text == "Wget/1.21.3", "the chosen agent in its field")

        # Closing (its key) asks; Save.
        qa.find(editor, "text", "User agent").grabFocus()
        rawinput.keyCombo("<Control>w")
        question = qa.wait_until(lambda: window_now(app, "Save Changes?"),
                                 "the close question")
        qa.do(qa.find(question, "push button", "Save"), "click")
        qa.wait_until(lambda: window_now(app, "Site") is None,
                      "the editor to close")

    line = "file Site linkDepth 3 offsite 1 hosts cdn.example.net agent Wget/1.21.3"
    qa.check(line in app.lines, "the program ended with %r, not %r" % (app.lines, line))


qa.run(test)
