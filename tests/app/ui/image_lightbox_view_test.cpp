/*
 * Drives the image lightbox for a reply's pictures, for a single picture and for a gallery, with
 * its outside effects replaced by recorders. The tests tap, swipe and pinch in a test app, then
 * look at which bar buttons are shown and at what was logged, attached, shared or dismissed.
 * Picture loads are kept as callbacks that a test completes by hand, so the loading, loaded and
 * failed states can each be observed.
 */
#include "app/ui/image_lightbox_view.h"

#include <gtest/gtest.h>

#include "app/ui/paging_view.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/hosted_controller.h"
#include "platform/ui/declarative/system_version.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;

ui::Image squarePicture(double side) { return ui::Image::named("generated", {side, side}); }

// Records what the lightbox reaches outside itself.
struct Outside {
  // The properties are optional so that an event logged without them can be told from one logged
  // with an empty set.
  std::vector<std::pair<std::string, std::optional<telemetry::AnalyticsProperties>>> events;
  std::vector<std::string> attached;
  std::vector<std::vector<std::string>> shared;
  int dismissed = 0, galleryHidden = 0;
  bool canWrite = true;
  // Completions in the order the loads were requested; calling one finishes that load with a
  // picture or an error.
  std::vector<std::function<void(Result<ui::Image>)>> loads;
  std::shared_ptr<LightboxServices> services = std::make_shared<LightboxServices>();

  // The services capture this, so an Outside must stay where it was built.
  Outside() {
    services->addAttachment = [this](const models::GeneratedImage& p, const ui::Image&) { attached.push_back(p.id); };
    services->hideImageGallery = [this] { ++galleryHidden; };
    services->logEvent = [this](const std::string& e, const std::optional<telemetry::AnalyticsProperties>& p) {
      events.emplace_back(e, p);
    };
    services->writeImageToTemporaryFile = [this](const ui::Image&) -> std::optional<std::filesystem::path> {
      // The flag is read at each call, so a test can make writing fail after a first success.
      if (!canWrite) return std::nullopt;
      return std::filesystem::path("/tmp/Zorb Image.png");
    };
    services->presentShareSheet = [this](std::vector<std::string> items) { shared.push_back(std::move(items)); };
    services->makeImageRequest = [](const std::string& url) -> std::optional<AuthenticatedRequest> {
      // An address containing "bad" yields no request, so it never reaches the pipeline below.
      if (url.find("bad") != std::string::npos) return std::nullopt;
      return AuthenticatedRequest{*foundation::Url::parse(url), {}, 60};
    };
    services->pipeline = [this](const AuthenticatedRequest&, std::function<void(Result<ui::Image>)> done) {
      loads.push_back(std::move(done));
    };
  }
  // Dismissal is merely counted: the lightbox stays on screen, and a test can go on checking it.
  ui::Node present(ui::Node box) {
    return box.environmentObject(services)
        .environment(PresentationEnvironment::dismiss(), std::function<void()>([this] { ++dismissed; }));
  }
};

// All three pictures come with their image, so nothing needs loading. Only "b" lacks an address,
// which makes it the local picture in the tests below.
std::shared_ptr<GeneratedImagesViewModel> threePictures() {
  return std::make_shared<GeneratedImagesViewModel>(
      0,
      std::vector<models::GeneratedImage>{{.id = "a", .url = "https://assets.zorb.app/a.png"},
                                          {.id = "b"},
                                          {.id = "c", .url = "https://assets.zorb.app/c.png"}},
      std::map<std::string, ui::Image>{{"a", squarePicture(1000)}, {"b", squarePicture(800)}, {"c", squarePicture(600)}});
}

bool shows(ui::TestApp& app, const char* id) { return app.find(ui::byId(id)) != nullptr; }

TEST(ImageLightboxViewTest, TheBarFollowsWhetherTheSelectedPictureHasAnAddress) {
  ui::TestApp app;
  Outside outside;
  auto model = threePictures();
  app.setRoot(outside.present(ImageLightboxView("resp-1", model)));
  app.advance(0.1);
  EXPECT_NE(app.find(ui::byText("Photo")), nullptr);
  EXPECT_TRUE(shows(app, "lightbox.edit") && shows(app, "lightbox.download") && shows(app, "lightbox.share"));
  EXPECT_FALSE(shows(app, "lightbox.save"));
  // Picture "b" has no address, so edit and download give way to save and a share link.
  model->selectedImageIndex.set(1);
  app.advance(0.5);
  EXPECT_TRUE(shows(app, "lightbox.save") && shows(app, "lightbox.shareLink"));
  EXPECT_FALSE(shows(app, "lightbox.edit") || shows(app, "lightbox.download"));
  model->selectedImageIndex.set(7);
  app.advance(0.5);
  EXPECT_FALSE(shows(app, "lightbox.save") || shows(app, "lightbox.edit")) << "out of range: no bar";
}

TEST(ImageLightboxViewTest, EditAttachesLogsWithTheRepliesUrlsThenDismisses) {
  ui::TestApp app;
  Outside outside;
  auto model = threePictures();
  app.setRoot(outside.present(ImageLightboxView(std::nullopt, model)));
  app.advance(0.1);
  app.tap(*app.find(ui::byId("lightbox.edit")));
  app.advance(0.6);
  EXPECT_EQ(outside.attached, std::vector<std::string>{"a"});
  EXPECT_EQ(outside.dismissed, 1);
  ASSERT_EQ(outside.events.size(), 1u);
  EXPECT_EQ(outside.events[0].first, "image_lightbox_edit_pressed");
  const auto& p = *outside.events[0].second;
  // A missing reply id is logged as an explicit null; the key is still there.
  EXPECT_EQ(p.at("response_chat_item_id"), telemetry::AnalyticsValue(telemetry::AnalyticsNull{}));
  EXPECT_EQ(p.at("media_url"), telemetry::AnalyticsValue(std::string("https://assets.zorb.app/a.png")));
  // The list is sent as one string in the form of a JSON array, with the addresses in picture
  // order.
  EXPECT_EQ(p.at("all_media_urls"),
            telemetry::AnalyticsValue(std::string(R"(["https://assets.zorb.app/a.png", "https://assets.zorb.app/c.png"])")))
      << "the local picture is left out";
}

TEST(ImageLightboxViewTest, ShareLogsFirstAndShowsNoSheetWhenThePictureCannotBeWritten) {
  ui::TestApp app;
  Outside outside;
  app.setRoot(outside.present(ImageLightboxView("resp-1", threePictures())));
  app.advance(0.1);
  app.tap(*app.find(ui::byId("lightbox.share")));
  app.advance(0.6);
  ASSERT_EQ(outside.shared.size(), 1u);
  EXPECT_EQ(outside.shared[0], std::vector<std::string>{"/tmp/Zorb Image.png"});
  // The second tap adds an event but no sheet, which shows that the log does not depend on the
  // picture being written.
  outside.canWrite = false;
  app.tap(*app.find(ui::byId("lightbox.share")));
  app.advance(0.6);
  EXPECT_EQ(outside.shared.size(), 1u);
  ASSERT_EQ(outside.events.size(), 2u);
  EXPECT_EQ(outside.events[1].first, "image_lightbox_share_pressed");
  EXPECT_EQ(outside.events[1].second->at("response_chat_item_id"), telemetry::AnalyticsValue(std::string("resp-1")));
}

TEST(ImageLightboxViewTest, ASinglePictureOffersSaveAndAShareLinkThatLogsWithoutProperties) {
  ui::TestApp app;
  Outside outside;
  app.setRoot(outside.present(SingleImageLightboxView(squarePicture(500))));
  app.advance(0.1);
  EXPECT_NE(app.find(ui::byText("Photo")), nullptr);
  EXPECT_EQ(app.findAll(ui::byType("ControllerContainerView")).size(), 1u);
  EXPECT_TRUE(shows(app, "lightbox.save") && shows(app, "lightbox.shareLink"));
  EXPECT_FALSE(shows(app, "lightbox.edit"));
  app.tap(*app.find(ui::byId("lightbox.shareLink")));
  // No time passes between the tap and this check, so the event must be logged within the tap
  // itself.
  ASSERT_EQ(outside.events.size(), 1u);
  EXPECT_EQ(outside.events[0], (std::pair<std::string, std::optional<telemetry::AnalyticsProperties>>{
                                   "image_lightbox_share_pressed", std::nullopt}));
  EXPECT_EQ(outside.shared.size(), 1u);
}

TEST(ImageLightboxViewTest, APagePinchesFromTheFitUpToTwiceThePicture) {
  ui::TestApp app;
  Outside outside;
  app.setRoot(outside.present(SingleImageLightboxView(squarePicture(3000))));
  app.advance(0.1);
  auto* container = static_cast<ui::ControllerContainerView*>(app.find(ui::byType("ControllerContainerView")));
  ASSERT_NE(container, nullptr);
  // The cast relies on a lightbox page hosting an image scroll controller in its container.
  auto& controller = static_cast<ImageScrollViewController&>(*container->controller());
  const double fit = controller.scrollView().zoomScale();
  // The starting scale fits the picture's width to the container: a container 390 wide would give
  // 390 / 3000 = 0.13.
  EXPECT_NEAR(fit, container->bounds().width() / 3000, 1e-9);
  app.pinch(controller.scrollView(), 3);
  EXPECT_GT(controller.scrollView().zoomScale(), fit * 2);
  app.pinch(controller.scrollView(), 1000);
  // The upper limit is an absolute scale of 2, twice the picture's own size, and not a multiple of
  // the fitted scale.
  EXPECT_DOUBLE_EQ(controller.scrollView().zoomScale(), 2);
}

TEST(ImageLightboxViewTest, SwipesTurnOnePageWithinRange) {
  // There are three pages, 390 wide. A slow drag of 100 stays and one of 140 turns the page, while
  // 10 points are enough at a velocity of -400. A turn moves one page and stops at the ends: page
  // 2 stays on a left swipe and page 0 on a right one.
  static const struct {
    int current;
    double translation, velocity;
    int expected;
  } cases[] = {
      {0, -100, 0, 0}, {0, -140, 0, 1}, {0, -10, -400, 1}, {2, -300, 0, 2}, {1, 200, 0, 0}, {0, 200, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pageAfterSwipe(c.current, 3, c.translation, c.velocity, 390), c.expected)
        << c.current << " " << c.translation << " " << c.velocity;
  }
  ui::TestApp app;
  Outside outside;
  auto model = threePictures();
  app.setRoot(outside.present(ImageLightboxView("r", model)));
  app.advance(0.1);
  app.drag(ui::Point{300, 400}, ui::Point{-250, 0});
  app.advance(0.5);
  EXPECT_EQ(model->selectedImageIndex.get(), 1) << "the pages are bound to the reply's model";
}

TEST(GalleryImageLightboxViewTest, APageLoadsItsPictureGainsItsBarAndKeepsIt) {
  ui::TestApp app;
  Outside outside;
  // The model starts without images, so the pages have to load theirs. The third has an address
  // for which no request can be made.
  auto model = std::make_shared<GeneratedImagesViewModel>(
      0,
      std::vector<models::GeneratedImage>{{.id = "x", .url = "https://assets.zorb.app/x.png"},
                                          {.id = "y", .url = "https://assets.zorb.app/y.png"},
                                          {.id = "z", .url = "bad"}},
      std::map<std::string, ui::Image>{});
  app.setRoot(outside.present(GalleryImageLightboxView(model, 0, "gallery")));
  app.advance(0.1);
  EXPECT_NE(app.find(ui::byType("ActivityIndicatorView")), nullptr) << "loading shows a spinner";
  EXPECT_FALSE(shows(app, "lightbox.edit"));
  // The page beside the selected one is requested too, without waiting for a swipe.
  ASSERT_GE(outside.loads.size(), 2u);
  outside.loads[0](squarePicture(900));
  outside.loads[1](Error("http", "404"));
  app.advance(0.5);
  // The loaded picture is stored in the model, so it is not tied to the page that asked for it.
  EXPECT_EQ(model->downloadedImages.get().count("x"), 1u);
  EXPECT_TRUE(shows(app, "lightbox.edit")) << "no swipe needed";
  EXPECT_EQ(app.findAll(ui::byId("lightbox.errorPlaceholder")).size(), 2u) << "the failed load and the bad address";

  app.tap(*app.find(ui::byId("lightbox.edit")));
  app.advance(0.6);
  // Besides attaching the picture and dismissing, an edit from here also hides the gallery behind
  // the lightbox.
  EXPECT_EQ(outside.galleryHidden, 1);
  EXPECT_EQ(outside.attached, std::vector<std::string>{"x"});
  ASSERT_EQ(outside.events.size(), 1u);
  EXPECT_FALSE(outside.events[0].second) << "the gallery logs without properties";
  EXPECT_EQ(outside.dismissed, 1);
}

TEST(GalleryImageLightboxViewTest, TheZoomTransitionReturnsIntoTheTileOnScreenFrom18) {
  for (int major : {17, 18}) {
    ui::TestApp app;
    Outside outside;
    std::vector<models::GeneratedImage> pictures;
    for (int i = 0; i < 5; ++i) pictures.push_back({.id = "p" + std::to_string(i), .url = "https://a/" + std::to_string(i)});
    auto model = std::make_shared<GeneratedImagesViewModel>(0, pictures, std::map<std::string, ui::Image>{});
    std::optional<ZoomTransitionSource> source;
    // The lightbox opens on index 2 and two swipes take it to index 4, so the source must name
    // "p4", the picture on screen, and not "p2", the one it was opened from.
    app.setRoot(outside.present(GalleryImageLightboxView(model, 2, "grid"))
                    .environment(ui::SystemVersion::key(), ui::SystemVersion{major})
                    .onPreferenceChange(zoomTransitionSourceKey(),
                                        std::function<void(const std::optional<ZoomTransitionSource>&)>(
                                            [&](const std::optional<ZoomTransitionSource>& s) { source = s; })));
    app.advance(0.1);
    // No load is completed in this test, so the pages turn while their pictures are still missing.
    for (int swipe = 0; swipe < 2; ++swipe) {
      app.drag(ui::Point{300, 400}, ui::Point{-250, 0});
      app.advance(0.5);
    }
    // Before 18 the preference never gets a value, so the source is still empty after the same
    // swipes.
    if (major < 18) {
      EXPECT_FALSE(source);
    } else {
      EXPECT_EQ(source, (ZoomTransitionSource{"p4", "grid"}));
    }
  }
}

}  // namespace
}  // namespace zorb::appui
