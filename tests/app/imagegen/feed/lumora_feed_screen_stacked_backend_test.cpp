// The feed screen over the real engine and the development backend's feed
// on loopback, with what it stacks over itself: tiles open their stacked
// screens, which the engine closes again, and uploads (handed over, picked
// one at a time or in bulk) show in the lightbox the feed opens, a refusal
// of the service's moderation with its error.
#include <gtest/gtest.h>

#include <chrono>

#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/feed/lumora_feed_screen_backend_fixture.h"
#include "app/imagegen/feed/lumora_feed_screen_view.h"
#include "platform/ui/core/pixel_buffer.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
using State = ImageGenerationConnectionState;

// A stacked screen of the test: what it was made for and what it was asked.
class StackedScreen final : public ui::ViewController, public LumoraStackViewController {
 public:
  // The delegate is a bare pointer that this screen does not own. A library is made with no item
  // and a null delegate, since neither applies to it.
  StackedScreen(LumoraFeedStack::Presented::Kind kind, std::optional<LumoraImage> item, ui::ViewController* delegate)
      : kind(kind), item(std::move(item)), delegate(delegate) {}
  // Declining both prompts and image sections leaves them to the feed underneath, so four tiles
  // can still appear there whatever is stacked.
  bool acceptPrompt(const LumoraPrompt&) override { return false; }
  bool acceptImageSection(const LumoraImageSection&) override { return false; }
  // Only counts, so the test can tell a library opened through the lightbox from one the feed
  // presents itself, which would add a screen to its list.
  void openLibrary() override { ++librariesOpened; }

  LumoraFeedStack::Presented::Kind kind;
  std::optional<LumoraImage> item;
  // Null when the feed itself answers the screen, otherwise the stacked screen directly below this
  // one.
  ui::ViewController* delegate = nullptr;
  FeedLightboxAnswers answers;
  // Kept so the test can play the library's part and report its closing by hand.
  FeedLibraryAnswers libraryAnswers;
  int librariesOpened = 0;
  int paused = 0;
};

TEST_F(LumoraFeedScreenBackendTest, TilesShowTheirPicturesAndOpenStackedScreensThatTheEngineClosesAgain) {
  using Kind = LumoraFeedStack::Presented::Kind;
  // Lets the presentations' transitions end (on the loop's real time).
  auto settle = [&] {
    // The deadline is taken once, before the loop turns. The predicate only compares clocks, so
    // runUntil keeps the loop working through the transition for 400 ms instead of blocking it as
    // a sleep would.
    const auto until = std::chrono::steady_clock::now() + 400ms;
    runUntil([&] { return std::chrono::steady_clock::now() >= until; });
  };
  // Shared ownership keeps the screens readable after the engine has dismissed them. The order is
  // that of creation: the tapped lightbox, the shared post's lightbox, then the library.
  std::vector<std::shared_ptr<StackedScreen>> made;
  FeedStackedScreens stacked;
  stacked.makeLightbox = [&](const LumoraFeedStack::LightboxRequest& request, ui::ViewController* delegate,
                             FeedLightboxAnswers answers) {
    auto screen = std::make_shared<StackedScreen>(Kind::lightbox, request.item, delegate);
    screen->answers = std::move(answers);
    made.push_back(screen);
    return screen;
  };
  stacked.makeLibrary = [&](FeedLibraryAnswers answers) {
    auto screen = std::make_shared<StackedScreen>(Kind::library, std::nullopt, nullptr);
    screen->libraryAnswers = std::move(answers);
    made.push_back(screen);
    return screen;
  };
  // The cast tells the test's screens from other controllers, which get a default description. The
  // bare pointer in pausePlayers stays valid because the list above holds every screen until the
  // test ends.
  stacked.describe = [](ui::ViewController& c) {
    LumoraFeedStack::Presented presented;
    if (auto* screen = dynamic_cast<StackedScreen*>(&c)) {
      presented.kind = screen->kind;
      presented.stack = screen;
      presented.pausePlayers = [screen] { ++screen->paused; };
    }
    return presented;
  };
  // Keeps each value sent, so back() reads the latest state of the button. The subscription is
  // made before the screen is shown and so also hears what the screen sends while it starts.
  std::vector<bool> uploadButton;
  auto bars = manager_->signals().showUploadImageButton().sink([&](bool shown) { uploadButton.push_back(shown); });
  show({}, {}, std::move(stacked));
  page_.send(SidebarLayout::lumora);
  // The prompt below goes out over this connection, so it must be up before anything is sent.
  ASSERT_TRUE(runUntil([&] { return manager_->feed().isConnected.value() == State::connected; }));
  manager_->sendTextPrompt("a blue heron", "req-tap");

  // The finished tiles show the pictures the backend drew.
  ASSERT_TRUE(runUntil([&] {
    // Layout runs before each count, so the search sees the views as the latest events left them.
    // The prompt is done here when all four pictures are there.
    app_->layout();
    return app_->findAll(ui::byId("lumoraFeed.picture")).size() == 4;
  }));
  ui::View* tile = app_->find(ui::byId("lumoraFeed.picture"));
  ASSERT_TRUE(app_->tap(*tile));
  // Checked without turning the loop: the tap makes and presents the lightbox within the same
  // call.
  ASSERT_EQ(made.size(), 1u);
  auto lightbox = made[0];
  EXPECT_EQ(screen_->presentedViewController(), lightbox.get());
  ASSERT_TRUE(lightbox->item && lightbox->item->imageURL);
  EXPECT_EQ(lightbox->delegate, nullptr) << "the feed answers it";
  // Without the presentation gate the lightbox covers the feed's context
  // and the feed stays underneath.
  EXPECT_EQ(lightbox->modalPresentationStyle, ui::ModalPresentationStyle::overCurrentContext);
  // A view still in the window shows that the presentation did not take the feed out of the
  // hierarchy.
  EXPECT_EQ(screen_->view()->window(), &app_->window());
  EXPECT_EQ(manager_->signals().currentLightboxDisplayedImage().value()->imageURL, lightbox->item->imageURL);
  // It zooms from the tile that shows the item.
  ASSERT_EQ(lightbox->preferredTransition.kind, ui::ViewController::PreferredTransition::Kind::zoom);
  ASSERT_TRUE(lightbox->preferredTransition.sourceViewProvider);
  // The source is asked for when it is needed, not stored as a view. It is compared by the
  // identifier derived from the item, so the test does not depend on which of the four tiles was
  // found first.
  auto zoomedFrom = lightbox->preferredTransition.sourceViewProvider();
  ASSERT_TRUE(zoomedFrom);
  EXPECT_EQ(zoomedFrom->accessibilityIdentifier(), feedTileIdentifier(*lightbox->item));
  ASSERT_FALSE(uploadButton.empty());
  // Opening the lightbox hides the upload button, so the latest value is false.
  EXPECT_FALSE(uploadButton.back());

  // The gallery while a lightbox is up: the lightbox opens the library.
  manager_->signals().showGallery().send({});
  EXPECT_EQ(lightbox->librariesOpened, 1);
  EXPECT_EQ(made.size(), 1u);

  // A shared post opens above the lightbox, which pauses and hears it.
  settle();
  // This picture belongs to no prompt of the feed, so it can only reach a lightbox through the
  // shared post signal.
  LumoraImage shared;
  shared.imageURL = "https://img.example/shared.png";
  shared.progress = 100;
  manager_->signals().sharedMediaPost().send(shared);
  ASSERT_EQ(made.size(), 2u);
  // The delegate is the screen below, not null as for the first lightbox, because now a stacked
  // screen answers the new one.
  EXPECT_EQ(made[1]->delegate, lightbox.get());
  EXPECT_EQ(lightbox->paused, 1);
  EXPECT_EQ(lightbox->presentedViewController(), made[1].get());

  // Back to the feed: both go, the bars come back.
  settle();
  // The upper lightbox sits on the lower one, and a single signal has to close both. The wait
  // before it lets the second presentation end first, the one after it lets the closing end.
  manager_->signals().dismissToFeed().send({});
  settle();
  EXPECT_EQ(screen_->presentedViewController(), nullptr);
  EXPECT_TRUE(uploadButton.back());
  EXPECT_FALSE(manager_->signals().currentLightboxDisplayedImage().value());

  // With nothing up, the gallery presents the library, full screen behind
  // the gate; its closing brings the input bar back.
  gates_.insert(std::string(LumoraFeedStack::kFullScreenGate));
  // Subscribed only now, so the list holds nothing from the lightboxes. The exact comparison at
  // the end also shows that neither subscribing nor opening the library sends a value here.
  std::vector<bool> inputShown;
  auto input = manager_->signals().showInputView().sink([&](bool shown) { inputShown.push_back(shown); });
  app_->layout();
  // Top edge of the anchor. In a view 844 high with a bottom inset of 34 it is 844 - 34 - 30 =
  // 780, so the 20 high anchor ends at 800, ten above the safe area.
  const double anchorY = screen_->view()->bounds().height() - screen_->view()->safeAreaInsets().bottom - 30;
  manager_->signals().showGallery().send({});
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[2]->kind, Kind::library);
  EXPECT_EQ(made[2]->modalPresentationStyle, ui::ModalPresentationStyle::fullScreen);
  // The library zooms from the small anchor near the bottom-left corner.
  ASSERT_EQ(made[2]->preferredTransition.kind, ui::ViewController::PreferredTransition::Kind::zoom);
  ASSERT_TRUE(made[2]->preferredTransition.sourceViewProvider);
  auto anchor = made[2]->preferredTransition.sourceViewProvider();
  ASSERT_EQ(anchor, screen_->librarySourceView());
  EXPECT_EQ(anchor->frame(), (ui::Rect{10, anchorY, 20, 20}));
  settle();
  // The library takes itself down and then reports it. The report is a separate step: closed() is
  // what the feed hears, and the input bar returns on it.
  made[2]->dismiss(true);
  made[2]->libraryAnswers.closed();
  settle();
  EXPECT_EQ(inputShown, std::vector<bool>{true});
  EXPECT_TRUE(uploadButton.back());
}

// A lightbox that writes down what the upload shows on it.
class RecordingLightbox final : public UploadLightbox {
 public:
  // The list belongs to the test and must outlive the lightbox. Several lightboxes may share it,
  // which keeps their lines in one order.
  explicit RecordingLightbox(std::vector<std::string>& lines) : lines_(lines) {}
  void showPicture(const ui::Image&) override {}
  // Remembers the text for overlayText() and writes it down, so a later change of overlay does not
  // lose the earlier one.
  void showOverlay(const std::string& text) override {
    overlay_ = text;
    lines_.push_back("overlay: " + text);
  }
  void hideOverlay() override { overlay_.clear(); }
  std::string overlayText() const override { return overlay_; }
  // An item without an address gives a bare "item: " line instead of failing.
  void loadContent(const LumoraImage& item) override { lines_.push_back("item: " + item.imageURL.value_or("")); }
  void startVideoGeneration(const std::optional<std::string>&, const std::string& source) override {
    lines_.push_back("video: " + source);
  }
  // The retry is kept, not run, so a test can see that one was offered.
  void showUploadError(const std::string& message, std::function<void()> retry) override {
    lines_.push_back("error: " + message);
    retry_ = std::move(retry);
  }
  void hideUploadError() override {}
  void showUploadingOverlay(const std::string&, const std::string&, const std::optional<std::string>&) override {}
  void pausePlayers() override {}

  std::function<void()> retry_;

 private:
  std::vector<std::string>& lines_;
  std::string overlay_;
};

// A stacked lightbox that shows uploads, writing down what it shows.
class StackedUploadLightbox final : public ui::ViewController, public LumoraStackViewController, public UploadLightbox {
 public:
  // The recording is left to the inner lightbox, so both kinds write the same lines. This class
  // adds what the engine needs to present it: a view controller and a stack member.
  explicit StackedUploadLightbox(std::vector<std::string>& lines) : shown_(lines) {}
  bool acceptPrompt(const LumoraPrompt&) override { return false; }
  bool acceptImageSection(const LumoraImageSection&) override { return false; }
  void openLibrary() override {}
  void showPicture(const ui::Image&) override {}
  void showOverlay(const std::string& text) override { shown_.showOverlay(text); }
  void hideOverlay() override { shown_.hideOverlay(); }
  std::string overlayText() const override { return shown_.overlayText(); }
  void loadContent(const LumoraImage& item) override { shown_.loadContent(item); }
  void startVideoGeneration(const std::optional<std::string>& mode, const std::string& source) override {
    shown_.startVideoGeneration(mode, source);
  }
  void showUploadError(const std::string& message, std::function<void()> retry) override {
    shown_.showUploadError(message, std::move(retry));
  }
  void hideUploadError() override {}
  void showUploadingOverlay(const std::string&, const std::string&, const std::optional<std::string>&) override {}
  void pausePlayers() override {}

 private:
  RecordingLightbox shown_;
};

// No openLightbox service is given here, so the upload has to go through the feed's own stack and
// its makeLightbox.
TEST_F(LumoraFeedScreenBackendTest, AnUploadShowsInTheStackedLightboxTheFeedOpens) {
  std::vector<std::string> lines;
  std::vector<std::shared_ptr<StackedUploadLightbox>> made;
  FeedStackedScreens stacked;
  stacked.makeLightbox = [&](const LumoraFeedStack::LightboxRequest& request, ui::ViewController*, FeedLightboxAnswers) {
    // An EXPECT because the lambda returns a value, and a fatal ASSERT compiles only in functions
    // returning void.
    EXPECT_TRUE(request.withInputBarSpace) << "an upload leaves room for the input bar";
    made.push_back(std::make_shared<StackedUploadLightbox>(lines));
    return made.back();
  };
  LumoraImageUpload::Services upload;
  upload.uploadFile = [this](std::string jpeg) {
    return backend_->media().uploadPicture("shared.jpg", std::move(jpeg));
  };
  show({}, std::move(upload), std::move(stacked));
  ui::PixelBuffer pixels(16, 16);
  // The source name travels with the picture and comes back in the "video: " line, which is how
  // the wait below knows this upload has finished.
  manager_->signals().uploadImageRequested().send({ui::Image::fromPixels(pixels), "shared_image"});
  ASSERT_TRUE(runUntil([&] { return std::find(lines.begin(), lines.end(), "video: shared_image") != lines.end(); }));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(screen_->presentedViewController(), made[0].get());
  EXPECT_EQ(lines.front(), "overlay: Uploading...");
  // Finding the prefix at position 0 is a starts-with check. The rest of the address is chosen by
  // the backend and so is not compared.
  EXPECT_EQ(lines[1].rfind("item: https://assets.zorb.dev/", 0), 0u) << lines[1];
}

TEST_F(LumoraFeedScreenBackendTest, APickedPhotoUploadsAndStartsItsVideoAndARefusalShowsTheModerationError) {
  std::vector<std::string> lines;
  std::vector<std::shared_ptr<RecordingLightbox>> lightboxes;
  ui::PixelBuffer pixels(40, 30);
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x) pixels.set(x, y, {200, 80, 40, 255});
  LumoraImagePicking::Services picking;
  picking.hasPresenter = [] { return true; };
  // The picker answers at once with one photo and its identifier. The second callback is ignored.
  picking.presentPickerContainer = [&](auto picked, auto) { picked({{"photo-1", ui::Image::fromPixels(pixels)}}); };
  LumoraImageUpload::Services upload;
  upload.uploadFile = [this](std::string jpeg) {
    return backend_->media().uploadPicture("picked.jpg", std::move(jpeg));
  };
  upload.isPresenting = [] { return false; };
  // With this service the upload gets its lightbox here and not from the stack. Each upload gets a
  // new one, so back() is that of the latest upload.
  upload.openLightbox = [&](const LumoraImage&, const std::string&) {
    lightboxes.push_back(std::make_shared<RecordingLightbox>(lines));
    return std::shared_ptr<UploadLightbox>(lightboxes.back());
  };
  show(std::move(picking), std::move(upload));

  manager_->signals().showUploadImageGallery().send({});
  // Four lines make the whole run: uploading, the item at its served address, the start of the
  // video, then the overlay for the generation. The printed lines tell where a stalled run
  // stopped.
  ASSERT_TRUE(runUntil([&] { return lines.size() >= 4; })) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "overlay: Uploading...");
  EXPECT_TRUE(lines[1].starts_with("item: https://assets.zorb.dev/files/")) << lines[1];
  EXPECT_EQ(lines[2], "video: zorb_ios_photo_library");
  EXPECT_EQ(lines[3], "overlay: Generating video...");

  // A picture handed in by the engine is refused by the service's
  // moderation: the error, with a retry.
  lines.clear();
  // Armed only after the first upload has ended, so the single refusal falls on the second.
  server_.uploadFaults().refuseNext(1);
  // Goes straight to the picking object, past the gallery and the picker, with a source name of
  // its own.
  screen_->picking().uploadRequestedImage(ui::Image::fromPixels(pixels), "zorb_ios_tapped_photo");
  ASSERT_TRUE(runUntil([&] { return !lines.empty() && lines.back().starts_with("error: "); }));
  EXPECT_EQ(lines.back(), "error: Image moderated");
  // The armed refusal was used, so the error comes from the service's answer and not from some
  // other failure.
  EXPECT_EQ(server_.uploadFaults().taken(), 1);
  ASSERT_TRUE(lightboxes.back()->retry_);
}

TEST_F(LumoraFeedScreenBackendTest, ABulkPickWithARefusalStartsTheOthersAndToastsOnceAndSkipsKnownPhotosLater) {
  ui::PixelBuffer pixels(30, 40);
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x) pixels.set(x, y, {40, 120, 200, 255});
  std::vector<std::string> ids = {"a", "b", "c"};
  std::vector<std::string> videos;
  std::vector<std::string> toasts;
  // The signal can also carry no message, which is skipped so that only real toasts count.
  auto toastSub = manager_->signals().showErrorMessage().sink([&](const std::optional<LumoraToastMessage>& t) {
    if (t) toasts.push_back(t->message);
  });
  LumoraImagePicking::Services picking;
  picking.hasPresenter = [] { return true; };
  picking.presentPickerContainer = [&](auto picked, auto) {
    std::vector<std::pair<std::string, ui::Image>> items;
    // All three photos have the same pixels and differ only in identifier. A photo that was
    // refused must therefore still count as new although its twins were uploaded.
    for (const auto& id : ids) items.emplace_back(id, ui::Image::fromPixels(pixels));
    picked(std::move(items));
  };
  LumoraImageUpload::Services upload;
  upload.uploadFile = [this](std::string jpeg) {
    return backend_->media().uploadPicture("picked.jpg", std::move(jpeg));
  };
  // Videos are recorded through this service, with no lightbox in the test. One line per video
  // gives the number of uploads that went through.
  upload.makeVideo = [&](const LumoraImage& item, const std::string& source) {
    videos.push_back(item.stableID + " " + source);
  };
  show(std::move(picking), std::move(upload));

  // One of the three uploads is refused. Which one is left open, so the checks below go by counts
  // only.
  server_.uploadFaults().refuseNext(1);
  manager_->signals().showUploadImageGallery().send({});
  // Waits for both, since the toast and the second video may come in either order.
  ASSERT_TRUE(runUntil([&] { return videos.size() == 2 && !toasts.empty(); }));
  EXPECT_EQ(toasts, std::vector<std::string>{"Some images failed to upload"});
  // The refused photo is not remembered, or the next pick would skip it for good.
  EXPECT_EQ(knownPhotoCount(), 2u);

  // The two uploaded photos are known now: picking all three again uploads
  // only the one that was refused.
  videos.clear();
  // The refusal is used up by now, so the one photo left uploads, the known count goes from 2 to 3
  // and no second toast appears.
  manager_->signals().showUploadImageGallery().send({});
  ASSERT_TRUE(runUntil([&] { return videos.size() == 1; }));
  EXPECT_EQ(knownPhotoCount(), 3u);
  EXPECT_EQ(toasts.size(), 1u);
}

}  // namespace
}  // namespace zorb::imagegen
