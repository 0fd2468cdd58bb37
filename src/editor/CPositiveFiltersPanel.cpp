/*
 * Supplies CFilterListsPanel with the eight requiring lists of CFilterSet and adds their help
 * tags; the base class does the filling and storing. Both tables run in the same order: filename,
 * suffix, pathname, then MIME type, and must be changed together.
 */
#include "CPositiveFiltersPanel.h"

namespace
{
constexpr CFilterListsPanel::ListTable kLists = {
    &CFilterSet::filenameContains, &CFilterSet::filenameBeginsWith, &CFilterSet::filenameEndsWith,
    &CFilterSet::suffixIs,         &CFilterSet::pathContains,       &CFilterSet::pathBeginsWith,
    &CFilterSet::pathEndsWith,     &CFilterSet::mimeContains,
};

constexpr const char* kHelpTags[] = {
    "Grab (crawl, save) any URL only if the filename contains any of these strings.",
    "Grab (crawl, save) a URL only if the filename starts with any of these strings.",
    "Grab (crawl, save) a URL only if the filename ends with any of these strings.",
    "Grab (crawl, save) a URL only if the suffix (extension) is any of these strings.",
    "Grab (crawl, save) a URL only if the pathname contains any of these strings.",
    "Grab (crawl, save) a URL only if the pathname starts with any of these strings.",
    "Grab (crawl, save) a URL only if the pathname ends with any of these strings.",
    "Grab (crawl, save) a URL only if the MIME type contains any of these strings.",
};
} // namespace

CPositiveFiltersPanel::CPositiveFiltersPanel(LStream* inStream) : CFilterListsPanel(inStream, kLists) {}

// The pane number less one is the index, so pane 1 gives entry 0 and pane 8 entry 7. The range
// check keeps other panes from reading outside the table.
Boolean CPositiveFiltersPanel::GetHelpTag(PaneIDT inPaneID, std::string& ioText)
{
    if (inPaneID < 1 || inPaneID > 8)
        return false;
    ioText += kHelpTags[inPaneID - 1];
    return true;
}
