// The companions page's download overlay, the clip share sheet's Save button
// with its progress fill, and screenshot tracking, on a headless screen.
#include <gtest/gtest.h>

#include "app/companions/screens/avatar_outfit_picker.h"
#include "app/companions/screens/caption_gallery.h"
#include "app/companions/screens/character_share_button.h"
#include "app/companions/screens/companion_download_overlay.h"
#include "app/companions/screens/companion_screenshot_tracking.h"
#include "app/companions/screens/companions_container_view.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::companions {
namespace {

using namespace ui::nodes;

TEST(CompanionDownloadOverlayTest, PercentIsTruncatedAndThePictureNeedsACompanion) {
  static const struct {
    double progress;
    const char* text;
  } cases[] = {{0, "0% downloaded"}, {0.5, "50% downloaded"}, {0.999, "99% downloaded"}, {1, "100% downloaded"}};
  for (const auto& c : cases) EXPECT_EQ(downloadedText(c.progress), c.text);

  for (bool withCompanion : {false, true}) {
    ui::TestApp app;
    app.setRoot(CompanionDownloadOverlayView(withCompanion ? std::optional<std::string>("mirel") : std::nullopt, 0.5));
    app.layout();
    ui::View* ring = app.find(ui::byId("downloadRing"));
    ui::View* text = app.find(ui::byText("50% downloaded"));
    ASSERT_TRUE(ring && text);
    const auto r = app.frameInWindow(*ring), t = app.frameInWindow(*text);
    EXPECT_NEAR(r.width(), 188, 0.5);
    EXPECT_NEAR(r.midX(), 195, 0.5) << "centred";
    EXPECT_NEAR(t.minY() - r.maxY(), 24, 0.5);
    EXPECT_EQ(app.findAll(ui::byType("ImageView")).size(), withCompanion ? 2u : 0u)
        << "backdrop and ring pictures only while a companion is being opened";
  }
}

// The page keeps its layers to the safe area, so that a control padded from
// the page's top stands below the top bar; the background and the
// conversation reach the screen's edges by themselves (the conversation 10
// points above the bottom edge).
TEST(CompanionsContainerViewTest, ThePageKeepsToTheSafeAreaAndItsBackdropsReachTheEdges) {
  CompanionsContainerServices services;
  AvatarCharacter mirel;
  mirel.id = "mirel";
  mirel.imageName = "mirel";
  services.selectedCompanion = [mirel] { return std::optional(mirel); };
  auto model = std::make_shared<CompanionsContainerModel>(services);
  model->syncSelectedCompanion();
  CompanionsContainerLayers layers;
  layers.conversation = ColorNode(ui::Color::white()).accessibilityIdentifier("conversation");
  layers.character = [] {
    return ZStack(ui::Alignment::topTrailing(),
                  {ColorNode(ui::Color::clear()),
                   Rectangle().frame(40, 40).accessibilityIdentifier("control").padding(ui::Edge::top, 53)});
  };
  layers.lastCompanionImage = "mirel";
  ui::TestApp app;
  app.setRoot(CompanionsContainerView(model, std::move(layers)));
  app.layout();
  ui::View* control = app.find(ui::byId("control"));
  ui::View* conversation = app.find(ui::byId("conversation"));
  const auto pictures = app.findAll(ui::byType("ImageView"));
  ASSERT_TRUE(control && conversation && pictures.size() == 1);
  EXPECT_NEAR(app.frameInWindow(*control).minY(), 47 + 53, 0.5) << "below the bar over the safe area's top";
  const ui::Rect c = app.frameInWindow(*conversation);
  EXPECT_NEAR(c.minY(), 0, 0.5);
  EXPECT_NEAR(c.maxY(), 844 - 10, 0.5);
  const ui::Rect b = app.frameInWindow(*pictures[0]);
  EXPECT_LE(b.minY(), 0.5);
  EXPECT_GE(b.maxY(), 843.5);
  // The background's cut is the whole screen too, not the safe area.
  for (ui::View* v = pictures[0]->superview(); v; v = v->superview()) {
    if (!v->clipsToBounds()) continue;
    const ui::Rect clip = app.frameInWindow(*v);
    EXPECT_LE(clip.minY(), 0.5);
    EXPECT_GE(clip.maxY(), 843.5);
  }
}

// The appearance editor's sample is drawn as the app presents its sheet:
// at the bottom edge at the compact height on a phone, and on a tablet as a
// card of the form width at the regular height, centred over the character.
TEST(AppearanceEditorSampleTest, TheSheetTakesThePresentationOfTheWidthClass) {
  for (const bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    ui::TestAppOptions options;
    if (tablet) {
      options.screen = {1024, 1366};
      options.safeArea = {24, 0, 20, 0};
      options.traits = ui::TraitCollection::pad();
    }
    ui::TestApp app(options);
    app.setRoot(appearanceEditorOutfitGalleryScreen());
    app.layout();
    ui::View* picker = app.find(ui::byId("editorSheet"));
    ASSERT_NE(picker, nullptr);
    const ui::Rect f = app.frameInWindow(*picker);
    if (tablet) {
      EXPECT_NEAR(f.width(), 580, 0.5);
      EXPECT_NEAR(f.height(), outfitPickerDetentHeight(false), 0.5);
      EXPECT_NEAR(f.midX(), 512, 0.5);
      EXPECT_NEAR(f.midY(), 24 + 1322 / 2.0, 0.5);
    } else {
      EXPECT_NEAR(f.width(), 390, 0.5);
      EXPECT_NEAR(f.height(), outfitPickerDetentHeight(true), 0.5);
      EXPECT_NEAR(f.maxY(), 844 - 34, 0.5);
    }
  }
}

TEST(CharacterShareSaveButtonTest, LabelsFillAndTapsFollowTheRender) {
  static const struct {
    CharacterShareSaveState state;
    const char* label;
    bool fill;
    bool takesTaps;
  } cases[] = {
      {{.isLoading = false, .videoReady = false, .progress = 0}, "Save", false, true},
      {{.isLoading = true, .videoReady = false, .progress = 0.4}, "Exporting...", true, false},
      {{.isLoading = true, .videoReady = true, .progress = 0}, "Save", false, true},
      {{.isLoading = false, .videoReady = false, .progress = std::nullopt}, "Save", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ui::TestApp app;
    int saves = 0;
    app.setRoot(CharacterShareSaveButton(c.state, [&] { ++saves; }).padding(ui::Edge::horizontal, 20));
    app.layout();
    ui::View* button = app.find(ui::byId("saveClipButton"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(app.find(ui::byText(c.label)));
    EXPECT_GE(app.frameInWindow(*button).height(), 55 + 12 - 0.5) << "at least 55 high above 12 of padding";
    ui::View* fill = app.find(ui::byId("exportProgress"));
    EXPECT_EQ(fill != nullptr, c.fill);
    if (fill) {
      // The fill grows from the leading edge to 40 % of the button.
      const auto f = app.frameInWindow(*fill);
      EXPECT_NEAR(f.minX(), 20, 1);
      EXPECT_NEAR(f.width(), 0.4 * 350, 1);
    }
    app.tap(*button);
    app.advance(0.6);
    EXPECT_EQ(saves, c.takesTaps ? 1 : 0);
  }
}

TEST(CompanionScreenshotTrackingTest, EachScreenshotReportsItsContextWhileEnabled) {
  EXPECT_EQ(screenshotProperties(std::nullopt, "grid").count("avatarId"), 0u);
  for (bool enabled : {true, false}) {
    ui::TestApp app;
    std::vector<telemetry::AnalyticsProperties> events;
    auto record = [&](const std::string& name, const telemetry::AnalyticsProperties& p) {
      EXPECT_EQ(name, "companion_screenshot_taken");
      events.push_back(p);
    };
    app.setRoot(VStack({trackCompanionScreenshots(Text("grid"), std::nullopt, "grid", enabled, record),
                        trackCompanionScreenshots(Text("chat"), "mirel", "conversation", enabled, record)}));
    app.advance(0.1);
    foundation::NotificationCenter::defaultCenter().post(kUserDidTakeScreenshot);
    foundation::NotificationCenter::defaultCenter().post(kUserDidTakeScreenshot);
    if (!enabled) {
      EXPECT_TRUE(events.empty());
      continue;
    }
    ASSERT_EQ(events.size(), 4u) << "two screenshots, two tracked screens";
    int grid = 0, conversation = 0;
    for (const auto& p : events) {
      if (p.at("context") == telemetry::AnalyticsValue(std::string("grid"))) {
        ++grid;
        EXPECT_EQ(p.count("avatarId"), 0u);
      } else {
        ++conversation;
        EXPECT_EQ(p.at("avatarId"), telemetry::AnalyticsValue(std::string("mirel")));
      }
    }
    EXPECT_EQ(grid, 2);
    EXPECT_EQ(conversation, 2);
    app.setRoot(Text("gone"));
    app.advance(0.1);
    foundation::NotificationCenter::defaultCenter().post(kUserDidTakeScreenshot);
    EXPECT_EQ(events.size(), 4u) << "the subscription ends with the view";
  }
}

}  // namespace
}  // namespace zorb::companions
