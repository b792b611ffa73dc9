/*
 * Covers the drop-down panel's model and voice lists, first through its plain functions and then
 * through the card drawn in a test window. A test calls start with gates and configs, fills in
 * settings or a backend list, then acts directly or by tapping a row. Results are read from the
 * user settings, from the bar's presenting flag and from the fixture's log of calls, whose order
 * matters. The card is built from the state at that moment, so tests call show again after
 * changing a choice.
 */
#include "app/shell/navigation/supplementary_model_selector.h"

#include <gtest/gtest.h>

#include "app/chat/user/chat_settings.h"
#include "app/chat/user/voice_settings.h"
#include "app/shell/navigation/supplementary_panel_fixture.h"
#include "app/ui/combo_box.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::shell::navigation {
namespace {

using testing::kTwoVoices;
using testing::languageModel;

// One entry of a model list config.
std::string configModel(const std::string& id) {
  // The id doubles as the title and is pasted into the JSON unescaped, so it must not contain
  // quotes or backslashes.
  return R"({"id": ")" + id + R"(", "isDefault": false, "isOfficialModel": true, "badgeText": "", "title": ")" + id +
         R"(", "visionModelIdentifier": "v", "normalModelIdentifier": "n", "maxImageUploads": 1,
         "modelMode": {"fast": {}}, "tags": []})";
}

class ModelSelectorTest : public testing::SupplementaryPanelFixture {
 protected:
  // The card alone, in a window on the loop's clock.
  ui::TestApp& show(const SelectorLayout& layout) {
    // Replaces any earlier window, so view pointers found before this call are no longer valid.
    // Sharing the fixture's loop keeps the card and the user manager on one clock.
    app = std::make_unique<ui::TestApp>(ui::TestAppOptions{.loop = &loop});
    app->setRoot(appui::ComboBox({}, {SupplementaryModelSelector(panel(), layout)}));
    app->advance(0.1);
    app->advance(0.1);  // the rows measure themselves
    return *app;
  }
  // A touch down and up on the row, as the card reads a tap.
  void tapRow(const std::string& label) {
    const ui::View* row = app->find(ui::byAccessibilityLabel(label));
    // A failed ASSERT leaves this helper but not the calling test, which goes on with its own
    // checks.
    ASSERT_NE(row, nullptr) << label;
    const ui::Rect f = app->frameInWindow(*row);
    app->window().touchDown(1, f.center());
    app->advance(0.02);
    app->window().touchUp(1, f.center());
    app->advance(0.2);
  }
  // The rows' accessibility labels, unmarked rows first, marked ones with
  // a star.
  std::vector<std::string> rowLabels() {
    // Two separate searches build the list, so a marked row comes last wherever it stands on
    // screen. Expected lists must be written in that order: Fast is first in the model list but is
    // read back as the last entry, *Fast.
    std::vector<std::string> labels;
    for (const ui::View* v : app->findAll(ui::byId("supplementaryRow"))) labels.push_back(label(*v));
    for (const ui::View* v : app->findAll(ui::byId("supplementaryRowSelected"))) labels.push_back("*" + label(*v));
    return labels;
  }
  std::string label(const ui::View& row) {
    // The label may sit on a view inside the row, so the search starts at the row and takes the
    // first label that is not empty.
    const ui::View* labelled = app->find([](const ui::View& v) { return !v.accessibilityLabel().empty(); }, &row);
    return labelled ? labelled->accessibilityLabel() : "";
  }
  std::unique_ptr<ui::TestApp> app;
};

TEST_F(ModelSelectorTest, TheListFollowsTheBackendGateAndTheCredentials) {
  const struct {
    const char* name;
    bool backendGate;
    std::optional<session::Credentials> credentials;
    std::vector<std::string> ids;
  } cases[] = {
      {"backend list, whoever asks", true, session::Credentials::authless({}), {"b1"}},
      {"config list of the signed-in", false, session::Credentials::authed({}), {"a1", "a2"}},
      {"config list of the anonymous", false, session::Credentials::authless({}), {"n1"}},
      {"no session: the anonymous list", false, std::nullopt, {"n1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The values file is assembled per case with both config lists present, so the credentials
    // alone pick between a1, a2 and n1 when the backend gate is off.
    start(std::string(R"({"feature_gates": {"ios_use_backend_models": )") + (c.backendGate ? "true" : "false") +
          R"(}, "dynamic_configs": {
            "authed_zorb_models": {"models": [)" + configModel("a1") + "," + configModel("a2") + R"(]},
            "authless_zorb_models": {"models": [)" + configModel("n1") + "]}}}");
    credentials = c.credentials;
    // The credentials changed after start had built the user manager, so the configuration is
    // loaded again before the list is read.
    users->reloadRemoteConfiguration();
    models::AvailableModels available;
    // The backend list is sent in the config cases too, which proves that b1 is ignored while the
    // gate is off.
    available.models = {languageModel("b1", "B1", true)};
    users->availableModels.send(available);
    std::vector<std::string> ids;
    for (const auto& m : supplementaryModels(panel())) ids.push_back(m.id);
    EXPECT_EQ(ids, c.ids);
  }
}

TEST_F(ModelSelectorTest, ChoosingAModelStoresItAndOnlyAnOfficialOneClosesThePanel) {
  start(R"({"feature_gates": {"ios_use_backend_models": true}})");
  backendModels({languageModel("fast", "Fast", true), languageModel("lab", "Lab build", false)}, "fast");
  bar->isPresentingSupplementary.send(true);

  selectModel(panel(), languageModel("lab", "Lab build", false));
  EXPECT_EQ(users->get(chat::keys::selectedModelID), "lab");
  EXPECT_EQ(users->selectedModel.id, "lab");
  EXPECT_TRUE(bar->isPresentingSupplementary.value()) << "a model that is not official leaves the panel open";
  selectModel(panel(), languageModel("fast", "Fast", true));
  EXPECT_FALSE(bar->isPresentingSupplementary.value());
  // Audio mode is closed before the event is logged, for both choices, and the event carries the
  // model's title rather than its id.
  EXPECT_EQ(calls, (std::vector<std::string>{"close-audio", R"(model_selected {"model":"Lab build"})", "close-audio",
                                             R"(model_selected {"model":"Fast"})"}));
  EXPECT_EQ(changes, 2);
}

TEST_F(ModelSelectorTest, RowsMarkTheResolvedModelAndATapChoosesIt) {
  start(R"({"feature_gates": {"ios_use_backend_models": true}})");
  backendModels({languageModel("fast", "Fast", true), languageModel("lab", "Lab build", false)}, "fast");
  // No listed model has this id, so the mark has to come from the fallback passed to
  // backendModels.
  users->set(chat::keys::selectedModelID, std::optional<std::string>("gone"));
  show({});
  EXPECT_EQ(rowLabels(), (std::vector<std::string>{"Lab build", "*Fast"})) << "an unknown id marks the fallback";
  EXPECT_NE(app->find(ui::byText("text-lab")), nullptr) << "a model that is not official shows its identifiers";
  EXPECT_EQ(app->find(ui::byText("text-fast")), nullptr);
  EXPECT_EQ(app->find(ui::byId("customizeZorb")), nullptr) << "gate off";

  tapRow("Lab build");
  EXPECT_EQ(users->get(chat::keys::selectedModelID), "lab");

  // The card is built afresh to read the new mark. Lab build now moves to the end of the labels
  // because it is the marked one.
  show({.isVoicePresented = false});
  EXPECT_EQ(rowLabels(), (std::vector<std::string>{"Fast", "*Lab build"}));
}

TEST_F(ModelSelectorTest, VoicesAreMarkedByNameAndChoosingOneUpdatesTheSessionAndCloses) {
  start(std::string(R"({"dynamic_configs": {)") + kTwoVoices + "}}");
  // Voices are stored and matched by name. The config also gives them ids, v1 and v2, which must
  // not end up in this setting.
  users->set(chat::keys::voiceModeSelectedVoice, std::string("Breeze"));
  bar->isPresentingSupplementary.send(true);
  show({.isVoicePresented = true});
  EXPECT_EQ(rowLabels(), (std::vector<std::string>{"Juniper", "*Breeze"}));
  EXPECT_EQ(app->find(ui::byId("voiceSpeedMenu")), nullptr) << "speed gate off";

  tapRow("Juniper");
  EXPECT_EQ(users->get(chat::keys::voiceModeSelectedVoice), "Juniper") << "the name, not the id";
  EXPECT_TRUE(users->doNotResetPersonality);
  // Exactly one call is expected: unlike choosing a model, choosing a voice neither closes audio
  // mode nor logs an event here.
  EXPECT_EQ(calls, std::vector<std::string>{"session-update"});
  EXPECT_FALSE(bar->isPresentingSupplementary.value());

  users->set(chat::keys::voiceModeSelectedVoice, std::string("Nobody"));
  show({.isVoicePresented = true});
  EXPECT_EQ(rowLabels(), (std::vector<std::string>{"Juniper", "Breeze"})) << "an unknown name marks none";
}

TEST_F(ModelSelectorTest, AMissingOrBrokenVoiceConfigLeavesOnlyTheRowsTheGatesAllow) {
  // The first case has no voice config at all, and in the second voices is a number instead of a
  // list. Both must give an empty list rather than an error.
  for (const char* config : {"", R"(, "dynamic_configs": {"voice_mode_config": {"voices": 7}})"}) {
    SCOPED_TRACE(config);
    start(std::string(R"({"feature_gates": {"allow_voice_speed_selection": true})") + config + "}");
    EXPECT_TRUE(supplementaryVoices(panel()).empty());
    // The speed menu has its gate and its layout flag on, so it stays although there are no
    // voices. The autoplay row is turned off by the layout.
    show({.isVoicePresented = true, .allowVoiceSpeedSelection = true, .allowAutoplayToggle = false});
    EXPECT_TRUE(rowLabels().empty());
    EXPECT_NE(app->find(ui::byId("voiceSpeedMenu")), nullptr);
    EXPECT_EQ(app->find(ui::byId("autoplaySuggestions")), nullptr);
  }
}

TEST_F(ModelSelectorTest, SpeedChoicesStoreOnlyANewSpeedAndSendNoSessionUpdate) {
  start();
  bar->isPresentingSupplementary.send(true);
  // With nothing stored the speed counts as 1, so choosing 1 is a repeat and must not notify.
  chooseVoiceSpeed(panel(), 1);
  EXPECT_EQ(changes, 0) << "the current speed changes nothing";
  chooseVoiceSpeed(panel(), 1.75);
  EXPECT_EQ(users->get(chat::keys::voiceSpeed), 1.75);
  // Speed differs from a voice choice in two ways: no session update is sent, and the panel stays
  // open.
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(bar->isPresentingSupplementary.value());

  const struct {
    double speed;
    const char* title;
  } titles[] = {{0.5, "0.5x"}, {0.75, "0.75x"}, {1, "1x"}, {1.25, "1.25x"}, {2, "2x"}};
  // Titles carry no trailing zeros: 1 becomes 1x, not 1.0x, while 1.25 keeps both decimals.
  for (const auto& t : titles) EXPECT_EQ(voiceSpeedTitle(t.speed), t.title);
}

TEST_F(ModelSelectorTest, AutoplayShowsTheStoredValueElseTheGateAndATapStoresTheOpposite) {
  const struct {
    bool gate;
    std::optional<bool> stored;
    bool shown;
    // The tap stores the opposite of what is shown, not of what is stored. With nothing stored and
    // the gate on, the row shows on, so the tap stores false and from then on the gate no longer
    // decides.
    bool afterTap;
  } cases[] = {
      {true, std::nullopt, true, false},
      {false, std::nullopt, false, true},
      {true, false, false, true},
      {false, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored ? (*c.stored ? "stored on" : "stored off") : "none stored") + (c.gate ? ", gate on" : ", gate off"));
    start(std::string(R"({"feature_gates": {"voice_mode_autoplay_suggestions_enabled": )") + (c.gate ? "true" : "false") +
          "}}");
    // Written even when the case has no value, because start reopens the same settings file and
    // the former case's toggle was stored there.
    users->set(chat::keys::voiceModeAutoplaySuggestions, c.stored);
    EXPECT_EQ(autoplaySuggestionsShown(users->get(chat::keys::voiceModeAutoplaySuggestions), c.gate), c.shown);
    toggleAutoplaySuggestions(panel());
    EXPECT_EQ(users->get(chat::keys::voiceModeAutoplaySuggestions), std::optional<bool>(c.afterTap));
  }
}

TEST_F(ModelSelectorTest, TheCustomisationEntryClosesThePanelThenOpensTheScreen) {
  start(R"({"feature_gates": {"customize_zorb_enabled": true}})");
  bar->isPresentingSupplementary.send(true);
  show({});
  ASSERT_NE(app->find(ui::byId("customizeZorb")), nullptr);
  app->tap(*app->find(ui::byText("Customize Zorb")));
  app->advance(0.1);
  // The text is built when the callback runs and includes the panel's state at that moment, so it
  // fails if the screen is opened before the panel closes.
  EXPECT_EQ(calls, std::vector<std::string>{"customize, panel closed"});
}

}  // namespace
}  // namespace zorb::shell::navigation
