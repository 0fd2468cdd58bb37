#pragma once
// What the bookmarks window asks of the application (BookmarkActions.h): the
// grabber windows filled with a bookmark, the search window on its site, the
// configuration editor, its help page.
class LCommander;

// inApp: the super commander of the windows the bookmarks open.
void InstallBookmarkActions(LCommander* inApp);
