// Linked into test programs whose tests build the settings object or run the
// application's start-up without a sandbox of their own: the whole program then
// runs with HOME and every XDG_* variable inside a temporary folder, so nothing
// reaches the real home folder. Tests with their own Sandbox nest inside it.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class SandboxedHome : public ::testing::Environment
{
public:
    void SetUp() override { mSandbox = std::make_unique<testing_support::Sandbox>(); }
    void TearDown() override { mSandbox.reset(); }

private:
    std::unique_ptr<testing_support::Sandbox> mSandbox;
};

[[maybe_unused]] ::testing::Environment* const kSandboxedHome =
    ::testing::AddGlobalTestEnvironment(new SandboxedHome);
} // namespace
