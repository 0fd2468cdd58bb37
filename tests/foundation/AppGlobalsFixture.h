#pragma once
// A settings object holding what the text conversions use: the entity table
// built from the shipped resource and the two character-code maps, as the
// settings object builds them.

#include "CEntityTable.h"
#include "CharCodeTable.h"
#include "ScopedAppGlobals.h"

#include <gtest/gtest.h>

class AppGlobalsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(mGlobals->mEntityTable, nullptr) << "the resource ISO8559 was not found";
    }
    // Runs inBody with the settings object but without an entity table.
    template <typename F> void WithoutEntityTable(F&& inBody)
    {
        CEntityTable* table = mGlobals->mEntityTable;
        mGlobals->mEntityTable = nullptr;
        inBody();
        mGlobals->mEntityTable = table;
    }

    testing_support::ScopedAppGlobals mGlobals; // with the shipped entity table and code maps
};
