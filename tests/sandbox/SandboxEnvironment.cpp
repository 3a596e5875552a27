#include "Sandbox.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Every test of this binary runs with the preset library pointed at a
// temporary folder, so that nothing here reads or writes the user's own
// presets, default or preferences, whether or not the binary is run with
// QLX_SKIP_USER_DEFAULT set.
class SandboxEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { root = std::make_unique<sandbox::TemporaryRoot>(); }
    void TearDown() override { root.reset(); }

private:
    std::unique_ptr<sandbox::TemporaryRoot> root;
};

[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment (new SandboxEnvironment);
} // namespace
