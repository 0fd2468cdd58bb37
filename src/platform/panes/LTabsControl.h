#pragma once
// The class library's tab control: a row of tabs whose value is the chosen tab
// (from 1). Choosing a tab sets the value, which broadcasts; a multi-panel view
// (LMultiPanelView) shows the panel of the chosen tab.

#include "LTitledControl.h"

#include <string>
#include <vector>

class LTabsControl : public LTitledControl
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("tabs");

    LTabsControl(const SPaneInfo& inPaneInfo, MessageT inValueMessage, std::vector<std::string> inTitles,
                 SInt32 inValue = 1);
    // The control's fields, title and text traits, then the tabs' titles
    // (length-prefixed, separated by ';').
    explicit LTabsControl(LStream* inStream);

    const std::vector<std::string>& GetTabTitles() const { return mTabTitles; }
    SInt16 CountTabs() const { return SInt16(mTabTitles.size()); }
    void SetTabTitles(std::vector<std::string> inTitles);

    // Where the tabs are drawn (port coordinates, one per tab, in order): the
    // toolkit lays them out and tells the control. Empty until it has.
    void SetTabFrames(std::vector<Rect> inFrames) { mTabFrames = std::move(inFrames); }
    const std::vector<Rect>& GetTabFrames() const { return mTabFrames; }
    // The tab (from 1) drawn at the port point; 0 for none.
    SInt32 FindTabAt(Point inPortPoint) const;

private:
    std::vector<std::string> mTabTitles;
    std::vector<Rect> mTabFrames;
};
