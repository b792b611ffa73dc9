// The model picker: its entries (source by gate, mode order, images and
// texts), a choice's effects in each look, the popover's closing rules and
// its pictures in each look.
#include "app/input/toolbar/model_selector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/input/review_looks.h"
#include "platform/runtime/clock.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::input {
namespace {

using namespace ui::nodes;
using models::ZorbLanguageModel;
using Mode = models::ZorbLanguageModelMode;

// Builds a model from the fields the picker reads. With no title given, the id serves as the
// title, so model("authed", Mode::fast) is titled "authed".
ZorbLanguageModel model(std::string id, Mode mode, std::string title = "", std::vector<std::string> tags = {},
                        std::optional<std::string> description = std::nullopt) {
  ZorbLanguageModel m;
  m.id = std::move(id);
  m.modelMode = mode;
  // The id was moved into m.id above, so the fallback has to read m.id; the parameter no longer
  // holds the value by this point.
  m.title = title.empty() ? m.id : std::move(title);
  m.tags = std::move(tags);
  m.description = std::move(description);
  return m;
}

// Reads one string property of a logged event. at() throws when the key is absent, so a property
// that was not logged fails the test, while a key logged without a value reads as an empty string.
// A property of another type, such as the bool "isAvailable", would make std::get throw.
std::string text(const telemetry::AnalyticsProperties& properties, const std::string& key) {
  const auto& value = properties.at(key);
  return value ? std::get<std::string>(*value) : std::string();
}

std::vector<std::string> ids(const std::vector<ModelSelectorModel>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.id());
  return out;
}

// Holds the sources the picker reads and records what a choice does. The callbacks made by env()
// capture this fixture, so an app must be gone before the fixture is; each test keeps its app in a
// local variable, which ensures that.
class ModelSelectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto fonts = ui::FreeTypeTextMeasurer::create();
    // When no font measurer can be made, fonts_ and options_.fonts stay null and the tests still
    // run, with a null measurer passed to the app.
    if (fonts) {
      fonts_ = std::move(fonts).value();
      options_.fonts = fonts_.get();
    }
    // This list holds one model whose id is not in the backend list below, so a test can tell from
    // size or id which source answered.
    selection_->authedZorbLanguageModels.models = {model("authed", Mode::fast)};
    models::AvailableModels list;
    list.models = {model("auto", Mode::auto_, "Zorb Auto"), model("fast", Mode::fast, "Zorb Fast"),
                   model("expert", Mode::expert, "Zorb Expert"), model("brontal", Mode::brontal, "Zorb Brontal"),
                   model("preview", Mode::brontal, "Zorb Preview", {"beta"})};
    list.defaultModel.anon = "auto";
    user_->availableModels.send(list);
    // "auto" is the starting selection, hence the previous model that a first choice reports
    // unless a test replaces it.
    user_->selectedModel = list.models[0];
    selection_->storeSelectedModelID = [this](const std::string& id) { stored_.push_back(id); };
    gates_ = {"ios_use_backend_models"};
  }
  // Each call makes a new environment over the same shared sources. The gate is looked up in
  // gates_ when it is asked, so changing gates_ also affects environments handed out earlier.
  ModelSelectorEnvironment env() {
    return {.userManager = user_,
            .selection = selection_,
            .toolbar = toolbar_,
            .composer = composer_,
            .gate = [this](const std::string& g) { return gates_.contains(g); },
            .closeAudioMode = [this](bool animated) { closed_.push_back(animated); },
            .isSignedIn = [] { return true; },
            .logEvent = [this](const std::string& name, const telemetry::AnalyticsProperties& p,
                               const telemetry::Trackers& t) { events_.push_back({name, p, t}); }};
  }
  // Lays the picker out at the bottom left of a screen over the grouped background: the spacers
  // take up the room above it and to its right. The returned app borrows fonts_, which the fixture
  // owns.
  std::unique_ptr<ui::TestApp> show(ui::Node picker, ui::Size size = {390, 844},
                                    ui::TraitCollection traits = ui::TraitCollection::phone()) {
    auto app = std::make_unique<ui::TestApp>(ui::TestAppOptions{.screen = size, .traits = traits, .measurer = fonts_.get()});
    app->setRoot(VStack({Spacer(), HStack({picker, Spacer()}).padding()})
                     .background(ColorNode(ui::Color::system(ui::SystemColor::systemGroupedBackground))));
    app->advance(0.1);
    app->advance(0.1);  // the rows measure themselves
    return app;
  }
  void tapRow(ui::TestApp& app, const std::string& id) {
    const ui::View* v = app.find(ui::byId("modelRow:" + id));
    // A failed ASSERT leaves only this helper, not the test that called it, so the expectations
    // after a missed tap still run and fail as well.
    ASSERT_NE(v, nullptr) << id;
    // A touch down and up, as the combo box reads a tap.
    const ui::Rect f = app.frameInWindow(*v);
    app.window().touchDown(1, {f.midX(), f.midY()});
    app.advance(0.02);
    app.window().touchUp(1, {f.midX(), f.midY()});
    app.advance(0.2);
  }
  // Looks for the mark inside the given row only, so a mark on another row does not count. A row
  // that is not on screen reads as unmarked too.
  static bool marked(ui::TestApp& app, const std::string& id) {
    const ui::View* row = app.find(ui::byId("modelRow:" + id));
    return row && app.find(ui::byId("modelRowChosen"), row) != nullptr;
  }
  struct Event {
    std::string name;
    telemetry::AnalyticsProperties properties;
    telemetry::Trackers trackers;
  };

  // Declared ahead of composer_, whose initializer uses it: members are built in declaration order
  // and destroyed in reverse.
  runtime::VirtualClock clock_;
  std::shared_ptr<chat::UserStateSource> user_ = std::make_shared<chat::UserStateSource>();
  std::shared_ptr<chat::ModelSelection> selection_ = std::make_shared<chat::ModelSelection>();
  std::shared_ptr<ToolbarViewModel> toolbar_ = std::make_shared<ToolbarViewModel>(nullptr, nullptr);
  std::shared_ptr<CompositionManager> composer_ = CompositionManager::create({.clock = clock_, .assets = nullptr});
  std::set<std::string> gates_;
  std::vector<bool> closed_;
  std::vector<std::string> stored_;
  std::vector<Event> events_;
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts_;
  ui::RenderOptions options_;
};

TEST_F(ModelSelectorTest, EntriesAreSortedByModeKeepingTheSourceOrderWithinAMode) {
  const auto sorted = ModelSelector::selectorModels(
      {model("auto", Mode::auto_), model("brontal", Mode::brontal), model("fast", Mode::fast),
       model("odd", Mode::unknown), model("expert", Mode::expert), model("fast2", Mode::fast)});
  // Modes rank brontal, expert, fast, auto, then unknown. "fast" stays ahead of "fast2" because it
  // came first in the input, so the sort has to be stable.
  EXPECT_EQ(ids(sorted), (std::vector<std::string>{"brontal", "expert", "fast", "fast2", "auto", "odd"}));
}

TEST_F(ModelSelectorTest, TheSourceListFollowsTheGate) {
  // Five entries is the backend list; the config list would give one.
  EXPECT_EQ(ModelSelector::languageModels(env()).size(), 5u);
  // Gate on and an empty backend list: no rows, though the config list has one.
  user_->availableModels.send(models::AvailableModels{});
  EXPECT_TRUE(ModelSelector::languageModels(env()).empty());
  // Gate off: the signed-in users' list, whether or not anyone is signed in.
  gates_.clear();
  // Only this copy answers that nobody is signed in; the result must still be the "authed" entry.
  auto e = env();
  e.isSignedIn = [] { return false; };
  ASSERT_EQ(ModelSelector::languageModels(e).size(), 1u);
  EXPECT_EQ(ModelSelector::languageModels(e)[0].id, "authed");
}

TEST_F(ModelSelectorTest, ImagesTitlesAndSubtitlesFollowTheModeTable) {
  // A known mode supplies its own title and subtitle, so the model titled "Next" still reads
  // "Brontal". The "beta" tag changes the image alone. An unknown mode falls back to the model's
  // title and description, with a single space when there is no description, and is still reported
  // as "Unknown".
  static const struct {
    ZorbLanguageModel model;
    const char* image;
    const char* title;
    const char* subtitle;
    const char* analytics;
  } cases[] = {
      {model("b", Mode::brontal), "zorb-brontal-grid", "Brontal", "Team of experts", "Brontal"},
      {model("e", Mode::expert), "zorb-think", "Expert", "Thinks hard", "Expert"},
      {model("f", Mode::fast), "zorb-bolt", "Fast", "Quick responses", "Fast"},
      {model("a", Mode::auto_), "zorb-rocket", "Auto", "Chooses best mode", "Auto"},
      {model("beta", Mode::brontal, "Next", {"beta"}), "moon", "Brontal", "Team of experts", "Brontal"},
      {model("u", Mode::unknown, "Odd One"), "zorb-star", "Odd One", " ", "Unknown"},
      {model("u2", Mode::unknown, "Odd Two", {}, "Described"), "zorb-star", "Odd Two", "Described", "Unknown"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ModelSelector::image(c.model), c.image) << c.model.id;
    EXPECT_EQ(c.model.modeTitle(), c.title) << c.model.id;
    EXPECT_EQ(c.model.modeSubtitle(), c.subtitle) << c.model.id;
    EXPECT_EQ(ModelSelector::mode(c.model.modelMode).analyticsName, c.analytics) << c.model.id;
  }
}

TEST_F(ModelSelectorTest, AChoiceFromThePopoverStoresClosesAndLogsBothModels) {
  // Opened first, so that the false value checked after the tap can only come from the choice
  // closing the popover.
  toolbar_->isModelSelectorPresented.send(true);
  auto app = show(LegacyModelSelectorPopover(env()));
  // Created with an empty selection, it marks the stored one on appearing.
  EXPECT_TRUE(marked(*app, "auto"));
  tapRow(*app, "expert");
  EXPECT_TRUE(marked(*app, "expert"));
  EXPECT_FALSE(marked(*app, "auto"));
  // Audio mode is closed exactly once, without animation.
  EXPECT_EQ(closed_, std::vector<bool>{false});
  // One choice has to reach three places: the selection's id, the user's selected model and the
  // storing callback. Updating only some of them would leave the rest on the earlier model.
  EXPECT_EQ(selection_->selectedModelID, "expert");
  EXPECT_EQ(user_->selectedModel.id, "expert");
  EXPECT_EQ(stored_, std::vector<std::string>{"expert"});
  EXPECT_FALSE(toolbar_->isModelSelectorPresented.value());
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].name, "model_selected");
  EXPECT_EQ(events_[0].trackers, telemetry::allTrackers());
  // The whole map is compared, so an extra or missing property fails here. "model" carries the
  // title, while "mode" carries the mode's analytics name.
  const telemetry::AnalyticsProperties expected{{"model", std::string("Zorb Expert")},
                                                {"mode", std::string("Expert")},
                                                {"previousModel", std::string("Zorb Auto")},
                                                {"previousMode", std::string("Auto")},
                                                {"isAvailable", true},
                                                {"modelSelector", std::string("v1")}};
  EXPECT_EQ(events_[0].properties, expected);
}

TEST_F(ModelSelectorTest, TheMenuLeavesThePopoverFlagAloneAndRepeatsAChoiceInFull) {
  auto presented = 0;
  // dropFirst skips the current value that the subject delivers on subscribing, so the counter
  // sees later sends only, including one that repeats the same value.
  auto sub = toolbar_->isModelSelectorPresented.dropFirst().sink([&](const bool&) { ++presented; });
  auto app = show(ModelSelectorMenuContent(env(), 30, user_->selectedModel.id));
  tapRow(*app, "auto");  // the row already chosen
  EXPECT_EQ(presented, 0);
  // Choosing the marked row again is not skipped: audio mode closes, the id is stored and the
  // event is logged, with the same title as both model and previous model.
  EXPECT_EQ(closed_, std::vector<bool>{false});
  EXPECT_EQ(stored_, std::vector<std::string>{"auto"});
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(text(events_[0].properties, "model"),
            text(events_[0].properties, "previousModel"));
  // The menu reports itself as "v2", where the popover reports "v1".
  EXPECT_EQ(text(events_[0].properties, "modelSelector"), "v2");
}

TEST_F(ModelSelectorTest, AStoredModelOutsideTheEntriesMarksNoRowAndIsReportedAsPrevious) {
  // This id matches none of the five entries, so there is no row to mark. The previous model in
  // the event comes from the user's state, not from the rows.
  user_->selectedModel = model("elsewhere", Mode::fast, "Elsewhere");
  auto app = show(ModelSelectorMenuContent(env(), 30, ""));
  for (const auto& id : {"auto", "fast", "expert", "brontal", "preview"}) EXPECT_FALSE(marked(*app, id)) << id;
  tapRow(*app, "preview");
  EXPECT_TRUE(marked(*app, "preview"));
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(text(events_[0].properties, "previousModel"), "Elsewhere");
  EXPECT_EQ(text(events_[0].properties, "mode"), "Brontal");
}

TEST_F(ModelSelectorTest, TheButtonAsksForThePopoverAndShowsTheSelectedModelAsItChanges) {
  auto app = show(ModelSelectorPopoverButton(env()));
  // Searches below the button, so the same text elsewhere would not count, and finds the button
  // anew on every call because the view may have been rebuilt since.
  auto title = [&](const std::string& text) {
    const ui::View* button = app->find(ui::byId("modelButton"));
    return button && app->find(ui::byText(text), button);
  };
  EXPECT_TRUE(title("Auto"));
  ASSERT_TRUE(app->tap(*app->find(ui::byId("modelButton"))));
  app->advance(0.6);
  EXPECT_TRUE(toolbar_->isModelSelectorPresented.value()) << "with the control menu off, the popover is asked for";
  // The selected model is resolved anew when a model list comes, and when
  // the picker chooses one.
  user_->selectedModel = model("expert", Mode::expert, "Zorb Expert");
  // The list itself is unchanged; sending it again is what makes the button read the new
  // selection.
  user_->availableModels.send(user_->availableModels.value());
  app->advance(0.1);
  EXPECT_TRUE(title("Expert"));
  user_->selectedModel = model("fast", Mode::fast, "Zorb Fast");
  // The second route: no list is sent here, only the selection's change signal, and the button
  // must turn from "Expert" to "Fast".
  selection_->objectWillChange.send({});
  app->advance(0.1);
  EXPECT_TRUE(title("Fast"));
}

TEST_F(ModelSelectorTest, EditingTheTextClosesAnOpenPopoverOnly) {
  int sends = 0;
  auto sub = toolbar_->isModelSelectorPresented.dropFirst().sink([&](const bool&) { ++sends; });
  // The app is kept in a variable because the popover on screen is what reacts to the edits; it
  // has to live until the last check.
  auto app = show(LegacyModelSelectorPopover(env()));
  composer_->resizableTextFieldModel().userModifiedText.send("h");
  EXPECT_EQ(sends, 0);  // closed: nothing sent
  toolbar_->isModelSelectorPresented.send(true);
  composer_->resizableTextFieldModel().userModifiedText.send("hi");
  EXPECT_FALSE(toolbar_->isModelSelectorPresented.value());
  // Opening the popover is the first send and the edit closing it is the second. The edit made
  // while it was closed added none.
  EXPECT_EQ(sends, 2);
}

TEST_F(ModelSelectorTest, BothLooksAreDrawnInEachLook) {
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
  std::filesystem::create_directories(dir);
  for (const auto& look : testing::reviewLooks()) {
    for (const bool menu : {false, true}) {
      // The menu content gets a 300 wide frame and a filled card here to stand on, while the
      // popover is shown as it comes.
      auto picker = menu ? ModelSelectorMenuContent(env(), 30, "auto")
                               .frame(300, std::nullopt)
                               .background(RoundedRectangle(20, true).fill(
                                   ui::Color::system(ui::SystemColor::secondarySystemBackground)))
                         : LegacyModelSelectorPopover(env());
      auto app = show(picker, look.size, look.traits);
      const ui::View* rows = app->find(ui::byId(menu ? "modelSelectorMenu" : "modelSelectorPopover"));
      ASSERT_NE(rows, nullptr);
      // Every row fits the card's width.
      for (const auto& id : {"auto", "preview"}) {
        const ui::View* row = app->find(ui::byId(std::string("modelRow:") + id));
        ASSERT_NE(row, nullptr);
        // The limit equals the menu's frame above. A short title and the tagged entry are both
        // measured, in both pickers.
        EXPECT_LE(app->frameInWindow(*row).size.width, 300.0) << id;
      }
      // Picker and look are both part of the name, as in model_picker_menu_phone_light.png, so no
      // picture overwrites another in the loop.
      EXPECT_TRUE(ui::ViewRenderer::writePng(
          app->window(), dir / (std::string("model_picker_") + (menu ? "menu_" : "popover_") + look.name + ".png"),
          options_));
    }
  }
}

}  // namespace
}  // namespace zorb::input
