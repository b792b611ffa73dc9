// The reasoning and sources views drawn to PNG files for people to look at
// (<build>/review/reasoning-*.png): step markers, post previews, dot grids,
// survey cards and the report-issue sheet, in light and dark appearance at
// phone and tablet sizes, with their frames checked.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/conversation/reasoning/reasoning_screens.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::conversation {
namespace {

// The name becomes part of the PNG's file name, so two looks sharing one would overwrite each
// other's picture. The width also decides between phone and tablet traits.
struct Look {
  const char* name;
  bool dark;
  double width;
  double height;
};
const Look kLooks[] = {{"phone-light", false, 390, 844},
                       {"phone-dark", true, 390, 844},
                       {"tablet-light", false, 1024, 1366},
                       {"tablet-dark", true, 1024, 1366}};

// Each test hands a screen function and a set of checks to `renderAll`, which runs them once for
// each look. Expected numbers must therefore hold on phone and tablet alike.
class ReasoningPicturesTest : public ::testing::Test {
 protected:
  // A failed `ASSERT` here keeps the test body from running, so the tests can use `fonts_` without
  // checking it for null.
  void SetUp() override {
    auto made = ui::FreeTypeTextMeasurer::create();
    ASSERT_TRUE(made.ok());
    fonts_ = std::move(made).value();
  }

  // Renders `screen` in every look, runs `check` on each, and writes the PNGs.
  void renderAll(const std::string& name, ui::Node (*screen)(), const std::function<void(ui::TestApp&)>& check) {
    // A new app is built for each look, so no state passes from one appearance or size to the
    // next.
    for (const Look& look : kLooks) {
      SCOPED_TRACE(look.name);
      // The limit separates the two widths in the table: 390 gets phone traits and 1024 gets
      // tablet traits.
      ui::TraitCollection traits = look.width > 600 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
      if (look.dark) traits.userInterfaceStyle = ui::UserInterfaceStyle::dark;
      // The measurer used for layout is also the font source for drawing further down. With
      // different fonts, lines could wrap in the picture in other places than the checked frames
      // say.
      ui::TestApp app({.screen = {look.width, look.height}, .traits = traits, .measurer = fonts_.get()});
      app.setRoot(screen());
      // One second and another layout let pictures and opening animations arrive before frames are
      // read.
      app.advance(1);
      app.layout();
      // An `ASSERT` that fails inside `check` leaves only that function. The PNG is still written,
      // and the remaining looks still run.
      check(app);
      const std::filesystem::path dir = std::filesystem::path(ZORB_REVIEW_DIR);
      std::filesystem::create_directories(dir);
      ui::RenderOptions options;
      // Doubles the pixels but not the layout: a 390 by 844 screen becomes a picture of 780 by
      // 1688.
      options.scale = 2;
      options.fonts = fonts_.get();
      // The parts join to names such as `reasoning-leaves-phone-light.png`.
      auto written = ui::ViewRenderer::writePng(app.window(), dir / (name + "-" + look.name + ".png"), options);
      EXPECT_TRUE(written.ok()) << written.error().message();
    }
  }

  // A view that is not found is recorded as a failure and gives an empty rectangle, so the
  // caller's other checks can go on without touching a null pointer.
  ui::Rect frame(ui::TestApp& app, const ui::ViewQuery& q, const char* what) {
    ui::View* v = app.find(q);
    EXPECT_TRUE(v) << what;
    return v ? app.frameInWindow(*v) : ui::Rect{};
  }

  // Owns the fonts. The apps made in `renderAll` take only a plain pointer, and being local to its
  // loop they are gone before this is released.
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts_;
};

TEST_F(ReasoningPicturesTest, MarkersPostsAndDotGrids) {
  renderAll("reasoning-leaves", reasoningLeavesScreen, [&](ui::TestApp& app) {
    // Both states have the same size, so a step that goes from running to done does not move the
    // text next to it.
    for (const char* marker : {"done", "running"}) {
      const ui::Rect r = frame(app, ui::byId(marker), marker);
      EXPECT_DOUBLE_EQ(r.width(), 20) << marker;
      EXPECT_DOUBLE_EQ(r.height(), 20) << marker;
    }
    const ui::Rect full = frame(app, ui::byId("post-full"), "full card");
    const ui::Rect bare = frame(app, ui::byId("post-bare"), "bare card");
    EXPECT_DOUBLE_EQ(full.width(), 220);
    EXPECT_DOUBLE_EQ(bare.width(), 220);
    const auto names = app.findAll(ui::byText("Ada Lovelace"));
    // The count has to hold before `names[1]` is read. The first match is taken to be in the full
    // card and the second in the bare one, so the order on the screen matters.
    ASSERT_EQ(names.size(), 2u);
    const ui::Rect withAvatar = app.frameInWindow(*names[0]);
    const ui::Rect without = app.frameInWindow(*names[1]);
    // The name starts 48 points into the card with a picture and 12 without. Measuring from each
    // card's own edge keeps the numbers free of the screen's width.
    EXPECT_DOUBLE_EQ(withAvatar.minX() - full.minX(), 12 + 28 + 8) << "padding, avatar, gap";
    EXPECT_DOUBLE_EQ(without.minX() - bare.minX(), 12) << "no avatar leaves no gap";
    // The view holds the whole text even though drawing stops after the fifth line, so the search
    // needs every word, with `&`, `<` and `>` already decoded.
    EXPECT_TRUE(app.find(ui::byText("Notes on the engine & its <loops>: the numbers weave patterns as the loom weaves "
                                    "flowers and leaves. A long post runs on past its fifth line, and the card cuts it "
                                    "there so the strip stays even; the rest waits on the post's own page for anyone "
                                    "who taps it.")))
        << "entities decoded";
  });
}

TEST_F(ReasoningPicturesTest, ThinkingHeaders) {
  renderAll("reasoning-thinking-header", reasoningThinkingHeaderScreen, [&](ui::TestApp& app) {
    const auto headers = app.findAll(ui::byType("ZorbThinkingView"));
    ASSERT_EQ(headers.size(), 4u);
    std::vector<double> boxes;
    for (ui::View* header : headers) {
      // The search starts at `header`, not at the window; otherwise each round would find the
      // first box again.
      ui::View* box = app.find(ui::byType("CustomButton"), header);
      ASSERT_TRUE(box);
      boxes.push_back(box->frame().height());
    }
    EXPECT_DOUBLE_EQ(boxes[1], 70) << "the research step expands into its box";
    // The other three headers stay on one low row. Together with the exact 70 above, this shows
    // that the height comes from the research step and not from the box itself.
    for (std::size_t i : {0u, 2u, 3u}) EXPECT_LT(boxes[i], 40) << i;
    EXPECT_DOUBLE_EQ(app.find(ui::byType("CustomButton"), headers[1])->layer().borderWidth, 1);
  });
}

TEST_F(ReasoningPicturesTest, SurveyCards) {
  renderAll("reasoning-survey", reasoningSurveyScreen, [&](ui::TestApp& app) {
    std::vector<double> widths;
    for (const char* label : {"Poor", "Okay", "Good", "Great"}) widths.push_back(frame(app, ui::byText(label), label).width());
    const ui::Rect likert = frame(app, ui::byId("likert"), "likert card");
    const ui::Rect send = frame(app, ui::byText("Send Feedback"), "send button");
    const ui::Rect textbox = frame(app, ui::byId("textbox"), "text box card");
    // Only right edges are compared, so the check holds at phone and tablet widths without naming
    // either.
    EXPECT_LE(send.maxX(), textbox.maxX()) << "the button stays inside its card";
    EXPECT_GT(likert.height(), 0);
    EXPECT_TRUE(app.find(ui::byText("Thanks for your feedback")));
    EXPECT_TRUE(app.find(ui::byText("How could Zorb improve?")));
  });
}

TEST_F(ReasoningPicturesTest, ReportIssueSheets) {
  renderAll("reasoning-report", reasoningReportScreen, [&](ui::TestApp& app) {
    // Several sheets share this screen, so a count of one shows that the others leave the
    // categories out.
    EXPECT_EQ(app.findAll(ui::byText("Too wordy")).size(), 1u) << "categories only where asked for";
    EXPECT_TRUE(app.find(ui::byText("The report could not be sent: service unavailable.")));
    // A failed send must not cost the user what was typed: the error and the text are on screen
    // together.
    EXPECT_TRUE(app.find(ui::byText("The answer repeats itself."))) << "the text stays";
    const ui::Rect categories = frame(app, ui::byId("categories"), "sheet with categories");
    const ui::Rect settings = frame(app, ui::byId("settings"), "settings sheet");
    // The extra block of categories may change the sheet's height but not its width.
    EXPECT_DOUBLE_EQ(categories.width(), settings.width());
  });
}

TEST_F(ReasoningPicturesTest, ResearchTimelines) {
  renderAll("reasoning-research", reasoningResearchScreen, [&](ui::TestApp& app) {
    const ui::Rect running = frame(app, ui::byId("running"), "running trace");
    for (const char* title : {"Searching for loom history", "Reading the museum page", "Thinking..."}) {
      // Measured from the trace's own left edge, because on this screen the trace need not start
      // at the window's edge.
      EXPECT_NEAR(frame(app, ui::byText(title), title).minX() - running.minX(), 34, 0.5) << "marker column";
    }
    EXPECT_TRUE(app.find(ui::byText("+2 more")));
    EXPECT_TRUE(app.find(ui::byText("Done")));
  });
  // A second screen in the same test shows a finished trace, where an item without a header falls
  // back to the word "Plumbex".
  renderAll("reasoning-research-sheet", reasoningResearchSheetScreen, [&](ui::TestApp& app) {
    EXPECT_TRUE(app.find(ui::byText("Plumbex"))) << "an empty header once finished";
    EXPECT_TRUE(app.find(ui::byText("The museum dates the first loom to 1804")));
  });
}

TEST_F(ReasoningPicturesTest, SourcesRowsAndUserCards) {
  renderAll("reasoning-sources", reasoningSourcesScreen, [&](ui::TestApp& app) {
    // The two labels cover both paths of a source row: the host when the address has one, and the
    // stored site name otherwise.
    EXPECT_TRUE(app.find(ui::byText("museum.example"))) << "site label without www.";
    EXPECT_TRUE(app.find(ui::byText("Archive"))) << "the site name when the address does not parse";
    const ui::Rect full = frame(app, ui::byId("page-full"), "full row");
    const ui::Rect bare = frame(app, ui::byId("page-bare"), "bare row");
    EXPECT_GT(full.height(), bare.height()) << "a preview takes room, an empty one none";
    const ui::Rect user = frame(app, ui::byId("user-business"), "user card");
    const ui::Rect banner = frame(app, ui::byId("VaneUserBanner"), "banner");
    EXPECT_DOUBLE_EQ(banner.height(), 80);
    // The banner has a fixed height but takes the card's full width, so it is compared with the
    // card and not with a number.
    EXPECT_DOUBLE_EQ(banner.width(), user.width());
    // The avatars loaded: the view is there only with its picture.
    const ui::Rect avatar = frame(app, ui::byId("VaneUserAvatar"), "avatar");
    EXPECT_DOUBLE_EQ(avatar.width(), 64);
    EXPECT_GT(avatar.maxY(), banner.maxY()) << "the avatar hangs below the banner";
  });
}

TEST_F(ReasoningPicturesTest, CardPreviews) {
  renderAll("reasoning-card-preview", reasoningCardPreviewScreen, [&](ui::TestApp& app) {
    EXPECT_TRUE(app.find(ui::byText("Reading the museum page"))) << "the last item's header";
    EXPECT_TRUE(app.find(ui::byText("Thoughts")));
    EXPECT_TRUE(app.find(ui::byId("FunctionCallLogo")));
    const auto rows = app.findAll(ui::byId("ToolUseRow"));
    ASSERT_EQ(rows.size(), 5u);
    // Rows come oldest first, so indexes 0 and 1 are the cut ones among five and index 2 is the
    // first of the three whole ones.
    for (int i : {0, 1}) EXPECT_NEAR(app.frameInWindow(*rows[i]).height(), 17, 0.01) << "the two older cards are slivers";
    EXPECT_GT(app.frameInWindow(*rows[2]).height(), 17) << "the newest three are whole";
  });
}

TEST_F(ReasoningPicturesTest, MultiAgentCards) {
  renderAll("reasoning-agents", reasoningAgentsScreen, [&](ui::TestApp& app) {
    EXPECT_TRUE(app.find(ui::byText("Researcher")));
    EXPECT_TRUE(app.find(ui::byText("AGENT 03")));
    EXPECT_TRUE(app.find(ui::byText("DONE")));
    EXPECT_TRUE(app.find(ui::byText("FAILED")));
    // Counting matches over the whole screen also proves absence: a second grid would mean that an
    // agent with progress still plays its intro.
    EXPECT_EQ(app.findAll(ui::byId("BrontalIntroGrid")).size(), 1u) << "only the agent without progress plays its intro";
    EXPECT_EQ(app.findAll(ui::byId("BrontalDivider")).size(), 1u) << "only the running card is expanded";
    const ui::Rect running = frame(app, ui::byId("agents-running"), "running card");
    const ui::Rect finished = frame(app, ui::byId("agents-finished"), "finished card");
    EXPECT_DOUBLE_EQ(running.width(), finished.width());
    // The finished card is collapsed, so it must be lower than the running one while keeping the
    // same width.
    EXPECT_GT(running.height(), finished.height());
  });
}

TEST_F(ReasoningPicturesTest, EnhancedThinkingDisplays) {
  renderAll("reasoning-thinking", reasoningEnhancedThinkingScreen, [&](ui::TestApp& app) {
    EXPECT_TRUE(app.find(ui::byText("Thinking"))) << "streaming";
    EXPECT_TRUE(app.find(ui::byText("Reading the museum page"))) << "the card's step header";
    EXPECT_TRUE(app.find(ui::byText("Thoughts")));
    // The screen holds a streaming display, a card and a finished display. The ring belongs to the
    // card alone, while the lines appear in the first two, which gives the counts 1 and 2.
    EXPECT_EQ(app.findAll(ui::byId("ThinkingRing")).size(), 1u) << "only the card has the ring";
    EXPECT_EQ(app.findAll(ui::byId("ThinkingLines")).size(), 2u) << "the finished display has no body";
  });
}

}  // namespace
}  // namespace zorb::conversation
