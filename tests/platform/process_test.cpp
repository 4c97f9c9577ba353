#include "platform/process.h"

#include <gtest/gtest.h>

namespace pontexa::platform {
namespace {

TEST(ExecutablePath, NamesThisTestProgram) {
  EXPECT_EQ(ExecutablePath().stem(), "pontexa_platform_tests");  // .exe on Windows
  EXPECT_TRUE(ExecutablePath().is_absolute());
}

}  // namespace
}  // namespace pontexa::platform
