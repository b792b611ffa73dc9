// The video modes menu: entries over gates, settings, birth year and item;
// choices made at once or after the deferred age checks, and the rebuild
// after a failed 18+ check.
#include "app/imagegen/library/video_mode_menu.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "platform/foundation/json_text.h"

namespace zorb::imagegen {
namespace {

using Mode = models::LumoraTabVideoConfig::AvailableMode;

// Tests the mode menu in two halves. videoModeEntries turns configured modes, an item and the
// facts about gates and user into the listed entries, checked by title. VideoModeChooser then
// takes one entry and either reports its mode at once or first runs an age check after a delay.
// The two meet where a mature mode is listed with the age unknown: the check is put off until it
// is chosen. These three modes cover unstated, mature and not mature.
const std::vector<Mode> kModes = {{"A", "a", std::nullopt}, {"B", "b", true}, {"C", "c", false}};

// The lambda holds its own copy of the gate set, so the facts stay usable after this call returns.
// The string_view is made into a std::string because this set looks up by its key type.
VideoModeFacts facts(std::set<std::string> gates, std::optional<VideoModeFacts::User> user) {
  return {[gates](std::string_view g) { return gates.count(std::string(g)) > 0; }, user, 2026};
}

std::vector<std::string> modeTitles(const std::vector<VideoModeEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.title);
  return out;
}

const std::set<std::string> kAllGates = {"ios_enable_video_speech", "ios_image_tab_enable_mature_mode",
                                         "ios_lumora_custom_mode_age_verification_enabled"};
using User = VideoModeFacts::User;
using Titles = std::vector<std::string>;

// The first row is an adult with all gates open, and the others change the gates, the user or the
// item to show what drops out. B needs the mature gate, a generated image, kids mode off and NSFW
// on. A known age under 18 hides it (2026 - 2010 = 16), while an unknown age keeps it, unless kids
// mode or the NSFW setting already rules it out.
TEST(VideoModeMenuTest, EntriesOverGatesSettingsAgeAndItem) {
  LumoraImage generated;
  generated.imageURL = "https://assets.zorb.dev/lumora/images/1.png";
  LumoraImage shared = generated;
  shared.imageURL = "https://assets.zorb.dev/lumora/share-images/1.png";
  LumoraImage uploaded = generated;
  uploaded.overrideIsUserUploaded = true;
  const std::set<std::string> noSpeech = {"ios_image_tab_enable_mature_mode"};
  // The fields are birth year, kids mode and NSFW setting.
  static const User adult{1990, false, true};
  static const struct {
    const char* name;
    const LumoraImage* item;
    std::set<std::string> gates;
    std::optional<User> user;
    Titles expected;
  } cases[] = {
      {"adult, all gates", &generated, kAllGates, adult, {"A", "B", "C", "Speech", "Custom"}},
      {"speech gate off", &generated, noSpeech, adult, {"A", "B", "C", "Custom"}},
      {"mature gate off", &generated, {"ios_enable_video_speech"}, adult, {"A", "C", "Speech", "Custom"}},
      {"under 18", &generated, kAllGates, User{2010, false, true}, {"A", "C", "Speech", "Custom"}},
      {"kids mode", &generated, kAllGates, User{1990, true, true}, {"A", "C", "Speech", "Custom"}},
      {"NSFW off", &generated, kAllGates, User{1990, false, false}, {"A", "C", "Speech", "Custom"}},
      {"kids mode, age unknown", &generated, kAllGates, User{std::nullopt, true, true},
       {"A", "C", "Speech", "Custom"}},
      {"NSFW off, age unknown", &generated, kAllGates, User{std::nullopt, false, false},
       {"A", "C", "Speech", "Custom"}},
      {"age unknown", &generated, kAllGates, User{std::nullopt, false, true}, {"A", "B", "C", "Speech", "Custom"}},
      {"no user manager", &generated, kAllGates, std::nullopt, {"A", "B", "C", "Speech", "Custom"}},
      {"uploaded item", &uploaded, kAllGates, adult, {"A", "C", "Speech", "Custom"}},
      {"shared image", &shared, kAllGates, adult, {"A", "C", "Speech", "Custom"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(modeTitles(videoModeEntries(kModes, *c.item, facts(c.gates, c.user))), c.expected) << c.name;
  }
}

TEST(VideoModeMenuTest, UndecodableConfigLeavesOnlyTheFixedEntries) {
  std::vector<std::string> log;
  auto logger = [&](int, std::string_view line) { log.emplace_back(line); };
  // An array instead of an object, and below it an object without the list of modes, both give no
  // modes and one log line each, hence the count of 2.
  EXPECT_TRUE(videoModesFromConfig(foundation::parseJsonOrDiscarded("[1, 2]"), logger).empty());
  EXPECT_TRUE(
      videoModesFromConfig(foundation::parseJsonOrDiscarded(R"({"media_gen_video_available_models": []})"), logger)
          .empty());
  EXPECT_EQ(log.size(), 2u);
  auto modes = videoModesFromConfig(
      foundation::parseJsonOrDiscarded(R"({"media_gen_video_available_models": [],
        "media_gen_video_prompt_available_modes": [{"display_name": "Fun", "mode_name": "fun", "is_mature": true}]})"),
      logger);
  ASSERT_EQ(modes.size(), 1u);
  EXPECT_EQ(modes[0].modeName, "fun");
  // With no modes and all gates closed Custom remains: it needs no gate to be listed, while Speech
  // does.
  EXPECT_EQ(modeTitles(videoModeEntries({}, LumoraImage{}, facts({}, std::nullopt))), Titles{"Custom"});
}

// Records what the chooser asks for and keeps the callbacks it passes, so a test decides when and
// how an age check ends. The clock is declared before the chooser because members are built in
// order and the chooser is constructed with it; it also outlives the chooser on teardown.
struct ChooserTest : ::testing::Test {
  ui::ManualTimeline clock;
  std::vector<std::string> selected;
  std::vector<std::string> calls;
  int rebuilds = 0;
  std::function<void(bool)> pendingAdult;
  std::function<void()> pendingMinimum;
  session::ShowAgeVerificationOptions minimumOptions;
  std::shared_ptr<VideoModeChooser> chooser = std::make_shared<VideoModeChooser>(
      clock,
      VideoModeAgeChecks{
          .markImageTabSource = [this] { calls.push_back("image_tab"); },
          .waitForAdult =
              [this](std::function<void(bool)> done) {
                calls.push_back("adult");
                pendingAdult = std::move(done);
              },
          .withAgeVerification =
              [this](const session::ShowAgeVerificationOptions& o, std::function<void()> passed) {
                calls.push_back("minimum");
                minimumOptions = o;
                pendingMinimum = std::move(passed);
              }},
      [this](std::string mode) { selected.push_back(std::move(mode)); }, [this] { ++rebuilds; });
  // The same title, name and maturity as B in kModes, so the choice matches an entry the menu
  // would list.
  VideoModeEntry mature{VideoModeEntry::Kind::mode, "B", "b", true};
  VideoModeEntry custom{VideoModeEntry::Kind::custom, "Custom", "custom_video_prompt", false};
};

// The clock is never advanced, so a choice that went through the delay would be missing from the
// list. An unknown age does not hold back a plain mode.
TEST_F(ChooserTest, KnownAgeOrPlainModesChooseAtOnce) {
  chooser->choose({VideoModeEntry::Kind::mode, "A", "a", false}, facts(kAllGates, User{std::nullopt}));
  chooser->choose(mature, facts(kAllGates, User{1990}));
  chooser->choose(custom, facts(kAllGates, User{1990}));
  // The age is unknown here too, but with the gates closed Custom runs no check; compare the test
  // with all gates open below.
  chooser->choose(custom, facts({}, User{std::nullopt}));
  chooser->choose({VideoModeEntry::Kind::speech, "Speech", "custom_video_prompt_speech", false},
                  facts({}, std::nullopt));
  EXPECT_EQ(selected, (Titles{"a", "b", "custom_video_prompt", "custom_video_prompt", "custom_video_prompt_speech"}));
  EXPECT_TRUE(calls.empty());
}

TEST_F(ChooserTest, MatureModeWithUnknownAgeWaitsForAnAdultBirthYear) {
  chooser->choose(mature, facts(kAllGates, User{std::nullopt}));
  // Brackets the 0.2 second delay: nothing has been called at 0.19, and the last hundredth starts
  // the check.
  clock.advance(0.19);
  EXPECT_TRUE(calls.empty());
  clock.advance(0.01);
  // The image tab source is marked before the check begins, and the order of this list proves it.
  EXPECT_EQ(calls, (Titles{"image_tab", "adult"}));
  // The mode is reported only once the check answers true, and success asks for no rebuild.
  pendingAdult(true);
  EXPECT_EQ(selected, Titles{"b"});
  EXPECT_EQ(rebuilds, 0);
}

TEST_F(ChooserTest, FailedAdultCheckRebuildsTheMenuLater) {
  // A missing user counts as an unknown age, so the mature mode waits just as it does for a user
  // without a birth year.
  chooser->choose(mature, facts(kAllGates, std::nullopt));
  clock.advance(0.2);
  pendingAdult(false);
  EXPECT_TRUE(selected.empty());
  // The rebuild has a 0.2 second delay of its own, counted from the failed answer, so the clock
  // must move a second time.
  clock.advance(0.2);
  EXPECT_EQ(rebuilds, 1);
  // Once a year under 18 is known the mature mode is not listed.
  EXPECT_EQ(modeTitles(videoModeEntries(kModes, LumoraImage{}, facts(kAllGates, User{2015}))),
            (Titles{"A", "C", "Speech", "Custom"}));
}

// Custom goes through withAgeVerification, not the adult check that a mature mode uses. Its
// callback takes no value and stands for a pass, so calling it is enough to report the mode.
TEST_F(ChooserTest, CustomWithUnknownAgeRunsTheMinimumAgeCheck) {
  chooser->choose(custom, facts(kAllGates, User{std::nullopt}));
  clock.advance(0.2);
  EXPECT_EQ(calls, (Titles{"image_tab", "minimum"}));
  EXPECT_EQ(minimumOptions.minimumAge, 0);
  EXPECT_TRUE(minimumOptions.kickUserOutOnFail);
  EXPECT_EQ(minimumOptions.errorTitle, "Verification failed");
  EXPECT_EQ(minimumOptions.shownEvent, "age_verification_shown");
  pendingMinimum();
  EXPECT_EQ(selected, Titles{"custom_video_prompt"});
}

}  // namespace
}  // namespace zorb::imagegen
