/*
 * Supplies CFilterListsPanel with the eight excluding lists of CFilterSet and adds their help
 * tags; filling and storing the fields is left to the base class. The two tables run in the same
 * order, so an entry moved in one must move in the other.
 */
#include "CNegativeFiltersPanel.h"

namespace
{
constexpr CFilterListsPanel::ListTable kLists = {
    &CFilterSet::filenameDoesNotContain, &CFilterSet::filenameDoesNotBeginWith,
    &CFilterSet::filenameDoesNotEndWith, &CFilterSet::suffixIsNot,
    &CFilterSet::pathDoesNotContain,     &CFilterSet::pathDoesNotBeginWith,
    &CFilterSet::pathDoesNotEndWith,     &CFilterSet::mimeDoesNotContain,
};

constexpr const char* kHelpTags[] = {
    "Do not grab (crawl, save) any URL whose filename contains any of these strings.",
    "Do not grab (crawl, save) any URL whose filename starts with any of these strings.",
    "Do not grab (crawl, save) any URL whose filename ends with any of these strings.",
    "Do not grab (crawl, save) any URL whose suffix (extension) is any of these strings.",
    "Do not grab (crawl, save) any URL whose pathname contains any of these strings.",
    "Do not grab (crawl, save) any URL whose pathname starts with any of these strings.",
    "Do not grab (crawl, save) any URL whose pathname ends with any of these strings.",
    "Do not grab (crawl, save) any URL whose MIME type contains any of these strings.",
};
} // namespace

CNegativeFiltersPanel::CNegativeFiltersPanel(LStream* inStream) : CFilterListsPanel(inStream, kLists) {}

// Panes 1 to 8 map to entries 0 to 7, so pane 4 gives the suffix text. Other panes return false
// with ioText untouched.
Boolean CNegativeFiltersPanel::GetHelpTag(PaneIDT inPaneID, std::string& ioText)
{
    if (inPaneID < 1 || inPaneID > 8)
        return false;
    ioText += kHelpTags[inPaneID - 1];
    return true;
}
