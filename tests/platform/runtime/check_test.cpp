#include "platform/runtime/check.h"

#include <gtest/gtest.h>

#include <string>

namespace zorb::runtime {
namespace {

TEST(CheckTest, PassingCheckEvaluatesItsConditionOnceWhenOn) {
  int evaluations = 0;
  ZORB_DCHECK(++evaluations > 0);
  ZORB_DCHECK_MSG(++evaluations > 0, "never printed");
  EXPECT_EQ(evaluations, kDCheckIsOn ? 2 : 0);
}

TEST(CheckTest, FailedCheckAbortsWithFileLineAndCondition) {
  if constexpr (!kDCheckIsOn) GTEST_SKIP() << "checks are off in this build";
  const int width = 3;
  const std::string line = std::to_string(__LINE__ + 1);
  EXPECT_DEATH(ZORB_DCHECK(width > 4), "check_test\\.cpp:" + line + ": check failed: width > 4\n");
}

TEST(CheckTest, FailedCheckPrintsItsMessage) {
  if constexpr (!kDCheckIsOn) GTEST_SKIP() << "checks are off in this build";
  const bool ready = false;
  EXPECT_DEATH(ZORB_DCHECK_MSG(ready, "queue used before start"),
               "check failed: ready: queue used before start");
}

TEST(CheckTest, ARequiredDependencyIsCheckedInEveryBuild) {
  int evaluations = 0;
  ZORB_CHECK_MSG(++evaluations > 0, "never printed");
  EXPECT_EQ(evaluations, 1);
  const bool typesetter = false;
  EXPECT_DEATH(ZORB_CHECK_MSG(typesetter, "made without its typesetter"),
               "check failed: typesetter: made without its typesetter");
}

}  // namespace
}  // namespace zorb::runtime
