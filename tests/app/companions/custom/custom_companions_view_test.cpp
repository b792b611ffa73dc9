// The custom companion row over the real companion view model (development
// configuration, real key-value store and user manager) and, for a running
// call, the real character controller with a recording voice session.
#include "app/companions/custom/custom_companions_view.h"

#include <gtest/gtest.h>

#include "app/chat/user/user_manager.h"
#include "app/companions/characters/character_controller.h"
#include "platform/ui/testing/test_app.h"
#include "tests/app/companions/characters/character_fixture.h"

namespace zorb::companions {
namespace {

class CustomCompanionsTest : public ::testing::Test {
 protected:
  CustomCompanionsTest() {
    world.makeModel();
    world.selected = "mirel";
    for (const auto& c : world.model->characters)
      if (c.id == "mirel") mirel = c;
  }
  ~CustomCompanionsTest() override {
    controller.reset();
    world.settle();
  }

  CustomCompanionsEnvironment env() {
    CustomCompanionsEnvironment e;
    e.loop = &world.engine.loop;
    e.avatarViewModel = [this] { return withModel ? world.model.get() : nullptr; };
    e.characterController = [this] { return controller.get(); };
    e.isPresentingModal = &modal;
    e.userManager = world.users.get();
    e.selectedCompanionID = [this] { return world.selected; };
    e.makeId = [this] { return "ID-" + std::to_string(++ids); };
    return e;
  }

  void startCall() {
    CharacterController::Dependencies deps;
    deps.loop = &world.engine.loop;
    deps.avatarViewModel = world.model.get();
    deps.voice = &voice;
    deps.defaults = world.defaults.get();
    deps.random = [](std::size_t) { return std::size_t{0}; };
    deps.print = [](std::string_view) {};
    deps.currentHour = [] { return 15; };
    controller = std::make_unique<CharacterController>(deps, CharacterGames{}, nullptr);
  }

  std::vector<std::string> shownIds(const CustomCompanionsModel& row) const {
    std::vector<std::string> out;
    for (const auto& p : row.customPrompts()) out.push_back(p.id);
    return out;
  }

  testing::CompanionWorld world;
  testing::RecordingVoiceSession voice;
  std::unique_ptr<CharacterController> controller;
  runtime::CurrentValueSubject<bool> modal{false};
  AvatarCharacter mirel;
  bool withModel = true;
  int ids = 0;
};

TEST_F(CustomCompanionsTest, CreateEditAndDeleteGoThroughTheViewModelAndTheChoiceIsStored) {
  ASSERT_EQ(mirel.id, "mirel");
  CustomCompanionsModel row(env(), mirel);
  row.restoreSelection();
  EXPECT_FALSE(row.selectedCustomPromptId());
  const auto before = shownIds(row);

  row.createCustomPrompt("Captain", "Be a pirate", {"Ahoy", ""}, true);
  row.createCustomPrompt("", "Be kind", {}, false);
  auto shown = shownIds(row);
  ASSERT_EQ(shown.size(), before.size() + 2);
  EXPECT_EQ(shown[shown.size() - 2], "ID-1");
  EXPECT_EQ(shown.back(), "ID-2") << "new ones go at the end, before the Custom tile";
  EXPECT_EQ(row.selectedCustomPromptId(), "ID-2");
  EXPECT_EQ(world.users->lastCustomAvatarSystemPromptID("mirel"), "ID-2");
  const auto first = row.customPrompts()[shown.size() - 2];
  EXPECT_EQ(first.version, 1);
  EXPECT_EQ(first.greetings, (std::vector<std::string>{"Ahoy", ""}));
  EXPECT_TRUE(first.shouldReplaceSystemPrompt);

  // Stored on the device: a new view model over the same store sees them.
  AvatarViewModel reloaded(world.modelDependencies());
  ASSERT_TRUE(reloaded.config && reloaded.config->prompt("mirel"));
  EXPECT_EQ(reloaded.config->prompt("mirel")->customSystemPrompts->back().id, "ID-2");

  // Editing the chosen one keeps it chosen and in place; the version is written as 1.
  auto chosen = row.customPrompts().back();
  chosen.version = 7;
  row.updateCustomPrompt(chosen, "Kind one", "Be very kind", {"Hi"}, false);
  EXPECT_EQ(shownIds(row), shown);
  EXPECT_EQ(row.customPrompts().back().name, "Kind one");
  EXPECT_EQ(row.customPrompts().back().version, 1);
  EXPECT_EQ(row.selectedCustomPromptId(), "ID-2");

  // Deleting another leaves the choice; deleting the chosen one returns it to the companion.
  row.deleteCustomPrompt("ID-1");
  EXPECT_EQ(row.selectedCustomPromptId(), "ID-2");
  row.deleteCustomPrompt("ID-2");
  EXPECT_FALSE(row.selectedCustomPromptId());
  EXPECT_FALSE(world.users->lastCustomAvatarSystemPromptID("mirel"));
  EXPECT_EQ(shownIds(row), before);
}

TEST_F(CustomCompanionsTest, TheChoiceIsStoredUnderTheSelectedCompanionOrNone) {
  CustomCompanionsModel row(env(), mirel);
  row.createCustomPrompt("Captain", "Be a pirate", {}, false);
  world.selected = std::nullopt;
  row.selectCustomPrompt("ID-1");
  EXPECT_EQ(world.users->lastCustomAvatarSystemPromptID("none"), "ID-1");
  world.selected = "mirel";
  row.selectCustomPrompt(std::nullopt);
  EXPECT_FALSE(world.users->lastCustomAvatarSystemPromptID("mirel"));
  EXPECT_EQ(world.users->lastCustomAvatarSystemPromptID("none"), "ID-1") << "other companions' choices stay";

  // A remembered choice comes back when the row appears again.
  row.selectCustomPrompt("ID-1");
  CustomCompanionsModel again(env(), mirel);
  again.restoreSelection();
  EXPECT_EQ(again.selectedCustomPromptId(), "ID-1");
}

TEST_F(CustomCompanionsTest, WithoutAViewModelNothingIsSavedButTheNewIdIsChosen) {
  withModel = false;
  CustomCompanionsModel row(env(), mirel);
  row.restoreSelection();
  row.createCustomPrompt("Captain", "Be a pirate", {}, false);
  EXPECT_TRUE(row.customPrompts().empty());
  EXPECT_FALSE(row.selectedPrompt());
  EXPECT_EQ(row.selectedCustomPromptId(), "ID-1");
}

TEST_F(CustomCompanionsTest, InARunningCallAChoiceSendsOneSessionUpdateThenReplaysAStarter) {
  // The starter greets with a chosen custom companion's greeting only where
  // the prompt enables custom companions.
  for (auto& p : *world.model->config->prompts)
    if (p.avatarId == "mirel") p.enableCustomSystemPrompts = true;
  startCall();
  CustomCompanionsModel row(env(), mirel);
  row.createCustomPrompt("Captain", "Be a pirate", {"Ahoy matey"}, false);
  ASSERT_FALSE(voice.events.empty());
  EXPECT_EQ(voice.events.front().type, voice::RealtimeEvent::EventType::session_update);
  EXPECT_EQ(voice.events.size(), 1u) << "the starter runs in its own task";
  world.advance(std::chrono::seconds(3));
  ASSERT_FALSE(voice.texts.empty());
  EXPECT_NE(voice.texts.back().find("Ahoy matey"), std::string::npos);
}

TEST_F(CustomCompanionsTest, TheRowShowsItsTilesInOrderAndEditorsRaiseTheModalFlag) {
  CustomCompanionsModel seed(env(), mirel);
  seed.createCustomPrompt("One", "a", {}, false);
  seed.createCustomPrompt("Two", "b", {}, true);
  seed.createCustomPrompt("Three", "c", {}, false);
  seed.selectCustomPrompt("ID-2");

  // Wide enough for all five tiles, tall enough for the editor.
  ui::TestApp app({.screen = {1024, 2400}, .loop = &world.engine.loop});
  auto row = std::make_shared<CustomCompanionsModel>(env(), mirel);
  app.setRoot(CustomCompanionsView(row, 16));
  app.advance(0.1);
  std::vector<double> xs;
  for (const char* id : {"customTile-companion", "customTile-ID-1", "customTile-ID-2", "customTile-ID-3",
                         "customTile-add"}) {
    ui::View* tile = app.find(ui::byId(id));
    ASSERT_TRUE(tile) << id;
    xs.push_back(app.frameInWindow(*tile).origin.x);
  }
  EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
  EXPECT_NEAR(xs.front(), 16, 0.5);
  EXPECT_EQ(row->selectedCustomPromptId(), "ID-2") << "restored on appearance";

  std::vector<bool> flags;
  auto subscription = modal.sink([&](bool v) { flags.push_back(v); });
  ASSERT_TRUE(app.find(ui::byId("editBadge-ID-3")));
  app.tap(*app.find(ui::byId("editBadge-ID-3")));
  app.advance(0.6);
  ASSERT_TRUE(app.find(ui::byId("cancelButton")));
  app.tap(*app.find(ui::byId("cancelButton")));
  app.advance(0.6);
  EXPECT_EQ(flags, (std::vector<bool>{false, true, false}));

  app.tap(*app.find(ui::byId("customTile-companion")));
  app.advance(0.1);
  EXPECT_FALSE(row->selectedCustomPromptId());
  EXPECT_FALSE(world.users->lastCustomAvatarSystemPromptID("mirel"));
}

}  // namespace
}  // namespace zorb::companions
