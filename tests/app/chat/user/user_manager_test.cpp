/*
 * Drives a UserManager through its subjects, settings keys and methods, with flags read from a
 * JSON file, a settings store in a temporary folder and a main loop on virtual time. A test writes
 * its flags first where it needs them, then builds the manager, and reads results back through
 * get(), the collected logs or the stored keys. Callbacks in the dependencies read fixture fields,
 * so a test can change the credentials or companion while the manager lives. The satisfaction
 * tests supply other dependencies and play the user's answers themselves. The last two tests talk
 * to the backend fixture, so models and user settings make the round trip through it.
 */
#include "app/chat/user/user_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "api/backend/backend_fixture.h"
#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/user/chat_settings.h"
#include "app/chat/user/companion_settings.h"
#include "app/chat/user/imagegen_settings.h"
#include "app/chat/user/kids_mode_settings.h"
#include "app/chat/user/privacy_settings.h"
#include "app/chat/user/voice_settings.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/temp_folder.h"
#include "platform/runtime/clock.h"
#include "tools/devbackend/model_list_routes.h"

namespace zorb::chat {
namespace {

using foundation::testing::TempFolder;
using models::ZorbLanguageModel;

// Fills just the id, the default mark and the mode. The tests here compare models by id, so the
// other fields can keep their defaults.
ZorbLanguageModel model(std::string id, bool isDefault = false,
                        models::ZorbLanguageModelMode mode = models::ZorbLanguageModelMode::unknown) {
  ZorbLanguageModel m;
  m.id = std::move(id);
  m.isDefault = isDefault;
  m.modelMode = mode;
  return m;
}

// The kind of credentials decides which configured list applies: these select authed_zorb_models,
// and those of anonymous() select authless_zorb_models.
session::Credentials signedIn() {
  session::AuthedCredentials c;
  c.sessionCookie = "cookie";
  return session::Credentials::authed(c);
}

session::Credentials anonymous() {
  session::AuthlessCredentials c;
  c.anonUserID = "anon";
  return session::Credentials::authless(c);
}

// make() hands the manager raw pointers to loop_, store_ and flags_ and callbacks that capture
// this, so a manager must not outlive the fixture. The tests keep it in a local, which is gone
// before these members are destroyed.
class UserManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so the tests can rely on store_ being
    // set.
    auto opened = foundation::UserDefaults::open(folder_ / "settings.json");
    ASSERT_TRUE(opened);
    store_ = std::move(*opened);
  }
  // Gates and configs as the flag client's values file gives them.
  void flags(const std::string& values) {
    const auto path = (folder_ / "flags.json").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // client starts on it. A second call truncates the file and replaces the earlier values.
    std::ofstream(path) << values;
    featureflags::FeatureFlagOptions options;
    options.bootstrapPath = path;
    flags_.start("key", std::nullopt, options, nullptr);
  }
  // Credentials, companion and backend are looked up through callbacks, so changes made after this
  // call are seen. getUser_ is handed over as it stands, so a test has to assign it before calling
  // make().
  std::shared_ptr<UserManager> make() {
    UserManagerDependencies d;
    d.loop = &loop_;
    d.store = store_.get();
    d.flags = &flags_;
    d.credentials = [this] { return credentials_; };
    d.featureFlagsUpdated = flagsUpdated_;
    // The level is dropped and the line is kept whatever its level, so comparing the whole of
    // logs_ also shows that nothing else was logged.
    d.log = [this](std::string_view line, telemetry::LogLevel) { logs_.emplace_back(line); };
    d.resetIdentity = [this] { ++identityResets_; };
    d.selectedCompanionID = [this] { return companion_; };
    d.backend = [this] { return backend_; };
    d.getUser = getUser_;
    return UserManager::create(std::move(d));
  }

  // Declared first and so destroyed last: the store below keeps its file in this folder.
  TempFolder folder_;
  std::unique_ptr<foundation::UserDefaults> store_;
  // The flag client runs on the real clock while loop_ runs on the virtual one, so advancing the
  // loop does not move the client's time.
  featureflags::FeatureFlagClient flags_{runtime::RealClock::shared()};
  runtime::VirtualClock clock_;
  // Built from clock_, which therefore has to be declared before it.
  runtime::MainLoop loop_{clock_};
  runtime::PassthroughSubject<std::monostate> flagsUpdated_;
  std::optional<session::Credentials> credentials_;
  std::optional<std::string> companion_;
  std::shared_ptr<backend::ZorbBackendProtocol> backend_;
  std::vector<std::string> logs_;
  int identityResets_ = 0;
  std::function<runtime::Task<session::SessionOutcome<models::UserProfile>>()> getUser_;
};

// The %s is a marker that configsWithGates replaces, not a printf format. It stands after the
// brace that closes dynamic_configs, so the inserted text becomes a sibling of that object. In the
// signed-in list the default comes second, which tells "the default" apart from "the first"; the
// anonymous list has no default at all.
constexpr const char* kModelConfigs = R"({"dynamic_configs": {
  "authed_zorb_models": {"models": [
    {"id": "a1", "isDefault": false, "isOfficialModel": true, "badgeText": "", "title": "A1",
     "visionModelIdentifier": "v", "normalModelIdentifier": "n", "maxImageUploads": 1, "modelMode": {"fast": {}}, "tags": []},
    {"id": "a2", "isDefault": true, "isOfficialModel": true, "badgeText": "", "title": "A2",
     "visionModelIdentifier": "v", "normalModelIdentifier": "n", "maxImageUploads": 1, "modelMode": {"fast": {}}, "tags": []}]},
  "authless_zorb_models": {"models": [
    {"id": "n1", "isDefault": false, "isOfficialModel": true, "badgeText": "", "title": "N1",
     "visionModelIdentifier": "v", "normalModelIdentifier": "n", "maxImageUploads": 1, "modelMode": {"fast": {}}, "tags": []}]}
}%s})";

// Given "x": true, the marker turns into , "feature_gates": {"x": true}. Given an empty string the
// marker just disappears, which leaves valid JSON with no gates.
std::string configsWithGates(const std::string& gates) {
  std::string text = kModelConfigs;
  // The marker is part of the constant, so the search finds it; the 2 in the next line is its
  // length.
  const auto at = text.find("%s");
  text.replace(at, 2, gates.empty() ? "" : ", \"feature_gates\": {" + gates + "}");
  return text;
}

// The rows share one store but get a new manager each. That is why the stored id is written in
// every row, even when it is nullopt: the third row would otherwise still see "gone" from the
// second.
TEST_F(UserManagerTest, SelectedModelFollowsTheGateTheCredentialsAndTheStoredChoice) {
  const struct {
    const char* name;
    bool backendModels;
    bool authed;
    std::optional<std::string> stored;
    std::string expected;
  } cases[] = {
      {"config list, stored id found", false, true, "a1", "a1"},
      {"config list, unknown id: the list's default", false, true, "gone", "a2"},
      {"config list, anonymous without a default: built-in", false, false, std::nullopt, "zorb_3_1"},
      {"backend list, stored id found", true, true, "m2", "m2"},
      {"backend list, unknown id: the named default", true, true, "gone", "m1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The gate and the credentials are set before make(), so that the manager starts out in the
    // state the row describes.
    flags(configsWithGates(c.backendModels ? R"("ios_use_backend_models": true)" : ""));
    credentials_ = c.authed ? std::optional(signedIn()) : std::optional(anonymous());
    auto manager = make();
    models::AvailableModels available;
    // In the last row a signed-in user with an unknown id gets "m1" through this name. It is not
    // picked for being first: the next test has "m1" first in the list as well, and there the
    // built-in model wins.
    available.defaultModel.anon = "m1";
    available.models = {model("m1"), model("m2")};
    // Sent in the config rows too. With the gate off the answers still come from the configured
    // lists, so this also shows that a published backend list is then ignored.
    manager->availableModels.send(available);
    manager->set(keys::selectedModelID, c.stored);
    EXPECT_EQ(manager->resolveSelectedModel().id, c.expected);
  }
}

// A default that names no listed model does not fall back to the first one: "m1" is available, yet
// the built-in model is returned. The model is resolved once before the log is compared, because
// the comparison covers the whole log.
TEST_F(UserManagerTest, AMissingBackendDefaultFallsBackToTheBuiltInModelWithOneErrorLine) {
  flags(configsWithGates(R"("ios_use_backend_models": true)"));
  credentials_ = signedIn();
  auto manager = make();
  models::AvailableModels available;
  available.defaultModel.anon = "missing";
  available.models = {model("m1")};
  manager->availableModels.send(available);
  EXPECT_EQ(manager->resolveSelectedModel().id, "zorb_3_1");
  EXPECT_EQ(logs_, std::vector<std::string>{"Failed to find model with ID: missing"});
}

TEST_F(UserManagerTest, PersonalityPromptAndVoicePersonalityResolveThroughConfigAndStoredChoice) {
  flags(R"({"dynamic_configs": {
    "personality_presets": {"personalityPresets": [{"personalityId": "chef", "prompt": "Cook.", "name": "Chef"}]},
    "voice_mode_config": {"voices": [], "personalities": [
      {"id": "calm", "isCustom": false, "title": "Calm", "prompt": "Be calm."},
      {"isCustom": false, "title": "Plain", "prompt": "Be plain."}]}}})");
  auto manager = make();
  // With no id stored there is no prompt at all, which differs from the empty prompt expected
  // below.
  EXPECT_EQ(manager->activePersonalityPrompt(), std::nullopt);
  // The id "custom" selects the user's own text. Nothing has written that text here, so the answer
  // is an empty string and not nullopt, and a caller can tell a blank choice from no choice.
  manager->set(keys::customPersonalityID, std::string("custom"));
  EXPECT_EQ(manager->activePersonalityPrompt(), "") << "the user's own text, even empty";
  manager->set(keys::customPersonalityID, std::string("chef"));
  EXPECT_EQ(manager->activePersonalityPrompt(), "Cook.");

  // A configured personality without an id goes by its title.
  EXPECT_EQ(manager->selectedVoicePersonality().title, "Calm") << "no stored id: the first configured";
  manager->set(keys::voicePersonalityID, std::string("Plain"));
  EXPECT_EQ(manager->selectedVoicePersonality().title, "Plain");
  manager->set(keys::voicePersonalityID, std::string("gone"));
  EXPECT_EQ(manager->selectedVoicePersonality().title, "Calm") << "unknown id: the first configured";
}

// flags() is not called, so there is no voice_mode_config to take a personality from.
TEST_F(UserManagerTest, WithoutAVoiceConfigTheBuiltInPersonalityIsUsed) {
  auto manager = make();
  EXPECT_EQ(manager->selectedVoicePersonality().title, "Default");
  EXPECT_FALSE(manager->canStartVoiceMode(false, signedIn(), 0));
}

TEST_F(UserManagerTest, VoiceModeNeedsASignedInIdleUserAndTheConfig) {
  flags(R"({"dynamic_configs": {"voice_mode_config": {"voices": [], "personalities": [], "enableVoiceMode": true}}})");
  auto manager = make();
  EXPECT_FALSE(manager->canStartVoiceMode(false, signedIn(), 0)) << "the user has not switched voice on";
  manager->set(keys::enableVoice, true);
  // The one combination that is allowed. Each call after it changes a single argument, so each
  // refusal has one cause.
  EXPECT_TRUE(manager->canStartVoiceMode(false, signedIn(), 0));
  EXPECT_FALSE(manager->canStartVoiceMode(true, signedIn(), 0));
  EXPECT_FALSE(manager->canStartVoiceMode(false, anonymous(), 0));
  EXPECT_FALSE(manager->canStartVoiceMode(false, std::nullopt, 0));
  EXPECT_FALSE(manager->canStartVoiceMode(false, signedIn(), 1));
}

// An update sent on the test's own thread shows its effect without a turn of the loop, while one
// sent from another thread waits until the loop runs. The regional default also needs a profile,
// so the first update leaves the personalization switch alone.
TEST_F(UserManagerTest, FlagUpdatesApplyTheRegionalDefaultOnceAndOnTheMainLoop) {
  flags(R"({"feature_gates": {"eu_default_off": true}})");
  // Written straight to the store before a manager exists, so the manager finds a switch that was
  // left on from earlier while its gate is off.
  store_->set("enableAdvancedListening", true);
  auto manager = make();
  flagsUpdated_.send({});
  EXPECT_TRUE(manager->get(keys::enableVanePersonalization)) << "no profile yet: nothing changes";
  EXPECT_FALSE(manager->get(keys::enableAdvancedListening)) << "the gate is off";

  manager->userProfile.send(models::UserProfile{});
  // From another thread: applied on the main loop, not on the sender's thread.
  std::thread([this] { flagsUpdated_.send({}); }).join();
  // join() has returned, so the send is over; the setting is still unchanged because the work is
  // only queued on loop_.
  EXPECT_FALSE(manager->get(keys::hasSetPersonalizationToggle));
  loop_.runUntilIdle();
  // The marker turns on in the same step in which the two switches below turn off.
  EXPECT_TRUE(manager->get(keys::hasSetPersonalizationToggle));
  EXPECT_FALSE(manager->get(keys::enableVanePersonalization));
  EXPECT_FALSE(manager->get(keys::enableImproveModel));
}

// Sending a profile is enough to store it under cachedUserProfile; nothing here writes that key
// directly. On logout the keys checked below are cleared and the identity is reset once.
TEST_F(UserManagerTest, TheProfileIsCachedAndLogoutResetsOnlyItsKeys) {
  flags(configsWithGates(R"("ios_use_backend_models": true)"));
  auto manager = make();
  models::UserProfile profile;
  profile.userID = "u-7";
  manager->userProfile.send(profile);
  EXPECT_EQ(manager->get(keys::cachedUserProfile)->userID, "u-7");
  manager->set(keys::friendsConversations, {{"mirel", "c-1"}});
  manager->set(keys::userSatisfactionPoints, 5);
  manager->set(keys::selectedModelID, std::string("m2"));
  manager->set(keys::hasTappedOnLumoraTab, true);
  // The control value: a key that logout has to leave alone.
  manager->set(keys::voiceSpeed, 1.5);

  manager->resetOnLogout();
  EXPECT_TRUE(manager->get(keys::friendsConversations).empty());
  // contains() shows that the key itself is gone, which reading a default through get() could not
  // tell.
  EXPECT_FALSE(store_->contains("cachedUserProfile"));
  EXPECT_EQ(manager->get(keys::userSatisfactionPoints), 0);
  EXPECT_FALSE(store_->contains("selectedModelID"));
  EXPECT_FALSE(manager->get(keys::hasTappedOnLumoraTab));
  EXPECT_EQ(manager->get(keys::voiceSpeed), 1.5) << "other keys keep their values";
  EXPECT_EQ(identityResets_, 1);
  // The list shrinks to a single model. With the backend gate on and the stored "m2" removed,
  // resolving then gives the built-in model.
  ASSERT_EQ(manager->availableModels.value().models.size(), 1u);
  EXPECT_EQ(manager->resolveSelectedModel().id, "zorb_3_1");
}

TEST_F(UserManagerTest, AFetchedProfileIsPublishedAndCachedAndAFailureKeepsTheLastOne) {
  flags("{}");
  std::optional<session::SessionOutcome<models::UserProfile>> reply;
  // Captures reply by reference, so the test can change the next answer although the manager
  // already holds this function. reply must be filled before each fetch, since it is dereferenced
  // without a check.
  getUser_ = [&reply]() -> runtime::Task<session::SessionOutcome<models::UserProfile>> { co_return *reply; };
  auto manager = make();
  models::UserProfile ada;
  ada.userID = "u1";
  ada.givenName = "Ada";
  reply = session::SessionOutcome<models::UserProfile>(ada);
  // The manager is passed as a parameter because parameters are copied into the coroutine's frame,
  // while captures would stay in the temporary lambda. The copy keeps the manager alive until the
  // task is done.
  backend::testing::run([](std::shared_ptr<UserManager> m) -> runtime::Task<int> {
    co_await m->fetchUserProfile();
    co_return 0;
  }(manager));
  // Lets work that the fetch queued on loop_ run before the results are read.
  loop_.advance(std::chrono::milliseconds(1));
  // Fatal, because the next line dereferences the optional.
  ASSERT_TRUE(manager->userProfile.value());
  EXPECT_EQ(manager->userProfile.value()->givenName, "Ada");
  EXPECT_EQ(manager->get(keys::cachedUserProfile)->givenName, "Ada");

  reply = session::SessionOutcome<models::UserProfile>(session::SessionError(Error("net", "offline")));
  backend::testing::run([](std::shared_ptr<UserManager> m) -> runtime::Task<int> {
    co_await m->fetchUserProfile();
    co_return 0;
  }(manager));
  loop_.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(manager->userProfile.value()->givenName, "Ada");
  ASSERT_FALSE(logs_.empty());
  // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
  // error text after it open.
  EXPECT_EQ(logs_.back().rfind("Could not fetch user profile: ", 0), 0u) << logs_.back();
}

// Writes go through the manager and reads through its base class, which shows that the fields seen
// by the chat layer are kept up to date by set().
TEST_F(UserManagerTest, ChatLayerFieldsFollowTheStoredSettings) {
  auto manager = make();
  UserStateSource& chatView = *manager;
  manager->set(keys::openAppInVoiceMode, true);
  manager->set(keys::enableKidsMode, true);
  EXPECT_TRUE(chatView.openAppInVoiceMode);
  EXPECT_TRUE(chatView.enableKidsMode);
  // Fatal, because calling an empty std::function would throw.
  ASSERT_TRUE(chatView.meetsMinimumAge);
  EXPECT_FALSE(chatView.meetsMinimumAge(18)) << "an unknown birth year never meets an age";
  manager->set(keys::anonUserBirthYear, std::optional<std::int64_t>(1980));
  // 1980 plus 18 is 1998, so the answer does not depend on the year in which the test runs.
  EXPECT_TRUE(chatView.meetsMinimumAge(18));
}

// Clearing one companion's id with nullopt leaves the id of the other in place.
TEST_F(UserManagerTest, CustomAvatarPromptIdsAreKeptPerCompanion) {
  auto manager = make();
  manager->setLastCustomAvatarSystemPromptID(std::string("p1"), "mirel");
  manager->setLastCustomAvatarSystemPromptID(std::string("p2"), "domric");
  manager->setLastCustomAvatarSystemPromptID(std::nullopt, "mirel");
  EXPECT_EQ(manager->lastCustomAvatarSystemPromptID("mirel"), std::nullopt);
  EXPECT_EQ(manager->lastCustomAvatarSystemPromptID("domric"), "p2");
}

TEST_F(UserManagerTest, RelationshipPointsFollowTheSelectedCompanion) {
  auto manager = make();
  manager->set(keys::relationshipExp, 30);
  // The stored 30 is not used without a companion. Nothing in this test wrote the 20, so it comes
  // from a default.
  EXPECT_EQ(manager->currentRelationshipExp(), 20) << "no companion: the other companions' points";
  companion_ = "mirel";
  EXPECT_EQ(manager->currentRelationshipExp(), 30);
  EXPECT_TRUE(manager->isCompanionSelected());
  // "none" counts as an id that is present but not as a companion, so the two questions below get
  // different answers.
  companion_ = "none";
  EXPECT_FALSE(manager->isCompanionSelected());
  EXPECT_TRUE(manager->hasSelectedCompanionID());
}

// Keeps the callbacks that the manager passes to the prompt and the feedback form instead of
// answering them, so a test decides when and how the user replies. Dependencies not set in
// makeWithPrompt stay at their defaults.
class SatisfactionTest : public UserManagerTest {
 protected:
  std::shared_ptr<UserManager> makeWithPrompt() {
    UserManagerDependencies d;
    d.loop = &loop_;
    d.store = store_.get();
    d.flags = &flags_;
    d.event = [this](const std::string& name, const foundation::Json& p, bool productOnly) {
      // Yields "name {...}" for a plain event and "name (product analytics) {...}" for one marked
      // productOnly, so a single string comparison covers the name, the payload and the
      // destination.
      events_.push_back(name + (productOnly ? " (product analytics) " : " ") + p.dump());
    };
    d.presentEnjoyPrompt = [this](std::function<void()> yes, std::function<void()> no) {
      ++prompts_;
      yes_ = std::move(yes);
      no_ = std::move(no);
    };
    d.presentFeedbackForm = [this](std::function<void(std::string)> ok) { ok_ = std::move(ok); };
    d.requestReview = [this] { ++reviews_; };
    return UserManager::create(std::move(d));
  }
  std::vector<std::string> events_;
  int prompts_ = 0;
  int reviews_ = 0;
  std::function<void()> yes_;
  std::function<void()> no_;
  std::function<void(std::string)> ok_;
};

TEST_F(SatisfactionTest, ReachingTheThresholdPromptsOnceASecondLater) {
  auto manager = makeWithPrompt();
  manager->set(keys::userSatisfactionPoints, 9);
  UserStateSource& chatView = *manager;
  // 9 + 1 reaches the threshold of 10. The check runs a second later: nothing has happened at 999
  // ms, and the prompt is there at 1000 ms.
  chatView.addUserSatisfactionPoints(1);
  loop_.advance(std::chrono::milliseconds(999));
  EXPECT_EQ(prompts_, 0);
  loop_.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(prompts_, 1);
  // Takes the score to 11; the next two lines bring it back to 9 and then to 10 again. Crossing
  // the threshold a second time does not prompt again.
  chatView.addUserSatisfactionPoints(1);
  manager->set(keys::userSatisfactionPoints, 9);
  chatView.addUserSatisfactionPoints(1);
  loop_.advance(std::chrono::seconds(2));
  EXPECT_EQ(prompts_, 1) << "once until logout";
  yes_();
  loop_.runUntilIdle();
  EXPECT_EQ(reviews_, 1);
  // Has to open the feedback form before it returns, because that is what fills ok_ for the next
  // line; the loop is not run in between.
  no_();
  ok_("More cats please");
  EXPECT_EQ(events_.back(), R"(user_satisfaction_feedback (product analytics) {"feedback":"More cats please"})");
}

TEST_F(SatisfactionTest, ChecksSeeTheScoreWhenTheyRunAndDecreasesNeverCheck) {
  auto manager = makeWithPrompt();
  manager->set(keys::userSatisfactionPoints, 8);
  // 8 + 3 passes 10 on its way to 11. The checks run a second later and see 11, which does not
  // prompt, so the score has to be exactly 10 at that time.
  manager->addUserSatisfactionPoints(3);
  loop_.advance(std::chrono::seconds(2));
  EXPECT_EQ(prompts_, 0) << "every check saw 11";
  manager->set(keys::userSatisfactionPoints, 12);
  // 12 - 2 lands exactly on 10 and still does not prompt, because a decrease schedules no check.
  manager->addUserSatisfactionPoints(-2);
  loop_.advance(std::chrono::seconds(2));
  EXPECT_EQ(prompts_, 0);
  EXPECT_EQ(manager->get(keys::userSatisfactionPoints), 10);
  manager->set(keys::userSatisfactionPoints, std::numeric_limits<std::int64_t>::max());
  // At the largest value the sum stays where it is and does not wrap round to a negative score.
  manager->addUserSatisfactionPoints(1);
  EXPECT_EQ(manager->get(keys::userSatisfactionPoints), std::numeric_limits<std::int64_t>::max());
}

class UserManagerBackendTest : public backend::testing::BackendFixture {};

// The manager is the last local to be created and so the first to go, while the store, flag client
// and loop it points at still exist.
TEST_F(UserManagerBackendTest, ModelsAndUserSettingsComeFromTheBackend) {
  TempFolder folder;
  auto store = foundation::UserDefaults::open(folder / "settings.json");
  ASSERT_TRUE(store);
  auto zorbBackend = makeBackend();
  signIn(*zorbBackend);
  featureflags::FeatureFlagClient flagClient(runtime::RealClock::shared());
  {
    const auto path = (folder / "flags.json").string();
    std::ofstream(path) << R"({"feature_gates": {"ios_use_backend_models": true},
      "dynamic_configs": {"hide_models": {"hideModels": ["zorb-4-expert"]}}})";
    featureflags::FeatureFlagOptions options;
    options.bootstrapPath = path;
    flagClient.start("key", std::nullopt, options, nullptr);
  }
  runtime::MainLoop loop;
  UserManagerDependencies d;
  d.loop = &loop;
  d.store = store->get();
  d.flags = &flagClient;
  d.backend = [zorbBackend] { return zorbBackend; };
  d.credentials = [] { return std::optional(signedIn()); };
  auto manager = UserManager::create(std::move(d));
  // The value that pushUserSettings sends. The task below then sets the local switch to true
  // before fetching, so a final false can only have come from the server.
  manager->set(keys::enableMemory, false);

  backend::testing::run([](std::shared_ptr<UserManager> m) -> runtime::Task<int> {
    co_await m->fetchModels();
    co_await m->pushUserSettings();
    m->set(keys::enableMemory, true);
    co_await m->fetchUserSettings();
    co_return 0;
  }(manager));

  const auto available = manager->availableModels.value();
  const auto served = devbackend::developmentModelList();
  // The protobuf count is an int, hence the cast. One is taken off for "zorb-4-expert", which the
  // hide_models config above removes.
  ASSERT_EQ(available.models.size(), static_cast<std::size_t>(served.models_size() - 1))
      << "the hidden model is left out";
  for (const auto& model : available.models) EXPECT_NE(model.id, "zorb-4-expert");
  EXPECT_EQ(available.models[0].id, "zorb-4-auto");
  // No model id was stored before the fetch, so this choice was made by fetchModels; the flag
  // checked next records that it has been made.
  EXPECT_EQ(manager->get(keys::selectedModelID), "zorb-4-auto") << "the first auto model is chosen once";
  EXPECT_TRUE(manager->get(keys::hasSetModelToAuto));
  EXPECT_FALSE(manager->get(keys::enableMemory)) << "the server copy pushed before wins";
  // The fetched list is also stored as text, and that text has to parse back into a list.
  EXPECT_TRUE(models::AvailableModels::fromRawValue(manager->get(keys::availableModels)));
}

// A server without any stored settings must not be mistaken for one that stores the defaults: the
// local false survives the fetch, and the server copy stays empty.
TEST_F(UserManagerBackendTest, ReadingUnsetUserSettingsWritesNothingBackAndKeepsTheStoredSwitches) {
  TempFolder folder;
  auto store = foundation::UserDefaults::open(folder / "settings.json");
  ASSERT_TRUE(store);
  auto zorbBackend = makeBackend();
  signIn(*zorbBackend);
  runtime::MainLoop loop;
  UserManagerDependencies d;
  d.loop = &loop;
  d.store = store->get();
  d.backend = [zorbBackend] { return zorbBackend; };
  auto manager = UserManager::create(std::move(d));
  manager->set(keys::enableMemory, false);

  backend::testing::run([](std::shared_ptr<UserManager> m) -> runtime::Task<int> {
    co_await m->fetchUserSettings();
    co_return 0;
  }(manager));
  // Equality with a default-constructed UserSettings shows that the fetch left no field set on the
  // server.
  EXPECT_EQ(backend::testing::run(zorbBackend->settings().getUserSettings()).value(), backend::UserSettings{})
      << "a read recorded defaults as the user's choice";
  EXPECT_FALSE(manager->get(keys::enableMemory));
  EXPECT_TRUE(manager->get(keys::enableImproveModel));
  EXPECT_TRUE(manager->get(keys::enableVanePersonalization));
}

}  // namespace
}  // namespace zorb::chat
