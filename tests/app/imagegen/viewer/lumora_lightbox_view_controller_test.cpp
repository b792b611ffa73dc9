// The lightbox controller in a window on virtual time: its view tree, the
// layout per display layout, the picture kept while sound tracks merge in,
// the error box with its retry, the upload retry, video generation and the
// streamed results, likes, and the sound-track slots.
#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "app/imagegen/viewer/lightbox_test_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/conversation/cells/reply/retry_button.h"
#include "platform/ui/core/pixel_buffer.h"
#include "platform/media/mp4_writer.h"
#include "platform/ui/views/window.h"
#include "zorb_api/chat.pb.h"

namespace zorb::imagegen {
namespace {

// An item without a video shows the picture container and hides the video one. The back button is
// there in both cases, and a parent adds a close button to its right.
TEST_F(LightboxTest, BuildsItsTreeWithTheCloseButtonOnlyWhenNested) {
  auto top = open(picture());
  EXPECT_TRUE(top->views().backButton);
  EXPECT_FALSE(top->views().closeButton);
  ASSERT_TRUE(top->prompts().promptView());
  EXPECT_EQ(top->prompts().promptView()->prompt().prompt, "a fox in the snow");
  EXPECT_TRUE(top->views().speechEditingView->isHidden());
  EXPECT_TRUE(top->views().videoContainer->isHidden());
  EXPECT_FALSE(top->views().imageViewContainer->isHidden());

  auto nested = open(picture(), /*hasParent=*/true);
  ASSERT_TRUE(nested->views().closeButton);
  EXPECT_GT(nested->views().closeButton->frame().minX(), nested->views().backButton->frame().maxX());

  LumoraImage blank = picture();
  // An empty prompt builds no prompt view, so code that reads promptView() has to allow for null.
  blank.prompt.prompt.clear();
  EXPECT_FALSE(open(blank)->prompts().promptView());
}

TEST_F(LightboxTest, PictureStaysWhenGeneratedSoundMergesInBeforeItArrives) {
  LumoraImage item = picture();
  item.videoURL = "https://assets.zorb.dev/v/abc/generated_video.mp4";
  // The cache is keyed by image URL and must be filled before the lightbox opens, since opening is
  // when it is merged into the item.
  audioCache_[*item.imageURL] = {"https://assets.zorb.dev/a/1.flac"};
  auto lightbox = open(item);
  // The cached track was merged into the shown item after the picture was asked for.
  ASSERT_EQ(lightbox->image().audioRemoteURLs.size(), 1u);
  ASSERT_EQ(pictureRequests_.size(), 1u);
  // The request holds the item as it was before the merge, so it differs from the shown one in its
  // tracks. A check on whole items would take the picture for a stranger's and drop it.
  EXPECT_TRUE(pictureRequests_[0].first.audioRemoteURLs.empty());
  deliverPicture(0);
  ASSERT_TRUE(lightbox->picture().originalUIImage());
  EXPECT_TRUE(lightbox->picture().imageScrollViewController()->image());

  // A picture of an item no longer shown is dropped.
  lightbox->loadContent(picture("https://assets.zorb.dev/u/1/other.jpg"));
  auto late = open(picture());
  late->loadContent(picture("https://assets.zorb.dev/u/1/other.jpg"));
  // Each load adds one request, so the last two belong to `late`: its first item and then the
  // other one. Second from the end is the picture it no longer shows.
  pictureRequests_.at(pictureRequests_.size() - 2).second(ui::Image::fromPixels(ui::PixelBuffer(10, 10)));
  EXPECT_FALSE(late->picture().originalUIImage());
}

TEST_F(LightboxTest, LaysTheScreenOutPerDisplayLayout) {
  struct Case {
    const char* name;
    DisplayLayout layout;
    ui::Size screen;
    bool narrow;
    double aspect;
    double mediaWidth;
    // A negative height means that the value depends on the prompt's measured height and is worked
    // out in the loop.
    double mediaHeight;
  };
  // At 390 wide a square would be 390 high, yet 400 is expected. The tall picture would need 780
  // and is cut to 0.7 × 844 = 590.8. Full screen leaves 844 − 48 − 4 − 34 = 758. On the tablet a
  // 700 square fits under the cap of 956.2, while a 1024 one does not.
  const Case cases[] = {
      {"square picture, phone", DisplayLayout::normal, {390, 844}, false, 1, 390, 400},
      {"tall picture capped at 70 %", DisplayLayout::normal, {390, 844}, false, 0.5, 390, 0.7 * 844},
      {"full screen", DisplayLayout::fullScreen, {390, 844}, false, 1, 390, 844 - 48 - 4 - 34},
      {"input bar space below the prompt", DisplayLayout::fullScreenWithInputBarSpace, {390, 844}, false, 1, 390, -1},
      {"tablet, narrow content", DisplayLayout::normal, {1024, 1366}, true, 1, 700, 700},
      {"tablet, full width", DisplayLayout::normal, {1024, 1366}, false, 1, 1024, 0.7 * 1366},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The gate set belongs to the fixture, so it is emptied for each case; otherwise the narrow
    // tablet's gate would also shape the last case.
    gates_.clear();
    if (c.narrow) gates_.insert(LightboxMetrics::kNarrowContentGate);
    LumoraImage item = picture();
    item.aspectRatio = c.aspect;
    auto lightbox = open(item, false, c.layout, c.screen);
    const ui::Rect media = lightbox->views().mediaContainer->frame();
    EXPECT_DOUBLE_EQ(media.width(), c.mediaWidth);
    if (c.mediaHeight > 0) {
      EXPECT_DOUBLE_EQ(media.height(), c.mediaHeight);
    } else {
      const double header = lightbox->prompts().promptView()->frame().height();
      // Of the 758 points of the full-screen case, the prompt takes its own height plus 5 and 12,
      // leaving 741 less the header.
      EXPECT_DOUBLE_EQ(media.height(), 844 - 48 - 4 - 34 - 5 - header - 12);
    }
    // Matters where the content is narrower than the screen: 700 on 1024 must run from 162 to 862.
    EXPECT_DOUBLE_EQ(media.midX(), c.screen.width / 2);
    const ui::Rect bar = lightbox->actionsView()->frame();
    // The bar, the prompt section and the end of the scroll content follow each other 4 points
    // apart, each measured from the one above, so an error in the media height moves them all.
    EXPECT_DOUBLE_EQ(bar.minY(), media.maxY() + 4);
    EXPECT_DOUBLE_EQ(bar.height(), 48);
    EXPECT_DOUBLE_EQ(bar.width(), c.mediaWidth);
    const ui::Rect section = lightbox->prompts().sections().front()->frame();
    EXPECT_DOUBLE_EQ(section.minY(), bar.maxY() + 4);
    EXPECT_DOUBLE_EQ(section.width(), c.mediaWidth);
    EXPECT_DOUBLE_EQ(lightbox->prompts().sections().front()->promptContentInsets.left, 48);  // room for the back button
    EXPECT_DOUBLE_EQ(lightbox->scrolling().contentTotalHeight(), section.maxY() + 4);
  }
}

TEST_F(LightboxTest, ErrorBoxShownRightAfterAHideSurvivesTheFade) {
  auto lightbox = open(picture());
  int retries = 0;
  lightbox->showUploadError("Image upload failed", [&] { ++retries; });
  ASSERT_TRUE(lightbox->generation().uploadErrorView());
  EXPECT_EQ(lightbox->generation().uploadErrorView()->errorOccurredLabel()->text(), "Image upload failed");
  const ui::Rect box = lightbox->generation().uploadErrorView()->frame();
  EXPECT_NEAR(box.midX(), lightbox->views().mediaContainer->bounds().midX(), 0.5);
  // Leaves room for 20 points on each side of a 390-wide container.
  EXPECT_LE(box.width(), 390 - 40);
  lightbox->generation().uploadErrorView()->retryButton()->buttonConfiguration.action();
  EXPECT_EQ(retries, 1);

  // A second show reuses the box with the new text and action.
  lightbox->showUploadError("Image moderated", [&] { retries += 10; });
  EXPECT_EQ(lightbox->generation().uploadErrorView()->errorOccurredLabel()->text(), "Image moderated");
  lightbox->generation().uploadErrorView()->retryButton()->buttonConfiguration.action();
  // One from the first action and 10 from the second. A result of 12 would mean that the old
  // action was still attached.
  EXPECT_EQ(retries, 11);

  // The missing-URL path hides and at once shows: the new box stays.
  LumoraImage noURL = picture();
  noURL.imageURL.reset();
  lightbox->setImage(noURL);
  lightbox->startVideoGeneration(std::nullopt, "lightbox");
  // Lets the fade of the earlier hide run to its end. Its completion must not remove the box that
  // was shown meanwhile.
  timeline_.advance(1);
  loop_.runUntilIdle();
  ASSERT_TRUE(lightbox->generation().uploadErrorContainer());
  EXPECT_TRUE(lightbox->generation().uploadErrorContainer()->superview());
  EXPECT_EQ(lightbox->generation().uploadErrorContainer()->alpha(), 1);
  EXPECT_EQ(lightbox->generation().uploadErrorView()->errorOccurredLabel()->text(),
            "Unable to generate video: Image not ready");
  // A missing URL stops the generation before any request is made, and the event marks it as the
  // client's own error.
  EXPECT_TRUE(videos_.empty());
  ASSERT_TRUE(event("image_feed_video_generation_error"));
  EXPECT_EQ(event("image_feed_video_generation_error")->at("isClientError"), "true");

  // Its Retry only closes it.
  lightbox->generation().uploadErrorView()->retryButton()->buttonConfiguration.action();
  timeline_.advance(1);
  EXPECT_FALSE(lightbox->generation().uploadErrorContainer());
  int boxes = 0;
  // Searches the view tree itself for wrappers around an ErrorView, since one left behind there
  // would not show through uploadErrorContainer().
  for (const auto& view : lightbox->views().mediaContainer->subviews())
    boxes += view->subviews().size() == 1 && view->subviews()[0]->className() == "ErrorView";
  EXPECT_EQ(boxes, 0);
}

TEST_F(LightboxTest, VideoGenerationCancelsTheEarlierOneLikesAndKeepsThePromptOutOfAnalytics) {
  std::vector<std::string> cancelled;
  bool cancelDone = false;
  // The window and controller are built by hand because the service callbacks have to be changed
  // before the controller receives them.
  window_ = ui::Window::make({390, 844}, {47, 0, 34, 0}, timeline_);
  LightboxServices s = services();
  s.generation.videoGenConversationID = [](const std::string& url) -> std::optional<std::string> {
    if (url == "https://assets.zorb.dev/u/1/pic.jpg") return std::string("conv-1");
    return std::nullopt;
  };
  // Cancelling takes 200 ms of virtual time, which leaves a gap in which the test can see whether
  // the new generation waits for it.
  s.generation.cancelVideoConversation = [&](std::string id) -> runtime::Task<void> {
    cancelled.push_back(id);
    auto slept = co_await runtime::sleep(std::chrono::milliseconds(200));
    (void)slept;
    cancelDone = true;
  };
  auto lightbox = LumoraLightboxViewController::make(s, picture(), false, false);
  lightbox->delegate = presenter_;
  window_->setRootViewController(lightbox);
  window_->layoutIfNeeded();
  // Filled after the first layout, so the old track is there to be removed when the generation
  // starts.
  audioCache_["https://assets.zorb.dev/u/1/pic.jpg"] = {"https://assets.zorb.dev/a/old.flac"};

  lightbox->showUploadError("Failed to generate video", [] {});
  lightbox->actions().actionsViewDidRequestVideo(std::string("dance"));
  EXPECT_TRUE(has("video prompt none"));
  // Runs the fade out, after which the container is gone and not merely transparent.
  timeline_.advance(1);
  EXPECT_FALSE(lightbox->generation().uploadErrorContainer());  // starting closes the box
  const auto* start = event("lumora_video_gen_start");
  ASSERT_TRUE(start);
  EXPECT_EQ(start->count("prompt"), 0u);  // the user's text stays out
  EXPECT_EQ(start->at("mode"), "dance");
  EXPECT_EQ(start->at("source"), "lightbox");
  EXPECT_EQ(start->at("websocket_connected"), "true");

  // The running generation of the same picture is cancelled first.
  loop_.runUntilIdle();
  // The task is now inside the sleep: the cancellation has been asked for, but no video may be
  // requested until it returns.
  EXPECT_EQ(cancelled, std::vector<std::string>{"conv-1"});
  EXPECT_TRUE(videos_.empty());
  loop_.advance(200ms);
  loop_.runUntilIdle();
  EXPECT_TRUE(cancelDone);
  ASSERT_EQ(videos_.size(), 1u);
  // The record holds the picture's URL, the mode and the source.
  EXPECT_EQ(videos_[0], "https://assets.zorb.dev/u/1/pic.jpg dance lightbox");
  // Liked automatically before the video is asked for, with progress shown
  // at once and the old generated sound forgotten.
  EXPECT_TRUE(lightbox->isLiked());
  EXPECT_TRUE(lightbox->actionsView()->isLiked());
  EXPECT_EQ(event("image_feed_image_liked")->at("type"), "auto");
  EXPECT_EQ(presenter_->events.back(), "like https://assets.zorb.dev/u/1/pic.jpg");
  // Streamed progress arrives as numbers such as 30 and 55, so 0.01 is just enough to be more than
  // nothing.
  EXPECT_DOUBLE_EQ(lightbox->actionsView()->customizeVideoButton()->animateButton()->progress(), 0.01);
  EXPECT_EQ(audioCache_.count("https://assets.zorb.dev/u/1/pic.jpg"), 0u);

  // A failure of this item's generation offers a retry with the source "retry".
  lightbox->generation().videoGenerationStreamingError("https://assets.zorb.dev/u/1/other.jpg");
  EXPECT_FALSE(lightbox->generation().uploadErrorView());
  lightbox->generation().videoGenerationStreamingError("https://assets.zorb.dev/u/1/pic.jpg");
  ASSERT_TRUE(lightbox->generation().uploadErrorView());
  EXPECT_EQ(lightbox->generation().uploadErrorView()->errorOccurredLabel()->text(), "Failed to generate video");
  lightbox->generation().uploadErrorView()->retryButton()->buttonConfiguration.action();
  // The lookup still returns a conversation for this picture, so the retry also waits out a 200 ms
  // cancellation.
  loop_.advance(200ms);
  loop_.runUntilIdle();
  EXPECT_EQ(videos_.back(), "https://assets.zorb.dev/u/1/pic.jpg - retry");

  // A lightbox gone before the task resumes starts nothing.
  lightbox->actions().actionsViewDidRequestVideo(std::nullopt);
  // The window holds the controller too. Both references must go before it is destroyed with its
  // task still asleep.
  window_->setRootViewController(nullptr);
  lightbox.reset();
  loop_.advance(1s);
  loop_.runUntilIdle();
  // The first request and the retry. The third was still waiting for its cancellation when the
  // lightbox went away.
  EXPECT_EQ(videos_.size(), 2u);
}

TEST_F(LightboxTest, UploadRetryFailsWithABoxAndAToastThenPasses) {
  LumoraImage placeholder = picture();
  // Without an image URL the item stands for a picture that is not uploaded yet, and the action
  // bar is dimmed until it is.
  placeholder.imageURL.reset();
  placeholder.prompt.prompt.clear();
  auto lightbox = open(placeholder, false, DisplayLayout::fullScreenWithInputBarSpace);
  // The 300 × 200 picture is where the aspect ratio of 1.5 checked after the upload comes from.
  lightbox->showPicture(ui::Image::fromPixels(ui::PixelBuffer(300, 200)));
  EXPECT_EQ(lightbox->actionsView()->alpha(), 0.3);

  uploadFails_ = true;
  // The values can be followed through the test: "JPEG" is what the upload receives, "camera"
  // becomes the source of the video request and "photo-1" the item's stable id.
  lightbox->showUploadingOverlay("JPEG", "camera", std::string("photo-1"));
  EXPECT_EQ(lightbox->overlayText(), "Uploading...");
  // The upload runs on the loop, so the overlay text can be read before the failure replaces it
  // with the box.
  loop_.runUntilIdle();
  ASSERT_TRUE(lightbox->generation().uploadErrorView());
  EXPECT_EQ(lightbox->generation().uploadErrorView()->errorOccurredLabel()->text(), "Image upload failed");
  ASSERT_EQ(toasts_.size(), 1u);
  EXPECT_EQ(toasts_[0], "Failed to upload image: The network connection was lost.");
  EXPECT_EQ(event("image_feed_upload_image_error")->at("source"), "retry");

  uploadFails_ = false;
  lightbox->generation().uploadErrorView()->retryButton()->buttonConfiguration.action();
  loop_.runUntilIdle();
  timeline_.advance(1);
  // The failed attempt is counted too, and the retry sends the same data again.
  ASSERT_EQ(uploads_.size(), 2u);
  EXPECT_EQ(uploads_[1], "JPEG");
  const LumoraImage& shown = lightbox->image();
  EXPECT_EQ(shown.imageURL, "https://uploads.zorb.dev/u/9/photo.jpg");
  EXPECT_EQ(shown.assetId, "file-9");
  EXPECT_EQ(shown.stableID, "photo-1");
  EXPECT_DOUBLE_EQ(shown.progress, 100);
  EXPECT_DOUBLE_EQ(shown.aspectRatio, 1.5);
  EXPECT_EQ(uploaded_.at("photo-1").assetId, "file-9");
  // A finished upload goes straight on to generate a video, with the source given at the start and
  // not "retry".
  EXPECT_EQ(videos_.back(), "https://uploads.zorb.dev/u/9/photo.jpg - camera");
  EXPECT_EQ(lightbox->overlayText(), "Generating video...");
  ASSERT_FALSE(displayed_.empty());
  EXPECT_EQ(displayed_.back()->assetId, "file-9");
  EXPECT_FALSE(lightbox->generation().uploadErrorContainer());
  // With a URL in place the bar is back at full strength.
  EXPECT_EQ(lightbox->actionsView()->alpha(), 1);

  // A moderated upload says so in both the box and the toast.
  uploadFails_ = true;
  // The words "failed-content-moderation" inside a longer error are enough to replace the general
  // message.
  uploadError_ = "rpc error: failed-content-moderation";
  // Without an id the upload must still run and report its failure in the same way.
  lightbox->showUploadingOverlay("JPEG", "camera", std::nullopt);
  loop_.runUntilIdle();
  EXPECT_EQ(toasts_.back(), "Image moderated");
  EXPECT_EQ(lightbox->generation().uploadErrorView()->errorOccurredLabel()->text(), "Image moderated");
}

TEST_F(LightboxTest, StreamedResultsReachTheShownItemByURLAssetIdAndVideoId) {
  LumoraImage item = picture();
  item.assetId = "asset-7";
  auto lightbox = open(item);
  auto& button = *lightbox->actionsView()->customizeVideoButton()->animateButton();

  // Results for other items also reach this lightbox, so it must ignore a key that matches neither
  // its URL nor its asset id.
  lightbox->playback().videoProgressUpdated("https://assets.zorb.dev/u/1/other.jpg", 30);
  EXPECT_DOUBLE_EQ(button.progress(), 0);
  lightbox->playback().videoProgressUpdated("https://assets.zorb.dev/u/1/pic.jpg", 30);
  EXPECT_DOUBLE_EQ(button.progress(), 30);
  lightbox->playback().videoProgressUpdated("asset-7", 55);
  EXPECT_DOUBLE_EQ(button.progress(), 55);

  // Paths come without a host, with or without a leading slash, and both kinds must end up as full
  // URLs on the asset host.
  lightbox->playback().videoStreamed("https://assets.zorb.dev/u/1/pic.jpg", "/v/abc/generated_video.mp4", {"a/1.flac"},
                                     "dance", "kling");
  const std::string video = "https://assets.zorb.dev/v/abc/generated_video.mp4";
  EXPECT_EQ(lightbox->image().videoURL, video);
  EXPECT_EQ(lightbox->image().videoJobId, video);
  EXPECT_EQ(lightbox->image().mode, "dance");
  EXPECT_EQ(lightbox->image().audioRemoteURLs, std::vector<std::string>{"https://assets.zorb.dev/a/1.flac"});
  // The tracks are also cached under the image's URL, where a lightbox opened later on the same
  // picture finds them.
  EXPECT_EQ(audioCache_.at("https://assets.zorb.dev/u/1/pic.jpg"), lightbox->image().audioRemoteURLs);
  EXPECT_EQ(videoRequests_.back(), video);
  // The action bar keeps an item of its own, which has to be brought up to date along with the
  // lightbox's.
  EXPECT_EQ(lightbox->actionsView()->image().videoURL, video);

  // More sound by video id (the folder before "generated_video.mp4"); a repeat is kept once.
  lightbox->playback().audioStreamed("other", {"a/9.flac"});
  EXPECT_EQ(lightbox->image().audioRemoteURLs.size(), 1u);
  // The video URL ends in "abc/generated_video.mp4", so its id is "abc". Of the two tracks
  // "a/1.flac" is already there and just the second is added.
  lightbox->playback().audioStreamed("abc", {"a/1.flac", "a/2.flac"});
  EXPECT_EQ(lightbox->image().audioRemoteURLs,
            (std::vector<std::string>{"https://assets.zorb.dev/a/1.flac", "https://assets.zorb.dev/a/2.flac"}));

  // A video result without sound leaves the tracks as they were.
  lightbox->playback().videoStreamed("https://assets.zorb.dev/u/1/pic.jpg", "v/def.mp4", {}, "normal", "kling");
  EXPECT_EQ(lightbox->image().audioRemoteURLs.size(), 2u);
  // When the file has a name of its own, the id is that name without its extension.
  EXPECT_EQ(lightbox->image().videoID(), "def");
}

TEST_F(LightboxTest, SoundTracksFillFourSlotsAndSkipBadURLs) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::optional<std::string>> slots;
  };
  // A bad entry leaves no hole: the next good file moves up into the second slot. With too few
  // files the rest stay empty, and of six files the first four are kept in order.
  const Case cases[] = {
      {{"/tmp/a.flac"}, {"/tmp/a.flac", std::nullopt, std::nullopt, std::nullopt}},
      {{"/tmp/a.flac", "not a url", "file:///tmp/b.flac"},
       {"/tmp/a.flac", "file:///tmp/b.flac", std::nullopt, std::nullopt}},
      {{"/1", "/2", "/3", "/4", "/5", "/6"}, {"/1", "/2", "/3", "/4"}},
  };
  for (const Case& c : cases) {
    audioFiles_ = c.files;
    LumoraImage item = picture();
    item.videoURL = "https://assets.zorb.dev/v/abc.mp4";
    auto lightbox = open(item);
    // The tracks reach the model through the loop, so reading them right after opening would be
    // too early.
    loop_.runUntilIdle();
    std::vector<std::optional<std::string>> slots;
    for (const auto& track : lightbox->playback().videoViewModel()->localAudioURLs.value())
      slots.push_back(track.localAudioURL);
    EXPECT_EQ(slots, c.slots);
  }
}

TEST_F(LightboxTest, LikesFromElsewhereReachTheBarAfterHalfASecond) {
  LumoraImage item = picture();
  item.assetId = "asset-7";
  auto lightbox = open(item);
  // The like is addressed by asset id, which is why the item is given one above.
  lightbox->actions().setLightboxLiked("asset-7", true);
  EXPECT_FALSE(lightbox->actionsView()->isLiked());
  loop_.advance(499ms);
  EXPECT_FALSE(lightbox->actionsView()->isLiked());
  // 499 ms and this one make exactly the half second, which virtual time lets the test hit.
  loop_.advance(1ms);
  EXPECT_TRUE(lightbox->actionsView()->isLiked());
  // This path changes the bar alone. The lightbox's own flag follows the saved posts, as checked
  // below.
  EXPECT_FALSE(lightbox->isLiked());
  lightbox->actions().setLightboxLiked("someone-else", false);
  // Waits well past the delay, so an update for the other id would have arrived by now.
  loop_.advance(1s);
  EXPECT_TRUE(lightbox->actionsView()->isLiked());

  // Saved posts set both (by image URL); the bar's like tells the presenter.
  LumoraImage sameAsset = picture("https://assets.zorb.dev/u/1/else.jpg");
  // The asset id matches but the image URL does not, which must not count as liked.
  sameAsset.assetId = "asset-7";
  lightbox->actions().savedPostsUpdated({LumoraPost{sameAsset, std::nullopt}});
  loop_.runUntilIdle();
  EXPECT_FALSE(lightbox->isLiked());
  lightbox->actions().savedPostsUpdated({LumoraPost{picture(), std::nullopt}});
  EXPECT_FALSE(lightbox->isLiked());  // applied on the main loop's next turn
  loop_.runUntilIdle();
  EXPECT_TRUE(lightbox->isLiked());
  // The list is taken as the full set of saved posts, so its being empty takes the like away.
  lightbox->actions().savedPostsUpdated({});
  loop_.runUntilIdle();
  EXPECT_FALSE(lightbox->isLiked());
  lightbox->actions().actionsViewDidChangeLike(false, false);
  lightbox->actions().actionsViewDidChangeLike(true, false);
  // The comparison is exact, so it also proves that likes coming from elsewhere were not reported
  // to the presenter.
  EXPECT_EQ(presenter_->events,
            (std::vector<std::string>{"unlike https://assets.zorb.dev/u/1/pic.jpg", "like https://assets.zorb.dev/u/1/pic.jpg"}));
}

TEST_F(LightboxTest, DisplayedItemDrivesThePlaybackGateAndTheMaskFade) {
  LumoraImage item = picture();
  auto lightbox = open(item);
  lightbox->scrolling().currentLightboxDisplayedImage(picture("https://assets.zorb.dev/u/1/other.jpg"));
  EXPECT_FALSE(lightbox->playback().videoViewModel()->isCurrentLightboxDisplayedImage.value());
  // The picture fades over the top tenth and the bottom 15 % of the scroll area.
  EXPECT_EQ(lightbox->scrolling().scrollMaskLocations(), (std::vector<double>{0, 0.1, 0.85, 1}));
  LumoraImage uploaded = picture();
  // The URL stays the same, so the item still counts as the displayed one. Being uploaded by the
  // user is what changes the mask.
  uploaded.overrideIsUserUploaded = true;
  lightbox->scrolling().currentLightboxDisplayedImage(uploaded);
  EXPECT_TRUE(lightbox->playback().videoViewModel()->isCurrentLightboxDisplayedImage.value());
  // With the stops in pairs at 0 and 1 the fading bands have no height, so the media shows in
  // full.
  EXPECT_EQ(lightbox->scrolling().scrollMaskLocations(), (std::vector<double>{0, 0, 1, 1}));
  ASSERT_FALSE(lightbox->scrolling().maskAnimations().empty());
  const auto& move = lightbox->scrolling().maskAnimations().back();
  // The animation must start from the old stops. Reading them after the new ones are set would
  // give equal ends and no visible fade.
  EXPECT_EQ(move.from, (std::vector<double>{0, 0.1, 0.85, 1}));
  EXPECT_EQ(move.to, (std::vector<double>{0, 0, 1, 1}));
  EXPECT_DOUBLE_EQ(move.duration, 0.35);
  EXPECT_EQ(move.key, "locations");
}

TEST_F(LightboxTest, KeyboardOfAnotherFieldShrinksTheUploadedMedia) {
  LumoraImage uploaded = picture();
  uploaded.overrideIsUserUploaded = true;
  auto lightbox = open(uploaded, false, DisplayLayout::fullScreenWithInputBarSpace);
  const double resting = lightbox->views().mediaContainer->frame().height();
  using Event = appui::KeyboardObserver::Event;
  // Sends one event and then runs the timeline past the 0.25 s animation, so the checks read final
  // frames.
  auto keyboard = [&](Event event, ui::Rect end) {
    appui::KeyboardObserver::Info info;
    info.event = event;
    info.endFrame = end;
    info.animationDuration = 0.25;
    lightbox->scrolling().handleKeyboardInfo(info);
    timeline_.advance(1);
  };
  keyboard(Event::willShow, {0, 844 - 336, 390, 336});
  // The bottom safe area of 34 is already kept free in the layout, so just the 302 points above it
  // count.
  EXPECT_DOUBLE_EQ(lightbox->scrolling().keyboardHeight(), 336 - 34);
  EXPECT_DOUBLE_EQ(lightbox->views().mediaContainer->frame().height(), resting - (336 - 34));
  EXPECT_DOUBLE_EQ(lightbox->views().scrollView->contentInset().bottom, 336 - 34);
  EXPECT_DOUBLE_EQ(lightbox->views().scrollView->verticalScrollIndicatorInsets.bottom, 336 - 34);
  // Either event, if it were used, would replace the height with one taken from this 10-point
  // frame.
  keyboard(Event::didShow, {0, 0, 390, 10});  // did-show and frame changes change nothing
  keyboard(Event::willChangeFrame, {0, 0, 390, 10});
  EXPECT_DOUBLE_EQ(lightbox->scrolling().keyboardHeight(), 336 - 34);
  // The frame still has its height of 336 when hiding, so the height alone cannot tell that the
  // keyboard is gone.
  keyboard(Event::willHide, {0, 844, 390, 336});
  EXPECT_DOUBLE_EQ(lightbox->scrolling().keyboardHeight(), 0);
  EXPECT_DOUBLE_EQ(lightbox->views().mediaContainer->frame().height(), resting);
  EXPECT_DOUBLE_EQ(lightbox->views().scrollView->contentInset().bottom, 0);
  // The top edge is at 844, the bottom of the screen, so nothing is covered and the height must be
  // 0, not 302.
  keyboard(Event::willShow, {0, 844, 390, 336});  // a keyboard below the screen
  EXPECT_DOUBLE_EQ(lightbox->scrolling().keyboardHeight(), 0);
  // A notice without a frame is treated as covering nothing.
  keyboard(Event::willShow, {});  // no frame at all
  EXPECT_DOUBLE_EQ(lightbox->views().mediaContainer->frame().height(), resting);
}

TEST_F(LightboxTest, ZoomHidesTheControlsAndBackTellsThePresenter) {
  auto lightbox = open(picture());
  // The picture must be there first, because the smallest zoom scale is read from its scroll view.
  deliverPicture(0);
  const double minimum = lightbox->picture().imageScrollViewController()->scrollView().minimumZoomScale;
  lightbox->picture().didZoom(minimum * 2);
  EXPECT_FALSE(lightbox->picture().isControlsShown());
  // Pinching below the minimum does not bring the controls back; returning to the minimum itself
  // does.
  lightbox->picture().didZoom(minimum / 2);
  EXPECT_FALSE(lightbox->picture().isControlsShown());
  lightbox->picture().didZoom(minimum);
  EXPECT_TRUE(lightbox->picture().isControlsShown());

  lightbox->views().backButton->sendActions(ui::ControlEvent::touchUpInside);
  EXPECT_EQ(presenter_->events.front(), "will close");
  // Closing must also shut the playback gate, so that sound does not go on behind a screen that is
  // leaving.
  EXPECT_FALSE(lightbox->playback().videoViewModel()->isPlayingControl.value());
}

TEST_F(LightboxTest, TileOpensANestedLightboxThatLikesThroughItsParent) {
  std::vector<std::string> saved;
  window_ = ui::Window::make({390, 844}, {47, 0, 34, 0}, timeline_);
  LightboxServices s = services();
  // These callbacks are given to the parent alone. That they record the nested lightbox's likes
  // shows that it works through its parent's services.
  s.favorites.saveImage = [&](const LumoraImage& item, bool) {
    saved.push_back("save " + item.imageURL.value_or("-"));
  };
  s.favorites.unsaveImage = [&](const LumoraImage& item) { saved.push_back("unsave " + item.imageURL.value_or("-")); };
  s.favorites.savedPosts = [] {
    return std::vector<LumoraPost>{LumoraPost{picture("https://assets.zorb.dev/u/1/tile.jpg"), {}}};
  };
  auto parent = LumoraLightboxViewController::make(s, picture(), false, false);
  window_->setRootViewController(parent);
  window_->layoutIfNeeded();

  auto nested = parent->navigation().openNestedLightbox(picture("https://assets.zorb.dev/u/1/tile.jpg"));
  // Gives the presentation time to finish before the nested screen is examined.
  timeline_.advance(1);
  loop_.runUntilIdle();
  EXPECT_EQ(parent->presentedViewController(), nested.get());
  EXPECT_TRUE(nested->hasParent());
  EXPECT_TRUE(nested->isLiked());  // the tile's item is among the saved posts
  ASSERT_TRUE(nested->views().closeButton);
  EXPECT_EQ(displayed_.back()->imageURL, "https://assets.zorb.dev/u/1/tile.jpg");

  // The item starts as liked, so the unlike comes first and the like after it.
  nested->actions().actionsViewDidChangeLike(false, false);
  nested->actions().actionsViewDidChangeLike(true, false);
  EXPECT_EQ(saved, (std::vector<std::string>{"unsave https://assets.zorb.dev/u/1/tile.jpg",
                                             "save https://assets.zorb.dev/u/1/tile.jpg"}));
  // Once the nested lightbox has closed, the parent reports its own item as the displayed one
  // again.
  parent->navigation().lightboxDidClose(*nested);
  EXPECT_EQ(displayed_.back()->imageURL, "https://assets.zorb.dev/u/1/pic.jpg");
}

// A second of grey pictures, w × h at 10 frames a second, with a tone when asked.
void writeSizedClip(const std::filesystem::path& path, int w, int h, bool sound) {
  auto writer = media::Mp4Writer::create(
      {.path = path, .width = w, .height = h, .frameRate = 10, .audioSampleRate = sound ? 44100 : 0});
  ASSERT_TRUE(writer.ok());
  if (sound) {
    // 44100 samples at 44100 a second make one second, the same length as the ten frames.
    ASSERT_TRUE((*writer)->writeAudio(std::vector<float>(44100, 0.1f)).ok());
  }
  // The cast comes first so that the whole product is worked out in size_t and not in int.
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(w) * h * 4, 120);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE((*writer)->writeFrame(frame.data(), w * 4, i).ok());
  ASSERT_TRUE((*writer)->finish().ok());
}

TEST_F(LightboxTest, VideoFilesBuildThePlayerAndBadFilesKeepThePicture) {
  const auto dir = std::filesystem::temp_directory_path() / ("lightbox-video-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  writeSizedClip(dir / "square.mp4", 64, 64, false);
  writeSizedClip(dir / "wide.mp4", 128, 64, true);
  std::ofstream(dir / "broken.mp4") << "not a video";
  // Opening the stream and dropping it at once leaves a file of zero bytes, a second kind of
  // unplayable video.
  std::ofstream(dir / "empty.mp4");
  std::map<std::string, std::string> files = {{"https://assets.zorb.dev/v/sq.mp4", (dir / "square.mp4").string()},
                                              {"https://assets.zorb.dev/v/wide.mp4", (dir / "wide.mp4").string()},
                                              {"https://assets.zorb.dev/v/broken.mp4", (dir / "broken.mp4").string()},
                                              {"https://assets.zorb.dev/v/empty.mp4", (dir / "empty.mp4").string()}};
  window_ = ui::Window::make({390, 844}, {47, 0, 34, 0}, timeline_);
  LightboxServices s = services();
  // The loader answers at once, inside the call. An unlisted URL would make at() throw, so the
  // test also notices a wrongly built address.
  s.media.loadVideo = [&](const std::string& url, const std::optional<std::string>&,
                          std::function<void(std::optional<std::string>)> done) { done(files.at(url)); };
  s.media.framePlayer = DecodedVideoPlayer::factory(timeline_);

  // Files that cannot be played leave the still picture.
  for (const char* bad : {"https://assets.zorb.dev/v/broken.mp4", "https://assets.zorb.dev/v/empty.mp4"}) {
    LumoraImage item = picture();
    item.videoURL = bad;
    auto lightbox = LumoraLightboxViewController::make(s, item, false, false);
    window_->setRootViewController(lightbox);
    window_->layoutIfNeeded();
    loop_.runUntilIdle();
    EXPECT_FALSE(lightbox->playback().playerLayer());
    EXPECT_FALSE(lightbox->playback().videoViewModel()->isShowingVideo.value());
    // The local path is not stored for a file that failed to open, so the item does not claim a
    // playable copy.
    EXPECT_FALSE(lightbox->image().localVideoURL);
  }

  LumoraImage item = picture();
  item.videoURL = "https://assets.zorb.dev/v/sq.mp4";
  auto lightbox = LumoraLightboxViewController::make(s, item, false, false);
  window_->setRootViewController(lightbox);
  window_->layoutIfNeeded();
  loop_.runUntilIdle();
  // The player's views are added while the loop runs, after the first layout, and need another
  // pass before their frames can be checked.
  window_->layoutIfNeeded();
  ASSERT_TRUE(lightbox->playback().playerLayer());
  // Keeping the old layer alive lets the test see that it left the view tree, and prevents a new
  // layer from reusing its address and looking the same.
  auto first = lightbox->playback().playerLayer();
  EXPECT_TRUE(lightbox->playback().videoViewModel()->isShowingVideo.value());
  EXPECT_TRUE(lightbox->views().imageViewContainer->isHidden());
  EXPECT_FALSE(lightbox->views().videoContainer->isHidden());
  EXPECT_FALSE(lightbox->playback().videoViewModel()->videoIncludesAudio.value());
  EXPECT_EQ(lightbox->playback().playerLayer()->contentMode(),
            ui::ContentMode::scaleAspectFill);  // 1.0 in a 390 × 400 box
  const ui::Rect bar = lightbox->playback().progressView()->frame();
  // The progress bar is a 3-point strip whose lower edge lies on the bottom of the video.
  EXPECT_DOUBLE_EQ(bar.height(), 3);
  EXPECT_DOUBLE_EQ(bar.maxY(), lightbox->views().videoContainer->bounds().height());
  EXPECT_EQ(lightbox->image().localVideoURL, (dir / "square.mp4").string());
  EXPECT_TRUE(lightbox->actionsView()->customizeVideoButton()->isReanimate);

  // A second video replaces the first; its own sound hides the track list.
  lightbox->playback().videoStreamed("https://assets.zorb.dev/u/1/pic.jpg", "https://assets.zorb.dev/v/wide.mp4", {},
                                     "normal", "m");
  loop_.runUntilIdle();
  ASSERT_TRUE(lightbox->playback().playerLayer());
  EXPECT_NE(lightbox->playback().playerLayer(), first);
  EXPECT_FALSE(first->superview());
  // A square is close enough to the box's 390 / 400 = 0.975 to be filled in, but filling with a
  // 2.0 video would cut away about half of it.
  EXPECT_EQ(lightbox->playback().playerLayer()->contentMode(), ui::ContentMode::scaleAspectFit);  // 2.0 letterboxed
  EXPECT_TRUE(lightbox->playback().videoViewModel()->videoIncludesAudio.value());
  EXPECT_TRUE(lightbox->playback().videoViewModel()->isPlayingControl.value());

  // Teardown must clear both sides, the layer on screen and the player held by the model.
  lightbox->playback().teardownPlayer();
  EXPECT_FALSE(lightbox->playback().playerLayer());
  EXPECT_FALSE(lightbox->playback().videoViewModel()->player());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zorb::imagegen
