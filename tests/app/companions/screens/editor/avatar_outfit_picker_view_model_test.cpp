// The appearance editor's model on the real appearance controller, engine
// manager and stand-in engine, on virtual time.
#include "app/companions/screens/avatar_outfit_picker_view_model.h"
#include "app/companions/screens/avatar_outfit_picker.h"
#include "app/ui/haptic_impact.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/system_recorder.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/companions/animation/engine_harness.h"
#include "app/companions/appearance/controller/appearance_test_support.h"
#include "platform/runtime/task_handle.h"

namespace zorb::companions {
namespace {

using Background = AvatarAppearance::Background;
using testing::hair;
using testing::outfit;

// The stand-in scene offers outfits casual, dress, sport; hair styles long,
// bob; backgrounds beach, night, garden.
AvatarAppearanceMockupCollection catalogue() {
  AvatarAppearanceMockupCollection c;
  c.outfits = {{{.id = "casual"}, "Casual", "c"},
               {{.id = "dress", .background = Background::asset("garden")}, "Dress", "d"},
               {{.id = "sport"}, "Sport", "s"}};
  c.hairStyles = {{{.id = "long"}, "Long", "l"}, {{.id = "bob"}, "Bob", "b"}};
  c.hairColors = {{.id = "auburn", .color = {31, 67, 75, 0.8}, .uiColor = {31, 67, 75, 0.8}}};
  c.backgrounds = {{Background::asset("default"), "None", "x"}, {Background::asset("beach"), "Beach", "b"},
                   {Background::asset("night"), "Night", "n"}};
  return c;
}

class EditorModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.show(1);
    auto bundle = std::make_shared<MirelOutfitBundle>(catalogue());
    store = std::make_shared<AvatarAppearanceStore>(*defaults, "mirel", [bundle] { return bundle->defaultAppearance(); });
    controller = AvatarAppearanceController::make(
        catalogue(), *h.manager, store, bundle, "mirel",
        [this](const std::string& name, const telemetry::AnalyticsProperties&) { events.push_back(name); });
    model = std::make_shared<AvatarOutfitPickerViewModel>(h.loop, controller, false,
                                                          [this](const std::string& line) { logged.push_back(line); });
    h.loop.runUntilIdle();
  }

  // Runs a select operation to its end, engine answers included.
  void run(runtime::Task<void> task) {
    auto handle = runtime::spawn(h.loop, std::move(task));
    h.advance(std::chrono::seconds(4));
    EXPECT_TRUE(handle.isDone());
  }
  std::vector<std::string> engineCalls() {
    const std::string log = h.bridge().engineCallLog();
    std::istringstream in(log.substr(logRead));
    logRead = log.size();
    std::vector<std::string> calls;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("change", 0) == 0 || line.rfind("remove", 0) == 0) calls.push_back(line);
    }
    return calls;
  }

  testing::TemporaryDefaults defaults;
  testing::EngineHarness h;
  std::shared_ptr<AvatarAppearanceStore> store;
  std::shared_ptr<AvatarAppearanceController> controller;
  std::shared_ptr<AvatarOutfitPickerViewModel> model;
  std::vector<std::string> events;
  std::vector<std::string> logged;
  std::size_t logRead = 0;
};

TEST(EditorTabsTest, TabsFollowTheCatalogue) {
  using T = OutfitTab;
  AvatarAppearanceMockupCollection full = catalogue(), noOutfits = catalogue(), coloursOnly, empty;
  noOutfits.outfits.clear();
  coloursOnly.hairColors = full.hairColors;
  static const struct {
    const char* name;
    const AvatarAppearanceMockupCollection* catalogue;
    std::vector<OutfitTab> tabs;
  } cases[] = {
      {"full", &full, {T::outfit, T::hair, T::stage}},
      {"no outfits", &noOutfits, {T::hair, T::stage}},
      {"hair colours only", &coloursOnly, {T::hair}},
      {"empty", &empty, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(AvatarOutfitPickerViewModel::availableTabs(*c.catalogue), c.tabs) << c.name;
}

TEST_F(EditorModelTest, AnOutfitThenItsBackgroundAreShownAsTheyLand) {
  model->startEditing();
  ASSERT_TRUE(model->current());
  EXPECT_EQ(model->current()->background, AvatarOutfitPickerViewModel::defaultBackground());
  EXPECT_EQ(events, std::vector<std::string>{"companions_outfits_sheet_opened"});
  engineCalls();
  run(model->selectOutfit(catalogue().outfits[1].item));
  EXPECT_EQ(engineCalls(), (std::vector<std::string>{"changeCloth", "changeOutfitBackground"}));
  EXPECT_EQ(model->current()->outfit->id, "dress");
  EXPECT_EQ(model->current()->background, Background::asset("garden"));
  EXPECT_FALSE(model->isLoading());

  // The "default" tile removes the background; the selection shows it again.
  run(model->selectBackground(Background::asset("default")));
  EXPECT_EQ(engineCalls(), std::vector<std::string>{"changeActiveBackground"});
  EXPECT_FALSE(controller->activeAppearance().background);
  EXPECT_EQ(model->current()->background, AvatarOutfitPickerViewModel::defaultBackground());
  EXPECT_TRUE(logged.empty());
}

TEST_F(EditorModelTest, ATapWhileAnApplyRunsIsDroppedAndABusyControllerIsLogged) {
  model->startEditing();
  engineCalls();
  auto first = runtime::spawn(h.loop, model->selectHairStyle(hair("bob")));
  h.loop.runUntilIdle();
  EXPECT_TRUE(model->isLoading());
  auto second = runtime::spawn(h.loop, model->selectOutfit(outfit("sport")));
  h.advance(std::chrono::seconds(4));
  EXPECT_TRUE(first.isDone() && second.isDone());
  EXPECT_EQ(engineCalls(), std::vector<std::string>{"changeHair"});
  EXPECT_TRUE(logged.empty());

  // Another user of the controller is applying: the editor's tap is refused.
  auto other = runtime::spawn(h.loop, controller->apply(AvatarAppearance::ChangeOutfit{outfit("sport"), false}));
  h.loop.runUntilIdle();
  ASSERT_TRUE(controller->isLoading());
  const auto before = model->current();
  run(model->selectHairColor({.id = "black", .color = {0, 0, 10, 1}, .uiColor = {0, 0, 10, 1}}));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], "Failed to apply hair color: busy");
  EXPECT_EQ(model->current()->hairColor, before->hairColor);  // the other change lands; the refused one does not
  EXPECT_FALSE(model->isLoading());
}

TEST_F(EditorModelTest, ClosingCommitsAndCancelRollsBackFirst) {
  model->startEditing();
  run(model->selectOutfit(outfit("sport")));
  model->finishEditing();
  EXPECT_EQ(events.back(), "companions_outfit_changed");
  EXPECT_EQ(store->load().outfit->id, "sport");

  auto again = std::make_shared<AvatarOutfitPickerViewModel>(h.loop, controller, true);
  again->startEditing();
  EXPECT_FALSE(controller->shouldActivateFittingMode);  // tablets stay out of fitting mode
  run(again->selectOutfit(outfit("casual")));
  run(controller->cancel());
  events.clear();
  again->finishEditing();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(store->load().outfit->id, "sport");
  EXPECT_EQ(controller->activeAppearance().outfit->id, "sport");
}

}  // namespace
}  // namespace zorb::companions

namespace zorb::companions {
namespace {

TEST_F(EditorModelTest, TheSheetStopsGenerationFirstTellsTheGameBeforeCommittingAndPlaysHaptics) {
  auto& settings = appui::HapticImpact::userSettings();
  const auto saved = settings;
  settings = [](const std::string& key) { return key == "hapticFeedbackGeneral"; };
  auto has = [this](const char* name) { return std::find(events.begin(), events.end(), name) != events.end(); };
  std::vector<std::string> order;
  OutfitPickerHooks hooks{[&] { order.push_back(has("companions_outfits_sheet_opened") ? "late" : "cancel generation"); },
                          [&] { order.push_back(has("companions_outfit_changed") ? "late" : "editor closed"); }};
  {
    ui::TestApp app({.screen = {390, 844}, .loop = &h.loop});
    std::function<void()> close;
    app.setRoot(ui::nodes::Component([&](ui::BuildContext& ctx) {
      auto shown = ctx.state<bool>(true);
      close = [shown] { shown.set(false); };
      return shown.get() ? AvatarOutfitPicker(model, h.loop, hooks).frame(std::nullopt, 390) : ui::nodes::EmptyNode();
    }));
    app.advance(0.5);
    EXPECT_TRUE(has("companions_outfits_sheet_opened"));
    auto& haptics = app.window().system().haptics;
    haptics.clear();
    ui::View* sport = app.find(ui::byId("tile-sport"));
    ASSERT_TRUE(sport);
    app.tap(*sport);
    h.advance(std::chrono::seconds(4));
    app.advance(0.5);
    EXPECT_EQ(haptics.size(), 2u) << "one for the tap, one as the change lands";
    app.tap(*app.find(ui::byId("tab-Hair")));
    app.advance(0.5);
    ui::View* swatch = app.find(ui::byId("swatch-auburn"));
    ASSERT_TRUE(swatch);
    app.tap(*swatch);
    h.advance(std::chrono::seconds(4));
    app.advance(0.5);
    EXPECT_EQ(haptics.size(), 3u) << "a colour plays only as it lands";
    close();
    app.advance(0.5);
  }
  settings = saved;
  EXPECT_EQ(order, (std::vector<std::string>{"cancel generation", "editor closed"}));
  EXPECT_TRUE(has("companions_outfit_changed"));
}

}  // namespace
}  // namespace zorb::companions
