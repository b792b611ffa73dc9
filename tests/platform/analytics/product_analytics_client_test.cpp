/*
 * Runs the analytics client on a virtual clock with a fake uploader, so queueing, timed flushes
 * and refused uploads are checked without a network or real waiting. Records go from identify,
 * track and peopleSet into the client's queue, and from there in batches to the uploader, whose
 * parsed bodies land in bodies_. Setting accept_ to false makes the uploader refuse a batch, and
 * an empty endpoint keeps a client from uploading.
 */
#include "platform/analytics/product_analytics_client.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/temp_folder.h"

namespace zorb::analytics {
namespace {

using namespace std::chrono_literals;

class ProductAnalyticsClientTest : public ::testing::Test {
 protected:
  std::unique_ptr<ProductAnalyticsClient> open(std::string endpoint, std::string path = ":memory:") {
    ProductAnalyticsClient::Options o;
    o.token = "test-token";
    o.databasePath = std::move(path);
    o.endpoint = std::move(endpoint);
    o.batchSize = 2;
    o.maxQueued = 5;
    auto client = ProductAnalyticsClient::open(o, loop_, [this](const std::string&, const std::string& body) {
      bodies_.push_back(nlohmann::json::parse(body));
      return accept_;
    });
    // An EXPECT, since gtest's ASSERT macros return void and cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(client.ok());
    return std::move(client).value();
  }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::vector<nlohmann::json> bodies_;
  bool accept_ = true;
};

TEST_F(ProductAnalyticsClientTest, TimerFlushesQueuedRecordsInBatches) {
  auto client = open("http://127.0.0.1:1/track");
  client->identify("u1", true);
  client->track("chat_message_sent", {{"model_id", "m1"}});
  client->peopleSet({{"name", "Ann"}});
  EXPECT_EQ(client->queued().size(), 3u);
  // open() sets no flush interval, so this is the default one: nothing may go out by 59 s, and the
  // flush falls at 60 s.
  loop_.advance(59s);
  EXPECT_TRUE(bodies_.empty());
  loop_.advance(1s);
  ASSERT_EQ(bodies_.size(), 2u);  // batches of two
  EXPECT_EQ(bodies_[0]["token"], "test-token");
  // The identify call queued the first record, so the event is at index 1 and people_set is left
  // alone in the second body.
  EXPECT_EQ(bodies_[0]["records"][1]["data"]["event"], "chat_message_sent");
  EXPECT_EQ(bodies_[0]["records"][1]["data"]["properties"]["distinct_id"], "u1");
  EXPECT_EQ(bodies_[1]["records"][0]["kind"], "people_set");
  EXPECT_TRUE(client->queued().empty());
}

TEST_F(ProductAnalyticsClientTest, FailedUploadKeepsRecordsAndNoEndpointUploadsNothing) {
  auto client = open("http://127.0.0.1:1/track");
  client->track("a", {});
  accept_ = false;
  client->flush();
  EXPECT_EQ(client->queued().size(), 1u);
  accept_ = true;
  client->flush();
  EXPECT_TRUE(client->queued().empty());

  bodies_.clear();
  auto offline = open("");
  offline->track("b", {});
  loop_.advance(120s);
  EXPECT_TRUE(bodies_.empty());
  EXPECT_EQ(offline->queued().size(), 1u);
}

TEST_F(ProductAnalyticsClientTest, QueueIsBoundedOldestFirstAndSurvivesReopen) {
  foundation::testing::TempFolder folder;
  const auto path = (folder / "analytics.sqlite").string();
  {
    auto client = open("", path);
    // Seven events into a queue of five push out e0 and e1, which leaves e2 as the oldest.
    for (int i = 0; i < 7; ++i) client->track("e" + std::to_string(i), {});
    EXPECT_EQ(client->droppedCount(), 2);
  }
  auto reopened = open("", path);
  auto records = reopened->queued();
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(nlohmann::json::parse(records.front().json)["event"], "e2");
  reopened->reset();
  EXPECT_TRUE(reopened->queued().empty());
}

TEST_F(ProductAnalyticsClientTest, ResetForgetsTheIdentity) {
  auto client = open("");
  client->identify("u1", true);
  client->reset();
  EXPECT_NE(client->distinctId(), "u1");
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(client->distinctId().rfind("$device:", 0), 0u);
}

TEST(ProductAnalyticsClientOpen, UnopenableDatabaseIsAnError) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  ProductAnalyticsClient::Options o;
  // SQLite creates a missing file but not a missing directory, so the open fails.
  o.databasePath = "/nonexistent-dir/x/analytics.sqlite";
  auto client = ProductAnalyticsClient::open(o, loop);
  ASSERT_FALSE(client.ok());
  EXPECT_EQ(client.error().domain(), "sqlite");
}

}  // namespace
}  // namespace zorb::analytics
