/*
 * Tests the model behind the customization page: which presets it offers, which one it selects,
 * and when save() accepts the instructions. The fixture signs in to a test backend, and model()
 * builds a model from a given flag config and loads its presets before returning it. The user
 * manager outlives the models, so a second model() call acts as reopening the page on the same
 * stored settings. Tests that save to the server call settle() before they look at the result.
 */
#include "app/shell/settings/customize_zorb_view.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "api/backend/backend_fixture.h"
#include "app/chat/user/chat_settings.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/temp_folder.h"
#include "platform/runtime/clock.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::shell::settings {
namespace {

class CustomizeZorbTest : public backend::testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    backend_ = makeBackend();
    signIn(*backend_);
    store_ = std::move(*foundation::UserDefaults::open(folder_ / "settings.json"));
  }
  // The config is raw JSON for the presets entry. Calling this again restarts the flags with the
  // new config but keeps an existing manager_; a test that wants a new manager sets manager_ to
  // null first.
  std::shared_ptr<CustomizeZorbModel> model(const std::string& config = "{}") {
    std::ofstream(folder_ / "flags.json") << R"({"dynamic_configs": {"personality_presets": )" + config + "}}";
    featureflags::FeatureFlagOptions options;
    options.bootstrapPath = (folder_ / "flags.json").string();
    flags_.start("key", std::nullopt, options, nullptr);
    if (!manager_) {
      chat::UserManagerDependencies d;
      d.loop = &loop_;
      d.store = store_.get();
      d.flags = &flags_;
      d.log = [](std::string_view, telemetry::LogLevel) {};
      manager_ = chat::UserManager::create(std::move(d));
    }
    auto s = std::make_shared<CustomizeZorbServices>();
    s->loop = &loop_;
    s->userManager = manager_;
    s->flags = &flags_;
    s->backend = [this] { return backend_; };
    auto m = std::make_shared<CustomizeZorbModel>(s);
    m->appear();
    (void)backend::testing::run([](std::shared_ptr<CustomizeZorbModel> held) -> runtime::Task<int> {
      // The model arrives as a parameter, which is copied into the coroutine frame and stays alive
      // across the await, whatever happens to the lambda object.
      co_await held->loadPresets();
      co_return 0;
    }(m));
    return m;
  }
  // Runs the loop until the uploads it holds are done.
  void settle() {
    // Fixed wait of 200 rounds of 5 ms, at least one second of real time, with no early exit. The
    // sleeps let work outside the loop finish and post its result for the next round.
    for (int i = 0; i < 200; ++i) {
      loop_.runUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  foundation::testing::TempFolder folder_;
  std::unique_ptr<foundation::UserDefaults> store_;
  featureflags::FeatureFlagClient flags_{runtime::RealClock::shared()};
  runtime::VirtualClock clock_;
  // Takes a reference to clock_, so it is declared after it and destroyed before it.
  runtime::MainLoop loop_{clock_};
  std::shared_ptr<backend::ZorbBackend> backend_;
  std::shared_ptr<chat::UserManager> manager_;
};

TEST_F(CustomizeZorbTest, SavedInstructionsComeBackAsTheNewestPrompt) {
  auto first = model();
  // The Custom entry is there without any config and takes index 0; configured presets follow it.
  ASSERT_EQ(first->presets.size(), 1u) << "no config: Custom alone";
  ASSERT_TRUE(first->customSelected());
  first->enableCustomization = true;
  first->draftInstructions = "Answer in one sentence.";
  ASSERT_TRUE(first->save());
  settle();
  EXPECT_TRUE(manager_->get(chat::keys::enableCustomize));
  EXPECT_EQ(manager_->get(chat::keys::customPersonalityID), std::optional<std::string>("custom"));

  // A second save leaves an older and a newer prompt behind, so the reopened page has to pick the
  // right one.
  first->draftInstructions = "Answer in French.";
  ASSERT_TRUE(first->save());
  settle();
  // Makes the local copy differ from the server's, or the check below could not tell which of them
  // was used.
  manager_->set(chat::keys::customPersonalityPrompt, "stale local copy");
  auto reopened = model();
  EXPECT_TRUE(reopened->enableCustomization);
  ASSERT_TRUE(reopened->customSelected());
  EXPECT_EQ(reopened->draftInstructions, "Answer in French.") << "the server's newest prompt, not the stored copy";
}

TEST_F(CustomizeZorbTest, PresetsFromTheConfigAndTheStoredChoice) {
  const std::string config =
      R"({"personalityPresets": [{"personalityId": "brief", "name": "Brief", "description": "Short answers.",)"
      R"( "prompt": "Be brief.", "isPreset": true}]})";
  manager_ = nullptr;
  auto m = model(config);
  // Custom plus the one configured preset, which is therefore at index 1.
  ASSERT_EQ(m->presets.size(), 2u);
  EXPECT_EQ(m->presets[1].name, "Brief");
  m->selectPreset(m->presets[1]);
  ASSERT_TRUE(m->save());
  // Each call builds a new model on the same manager, so the choice has to come back from what
  // save() stored.
  EXPECT_EQ(model(config)->selected->personalityId, "brief");
  EXPECT_EQ(model(config)->draftInstructions, "Be brief.");

  // The stored choice is gone from the config, or the config is malformed: Custom.
  EXPECT_TRUE(model("{}")->customSelected());
  // A string where the list belongs is treated like no presets at all.
  auto malformed = model(R"({"personalityPresets": "nope"})");
  EXPECT_EQ(malformed->presets.size(), 1u);
  EXPECT_TRUE(malformed->customSelected());
}

// The limit of 5000 counts characters as the user sees them. The emoji in the table is two code
// points and eight bytes, so 5000 of them are 10000 code points and 40000 bytes, and still pass.
// The limit holds with the switch off too, but not while a fixed preset is selected.
TEST_F(CustomizeZorbTest, OverLongCustomInstructionsAreNeverSaved) {
  static const struct {
    const char* name;
    std::size_t length;
    bool switchOn, custom;
    bool saves;
  } cases[] = {
      {"at the limit", 5000, true, true, true},
      {"one over", 5001, true, true, false},
      {"one over with the switch off", 5001, false, true, false},
      {"emoji count as one each", 5000, true, true, true},
      {"a fixed preset is not counted", 6000, true, false, true},
  };
  const std::string config =
      R"({"personalityPresets": [{"personalityId": "brief", "name": "Brief", "prompt": "x", "isPreset": true}]})";
  for (const auto& c : cases) {
    manager_ = nullptr;
    auto m = model(config);
    if (!c.custom) m->selectPreset(m->presets[1]);
    m->enableCustomization = c.switchOn;
    std::string text;
    for (std::size_t i = 0; i < c.length; ++i) text += std::string(c.name).starts_with("emoji") ? "👍🏽" : "a";
    m->draftInstructions = text;
    // A marker that tells a refused save from an accepted one: after a refusal the stored prompt
    // must not be the new text.
    manager_->set(chat::keys::customPersonalityPrompt, "before");
    EXPECT_EQ(m->save(), c.saves) << c.name;
    EXPECT_EQ(m->isShowingAlert, !c.saves) << c.name;
    if (c.custom) {
      // Stored exactly when the save is accepted. The fixed preset row is left out, as its draft
      // is not custom text.
      EXPECT_EQ(manager_->get(chat::keys::customPersonalityPrompt) == text, c.saves) << c.name;
    }
  }
}

}  // namespace
}  // namespace zorb::shell::settings
