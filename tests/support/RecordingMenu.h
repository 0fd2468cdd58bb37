#pragma once
// A popup's menu as a window would keep it, for the tests of what fills it: the
// items in order ("meta:" before those added with AppendItem, which honours "-"
// and a leading "(") and the current one.

#include "CMenuController.h"

#include <string>
#include <vector>

namespace testing_support
{
class RecordingMenu : public CMenuController
{
public:
    void DeleteAllItems() override { mItems.clear(); }
    void AppendLiteralItem(const char* inText) override { mItems.push_back(inText); }
    void AppendItem(const char* inText) override { mItems.push_back(std::string("meta:") + inText); }
    void SetCurrentItem(SInt32 inIndex) override { mCurrent = inIndex; }
    std::vector<std::string> mItems{"old item"};
    SInt32 mCurrent = 0;
};
} // namespace testing_support
