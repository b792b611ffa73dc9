// The typeahead row: which suggestions show, the emphasised part, what taps
// do and log, and its picture above the composer in each look.
#include "app/input/toolbar/typeaheads_view.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/input/toolbar_input_view.h"
#include "app/input/review_looks.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/system_recorder.h"

namespace zorb::input {
namespace {

using namespace ui::nodes;
using models::Typeahead;
using Type = Typeahead::ResultType;

// `original` is the text the suggestions were fetched for, which need not be the text now in the
// field.
models::Typeaheads suggestions(std::string original, std::vector<std::pair<std::string, Type>> list) {
  models::Typeaheads t;
  t.original = std::move(original);
  for (auto& [q, type] : list) t.typeaheads.push_back(Typeahead{.query = q, .type = type});
  return t;
}

std::vector<std::string> queries(const std::vector<Typeahead>& list) {
  std::vector<std::string> q;
  for (const auto& t : list) q.push_back(t.query);
  return q;
}

TEST(TypeaheadsViewRulesTest, SuggestionsEqualToTheTextAreLeftOut) {
  const auto t = suggestions("weather", {{"weather", Type::typeahead},
                                         {"Weather today", Type::typeahead},
                                         {"WEATHER", Type::answer},
                                         {" weather", Type::typeahead}});
  // The field's text is trimmed and case is ignored, so "  Weather\n" removes "weather" and
  // "WEATHER". The suggestion " weather" keeps its leading space, so it differs and stays.
  EXPECT_EQ(queries(TypeaheadsView::shown(t, "  Weather\n")),
            (std::vector<std::string>{"Weather today", " weather"}));  // the suggestion is not trimmed
  // An empty field equals none of the four, so nothing is left out.
  EXPECT_EQ(queries(TypeaheadsView::shown(t, "")).size(), 4u);

  // Blank suggestions never show; each is reported.
  const auto odd = suggestions("wea", {{"", Type::typeahead}, {" \n\t", Type::answer}, {"weather", Type::typeahead}});
  std::vector<std::string> dropped;
  EXPECT_EQ(queries(TypeaheadsView::shown(odd, "wea", [&](std::string_view line) { dropped.emplace_back(line); })),
            std::vector<std::string>{"weather"});
  // The empty string and the one of white space each give one line. "weather" only starts with
  // "wea", so it is neither dropped nor reported.
  EXPECT_EQ(dropped.size(), 2u);
}

TEST(TypeaheadsViewRulesTest, TheFirstOccurrenceOfTheTypedTextIsEmphasised) {
  using Range = std::optional<std::pair<std::size_t, std::size_t>>;
  // Ranges are byte offsets into the query with the end excluded: "weather" in "the weather"
  // starts at 4 and ends at 11. Accented letters take two bytes in UTF-8, so "Été" covers 2 + 1 +
  // 2 = 5 bytes. Letter case is ignored for them too, and an empty original emphasises nothing.
  static const struct {
    const char* query;
    const char* original;
    Range range;
  } cases[] = {
      {"weather today", "Weather", Range({0, 7})},
      {"the weather", "weather", Range({4, 11})},
      {"abc abc", "abc", Range({0, 3})},
      {"xyz", "abc", std::nullopt},
      {"anything", "", std::nullopt},
      {"\xC3\x89t\xC3\xA9 \xC3\xA0 Paris", "\xC3\xA9t\xC3\xA9", Range({0, 5})},  // "Été à Paris", "été"
  };
  for (const auto& c : cases) EXPECT_EQ(TypeaheadsView::emphasis(c.query, c.original), c.range) << c.query;
}

// Shows the row above a real input bar, both on one composer, so a tap can be followed into the
// field. Sends, events and field updates are recorded in vectors instead of leaving the test.
class TypeaheadsViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto fonts = ui::FreeTypeTextMeasurer::create();
    // Without fonts the pointers stay null and the tests still run. options_.fonts only borrows
    // from fonts_, which has to live as long as the options are used.
    if (fonts) {
      fonts_ = std::move(fonts).value();
      options_.fonts = fonts_.get();
    }
    // updateText carries text the app puts into the field, whereas currentText is what the field
    // reports. The subscription lasts as long as updates_ is held.
    updates_ = composer_->resizableTextFieldModel().updateText.sink([this](const std::string& s) { updated_.push_back(s); });
  }
  TypeaheadsViewConfig config(bool sendOnSelection) {
    models::TypeaheadsConfig c;
    c.sendMessageOnSelection = sendOnSelection;
    c.provider = models::TypeaheadsConfig::Provider::zorb;
    // One suggestion of each type: row 0 has the arrow that fills the composer, row 1, an answer,
    // has the copy button.
    return {.typeaheads = suggestions("fox", {{"fox habitat", Type::typeahead}, {"Foxes live 2 to 5 years.", Type::answer}}),
            .composer = composer_,
            .send = [this](models::Composition c) { sent_.push_back(std::move(c)); },
            .config = c,
            .logEvent = [this](const std::string& name, const telemetry::AnalyticsProperties& p,
                               const telemetry::Trackers& t) { events_.push_back({name, p, t}); },
            .enableImproveModel = [this] { return improveModel_; }};
  }
  std::unique_ptr<ui::TestApp> show(const TypeaheadsViewConfig& c, ui::Size size = {390, 844},
                                    ui::TraitCollection traits = ui::TraitCollection::phone()) {
    auto app = std::make_unique<ui::TestApp>(ui::TestAppOptions{.screen = size, .traits = traits, .measurer = fonts_.get()});
    // The spacer pushes the row and the bar to the bottom of the screen, as in a chat.
    app->setRoot(VStack({Spacer(), TypeaheadsView(c),
                         ToolbarInputView({.composer = composer_, .credentials = CredentialsKind::authed})
                             .padding(ui::Edge::horizontal, 12)})
                     .background(ColorNode(ui::Color::system(ui::SystemColor::systemGroupedBackground))));
    // A short step lets the first layout and the row's appearing run, so the event for being shown
    // is already recorded when this returns.
    app->advance(0.01);
    return app;
  }
  void tap(ui::TestApp& app, const std::string& id) {
    const ui::View* v = app.find(ui::byId(id));
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(v, nullptr) << id;
    app.tap(*v);
    app.advance(0.01);
  }
  struct Event {
    std::string name;
    telemetry::AnalyticsProperties properties;
    telemetry::Trackers trackers;
  };

  runtime::VirtualClock clock_;
  std::shared_ptr<CompositionManager> composer_ = CompositionManager::create({.clock = clock_, .assets = nullptr});
  runtime::Cancellable updates_;
  std::vector<std::string> updated_;
  std::vector<models::Composition> sent_;
  std::vector<Event> events_;
  bool improveModel_ = false;
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts_;
  ui::RenderOptions options_;
};

TEST_F(TypeaheadsViewTest, ARowTapSendsTheSuggestionWithTheAttachmentsAndLogsIt) {
  models::MessageAttachment photo;
  photo.localID = "photo";
  composer_->changeComposition([&](models::Composition& c) { c.attachments = {photo}; });
  // The text equals neither suggestion, so both rows are shown.
  composer_->resizableTextFieldModel().currentText.send("fox");
  improveModel_ = true;
  auto app = show(config(true));
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].name, "typeaheads_shown_on_appear");

  // Rows lie one above the other, each as wide as the row allows.
  const ui::View* first = app->find(ui::byId("typeahead:0"));
  const ui::View* second = app->find(ui::byId("typeahead:1"));
  ASSERT_TRUE(first && second);
  // The first row has to end before the second begins, so they neither overlap nor sit side by
  // side.
  EXPECT_LE(app->frameInWindow(*first).maxY(), app->frameInWindow(*second).minY());
  EXPECT_GT(app->frameInWindow(*first).width(), 250);

  tap(*app, "typeahead:0");
  ASSERT_EQ(sent_.size(), 1u);
  // The suggestion replaces the typed "fox" in the message, while the photo attached before goes
  // along with it.
  EXPECT_EQ(sent_[0].text, "fox habitat");
  ASSERT_EQ(sent_[0].attachments.size(), 1u);
  EXPECT_TRUE(composer_->composition().attachments.empty());  // the composer starts afresh
  // Three in order: shown on appearing, the press, then the change of the selection that filling
  // in the suggestion brings.
  ASSERT_EQ(events_.size(), 3u);
  EXPECT_EQ(events_[1].name, "typeahead_pressed");
  // Ranks count from zero, like the rows' ids.
  EXPECT_EQ(events_[1].properties.at("rank"), telemetry::AnalyticsValue(std::int64_t{0}));
  EXPECT_EQ(events_[1].properties.at("prefix"), telemetry::AnalyticsValue(std::string("fox")));
  EXPECT_EQ(events_[1].properties.at("type"), telemetry::AnalyticsValue(std::string("typeahead")));
  EXPECT_EQ(events_[1].properties.at("provider"), telemetry::AnalyticsValue(std::string("zorb")));
  EXPECT_EQ(events_[1].trackers, telemetry::allTrackers());
  EXPECT_EQ(events_[2].name, "text_selection_changed");
  // The press goes to every tracker, the selection change to Statsig alone.
  EXPECT_EQ(events_[2].trackers, (telemetry::Trackers{telemetry::AllowedTracker::statsig}));
  // "fox habitat" has 11 characters, so the selection's upper bound lies at the end of the new
  // text.
  EXPECT_EQ(events_[2].properties.at("rangeUpperBound"), telemetry::AnalyticsValue(std::int64_t{11}));
}

TEST_F(TypeaheadsViewTest, TheArrowAndRowsWithoutSendingFillTheComposer) {
  composer_->resizableTextFieldModel().currentText.send("fox");
  auto app = show(config(true));
  // Sending on selection is on here, yet the arrow only fills the field: the setting applies to
  // the row itself.
  tap(*app, "typeaheadTrailing:0");
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(updated_, std::vector<std::string>{"fox habitat"});

  // The field now holds the first suggestion, which leaves the list.
  auto quiet = show(config(false));
  // Ids count the rows shown, not the fetched list. With the first suggestion left out, the answer
  // becomes row 0 and there is no row 1.
  EXPECT_EQ(quiet->find(ui::byId("typeahead:1")), nullptr);
  tap(*quiet, "typeahead:0");
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(updated_.back(), "Foxes live 2 to 5 years.");
}

TEST_F(TypeaheadsViewTest, AnAnswersCopyButtonCopiesAndConfirmsWithoutLogging) {
  composer_->resizableTextFieldModel().currentText.send("fox");
  auto app = show(config(true));
  // Drops the event logged on appearing, so the check for emptiness below is about the copy tap
  // alone.
  events_.clear();
  tap(*app, "typeaheadTrailing:1");
  EXPECT_EQ(app->window().system().pasteboard.string(), "Foxes live 2 to 5 years.");
  EXPECT_NE(app->find(ui::byId("typeaheadCopied:1")), nullptr);
  // Longer than the confirmation stays up, so it has to be gone by itself without another tap.
  app->advance(1.6);
  EXPECT_EQ(app->find(ui::byId("typeaheadCopied:1")), nullptr);
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(sent_.empty());
}

TEST_F(TypeaheadsViewTest, Renders) {
  composer_->resizableTextFieldModel().currentText.send("fox");
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
  std::filesystem::create_directories(dir);
  for (const auto& look : testing::reviewLooks()) {
    // Each look gets a new app over the same composer, with that look's screen size and traits.
    auto app = show(config(true), look.size, look.traits);
    EXPECT_TRUE(
        ui::ViewRenderer::writePng(app->window(), dir / (std::string("typeaheads_") + look.name + ".png"), options_));
  }
}

}  // namespace
}  // namespace zorb::input
