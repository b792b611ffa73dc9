// The Live Activity stand-in: activities as files, read back as another
// program would, with the settings that switch them off or make requests fail,
// and the files no reader takes in (no regular file, too large).
#include "platform/activities/activity_center.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/activities/activity_record.h"
#include "platform/foundation/file_utils.h"

namespace zorb::activities {
namespace {

using foundation::Json;

class ActivityCenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = foundation::temporaryFileName(std::filesystem::temp_directory_path(), "activities-");
    ASSERT_TRUE(foundation::createFolder(folder));
  }
  void TearDown() override { (void)foundation::removeItem(folder); }

  ActivityRecord request(const std::string& type, bool muted = false) {
    auto record = center().request(type, Json::object(), Json{{"muted", muted}}, std::nullopt, 0);
    EXPECT_TRUE(record) << record.error().describe();
    return record ? *record : ActivityRecord{};
  }
  ActivityCenter center() { return ActivityCenter(folder, clock); }

  std::filesystem::path folder;
  runtime::VirtualClock clock;
};

TEST_F(ActivityCenterTest, RequestedActivitiesAreFilesThatASecondReaderLists) {
  const ActivityRecord first = request("SpeechActivityAttributes");
  clock.advance(std::chrono::seconds(1));
  const ActivityRecord second = request("SpeechActivityAttributes", true);
  request("OtherAttributes");

  // Another program's handle on the same folder.
  ActivityCenter reader(folder, clock);
  const auto listed = reader.activities("SpeechActivityAttributes");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].id, first.id);
  EXPECT_EQ(listed[1].id, second.id);
  EXPECT_EQ(listed[1].contentState, (Json{{"muted", true}}));
  EXPECT_TRUE(foundation::fileExists(folder / "LiveActivities" / (first.id + ".json")));
  auto text = foundation::readFile(folder / "LiveActivities" / (first.id + ".json"));
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\"state\": \"active\""), std::string::npos);
}

TEST_F(ActivityCenterTest, UpdatesReplaceTheContentAndEndsKeepTheLastContentWithTheirPolicy) {
  const ActivityRecord a = request("SpeechActivityAttributes");
  ASSERT_TRUE(center().update(a.id, Json{{"muted", true}}, std::nullopt, 0.5));
  ASSERT_TRUE(center().end(a.id, std::nullopt, DismissalPolicy::immediate));

  EXPECT_TRUE(center().activities("SpeechActivityAttributes").empty());
  const auto ended = center().activity(a.id);
  ASSERT_TRUE(ended);
  EXPECT_FALSE(ended->active);
  EXPECT_EQ(ended->contentState, (Json{{"muted", true}}));
  EXPECT_EQ(ended->relevanceScore, 0.5);
  EXPECT_EQ(ended->dismissalPolicy, DismissalPolicy::immediate);
  EXPECT_TRUE(ended->dismissalDate.has_value());

  // An ended activity stays as it ended.
  ASSERT_TRUE(center().update(a.id, Json{{"muted", false}}, std::nullopt, 0));
  ASSERT_TRUE(center().end(a.id, Json{{"muted", false}}, DismissalPolicy::defaultPolicy));
  EXPECT_EQ(center().activity(a.id)->contentState, (Json{{"muted", true}}));
  EXPECT_EQ(center().activity(a.id)->dismissalPolicy, DismissalPolicy::immediate);
}

TEST_F(ActivityCenterTest, SettingsSwitchActivitiesOffOrMakeRequestsFail) {
  ASSERT_TRUE(center().writeSettings({.enabled = false}));
  EXPECT_FALSE(center().areActivitiesEnabled());
  EXPECT_FALSE(center().request("A", Json::object(), Json::object(), std::nullopt, 0));

  ASSERT_TRUE(center().writeSettings({.enabled = true, .requestFailure = "The activity could not be started."}));
  auto failed = center().request("A", Json::object(), Json::object(), std::nullopt, 0);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "The activity could not be started.");
  EXPECT_TRUE(center().allActivities().empty());
}

TEST_F(ActivityCenterTest, UnreadableFilesAreSkippedAndLeftInPlace) {
  const ActivityRecord good = request("A");
  const auto dir = folder / "LiveActivities";
  ASSERT_TRUE(foundation::writeFileAtomically(dir / "broken.json", "{\"type\": \"A\", "));
  ASSERT_TRUE(foundation::writeFileAtomically(dir / "wrong.json", R"({"type":"A","id":"other","state":"active","attributes":{},"contentState":{}})"));
  ASSERT_TRUE(foundation::writeFileAtomically(dir / "state.json", R"({"type":"A","id":"state","state":"paused","attributes":{},"contentState":{}})"));
  ASSERT_TRUE(foundation::writeFileAtomically(dir / "settings.json", "not json"));

  const auto listed = center().activities("A");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, good.id);
  EXPECT_TRUE(center().areActivitiesEnabled());
  EXPECT_TRUE(foundation::fileExists(dir / "broken.json"));
}

// A FIFO would stall a reader for good (the widget host listing activities),
// a huge file would fill its memory: neither is read, and both stay.
TEST_F(ActivityCenterTest, OnlyRegularFilesOfBoundedSizeAreRead) {
  const ActivityRecord good = request("A");
  const auto dir = folder / "LiveActivities";
  ActivityRecord big = good;
  big.id = "big";
  big.contentState = Json{{"padding", std::string(kMaxActivityFileBytes, 'x')}};
  ASSERT_TRUE(foundation::writeFileAtomically(dir / "big.json", big.toJson().dump()));
  ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir / "settings.json").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir / (good.id + ".json"), dir / "link.json");

  const auto listed = center().allActivities();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, good.id);
  EXPECT_TRUE(center().areActivitiesEnabled()) << "settings that cannot be read are the defaults";
  EXPECT_FALSE(center().activity("big"));
  for (const char* name : {"big.json", "fifo.json", "settings.json", "link.json"}) {
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(dir / name))) << name;
  }

  // An activity too large for its readers is refused, not written.
  auto refused = center().request("A", Json::object(), Json{{"padding", std::string(kMaxActivityFileBytes, 'x')}},
                                  std::nullopt, 0);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message().find("more than"), std::string::npos) << refused.error().message();
  EXPECT_EQ(center().allActivities().size(), 1u);
}

TEST_F(ActivityCenterTest, TheAppGroupFolderComesFromTheEnvironmentOrTheAppHome) {
  auto home = foundation::AppHome::open(folder / "home");
  ASSERT_TRUE(home);
  ::unsetenv("ZORB_APP_GROUP");
  EXPECT_EQ(ActivityCenter::appGroupFolderFromEnvironment(*home), folder / "home" / "AppGroup");
  ::setenv("ZORB_APP_GROUP", (folder / "group").c_str(), 1);
  EXPECT_EQ(ActivityCenter::appGroupFolderFromEnvironment(*home), folder / "group");
  ::unsetenv("ZORB_APP_GROUP");
}

}  // namespace
}  // namespace zorb::activities
