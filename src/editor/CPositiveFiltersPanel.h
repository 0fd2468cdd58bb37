#pragma once
// The Positive filters panel ('POSP', the editor's tab 4, description 2104):
// the eight positive word lists of the grab, crawl or save filter set.

#include "CFilterListsPanel.h"

class CPositiveFiltersPanel : public CFilterListsPanel
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("POSP");

    explicit CPositiveFiltersPanel(LStream* inStream);

    Boolean GetHelpTag(PaneIDT inPaneID, std::string& ioText) override;
};
