/*
 * Checks how settings keys read, write and fall back by running one loop over a table of
 * type-erased cases. The two builder functions turn a typed setting and a sample value into
 * closures, and the loop runs them against one UserSettings while it inspects the raw values in
 * the store beneath. Problems reported by that object are collected in a list, which the loop
 * clears before each read of an unreadable value. The remaining tests pin the stored spelling of
 * some keys, the stored form of some values, and that values survive closing and reopening the
 * file.
 */
#include "app/chat/user/user_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/chat/user/appearance_settings.h"
#include "app/chat/user/chat_settings.h"
#include "app/chat/user/companion_settings.h"
#include "app/chat/user/imagegen_settings.h"
#include "app/chat/user/kids_mode_settings.h"
#include "app/chat/user/privacy_settings.h"
#include "app/chat/user/voice_settings.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/temp_folder.h"

namespace zorb::chat {
namespace {

using foundation::DefaultsValue;
using foundation::testing::TempFolder;

// One key of the table, type-erased: its default, a value to round-trip, the
// effect of none, and how it answers a stored value it cannot read.
struct KeyCase {
  std::string key;
  std::function<bool(UserSettings&)> readsDefault;
  std::function<void(UserSettings&)> writeSample;
  std::function<bool(UserSettings&)> readsSample;
  // Writes none where the type has it; what the store then holds for the key.
  std::function<void(UserSettings&)> writeNone;
  std::optional<DefaultsValue> storedAfterNone;  // no value: the key is removed
  DefaultsValue unreadable;                      // a value of the wrong type or text that does not decode
};

// The closures hold their own copies of the setting and the sample, so a case can outlive the
// arguments it was built from. writeNone stays empty, which tells the loop to skip the step that
// writes none.
template <class Codec>
KeyCase keyCase(const Setting<Codec>& setting, typename Codec::Value sample, DefaultsValue unreadable) {
  KeyCase c;
  c.key = std::string(setting.key);
  // Compares with the setting's own fallback and not with a literal, so changing a default does
  // not fail this check.
  c.readsDefault = [setting](UserSettings& s) { return s.get(setting) == setting.fallback; };
  c.writeSample = [setting, sample](UserSettings& s) { s.set(setting, sample); };
  c.readsSample = [setting, sample](UserSettings& s) { return s.get(setting) == sample; };
  c.unreadable = std::move(unreadable);
  return c;
}

// Adds the none step to a plain case. By default the key must vanish from the store; settings that
// encode none as JSON pass the text "null" instead, because for them the key stays.
template <class Codec>
KeyCase optionalCase(const Setting<Codec>& setting, typename Codec::Value sample, DefaultsValue unreadable,
                     std::optional<DefaultsValue> storedAfterNone = std::nullopt) {
  KeyCase c = keyCase(setting, std::move(sample), std::move(unreadable));
  c.writeNone = [setting](UserSettings& s) { s.set(setting, std::nullopt); };
  c.storedAfterNone = std::move(storedAfterNone);
  return c;
}

// Fills several fields of different types, so that one lost on the way through the stored text
// makes the comparison fail.
models::UserProfile sampleProfile() {
  models::UserProfile profile;
  profile.userID = "u-1";
  profile.givenName = "Ada";
  profile.email = "ada@example.com";
  profile.birthYear = 1990;
  return profile;
}

// The list is kept by hand: a new key is covered only once it has a row here. A sample equal to
// the fallback would pass even if the write were lost, so a row proves more when the two differ.
std::vector<KeyCase> allKeys() {
  using namespace keys;
  // A list is the wrong type for a key that holds a plain string; a string would simply be read as
  // a value.
  const DefaultsValue list = DefaultsValue(foundation::DefaultsArray{DefaultsValue(1)});
  // Text is the wrong type for the switches and numbers. Rows for named choices use text or a
  // number that matches none of the choices, such as "sofa".
  const DefaultsValue text = DefaultsValue("text");
  // For keys stored as JSON text. The type is right, so the failure comes from decoding.
  const DefaultsValue badJson = DefaultsValue("{not json");
  models::VoicePersonality personality;
  personality.id = "p1";
  personality.title = "Pirate";
  personality.prompt = "Speak like a pirate.";
  // Most rows need no third argument for none. Those that pass DefaultsValue("null") are the ones
  // whose encoding keeps the key.
  return {
      optionalCase(selectedModelID, std::string("zorb_fast"), list),
      keyCase(hasSetModelToAuto, true, list),
      keyCase(enableCustomize, true, text),
      optionalCase(customPersonalityID, std::string("custom"), list),
      keyCase(customPersonalityPrompt, std::string("Be brief."), DefaultsValue(3)),
      keyCase(dismissedWhatsNewSheetIDs, std::vector<std::string>{"a", "b"}, badJson),
      keyCase(showShareButtonInSidebar, false, text),
      keyCase(enableDictation, true, text),
      keyCase(enableVoice, true, text),
      keyCase(enableNSFWVoice, false, text),
      keyCase(enableVoiceTextTranscripts, false, text),
      keyCase(voiceSpeed, 1.5, text),
      optionalCase(voiceModeAutoplaySuggestions, std::optional<bool>(false), text),
      keyCase(voiceModeSelectedVoice, std::string("ember"), list),
      keyCase(voiceModeModel, models::VoiceModel::elevenLabs, DefaultsValue("Whisper")),
      optionalCase(voicePersonalityID, std::string("p1"), list),
      keyCase(customVoicePersonalities, std::vector<models::VoicePersonality>{personality}, badJson),
      keyCase(openAppInVoiceMode, true, text),
      keyCase(defaultAudioOnStartup, true, text),
      keyCase(advancedVoiceModeDisclaimerShown, true, text),
      keyCase(enableAdvancedListening, true, text),
      keyCase(objectsHighlightingEnabled, true, text),
      keyCase(showVoiceQualityBanner, true, text),
      optionalCase(lastUserVoiceModeSession, std::optional<double>(1.7e9), text),
      optionalCase(hasSeenVoiceModeSwipeEducation, std::optional<bool>(true), text),
      keyCase(hasShownTextSpeakFirst, true, text),
      keyCase(enableCharacters, false, text),
      keyCase(enableBadPelko, true, text),
      keyCase(charactersPromoDismissed, true, text),
      keyCase(domricPromoDismissed, true, text),
      keyCase(avatarsIntroPromoDismissed, true, text),
      keyCase(domricWaitlisted, true, text),
      optionalCase(lastConversationAvatar, std::optional<foundation::Json>(foundation::Json{{"id", "mirel"}}), badJson,
                   DefaultsValue("null")),
      optionalCase(lastCompanion, std::optional<foundation::Json>(foundation::Json{{"id", "domric"}}), badJson,
                   DefaultsValue("null")),
      keyCase(lastCompanionState, models::AppScreenState::companionChat, DefaultsValue("sofa")),
      keyCase(relationshipExp, std::int64_t{42}, text),
      keyCase(domricRelationshipExp, std::int64_t{7}, text),
      keyCase(hasTappedOnCompanionsTab, true, text),
      keyCase(hasSeenCompanion, true, text),
      keyCase(friendsConversations, std::vector<models::FriendConversation>{{"mirel", "c-1"}}, badJson),
      keyCase(companionsNotifcationsEnabled, false, text),
      optionalCase(assetBundleVersionLoaded, std::optional<std::string>("f1cfb4d30"), badJson, DefaultsValue("null")),
      keyCase(lumoraTotalImagesGenerated, std::int64_t{3}, text),
      keyCase(lumoraTotalVideosGenerated, std::int64_t{2}, text),
      keyCase(hasShownLumoraFeedbackPopup, true, text),
      keyCase(hasTappedOnLumoraTab, true, text),
      keyCase(lumoraHasShownSpeakTip, true, text),
      keyCase(lumoraHasShownUploadTip, true, text),
      keyCase(lumoraOpenedFeedCount, std::int64_t{9}, text),
      keyCase(lumoraWaitlisted, true, text),
      keyCase(hasCreatedAVideo, true, text),
      keyCase(themeMode, models::ThemeMode::dark, DefaultsValue(5)),
      optionalCase(overrideDynamicTypeSize, std::optional<models::ZorbDynamicTypeSize>(models::ZorbDynamicTypeSize::xLarge),
                   DefaultsValue("huge")),
      keyCase(hapticFeedbackSwipe, false, text),
      keyCase(hapticFeedbackGeneral, false, text),
      keyCase(hapticFeedbackMessageStartAndCompletion, false, text),
      keyCase(enableImproveModel, false, text),
      keyCase(enableVanePersonalization, false, text),
      keyCase(enableMemory, false, text),
      keyCase(hasSetPersonalizationToggle, true, text),
      keyCase(vanePersonalizationCalled, true, text),
      keyCase(vaneLoginHasWritePermissions, true, text),
      keyCase(enableKidsMode, true, text),
      keyCase(enableKidsModeFaceID, true, text),
      optionalCase(cachedUserProfile, std::optional<models::UserProfile>(sampleProfile()), badJson),
      optionalCase(anonUserBirthYear, std::optional<std::int64_t>(2001), text),
      keyCase(userSatisfactionPoints, std::int64_t{-4}, text),
      keyCase(userSatisfactionShown, true, text),
      keyCase(showNavigationSupplementaryDebugButton, true, text),
      keyCase(appOpenCount, std::int64_t{12}, text),
      keyCase(selectedCharacter, std::string("mirel"), list),
  };
}

// settings_ is built on *store_ and is declared after it, so it is destroyed first; the folder
// outlives them both.
class UserSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = foundation::UserDefaults::open(folder_ / "settings.json");
    ASSERT_TRUE(opened);
    store_ = std::move(*opened);
    // Copies each report into problems_, which is how the tests see that a read failed although
    // the read itself returns a default.
    settings_ = std::make_unique<UserSettings>(*store_, [this](const SettingProblem& p) { problems_.push_back(p); });
  }
  TempFolder folder_;
  std::unique_ptr<foundation::UserDefaults> store_;
  std::unique_ptr<UserSettings> settings_;
  std::vector<SettingProblem> problems_;
};

// For voiceSpeed the loop reads the default, writes 1.5 and reads it back, then puts "text" into
// the store. The next read gives the default again and reports one problem for voiceSpeed, and
// "text" is still stored afterwards.
TEST_F(UserSettingsTest, EveryKeyReadsItsDefaultRoundTripsAndSurvivesWhatItCannotRead) {
  for (const KeyCase& c : allKeys()) {
    SCOPED_TRACE(c.key);
    EXPECT_TRUE(c.readsDefault(*settings_)) << "a fresh install reads the default";
    c.writeSample(*settings_);
    EXPECT_TRUE(c.readsSample(*settings_));
    // An empty function tests false, so settings built by keyCase alone skip this part.
    if (c.writeNone) {
      c.writeNone(*settings_);
      EXPECT_EQ(store_->object(c.key), c.storedAfterNone);
      EXPECT_TRUE(c.readsDefault(*settings_)) << "none reads back as the default";
    }
    // Goes to the store directly, because the typed set() could not write a value of the wrong
    // kind.
    store_->set(c.key, c.unreadable);
    // The earlier steps may not add to the count: the one read that follows has to account for the
    // single report.
    problems_.clear();
    EXPECT_TRUE(c.readsDefault(*settings_)) << "an unreadable value reads as the default";
    // Fatal, because the next line indexes the list. A failure here ends the whole loop, so the
    // keys after it are not checked in that run.
    ASSERT_EQ(problems_.size(), 1u) << "and is reported";
    EXPECT_EQ(problems_[0].key, c.key);
    // The read must not replace the bad value with the default, or the stored data would be lost
    // without the user having changed anything.
    EXPECT_EQ(store_->object(c.key), c.unreadable) << "the stored value is kept until the next write";
  }
}

// The stored text differs from the C++ name for four of these keys. Settings files hold the stored
// text, so changing it to match the name would leave the saved values unread.
TEST_F(UserSettingsTest, KeysAreSpelledAsStored) {
  EXPECT_EQ(keys::customVoicePersonalities.key, "customVoicePersonalities2");
  EXPECT_EQ(keys::vaneLoginHasWritePermissions.key, "vaneLoginHasWritePermissions2");
  EXPECT_EQ(keys::enableBadPelko.key, "enableBadPelky");
  EXPECT_EQ(keys::companionsNotifcationsEnabled.key, "companionsNotifcationsEnabled");
  EXPECT_EQ(keys::assetBundleVersionLoaded.key, "assetBundleLoaded");
}

TEST_F(UserSettingsTest, StoredFormsAreNativeRawOrJsonText) {
  settings_->set(keys::themeMode, models::ThemeMode::light);
  settings_->set(keys::voiceModeModel, models::VoiceModel::orda);
  settings_->set(keys::friendsConversations, {{"mirel", "c-1"}});
  settings_->set(keys::lastCompanionState, models::AppScreenState::leftSidebar);
  // The theme is saved as a number, so renumbering ThemeMode would change the meaning of saved
  // settings.
  EXPECT_EQ(store_->object("themeMode"), DefaultsValue(1));
  EXPECT_EQ(store_->object("voiceModeModel"), DefaultsValue("Orda"));
  // Compared as text, so the order of the fields and the absence of spaces count as well.
  EXPECT_EQ(store_->object("friendsConversations"), DefaultsValue(R"([{"avatarID":"mirel","conversationID":"c-1"}])"));
  EXPECT_EQ(store_->object("lastCompanionState"), DefaultsValue("left_sidebar"));
}

TEST_F(UserSettingsTest, ASettingWrittenByOneRunIsReadByTheNext) {
  settings_->set(keys::voiceSpeed, 1.25);
  settings_->set(keys::selectedModelID, std::string("zorb_fast"));
  // The settings object goes first because it refers to the store. Both are gone before the file
  // is opened again, so the values below can come only from the file.
  settings_.reset();
  store_.reset();
  auto reopened = foundation::UserDefaults::open(folder_ / "settings.json");
  ASSERT_TRUE(reopened);
  // The first star unwraps the result of open() and the second the owning pointer. No problem
  // callback is passed, so it is optional.
  UserSettings next(**reopened);
  EXPECT_EQ(next.get(keys::voiceSpeed), 1.25);
  EXPECT_EQ(next.get(keys::selectedModelID), "zorb_fast");
}

}  // namespace
}  // namespace zorb::chat
