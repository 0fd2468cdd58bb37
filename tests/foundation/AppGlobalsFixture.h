#pragma once
// A settings object holding what the text conversions use: the entity table
// built from the shipped resource and the two character-code maps.

#include "CAppGlobals.h"
#include "CEntityTable.h"
#include "CharCodeTable.h"

#include <gtest/gtest.h>

class AppGlobalsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mGlobals.mEntityTable = LoadEntityTable();
        ASSERT_NE(mGlobals.mEntityTable, nullptr) << "the resource ISO8559 was not found";
        BuildCharCodeMaps(mGlobals.mCharCodeMap, mGlobals.mCodeCharMap);
        gAppGlobals = &mGlobals;
    }
    void TearDown() override
    {
        gAppGlobals = nullptr;
        delete mGlobals.mEntityTable;
        mGlobals.mEntityTable = nullptr;
    }
    // Runs inBody with the settings object but without an entity table.
    template <typename F> void WithoutEntityTable(F&& inBody)
    {
        CEntityTable* table = mGlobals.mEntityTable;
        mGlobals.mEntityTable = nullptr;
        inBody();
        mGlobals.mEntityTable = table;
    }

    CAppGlobals mGlobals;
};
