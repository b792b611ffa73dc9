// The main view model's remote configuration on a real flag client: the
// image screens' values with empty and filled stores, the what's-new rules,
// the personalities and voice names, the companions switch and the delayed
// companion resource check.
#include <gtest/gtest.h>

#include "app/chat/user/chat_settings.h"
#include "app/chat/user/companion_settings.h"
#include "app/chat/user/imagegen_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/chat/user/voice_settings.h"
#include "app/shell/main/main_screen_fixture.h"

namespace zorb::shell {
namespace {

using namespace std::chrono_literals;
using foundation::Json;

// Flags and settings go into the stores first and a signal follows, so every test controls which
// values the view model finds at each update.
class MainViewModelRemoteTest : public testing::MainScreenFixture {
 protected:
  // Runs the loop after the signal so that work the handlers post is finished before the next
  // expectation. It fires no timer that is still seconds away; the resource check test depends on
  // this when it measures the time since the last update.
  void announce() {
    viewModel.featureFlagsUpdated.send({});
    loop.runUntilIdle();
  }
  // Title and description are the same for each sheet because only the id and the version range
  // decide which one is shown.
  static Json sheet(const std::string& id, const std::string& from, const std::string& to) {
    return Json{{"id", id}, {"shownRangeStart", from}, {"shownRangeEnd", to}, {"title", "New"}, {"description", "d"}};
  }
  // Ids in the order of delivery, repeats included, so a test can count how often a sheet was
  // sent.
  std::vector<std::string> shownSheets;
};

TEST_F(MainViewModelRemoteTest, EmptyStoresGiveTheDefaultsAndEveryUpdateSendsEveryValue) {
  auto model = makeModel();
  EXPECT_FALSE(model->remoteValues().ios_lumora_prompt_max_chars().value()) << "none before the first update";
  int sends = 0;
  // The subject hands its current value to a new subscriber; dropFirst skips that one, so the
  // count starts at 0 and grows by one per update.
  auto counted = model->remoteValues().ios_lumora_make_video_icon().dropFirst().sink([&](const auto&) { ++sends; });
  announce();
  EXPECT_EQ(model->remoteValues().ios_lumora_should_show_speak_tip_after_feed_opened_n_times().value(), 2);
  EXPECT_EQ(model->remoteValues().ios_lumora_should_show_upload_tip_after_feed_opened_n_times().value(), 2);
  EXPECT_EQ(model->remoteValues().ios_feed_make_video_button_expanded_label_text().value(), "");
  EXPECT_EQ(model->remoteValues().ios_lumora_make_video_icon().value(), "video2");
  EXPECT_EQ(model->remoteValues().ios_lumora_speech_prompt_max_chars().value(), 200);
  EXPECT_EQ(model->remoteValues().ios_lumora_prompt_max_chars().value(), 350);
  // Compared with false instead of using EXPECT_FALSE: an optional without a value is not equal to
  // false, so this also proves that the update set it.
  EXPECT_EQ(model->remoteValues().ios_show_lumora_sparkles().value(), false);
  EXPECT_EQ(model->remoteValues().ios_chat_collapse_input_field_after_send_message().value(), true)
      << "true whatever the remote says";
  // An exact match of the whole list after one update: each of the two image settings was applied
  // once, the camera roll limit first, with 6 as its default.
  EXPECT_EQ(imageCalls, (std::vector<std::string>{"camera roll 6", "no video"}));
  announce();
  EXPECT_EQ(sends, 2) << "unchanged values are sent again";
}

// Gates and param stores are separate parts of the flag data, and this test fills both, so a value
// read from the wrong part would show up as its default.
TEST_F(MainViewModelRemoteTest, FilledStoresAndGatesReachTheirSubjects) {
  setFlags(Json{{"feature_gates", {{"ios_show_lumora_sparkles", true}, {"ios_reset_make_video_label_shown_feed", true}}},
                {"param_stores",
                 {{"lumora",
                   {{"ios_lumora_prompt_max_chars", 500},
                    {"ios_lumora_make_video_icon", "film"},
                    {"ios_lumora_camera_roll_preview_limit", 9},
                    // The wrong type reads as the default.
                    {"ios_lumora_speech_prompt_max_chars", "many"}}}}}});
  // The stored flag alone would report a created video. With the reset gate on, the expected call
  // is still "no video".
  users->set(chat::keys::hasCreatedAVideo, true);
  auto model = makeModel();
  announce();
  EXPECT_EQ(model->remoteValues().ios_show_lumora_sparkles().value(), true);
  EXPECT_EQ(model->remoteValues().ios_lumora_prompt_max_chars().value(), 500);
  EXPECT_EQ(model->remoteValues().ios_lumora_make_video_icon().value(), "film");
  EXPECT_EQ(model->remoteValues().ios_lumora_speech_prompt_max_chars().value(), 200);
  EXPECT_EQ(imageCalls, (std::vector<std::string>{"camera roll 9", "no video"})) << "the reset gate wins over the stored flag";
}

// The range of "new", 2.5.0 to 2.9, lies inside that of "seen", 2.0.0 to 3.0.0. A version that
// fits "new" therefore fits "seen" too, and "seen" is passed over only because its id is among the
// dismissed ones. "old" ends at 2.0.0 and is out of range. The end "2.9" has two parts, so a range
// need not spell out three.
TEST_F(MainViewModelRemoteTest, WhatsNewShowsTheFirstQualifyingSheetFromTheSecondOpen) {
  setFlags(Json{{"dynamic_configs",
                 {{"ios_whats_new_sheet",
                   {{"sheets", {sheet("old", "1.0.0", "2.0.0"), sheet("seen", "2.0.0", "3.0.0"), sheet("new", "2.5.0", "2.9")}}}}}}});
  users->set(chat::keys::dismissedWhatsNewSheetIDs, {"seen"});
  users->set(chat::keys::appOpenCount, std::int64_t{1});
  auto model = makeModel();
  auto shown = model->presentation().showWhatsNew().sink(
      [&](const session::screens::WhatsNewSheet& s) { shownSheets.push_back(s.id); });
  announce();
  EXPECT_TRUE(shownSheets.empty()) << "nothing on the very first launch";
  // Only the open count changes between the two halves, from 1 to 2, so the count alone held the
  // sheet back.
  users->set(chat::keys::appOpenCount, std::int64_t{2});
  announce();
  // Showing a sheet does not dismiss it: the second update sends "new" again because its id was
  // not added to the dismissed list.
  announce();
  EXPECT_EQ(shownSheets, (std::vector<std::string>{"new", "new"})) << "once per update";
}

TEST_F(MainViewModelRemoteTest, AnUndecodableWhatsNewConfigShowsNothingAndIsLogged) {
  setFlags(Json{{"dynamic_configs", {{"ios_whats_new_sheet", {{"sheets", "nope"}}}}}});
  // A count of 5 rules out the first-launch rule, so the missing sheet can only come from the
  // config, whose "sheets" is a string where a list is expected.
  users->set(chat::keys::appOpenCount, std::int64_t{5});
  auto model = makeModel();
  auto shown = model->presentation().showWhatsNew().sink(
      [&](const session::screens::WhatsNewSheet& s) { shownSheets.push_back(s.id); });
  announce();
  EXPECT_TRUE(shownSheets.empty());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "FALLING BACK to default whats new"), lines.end());
}

TEST_F(MainViewModelRemoteTest, PersonalitiesAndTheLastVoiceNameFollowTheVoiceConfig) {
  auto model = makeModel();
  // The voice values have a signal of their own; announce() sends a different one and is not used
  // here.
  viewModel.personalitiesUpdated.send({});
  loop.runUntilIdle();
  EXPECT_TRUE(model->voiceChoices().personalities().value().empty());
  EXPECT_EQ(model->voiceChoices().allowCustomPrompt().value(), false) << "false, not none, without a config";
  EXPECT_FALSE(model->voiceChoices().previousVoiceName().value());

  setFlags(voiceFlags());
  users->set(chat::keys::voiceModeSelectedVoice, std::string("Rex"));
  viewModel.personalitiesUpdated.send({});
  loop.runUntilIdle();
  ASSERT_EQ(model->voiceChoices().personalities().value().size(), 1u);
  EXPECT_EQ(model->voiceChoices().allowCustomPrompt().value(), true);
  EXPECT_EQ(model->voiceChoices().previousVoiceName().value(), "Rex") << "follows the stored voice";
  // No signal follows this change: the name tracks the stored setting itself. A voice the config
  // does not list gives none, and "Rex" must not linger.
  users->set(chat::keys::voiceModeSelectedVoice, std::string("Nobody"));
  loop.runUntilIdle();
  EXPECT_FALSE(model->voiceChoices().previousVoiceName().value());
}

// Reloads are counted through the whole test: on to off is 1, off to on is 2, and the user's own
// switch turning it off again is 3. An update that leaves the answer as it was adds nothing.
TEST_F(MainViewModelRemoteTest, TheCompanionsSwitchFollowsTheGateAndTheUserWithOneReloadPerChange) {
  auto model = makeModel();
  EXPECT_TRUE(model->companionsSwitch().enableAvatars());
  announce();  // the gate is off
  EXPECT_FALSE(model->companionsSwitch().enableAvatars());
  EXPECT_EQ(reloads, 1);
  setFlags(Json{{"feature_gates", {{"ios_avatars_enabled", true}}}});
  announce();
  announce();
  EXPECT_TRUE(model->companionsSwitch().enableAvatars());
  EXPECT_EQ(reloads, 2);
  // The gate is still on here, so the result shows that both the gate and the user's setting must
  // agree before companions are enabled.
  users->set(chat::keys::enableCharacters, false);
  announce();
  EXPECT_FALSE(model->companionsSwitch().enableAvatars());
  EXPECT_EQ(reloads, 3);
}

// Each update starts the five seconds anew. The updates come at 3 s and 6 s, so the check is due
// at 11 s: nothing at 10.9 s, one call at 11.1 s. Had the first update kept its timer, the call
// would have come at 8 s.
TEST_F(MainViewModelRemoteTest, TheResourceCheckRunsOnceFiveSecondsAfterTheLastUpdate) {
  setFlags(Json{{"feature_gates", {{"ios_update_odr_onload", true}, {"ios_avatars_enabled", true}}}});
  withCompanions = true;
  companions.resourcesReady = false;
  auto model = makeModel();
  loop.advance(3s);
  announce();
  loop.advance(3s);
  announce();
  loop.advance(4900ms);
  EXPECT_TRUE(companions.calls.empty());
  loop.advance(200ms);
  EXPECT_EQ(companions.calls, std::vector<std::string>{"load resources f1cfb4d30"});

  companions.calls.clear();
  // The same update and a longer wait than the delay, so only the readiness of the resources can
  // explain the empty list.
  companions.resourcesReady = true;
  announce();
  loop.advance(6s);
  EXPECT_TRUE(companions.calls.empty()) << "nothing when the resources are there";
}

TEST_F(MainViewModelRemoteTest, TheSelectedCompanionNeedsTheCompanionObjects) {
  auto model = makeModel();
  store->list().selectCompanion("mirel");
  EXPECT_FALSE(model->companionSessions().selectedCompanion()) << "no companion objects yet";
  // Switched on after the model was made, and the next read already finds the companion: the
  // objects are looked up at each call and not kept from construction.
  withCompanions = true;
  EXPECT_EQ(model->companionSessions().selectedCompanion()->name, "Mirel");
  companions.hidden = {"mirel"};
  EXPECT_FALSE(model->companionSessions().selectedCompanion()) << "only companions the user may see";
}

TEST_F(MainViewModelRemoteTest, CharacterPresentedFollowsVoiceOnceTheStoreHasAnnouncedASelection) {
  auto model = makeModel();
  store->list().selectCompanion("mirel");
  model->presentation().isVoicePresented().send(true);
  EXPECT_FALSE(model->presentation().isCharacterPresented().value())
      << "nothing derived before the first selection change";
  // Selecting a companion did not count as an announcement. The conversation already selected is
  // picked again and announced by hand, which starts the derivation; from then on the value
  // follows voice at once, without running the loop.
  store->list().select(store->list().selectedConversationLocalID().value());
  store->list().announceSelectedConversation(store->list().selectedConversation());
  EXPECT_TRUE(model->presentation().isCharacterPresented().value());
  model->presentation().isVoicePresented().send(false);
  EXPECT_FALSE(model->presentation().isCharacterPresented().value());
}

}  // namespace
}  // namespace zorb::shell
