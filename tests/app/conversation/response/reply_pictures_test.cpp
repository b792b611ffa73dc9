// The declarative reply view in each of its states, and the referenced-
// conversations sheet with a detail page, in light and dark appearance,
// drawn to PNG files for people to look at (<build>/review/reply-*.png),
// with the frames that matter checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/conversation/response/email_verification_view.h"
#include "app/conversation/response/rate_limit_notice_view.h"
#include "app/conversation/response/reply_flags.h"
#include "app/conversation/response/retry_views.h"
#include "app/conversation/response/reply_gallery.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/image_view.h"

namespace zorb::conversation::reply {
namespace {

// One appearance to draw in. The name ends up in the PNG file name and in the failure trace, and
// the size is the screen's. A width above 400 makes both helpers below choose the pad traits, so
// 390 draws as a phone and 1024 as a tablet.
struct Look {
  const char* name;
  bool dark;
  ui::Size size;
};
const Look kPhoneLight{"phone-light", false, {390, 844}};
const Look kPhoneDark{"phone-dark", true, {390, 844}};
const Look kTabletLight{"tablet-light", false, {1024, 1366}};
const Look kTabletDark{"tablet-dark", true, {1024, 1366}};

// Each test builds its screens with show(), reads positions through find() or frames(), and ends
// each one with write(), so a picture is only written once the checks that end a test early have
// passed.
class ReplyPicturesTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps GoogleTest from running the test body, so fonts_ is never null
  // inside a test.
  void SetUp() override {
    auto made = ui::FreeTypeTextMeasurer::create();
    ASSERT_TRUE(made.ok());
    fonts_ = std::move(*made);
  }
  // Lays `node` out as the root of a new app and gives that app to the caller. The app gets fonts_
  // as a raw pointer, so it must not outlive the fixture; the tests hold it in a local variable.
  std::unique_ptr<ui::TestApp> show(ui::Node node, const Look& look) {
    ui::TraitCollection traits = look.size.width > 400 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
    if (look.dark) traits.userInterfaceStyle = ui::UserInterfaceStyle::dark;
    auto app = std::make_unique<ui::TestApp>(ui::TestAppOptions{.screen = look.size, .traits = traits, .measurer = fonts_.get()});
    // A system colour rather than a fixed one, so the same line serves the light and the dark
    // looks.
    app->setRoot(node.background(ui::nodes::ColorNode(ui::Color::system(ui::SystemColor::systemBackground))));
    // Time is moved on by 1.1 in two steps before the app is returned, so callers read frames and
    // draw without advancing it themselves.
    app->advance(0.1);
    app->advance(1.0);
    return app;
  }
  // Works out the traits by the same rule as show(); the two must stay in step, or a picture would
  // be drawn with other traits than its layout used. At scale 2 the 390 by 844 phone gives 780 by
  // 1688 pixels, and "loading" on the dark phone becomes reply-loading-phone-dark.png. The
  // assertion ends only this helper, so the calling test carries on to its next sample.
  void write(ui::TestApp& app, const std::string& name, const Look& look) {
    ui::TraitCollection traits = look.size.width > 400 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
    if (look.dark) traits.userInterfaceStyle = ui::UserInterfaceStyle::dark;
    auto path = std::filesystem::path(ZORB_REVIEW_DIR) / ("reply-" + name + "-" + look.name + ".png");
    std::filesystem::create_directories(path.parent_path());
    auto written = ui::ViewRenderer::writePng(app.window(), path, {.scale = 2, .fonts = fonts_.get(), .traits = traits});
    ASSERT_TRUE(written.ok()) << written.error().describe();
  }
  // Frames of all matching views in window coordinates, in the order findAll gives them. No match
  // gives an empty vector, which is why callers assert the size before they index.
  std::vector<ui::Rect> frames(ui::TestApp& app, const ui::ViewQuery& q) {
    std::vector<ui::Rect> out;
    for (ui::View* v : app.findAll(q)) out.push_back(app.frameInWindow(*v));
    return out;
  }

  // Owned here because show() and write() both lend it out as a raw pointer.
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts_;
};

// Goes through the samples by name. A sample without a branch below is still drawn, just not
// checked. An ASSERT that fails directly in a branch ends the whole test, with the samples and
// looks still to come, while an EXPECT lets it go on.
TEST_F(ReplyPicturesTest, EveryStateDrawsWithItsSectionsInPlace) {
  for (const Look& look : {kPhoneLight, kPhoneDark}) {
    for (auto& sample : replyStateSamples()) {
      // The bound of 1e300 is as good as infinite: the sample is stretched over the whole screen
      // with its content held at the top leading corner. The checks on absolute positions below,
      // such as a left edge at 16, depend on that.
      auto app = show(sample.node.maxWidth(1e300, ui::Alignment::topLeading()).frame(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1e300, ui::Alignment::top()), look);
      SCOPED_TRACE(sample.name + " " + look.name);
      if (sample.name == "placeholder") {
        auto f = frames(*app, ui::byId("ReplyPlaceholder"));
        ASSERT_EQ(f.size(), 1u);
        // Exact figures: on the 390 wide phone the placeholder runs from 16 to 374 and is 100
        // high.
        EXPECT_DOUBLE_EQ(f[0].height(), 100);
        EXPECT_DOUBLE_EQ(f[0].minX(), 16);
        EXPECT_DOUBLE_EQ(f[0].maxX(), look.size.width - 16);
      } else if (sample.name == "loading") {
        EXPECT_NE(app->find(ui::byAccessibilityLabel("Loading")), nullptr);
        EXPECT_EQ(app->find(ui::byId("ReplyActionBar")), nullptr);
      } else if (sample.name == "action-bar") {
        std::vector<double> xs;
        // The labels stand in the expected order from left to right, so the list of their centres
        // comes out sorted only if the buttons are laid out in that order.
        for (const char* label : {"Copy", "Thumbs up", "Thumbs down", "Retry", "More Actions"}) {
          ui::View* v = app->find(ui::byAccessibilityLabel(label));
          ASSERT_NE(v, nullptr) << label;
          xs.push_back(app->frameInWindow(*v).midX());
        }
        EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end())) << "copy, thumbs, regenerate, menu from the left";
      } else if (sample.name == "timed-out") {
        EXPECT_NE(app->find(ui::byText(kTimeoutText)), nullptr);
        EXPECT_EQ(app->find(ui::byId("ReplyActionBar")), nullptr);
      } else if (sample.name == "moderated") {
        EXPECT_NE(app->find(ui::byText(kContentModeratedText)), nullptr);
      } else if (sample.name == "images-streaming") {
        auto tiles = frames(*app, ui::byId("GeneratedImageTile"));
        ASSERT_EQ(tiles.size(), 2u);
        EXPECT_DOUBLE_EQ(tiles[0].minY(), tiles[1].minY()) << "two columns";
        // The gap between the two columns is 8, and the tiles are equally wide with a 4:3 shape: a
        // tile 175 wide would be 131.25 high.
        EXPECT_NEAR(tiles[1].minX() - tiles[0].maxX(), 8, 0.01);
        EXPECT_NEAR(tiles[0].width(), tiles[1].width(), 0.01);
        EXPECT_NEAR(tiles[0].width() / tiles[0].height(), 4.0 / 3.0, 0.01);
        EXPECT_DOUBLE_EQ(tiles[0].minX(), 16);
        EXPECT_TRUE(app->findAll(ui::byId("ImageVeil")).empty()) << "unfinished while streaming: not veiled";
      } else if (sample.name == "images-veiled") {
        // One veil for each of the three tiles asserted below.
        EXPECT_EQ(app->findAll(ui::byId("ImageVeil")).size(), 3u);
        // The unfinished pictures of an ended reply show whole under the
        // veil: no frosting left over their lower parts.
        EXPECT_TRUE(app->findAll(ui::byId("StreamingImageFrosting")).empty());
        const auto tiles = frames(*app, ui::byId("GeneratedImageTile"));
        ASSERT_EQ(tiles.size(), 3u);
        for (const char* url : {"https://images.example/a.png", "https://images.example/b.png"}) {
          // Looks for the picture by what it holds, not by an identifier: the view must be an
          // image view whose image has pixels and carries the URL as its name. An image view still
          // without a picture doesn't count, and exactly one view may match each URL.
          auto pictures = app->findAll([url](const ui::View& v) {
            const auto* image = dynamic_cast<const ui::ImageView*>(&v);
            return image && image->image() && image->image()->hasPixels() && image->image()->name() == url;
          });
          ASSERT_EQ(pictures.size(), 1u) << url;
          const ui::Rect f = app->frameInWindow(*pictures[0]);
          // The picture may be larger than its tile but must reach all four edges, give or take
          // half a point. Any tile will do, so the order of the tiles doesn't matter.
          const bool fills = std::any_of(tiles.begin(), tiles.end(), [&](const ui::Rect& t) {
            return f.minX() <= t.minX() + 0.5 && f.maxX() >= t.maxX() - 0.5 && f.minY() <= t.minY() + 0.5 &&
                   f.maxY() >= t.maxY() - 0.5;
          });
          EXPECT_TRUE(fills) << url << " covers its whole tile";
        }
      } else if (sample.name == "image-finished") {
        auto tiles = frames(*app, ui::byId("GeneratedImageTile"));
        ASSERT_EQ(tiles.size(), 1u);
        // Width equals height here, unlike the 4:3 tiles of the streaming sample.
        EXPECT_NEAR(tiles[0].width(), tiles[0].height(), 0.01) << "the reply's target ratio";
        // The finished image shows its loaded picture, not an empty tile.
        auto shown = app->findAll([](const ui::View& v) {
          const auto* image = dynamic_cast<const ui::ImageView*>(&v);
          return image && image->image() && image->image()->hasPixels() &&
                 image->image()->name() == "https://images.example/a.png";
        });
        EXPECT_FALSE(shown.empty());
      }
      // Reached for samples without a branch as well, so a newly added sample gets its pictures
      // without any change here.
      write(*app, sample.name, look);
    }
  }
}

// Works like the test above, on the views that make up a reply's body. Most branches compare a
// view's centre or edge with the screen width, so each sample is again stretched over the full
// screen.
TEST_F(ReplyPicturesTest, TheBodyViewsDrawWithTheirPaddings) {
  for (const Look& look : {kPhoneLight, kPhoneDark}) {
    for (auto& sample : replyBodySamples()) {
      SCOPED_TRACE(sample.name + " " + look.name);
      auto app = show(sample.node.maxWidth(1e300, ui::Alignment::topLeading())
                          .frame(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1e300, ui::Alignment::top()),
                      look);
      const double width = look.size.width;
      // Checks that a text is present and that its centre is within 1 of the screen's, so between
      // 194 and 196 on the 390 wide phone. A missing text ends only this lambda, and the branch
      // goes on to its next check.
      auto centred = [&](const std::string& text) {
        ui::View* v = app->find(ui::byText(text));
        ASSERT_NE(v, nullptr) << text;
        const ui::Rect f = app->frameInWindow(*v);
        EXPECT_NEAR(f.midX(), width / 2, 1) << text;
      };
      if (sample.name == "text") {
        ui::View* text = app->find(ui::byAccessibilityLabel("Message from zorb"));
        ASSERT_NE(text, nullptr);
        const ui::Rect f = app->frameInWindow(*text);
        // The message view itself spans the screen from edge to edge; its margins lie inside it,
        // which the heading's position shows.
        EXPECT_DOUBLE_EQ(f.minX(), 0);
        EXPECT_DOUBLE_EQ(f.width(), width);
        ui::View* heading = app->find(ui::byText("Crossing the Alps"));
        ASSERT_NE(heading, nullptr);
        EXPECT_NEAR(app->frameInWindow(*heading).minX(), 16, 0.5) << "16 points in from the edge";
        EXPECT_GE(app->frameInWindow(*heading).minY(), 12) << "the vertical margin above";
      } else if (sample.name == "loading-label") {
        ui::View* label = app->find(ui::byText("Uploading..."));
        ASSERT_NE(label, nullptr);
        EXPECT_NEAR(app->frameInWindow(*label).minX(), 22, 0.5);
      } else if (sample.name == "retry-on-error") {
        centred(kAnErrorOccurred);
        ui::View* button = app->find(ui::byAccessibilityLabel("Retry"));
        ASSERT_NE(button, nullptr);
        EXPECT_NEAR(app->frameInWindow(*button).midX(), width / 2, 1);
      } else if (sample.name == "file-too-large") {
        centred("The file is larger than 50 MB.");
        ui::View* button = app->find(ui::byAccessibilityLabel("Edit"));
        ASSERT_NE(button, nullptr);
        EXPECT_NEAR(app->frameInWindow(*button).midX(), width / 2, 1);
      } else if (sample.name == "rate-limit-signed-in") {
        centred(kMessageLimitReached);
        centred(kTryAgainInAnHour);
      } else if (sample.name == "rate-limit-anonymous") {
        centred(kSignInToContinue);
      } else if (sample.name == "reasoning-card") {
        ui::View* card = app->find(ui::byId("UnifiedReasoningCard"));
        ASSERT_NE(card, nullptr);
        const ui::Rect f = app->frameInWindow(*card);
        EXPECT_NEAR(f.minX(), 16, 0.5);
        EXPECT_NEAR(f.maxX(), width - 16, 0.5);
        // 28 is twice the padding of 14 and 17 is the least height left for the title line, so the
        // card must be at least 45 high.
        EXPECT_GE(f.height(), 28 + 17) << "14 above and below the title line";
        EXPECT_NE(app->find(ui::byText("Thinking")), nullptr);
      } else if (sample.name == "reasoning-card-done") {
        EXPECT_NE(app->find(ui::byText("Thought for 42 seconds")), nullptr);
      } else if (sample.name == "reasoning-sheet-research") {
        EXPECT_NE(app->find(ui::byId("ReasoningResearchList")), nullptr);
        EXPECT_EQ(app->find(ui::byId("ReasoningText")), nullptr) << "research wins over the text";
        EXPECT_NE(app->find(ui::byText("Thought for 3 minutes")), nullptr);
      } else if (sample.name == "reasoning-sheet-text") {
        EXPECT_NE(app->find(ui::byId("ReasoningText")), nullptr);
      } else if (sample.name == "email-verification") {
        centred(kEmailVerificationRequired);
        // The expected sentence comes from emailVerificationSentence(), so the wording isn't
        // repeated here; the address has to be the one the sample was built with.
        centred(emailVerificationSentence("ada@example.com"));
        ui::View* verify = app->find(ui::byAccessibilityLabel("Verify"));
        ASSERT_NE(verify, nullptr);
        EXPECT_NEAR(app->frameInWindow(*verify).midX(), width / 2, 1);
      }
      // The prefix keeps these files apart from those of the state samples: "text" on the light
      // phone becomes reply-body-text-phone-light.png.
      write(*app, "body-" + sample.name, look);
    }
  }
}

// Only the presence of the main elements is checked, in four looks instead of two. The tablet
// looks are 1024 wide, so show() gives them the pad traits.
TEST_F(ReplyPicturesTest, TheReferencedConversationsSheetAndItsDetailPage) {
  for (const Look& look : {kPhoneLight, kPhoneDark, kTabletLight, kTabletDark}) {
    SCOPED_TRACE(look.name);
    auto sheet = show(memoryReferencesScreen(), look);
    EXPECT_NE(sheet->find(ui::byText("Referenced Conversations")), nullptr);
    EXPECT_NE(sheet->find(ui::byText("Trip to Lisbon")), nullptr);
    write(*sheet, "references", look);
    auto detail = show(memoryReferenceDetailScreen(), look);
    EXPECT_NE(detail->find(ui::byText("Forget")), nullptr);
    EXPECT_NE(detail->find(ui::byId("OpenReferencedConversation")), nullptr);
    write(*detail, "reference-detail", look);
  }
}

TEST_F(ReplyPicturesTest, TheOpenMenusHangUnderTheBarWithTheirEntriesInOrder) {
  // Each case pairs a function that builds the screen with a menu already open and the titles
  // expected in it, from top to bottom.
  const struct {
    const char* name;
    ui::Node (*screen)();
    std::vector<std::string> titles;
  } cases[] = {
      {"more-actions-menu", replyMoreActionsMenuScreen, {"Copy Plaintext", "Copy Conversation ID", "Post to Vane"}},
      {"feedback-menu", replyFeedbackMenuScreen,
       {"Wanted something else", "Bad style/tone", "Didn't want search", "Bad search results", "Tell us more"}},
  };
  for (const auto& c : cases) {
    for (const Look& look : {kPhoneLight, kPhoneDark}) {
      SCOPED_TRACE(std::string(c.name) + " " + look.name);
      auto app = show(c.screen(), look);
      auto bar = frames(*app, ui::byId("ReplyActionBar"));
      auto panel = frames(*app, ui::byId("ReplyMenuPanel"));
      ASSERT_EQ(bar.size(), 1u);
      ASSERT_EQ(panel.size(), 1u);
      // Touching the bar's lower edge is allowed, overlapping it is not.
      EXPECT_GE(panel[0].minY(), bar[0].maxY());
      EXPECT_DOUBLE_EQ(panel[0].width(), 250);
      // Starts below zero so that even a first row at the very top of the window passes. After
      // that each title must lie strictly lower than the one before: rows at 100, 144 and 188
      // pass, two at the same height fail.
      double y = -1;
      for (const auto& title : c.titles) {
        ui::View* row = app->find(ui::byText(title));
        ASSERT_NE(row, nullptr) << title;
        EXPECT_GT(app->frameInWindow(*row).minY(), y) << title;
        y = app->frameInWindow(*row).minY();
      }
      write(*app, c.name, look);
    }
  }
}

}  // namespace
}  // namespace zorb::conversation::reply
