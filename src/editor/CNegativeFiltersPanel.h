#pragma once
// The Negative filters panel ('NEGP', the editor's tab 3, description 2103):
// the eight negative word lists of the grab, crawl or save filter set.

#include "CFilterListsPanel.h"

class CNegativeFiltersPanel : public CFilterListsPanel
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("NEGP");

    explicit CNegativeFiltersPanel(LStream* inStream);

    Boolean GetHelpTag(PaneIDT inPaneID, std::string& ioText) override;
};
