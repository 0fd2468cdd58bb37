// Deferred deletion: objects that ask to go are deleted at the next pass of the
// event loop, in the order they asked.

#include "CCleanupAttachment.h"
#include "CCleanupList.h"
#include "CCleanupObject.h"
#include "LApplication.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> gDeleted;

class Closable : public CCleanupObject
{
public:
    explicit Closable(std::string inName, std::function<void()> inOnDelete = {})
        : mName(std::move(inName)), mOnDelete(std::move(inOnDelete))
    {
    }
    ~Closable() override
    {
        gDeleted.push_back(mName);
        if (mOnDelete)
            mOnDelete();
    }
    // A close handler: the object asks to go and goes on working until it returns.
    std::string HandleClose()
    {
        ScheduleCleanup();
        return mName + " closed";
    }

private:
    std::string mName;
    std::function<void()> mOnDelete;
};

class DeferredDeletion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gDeleted.clear();
        mApp.SetSleepTime(0);
        mApp.AddAttachment(new CCleanupAttachment);
    }
    LApplication mApp;
};
} // namespace

TEST_F(DeferredDeletion, DeletesWhatWasScheduledAtTheNextPassInOrder)
{
    auto* first = new Closable("first");
    auto* second = new Closable("second");
    auto* third = new Closable("third");
    EXPECT_EQ(first->HandleClose(), "first closed") << "still usable inside its handler";
    second->ScheduleCleanup();
    third->ScheduleCleanup();
    EXPECT_TRUE(gDeleted.empty());
    EXPECT_EQ(gCleanupList.Count(), 3u);

    mApp.ProcessNextEvent();
    EXPECT_EQ(gDeleted, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(gCleanupList.Count(), 0u);

    mApp.ProcessNextEvent(); // an empty list: nothing happens
    EXPECT_EQ(gDeleted.size(), 3u);
}

// The list neither deleted twice nor lost objects: an object scheduled twice
// is deleted once, one scheduled while a pass deletes waits for the next pass,
// and one deleted by other means leaves the list.
TEST_F(DeferredDeletion, DeletesEachObjectOnceAndLosesNone)
{
    auto* twice = new Closable("twice");
    twice->ScheduleCleanup();
    twice->ScheduleCleanup();

    auto* later = new Closable("later");
    auto* owner = new Closable("owner", [&] { later->ScheduleCleanup(); });
    owner->ScheduleCleanup();

    auto* gone = new Closable("deleted by other means");
    gone->ScheduleCleanup();
    delete gone;

    auto* owned = new Closable("owned");
    auto* parent = new Closable("parent", [&] { delete owned; });
    parent->ScheduleCleanup();
    owned->ScheduleCleanup(); // after its owner: the owner deletes it first

    gDeleted.clear();
    mApp.ProcessNextEvent();
    EXPECT_EQ(gDeleted, (std::vector<std::string>{"twice", "owner", "parent", "owned"}));
    EXPECT_EQ(gCleanupList.Count(), 1u);
    mApp.ProcessNextEvent();
    EXPECT_EQ(gDeleted.back(), "later");
    EXPECT_EQ(gCleanupList.Count(), 0u);
}
