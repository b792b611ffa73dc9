/*
 * Checks that seeding fills an owner's empty history once, with unique ids, varied entries and
 * newest first, and leaves other owners alone.
 */
#include "tools/devbackend/history_seeding.h"

#include <gtest/gtest.h>

#include <set>

namespace zorb::devbackend {
namespace {

TEST(HistorySeedingTest, SeedsEachOwnerOnceWithAVariedNewestFirstHistory) {
  ChatStore store;
  HistorySeeder seeder(120);
  seeder.seedOnce(store, "ann");
  // A repeat must add nothing; otherwise the list would hold 240.
  seeder.seedOnce(store, "ann");
  const auto listed = store.conversations("ann", "");
  ASSERT_EQ(listed.size(), 120u);
  EXPECT_TRUE(store.conversations("bob", "").empty());
  std::set<std::string> ids;
  int starred = 0, audio = 0;
  bool oddTitle = false;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    ids.insert(listed[i].conversation_id());
    starred += listed[i].starred();
    audio += listed[i].media_types_size() > 0;
    oddTitle |= listed[i].title().find('\n') != std::string::npos || listed[i].title().starts_with("**");
    // Equal times are allowed between neighbours.
    if (i > 0) {
      EXPECT_LE(listed[i].create_time().seconds(), listed[i - 1].create_time().seconds());
    }
  }
  EXPECT_EQ(ids.size(), 120u);
  EXPECT_GT(starred, 0);
  EXPECT_GT(audio, 0);
  EXPECT_TRUE(oddTitle);
  EXPECT_EQ(HistorySeeder::title(5, 7), HistorySeeder::title(5, 7));
  // A seeder with a count of zero leaves the owner's history empty.
  HistorySeeder none(0);
  none.seedOnce(store, "cay");
  EXPECT_TRUE(store.conversations("cay", "").empty());
}

}  // namespace
}  // namespace zorb::devbackend
