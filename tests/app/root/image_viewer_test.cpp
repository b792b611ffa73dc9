// The image tab's viewer through the assembled app against the development
// backend, as a person uses it: a picture of the prompt tapped in the feed
// opens the viewer, whose save button puts the picture into the device's
// photo library and whose share button hands its file to the system's
// share sheet, and whose make-video menu's "Speech" turns the input bar
// into the video's speech field; the input bar stays in reach over it and
// the top bar gives way to its back button; at rest its hidden upload
// spinner turns no frames; a picture it likes shows on the library
// button's stack.
#include <algorithm>
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/conversation/container/chat_view_controller.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/viewer/custom_spinner_view.h"
#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "app/imagegen/viewer/lumora_prompt_section.h"
#include "app/root/image_engine.h"
#include "platform/foundation/url.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/scroll_view.h"
#include "tests/app/root/image_page_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;
using imagegen::LumoraLightboxViewController;

class ImageViewerTest : public testing::ImagePageFixture {
 protected:
  // The viewer's make-video button and its modes menu's "Speech".
  void addFlagValues(nlohmann::json& values) override {
    values["feature_gates"]["ios_show_delvar_button"] = true;
    values["feature_gates"]["ios_enable_video_speech"] = true;
  }
};

TEST_F(ImageViewerTest, APictureOpenedFromTheFeedIsSavedToPhotosAndSharedThroughTheSystemSheet) {
  // A finished picture of the prompt, whole on screen, tapped.
  LumoraLightboxViewController* shown = openPicture();
  ASSERT_NE(shown, nullptr) << "a tap on the feed's picture opened no viewer with its picture: " << openPictureFailure;

  // Over the viewer the input bar stays in reach (an uploaded picture is
  // edited there) and the top bar gives way to the viewer's back button.
  EXPECT_TRUE(hands_->isHittable(*shown->views().backButton)) << whatTakes(ui::byId("imageInput.field"));
  ui::View* field = hands_->findVisible(ui::byId("imageInput.field"));
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(hands_->isHittable(*field)) << whatTakes(ui::byId("imageInput.field"));
  const std::size_t before = libraryPictures();
  auto save = shown->actionsView()->saveButton();
  hands_->tap(*save);
  // Saved, and the button says so with its checkmark for a moment.
  bool checked = false;
  EXPECT_TRUE(waitUntil([&] {
    checked = checked || hands_->isVisible(*save->checkmarkImageView());
    return checked && libraryPictures() == before + 1;
  }, 30s)) << "the save button put nothing into the photo library, or gave no word of it (checkmark seen: " << checked
           << ")";

  auto& shares = app_->window().system().shares;
  const std::size_t sheets = shares.size();
  hands_->tap(*shown->actionsView()->shareButton());
  ASSERT_TRUE(waitUntil([&] { return shares.size() == sheets + 1; }, 30s)) << "the share button opened no share sheet";
  ASSERT_EQ(shares.back().items.size(), 1u);
  // The picture's file, as a file URL.
  auto file = foundation::Url::parse(shares.back().items.front());
  ASSERT_TRUE(file) << shares.back().items.front();
  EXPECT_TRUE(std::filesystem::is_regular_file(file->path())) << file->path();
  app_->window().system().finishShare(shares.size() - 1, false);

  // The make-video button's modes menu lists "Speech", which turns the
  // input bar into the field of the video's speech.
  auto& menus = app_->window().system().menus;
  const std::size_t menusBefore = menus.size();
  hands_->tap(*shown->actionsView()->customizeVideoButton()->animateWithMenuButton());
  ASSERT_TRUE(waitUntil([&] { return menus.size() > menusBefore; }, 5s)) << "the make-video button has no modes menu";
  ASSERT_TRUE(app_->window().system().chooseMenuAction("Speech"));
  EXPECT_TRUE(waitUntil([&] { return hands_->findVisible(ui::byText("Say something")) != nullptr; }, 5s))
      << whatTakes(ui::byId("imageInput.placeholder"));

  // Back on the feed, the top bar takes touches again.
  hands_->tap(*shown->views().backButton);
  EXPECT_TRUE(waitUntil([&] { return viewer() == nullptr; })) << "the back button closed no viewer";
  EXPECT_TRUE(tapWhenShown(ui::byText("Ask"), 5s)) << whatTakes(ui::byText("Ask"));
}

// The viewer at rest: its upload overlay is hidden until an upload, and
// the spinner in it turns no frames while no one can see it.
TEST_F(ImageViewerTest, TheViewersHiddenUploadSpinnerTurnsNoFramesAtRest) {
  LumoraLightboxViewController* shown = openPicture();
  ASSERT_NE(shown, nullptr) << "a tap on the feed's picture opened no viewer with its picture: " << openPictureFailure;
  settle(1);
  std::vector<ui::View*> spinners = hands_->findAll(ui::byType("CustomSpinnerView"), shown->view());
  ASSERT_FALSE(spinners.empty()) << "the viewer has no upload spinner";
  std::vector<double> before;
  for (ui::View* v : spinners) {
    EXPECT_FALSE(hands_->isVisible(*v)) << "the upload spinner shows with no upload";
    before.push_back(static_cast<imagegen::CustomSpinnerView&>(*v).rotation());
  }
  for (int frame = 0; frame < 30; ++frame) settle(1.0 / 30);
  for (std::size_t i = 0; i < spinners.size(); ++i) {
    EXPECT_EQ(static_cast<imagegen::CustomSpinnerView&>(*spinners[i]).rotation(), before[i])
        << "the hidden upload spinner turned";
  }
}


// A picture with no edit conversation: the viewer keeps the conversation's
// place 10 points high under its prompt, and nothing there shows. No view
// of that place takes a touch the viewer does not give it: the empty
// list's clear background, centred on the place and taller than it, took
// taps in bands above and below it, where the touches went to the scroll
// view instead.
TEST_F(ImageViewerTest, AnEmptyEditConversationTakesNoTouchesBesideItsPlace) {
  LumoraLightboxViewController* shown = openPicture();
  ASSERT_NE(shown, nullptr) << "a tap on the feed's picture opened no viewer with its picture: " << openPictureFailure;
  settle(1);
  ui::View* conversation = hands_->find(ui::byId("EditConversation"), shown->view());
  ASSERT_NE(conversation, nullptr) << "the viewer has no edit conversation";
  ui::ScrollView& scroll = *shown->views().scrollView;
  std::vector<ui::View*> views = hands_->findAll(ui::ViewQuery([](const ui::View&) { return true; }), conversation);
  views.push_back(conversation);
  for (ui::View* v : views) {
    const bool takes = std::any_of(v->gestureRecognizers().begin(), v->gestureRecognizers().end(),
                                   [](const auto& g) { return g->isEnabled; });
    bool touchable = takes;
    for (const ui::View* a = v; touchable && a && a != &scroll; a = a->superview()) {
      touchable = a->isUserInteractionEnabled() && !a->isHidden();
    }
    if (!touchable) continue;
    // Its top and bottom edges, a point inside each, and its centre, as
    // the scroll view's hit test finds them.
    const ui::Rect f = v->bounds();
    for (const double y : {f.minY() + 1, f.midY(), f.maxY() - 1}) {
      const ui::Point p = v->convert({f.midX(), y}, &scroll);
      ui::View* hit = scroll.hitTest(p);
      EXPECT_TRUE(hit && hit->isDescendant(v))
          << "a view of the empty edit conversation takes touches at " << p.x << "," << p.y << " in the scroll view ("
          << f.height() << " points high), but the touch there goes to "
          << (hit ? hit->className() + " #" + hit->accessibilityIdentifier() : std::string("nothing"));
    }
  }
}

// The viewer covers the whole window: the camera-roll gate's glow under
// it, which turns on every frame while the feed shows, asks for no frames
// while the viewer is open, and turns again once it is closed.
TEST_F(ImageViewerTest, TheFeedsGlowUnderTheOpenViewerAsksForNoFrames) {
  LumoraLightboxViewController* shown = openPicture();
  ASSERT_NE(shown, nullptr) << "a tap on the feed's picture opened no viewer with its picture: " << openPictureFailure;
  ASSERT_NE(hands_->find(ui::byId("lumoraAnimatedForeground")), nullptr) << "no glow under the viewer";
  std::uint64_t timers = 0;
  EXPECT_TRUE(restsForASecond(std::chrono::seconds(10), &timers)) << "still asking for frames: " << timers
                                                                   << " timers a second";
  hands_->tap(*shown->views().backButton);
  ASSERT_TRUE(waitUntil([&] { return viewer() == nullptr; })) << "the back button closed no viewer";
  const std::uint64_t before = clock_.timersRun();
  for (int frame = 0; frame < 30; ++frame) settle(1.0 / 30);
  EXPECT_GT(clock_.timersRun() - before, 20u) << "the glow did not turn again with the viewer closed";
}

// A video made from the viewer plays; set aside for its picture with the
// viewer's toggle, it pauses, and nothing follows it at rest: no job of the
// main loop comes due again and again (its progress bar and frames
// followed the paused player ten times a second), as the person sees the
// still picture; chosen again, it plays on.
TEST_F(ImageViewerTest, AVideoSetAsideForItsPictureRunsNoJobsAtRest) {
  LumoraLightboxViewController* shown = openPicture();
  ASSERT_NE(shown, nullptr) << "a tap on the feed's picture opened no viewer with its picture: " << openPictureFailure;
  hands_->tap(*shown->actionsView()->customizeVideoButton()->animateButton());
  const auto& video = shown->playback().videoViewModel();
  ASSERT_TRUE(waitUntil([&] { return video->player() && video->player()->isPlaying(); }, 60s))
      << "the make-video button made no video that plays";
  ASSERT_TRUE(tapOnScreen(ui::byId("image"))) << whatTakes(ui::byId("image"));
  ASSERT_TRUE(waitUntil([&] { return !video->isShowingVideo.value() && !video->player()->isPlaying(); }))
      << "the picture's side of the toggle left the video playing";
  settle(1);
  // The main loop's jobs due within two seconds run, its clock skipped
  // ahead to each, as rest brings them; one-shot ones (throttles, pauses)
  // run out, a poll does not.
  int due = 0;
  for (; due < 30; ++due) {
    const auto next = loop_.nextDueTime();
    if (!next || *next - loopClock_.now() > std::chrono::seconds(2)) break;
    loopClock_.skip(*next - loopClock_.now());
    auto stop = loop_.scheduleTimer(std::chrono::milliseconds(1), false, [this] { loop_.stop(); });
    loop_.run();
    settle(0.1);
  }
  EXPECT_LT(due, 30) << "a job of the main loop keeps coming due with the video set aside";

  // Chosen again, the video plays on and its progress bar follows it.
  auto& progress = *shown->playback().progressView();
  const double before = progress.currentProgress();
  ASSERT_TRUE(tapOnScreen(ui::byId("video"))) << whatTakes(ui::byId("video"));
  EXPECT_TRUE(waitUntil([&] { return video->player()->isPlaying() && progress.currentProgress() != before; }))
      << "the video's side of the toggle did not play it on with its progress bar";
}

// A picture liked in the viewer is saved, and the library button under the
// closed viewer shows it on its stack: the picture is loaded for the button
// (the feed's own copy may be gone), not left an empty tile.
TEST_F(ImageViewerTest, TheLibraryButtonShowsTheSavedPictureOnItsStack) {
  LumoraLightboxViewController* shown = openPicture();
  ASSERT_NE(shown, nullptr) << "a tap on the feed's picture opened no viewer with its picture: " << openPictureFailure;
  imagegen::ImageGenerationManager& engine = app_->imageEngine().manager();
  engine.urlToImage().removeAll();
  hands_->tap(*shown->actionsView()->claimButton());
  ASSERT_TRUE(waitUntil([&] { return !engine.posts().savedPosts().empty(); })) << "the like saved nothing";
  hands_->tap(*shown->views().backButton);
  ASSERT_TRUE(waitUntil([&] { return viewer() == nullptr; })) << "the back button closed no viewer";
  // The stack's top thumbnail holds a picture.
  auto pictured = [&] {
    ui::View* top = hands_->findVisible(ui::byId("library-thumbnail-0"));
    if (!top) return false;
    for (ui::View* v : ui::WindowDriver(*top->window()).findAll(ui::byType("ImageView"))) {
      auto* image = dynamic_cast<ui::ImageView*>(v);
      if (image && v->isDescendant(top) && image->image() && image->image()->size().width > 0) return true;
    }
    return false;
  };
  EXPECT_TRUE(waitUntil(pictured, 10s)) << "the library button's thumbnail stayed empty\n" << hands_->dump();
}

// A saved picture opened from the library asks the feed for more of its
// prompt, and the pictures the feed answers reach that viewer through the
// library under it: the row under the picture fills in and stops pulsing.
TEST_F(ImageViewerTest, ASavedPictureOpenedFromTheLibraryGetsThePicturesOfItsPrompt) {
  LumoraLightboxViewController* shown = openPicture();
  ASSERT_NE(shown, nullptr) << "a tap on the feed's picture opened no viewer with its picture: " << openPictureFailure;
  imagegen::ImageGenerationManager& engine = app_->imageEngine().manager();
  hands_->tap(*shown->actionsView()->claimButton());
  ASSERT_TRUE(waitUntil([&] { return !engine.posts().savedPosts().empty(); })) << "the like saved nothing";
  hands_->tap(*shown->views().backButton);
  ASSERT_TRUE(waitUntil([&] { return viewer() == nullptr; })) << "the back button closed no viewer";
  ASSERT_TRUE(tapOnScreen(ui::byId("library-button"))) << whatTakes(ui::byId("library-button"));
  ui::View* tile = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    ui::View* library = hands_->findVisible(ui::byType("LumoraLibraryView"));
    if (!library) return false;
    for (ui::View* v : ui::WindowDriver(*library->window()).findAll(ui::byType("LumoraImageView"), library)) {
      if (hands_->isVisible(*v)) tile = v;
    }
    return tile != nullptr;
  })) << "the library showed no saved picture";
  hands_->tap(*tile);
  ASSERT_TRUE(waitUntil([&] { return (shown = viewer()) != nullptr && !shown->prompts().sections().empty(); }))
      << "the saved picture opened no viewer with its prompt";
  const imagegen::LumoraPromptSection& section = *shown->prompts().sections().back();
  EXPECT_TRUE(waitUntil([&] { return !section.imageSections().empty(); }, 30s))
      << "the pictures of the viewer's prompt never reached it";
}

// On a tablet, whose sidebar shows beside the pages, a conversation opened
// from the sidebar while the image page's saved-media library is open
// closes the library: it lay over the whole chat screen, so it stayed over
// the conversation opened and over every page a swipe moved to, whose
// touches it hid. (A video asked for saves its picture, which brings the
// library's button.)
class ImageLibraryBesideTheSidebarTest : public ImageViewerTest {
 protected:
  // Conversations for the sidebar to list.
  devbackend::DevBackend::Options backendOptions() const override {
    auto options = ImageViewerTest::backendOptions();
    options.seedConversations = 3;
    return options;
  }
};

TEST_F(ImageLibraryBesideTheSidebarTest, AConversationOpenedFromTheSidebarClosesTheLibrary) {
  setLook(testing::tabletLook());
  LumoraLightboxViewController* shown = openPicture();
  ASSERT_NE(shown, nullptr) << "a tap on the feed's picture opened no viewer with its picture: " << openPictureFailure;
  hands_->tap(*shown->actionsView()->customizeVideoButton()->animateButton());
  const auto& video = shown->playback().videoViewModel();
  ASSERT_TRUE(waitUntil([&] { return video->player() && video->player()->isPlaying(); }, 60s))
      << "the make-video button made no video that plays";
  hands_->tap(*shown->views().backButton);
  ASSERT_TRUE(waitUntil([&] { return viewer() == nullptr; })) << "the back button closed no viewer";
  ASSERT_TRUE(tapOnScreen(ui::byAccessibilityLabel("Open sidebar"))) << whatTakes(ui::byAccessibilityLabel("Open sidebar"));
  ASSERT_TRUE(tapOnScreen(ui::byId("library-button"))) << whatTakes(ui::byId("library-button"));
  auto libraryShows = [&] { return hands_->findVisible(ui::byType("LumoraLibraryView")) != nullptr; };
  ASSERT_TRUE(waitUntil(libraryShows)) << "the library button opened no library";
  const ui::View* row = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    row = hands_->findVisible([](const ui::View& v) { return v.accessibilityIdentifier().starts_with("row-conv-"); });
    return row != nullptr;
  })) << "the sidebar beside the library lists no conversation";
  const std::string id = row->accessibilityIdentifier();
  ASSERT_TRUE(tapOnScreen(ui::byId(id))) << whatTakes(ui::byId(id));
  EXPECT_TRUE(waitUntil([&] { return !libraryShows(); })) << "the library stayed open over the conversation opened";
}

// A swipe across the open viewer, as one from page to page, leaves the
// pager on the image page: the viewer covers the feed only and does not
// slide with the pages, so a swipe that moved the pager on would leave it
// under the companions page, whose grid took the touches meant for it.
TEST_F(ImageViewerTest, ASwipeAcrossTheViewerLeavesItOnTheImagePage) {
  LumoraLightboxViewController* shown = openPicture();
  ASSERT_NE(shown, nullptr) << "a tap on the feed's picture opened no viewer with its picture: " << openPictureFailure;
  settle(1);
  ui::View* feed = app_->chatScreen()->lumoraFeedViewController()->view();
  const ui::Rect window = app_->window().bounds();
  for (int swipe = 0; swipe < 2; ++swipe) {
    SCOPED_TRACE(swipe);
    hands_->drag({window.width() - 40, window.height() / 2 + 100}, {-(window.width() - 80), 0}, 0.3);
    waitUntil([] { return false; }, 1s);
    EXPECT_EQ(hands_->frameInWindow(*feed).minX(), 0) << "the image page slid away under the viewer";
    ASSERT_EQ(viewer(), shown) << "the swipe closed the viewer";
    const ui::Rect f = hands_->frameInWindow(*shown->view());
    const ui::Point centre{f.midX(), f.midY()};
    ui::Window* front = app_->windows().windowAt(centre);
    ui::View* hit = front ? front->hitTest(centre) : nullptr;
    EXPECT_TRUE(hit && hit->isDescendant(shown->view())) << whatTakes(*shown->view());
    EXPECT_TRUE(hands_->isHittable(*shown->views().backButton)) << whatTakes(*shown->views().backButton);
  }
  // Closed, the viewer gives the pager its swipes again.
  hands_->tap(*shown->views().backButton);
  ASSERT_TRUE(waitUntil([&] { return viewer() == nullptr; })) << "the back button closed no viewer";
  settle(1);
  hands_->drag({window.width() - 40, window.height() / 2}, {-(window.width() - 80), 0}, 0.3);
  waitUntil([] { return false; }, 1s);
  EXPECT_LT(hands_->frameInWindow(*feed).minX(), -window.width() / 2) << "the swipe did not move the pager on";
}

}  // namespace
}  // namespace zorb::root
