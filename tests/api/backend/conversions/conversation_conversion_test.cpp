/*
 * Converts one hand-built wire conversation and checks the app's model of it.
 */
#include "api/backend/conversions/conversation_conversion.h"

#include <gtest/gtest.h>

#include "zorb_api/chat.pb.h"

namespace zorb::backend {
namespace {

TEST(ConversationConversionTest, TitlesLoseAsterisksAndBothTimesAreAlwaysSet) {
  zorb_api::Conversation record;
  record.set_conversation_id("srv");
  record.set_title("**Bold** plan");
  record.set_starred(true);
  record.add_media_types("image");
  // The two parts add up: 1700000000 seconds and 500000000 nanoseconds make 1700000000.5.
  record.mutable_create_time()->set_seconds(1700000000);
  record.mutable_create_time()->set_nanos(500000000);
  models::Conversation c = conversationFromWire(record);
  EXPECT_EQ(c.title, "Bold plan");
  EXPECT_EQ(c.conversationID, "srv");
  EXPECT_TRUE(c.starred);
  EXPECT_EQ(c.mediaTypes, std::vector<std::string>{"image"});
  EXPECT_EQ(c.createTime, models::Date::fromUnixSeconds(1700000000.5));
  // The record has no modify time, yet the model must hold one, set to the epoch and not absent.
  ASSERT_TRUE(c.modifyTime);
  EXPECT_EQ(c.modifyTime->timeIntervalSince1970(), 0.0);
  EXPECT_TRUE(c.messages.empty());
  // Each conversion makes a new local id, so it cannot be used to recognise the same server record
  // twice.
  EXPECT_NE(c.localID, conversationFromWire(record).localID);
}

}  // namespace
}  // namespace zorb::backend
