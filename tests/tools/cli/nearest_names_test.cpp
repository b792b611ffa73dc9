/*
 * Gives nearestNames misspelt, shortened and unrelated names and compares the whole returned
 * vector, so suggestions in a different order fail just as a missing one does.
 */
#include "tools/cli/nearest_names.h"

#include <gtest/gtest.h>

namespace zorb::cli {
namespace {

TEST(NearestNamesTest, TheNearestNamesAreFewAndNear) {
  const std::vector<std::string> names = {"start", "conversation-finished", "conversation-streaming",
                                          "conversation-long-paged", "composer-typed", "main-chat", "main-panel"};
  static const struct {
    const char* name;
    std::vector<std::string> nearest;
  } cases[] = {
      {"strat", {"start"}},                                         // two letters swapped
      {"conversation-finshed", {"conversation-finished"}},         // one left out
      {"main-chta", {"main-chat"}},
      {"conversation", {"conversation-finished", "conversation-streaming", "conversation-long-paged"}},  // a start
      {"no-such-screen", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(nearestNames(c.name, names), c.nearest) << c.name;
  // "screea" to "screef" each differ from "screen" in one letter, so closeness alone can't thin
  // them out. The check is on the size, which leaves open which of the equals are kept.
  std::vector<std::string> many;
  for (char c = 'a'; c <= 'f'; ++c) many.push_back(std::string("scree") + c);
  EXPECT_EQ(nearestNames("screen", many).size(), 3u) << "three at most";
}

}  // namespace
}  // namespace zorb::cli
