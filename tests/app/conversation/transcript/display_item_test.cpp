/*
 * Checks how a list of messages becomes transcript rows and how many of those rows make up one
 * page. The rows are asked for their ids and call groups with the message list passed in again, so
 * each test hands over the very list its rows were made from. A row's id spells out how its
 * messages were grouped, which lets the tests compare ids instead of the rows' insides. Paging
 * works on the finished rows and is limited both by their number and by the length of their texts.
 */
#include "app/conversation/transcript/display_item.h"

#include <gtest/gtest.h>

namespace zorb::conversation {
namespace {

models::Message message(std::string id, models::Sender sender, std::string text = "hi",
                        std::optional<double> time = std::nullopt, bool audio = false) {
  models::Message m;
  m.localID = std::move(id);
  m.sender = sender;
  m.message = std::move(text);
  if (time) m.createTime = foundation::Date::fromUnixSeconds(*time);
  if (audio) m.mediaTypes = {"audio"};
  return m;
}

std::vector<std::string> rowIDs(const std::vector<DisplayItem>& rows, const std::vector<models::Message>& messages) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row.id(messages));
  return out;
}

TEST(DisplayItemTest, GroupsCallMessagesOfACompanionChatIntoCallsByTheirTimes) {
  using S = models::Sender;
  const std::vector<models::Message> messages = {
      message("c1", S::user, "", 0, true),   message("c2", S::zorb, "", 60, true),
      message("c3", S::user, "", 300, true), message("r", S::zorb, "after the call"),
  };
  auto rows = makeDisplayItems(messages, /*companionSelected=*/true);
  // A single underscore joins messages of one call and a double one separates calls: c2 comes 60 s
  // after c1, c3 another 240 s later. The text message ends the batch.
  EXPECT_EQ(rowIDs(rows, messages), (std::vector<std::string>{"call_batch_c1_c2__c3", "r"}));
  ASSERT_EQ(rows[0].callGroups(messages).size(), 2u);
  EXPECT_EQ(rows[0].ids(messages), (std::vector<std::string>{"c1", "c2", "c3"}));

  // Without a companion every message is a row of its own.
  EXPECT_EQ(rowIDs(makeDisplayItems(messages, false), messages), (std::vector<std::string>{"c1", "c2", "c3", "r"}));

  static const struct {
    const char* name;
    std::optional<double> second;
    std::vector<std::string> ids;
  } gaps[] = {
      {"exactly 120 s keeps the call", 120, {"call_batch_a_b"}},
      {"120.5 s starts a new call", 120.5, {"call_batch_a__b"}},
      {"a missing time starts a new call", std::nullopt, {"call_batch_a__b"}},
  };
  for (const auto& gap : gaps) {
    SCOPED_TRACE(gap.name);
    const std::vector<models::Message> pair = {message("a", S::user, "", 0, true),
                                               message("b", S::user, "", gap.second, true)};
    // Even a split pair stays in one row; only the grouping inside it changes.
    EXPECT_EQ(rowIDs(makeDisplayItems(pair, true), pair), gap.ids);
  }
}

TEST(DisplayItemTest, APageEndsAtTwentyRowsBackOrPastNineThousandNineHundredNinetyNineCharacters) {
  std::vector<models::Message> alternating;
  for (int i = 0; i < 30; ++i) {
    alternating.push_back(message("m" + std::to_string(i), i % 2 == 0 ? models::Sender::user : models::Sender::zorb));
  }
  // Thirty texts of two characters come nowhere near the character limit, so the row limit alone
  // decides here.
  const auto rows = makeDisplayItems(alternating, false);
  EXPECT_EQ(pageExtent(rows, alternating, 0, /*fromEnd=*/true), 21u);  // rows 9 to 29, ending at a reply
  EXPECT_EQ(pageExtent(rows, alternating, 8, false), 9u);               // down to row 0
  EXPECT_EQ(pageExtent(rows, alternating, -1, false), 0u);
  EXPECT_EQ(pageExtent({}, alternating, 0, true), 0u);

  // From the end, c and b make 6,010 characters, still under the limit. Row a takes it to 11,010
  // and is still part of the page.
  const std::vector<models::Message> long_ = {message("a", models::Sender::zorb, std::string(5000, 'x')),
                                              message("b", models::Sender::user, std::string(10, 'y')),
                                              message("c", models::Sender::zorb, std::string(6000, 'z'))};
  EXPECT_EQ(pageExtent(makeDisplayItems(long_, false), long_, 0, true), 3u);
  // Characters are grapheme clusters, not bytes: three texts of 3,000 flags (8 bytes each) stay
  // under the limit together.
  std::string flags;
  for (int i = 0; i < 3000; ++i) flags += "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";
  const std::vector<models::Message> wide = {message("w0", models::Sender::user), message("w1", models::Sender::zorb, flags),
                                             message("w2", models::Sender::user, flags),
                                             message("w3", models::Sender::zorb, flags)};
  // The flags and the "hi" come to 9,002 characters, so all four rows fit. In bytes, w3 alone
  // would be 24,000.
  EXPECT_EQ(pageExtent(makeDisplayItems(wide, false), wide, 0, true), 4u);
}

}  // namespace
}  // namespace zorb::conversation
