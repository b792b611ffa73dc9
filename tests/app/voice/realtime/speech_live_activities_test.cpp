// The voice Live Activity: the content state's coding, and the request,
// update and end calls over none, one and two running activities, with
// activities switched off or failing, read back from the files.
#include "app/voice/realtime/speech_live_activities.h"

#include <gtest/gtest.h>

#include "app/voice/realtime/speech_activity_attributes.h"
#include "platform/activities/activity.h"
#include "platform/foundation/file_utils.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"

namespace zorb::voice {
namespace {

using foundation::Json;
using State = SpeechActivityAttributes::ContentState;
using SpeechActivity = activities::Activity<SpeechActivityAttributes>;

TEST(SpeechActivityAttributes, TheContentStateWritesItsThreeKeysAndNeedsAllOfThem) {
  const State state{true, false, true};
  auto text = foundation::JsonEncoder().encode(state);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, R"({"speaking":true,"muted":false,"deafened":true})");
  EXPECT_EQ(foundation::JsonDecoder().decode<State>(*text).value(), state);
  EXPECT_EQ(foundation::JsonDecoder().decode<State>(R"({"speaking":false,"muted":true,"deafened":false,"extra":1})").value(),
            (State{false, true, false}));
  for (const char* bad : {R"({"speaking":true,"muted":false})", R"({"speaking":true,"muted":false,"deafened":null})",
                          R"({"speaking":true,"muted":0,"deafened":false})", "[]"}) {
    EXPECT_FALSE(foundation::JsonDecoder().decode<State>(bad)) << bad;
  }
  EXPECT_NE((State{true, false, false}).hashValue(), (State{false, true, false}).hashValue());
  EXPECT_EQ((State{false, true, true}).hashValue(), (State{false, true, true}).hashValue());
}

TEST(SpeechActivityAttributes, TheAttributesAreAnEmptyObjectAndReadFromAnything) {
  EXPECT_EQ(foundation::JsonEncoder().encode(SpeechActivityAttributes{}).value(), "{}");
  for (const char* input : {"{}", R"({"unrelated":[1]})", "42", "null", R"("text")"}) {
    EXPECT_TRUE(foundation::JsonDecoder().decode<SpeechActivityAttributes>(input)) << input;
  }
}

class SpeechLiveActivitiesTest : public ::testing::Test {
 protected:
  void TearDown() override { (void)foundation::removeItem(folder); }

  std::vector<State> runningStates() const {
    std::vector<State> out;
    for (const auto& a : SpeechActivity::activities(center)) out.push_back(a.content().state);
    return out;
  }

  std::filesystem::path folder = foundation::temporaryFileName(std::filesystem::temp_directory_path(), "voice-activities-");
  runtime::VirtualClock clock;
  activities::ActivityCenter center{folder, clock};
  std::vector<std::string> errors;
  ErrorLog log = [this](std::string_view line) { errors.emplace_back(line); };
};

TEST_F(SpeechLiveActivitiesTest, ARequestStartsOneActivityWithEverythingOff) {
  requestSpeechLiveActivity(center, log);
  requestSpeechLiveActivity(center, log);  // one runs already
  EXPECT_EQ(runningStates(), (std::vector<State>{State{false, false, false}}));
  const auto record = center.activities(SpeechActivityAttributes::kActivityType).at(0);
  EXPECT_EQ(record.attributes, Json::object());
  EXPECT_EQ(record.relevanceScore, 0);
  EXPECT_FALSE(record.staleDate);
  EXPECT_TRUE(errors.empty());
}

TEST_F(SpeechLiveActivitiesTest, SwitchedOffNothingIsRequestedAndAFailedRequestIsLogged) {
  ASSERT_TRUE(center.writeSettings({.enabled = false}));
  requestSpeechLiveActivity(center, log);
  EXPECT_TRUE(runningStates().empty());
  EXPECT_TRUE(errors.empty());

  ASSERT_TRUE(center.writeSettings({.enabled = true, .requestFailure = "Target is not foreground"}));
  requestSpeechLiveActivity(center, log);
  EXPECT_TRUE(runningStates().empty());
  EXPECT_EQ(errors, (std::vector<std::string>{"Target is not foreground"}));
}

TEST_F(SpeechLiveActivitiesTest, UpdatesAndEndsReachEveryRunningActivity) {
  // None running: nothing happens.
  updateSpeechLiveActivities(center, false, true, false);
  endSpeechLiveActivities(center);
  EXPECT_TRUE(center.allActivities().empty());

  // Two running (one left over from an earlier session).
  ASSERT_TRUE(SpeechActivity::request(center, {}, {State{false, false, false}}));
  ASSERT_TRUE(SpeechActivity::request(center, {}, {State{false, false, true}}));
  // Muting while deafened, then un-deafening while muted.
  updateSpeechLiveActivities(center, false, true, true);
  EXPECT_EQ(runningStates(), (std::vector<State>{{false, true, true}, {false, true, true}}));
  updateSpeechLiveActivities(center, false, true, false);
  EXPECT_EQ(runningStates(), (std::vector<State>{{false, true, false}, {false, true, false}}));

  endSpeechLiveActivities(center);
  EXPECT_TRUE(runningStates().empty());
  const auto ended = center.allActivities();
  ASSERT_EQ(ended.size(), 2u);
  for (const auto& record : ended) {
    EXPECT_FALSE(record.active);
    EXPECT_EQ(record.dismissalPolicy, activities::DismissalPolicy::immediate);
    EXPECT_EQ(record.contentState, (Json{{"speaking", false}, {"muted", true}, {"deafened", false}}));
  }
  // A late update reaches no ended activity.
  updateSpeechLiveActivities(center, false, false, false);
  EXPECT_EQ(center.allActivities()[0].contentState["muted"], true);
}

}  // namespace
}  // namespace zorb::voice
