/*
 * Keeps a list of tab titles and ties the control's value range to it, so that the value is the
 * chosen tab's number. The frames for hit testing come from outside through SetTabFrames and may
 * be out of step with the titles.
 */
#include "LTabsControl.h"

#include "LStream.h"

#include <algorithm>

LTabsControl::LTabsControl(const SPaneInfo& inPaneInfo, MessageT inValueMessage,
                           std::vector<std::string> inTitles, SInt32 inValue)
    : LTitledControl(inPaneInfo, inValueMessage, inValue, 1, SInt32(inTitles.size()), "")
{
    SetTabTitles(std::move(inTitles));
    SetValue(inValue);
}

LTabsControl::LTabsControl(LStream* inStream) : LTitledControl(inStream)
{
    Str255 titles;
    inStream->ReadPString(titles);
    const std::string list = PStringToText(titles);
    std::vector<std::string> tabs;
    // A trailing ';' adds an empty last tab, while an empty list gives none.
    for (std::size_t start = 0; !list.empty() && start <= list.size();)
    {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        tabs.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    // Saved because SetTabTitles may change it, then clamped directly: 5 with three tabs becomes
    // 3.
    const SInt32 value = mValue;
    SetTabTitles(std::move(tabs));
    mValue = std::clamp(value, mMinValue, std::max(mMinValue, mMaxValue));
}

void LTabsControl::SetTabTitles(std::vector<std::string> inTitles)
{
    mTabTitles = std::move(inTitles);
    mMinValue = mTabTitles.empty() ? 0 : 1;
    mMaxValue = SInt32(mTabTitles.size());
    Changed(kPaneTextChanged | kPaneValueChanged);
    SetValue(mValue); // back within the range
}

SInt32 LTabsControl::FindTabAt(Point inPortPoint) const
{
    // Stops at the shorter list, so leftover frames match no tab.
    for (std::size_t i = 0; i < mTabFrames.size() && i < mTabTitles.size(); ++i)
        if (PtInRect(inPortPoint, mTabFrames[i]))
            return SInt32(i + 1);
    return 0;
}
