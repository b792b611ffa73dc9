// The lightbox's answers to its bar and speech editor: the picture saved to
// a real photo library folder with the save button's states, the denied
// permission, the video saved plain or with its chosen track, the share
// with the shown media, the speech editor, the custom video prompt, and the
// keyboard of the speech editor.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "app/imagegen/viewer/lightbox_test_fixture.h"
#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "platform/runtime/thread_pool.h"

namespace zorb::imagegen {
namespace {

namespace fs = std::filesystem;
using Status = photos::PhotoAuthorizationStatus;

// Runs the lightbox against a real PhotoLibrary on disk and a real worker thread, while video
// loading, mixing, sharing, alerts and logging are lambdas that record or give fixed answers. A
// test calls show(), drives the lightbox's actions, then waitForAssets() before it counts files
// with saved().
class LightboxActionsTest : public LightboxTest {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    // Clearing it first removes what an earlier run with the same id may have left.
    folder_ = fs::temp_directory_path() / ("lightbox-actions-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    library_ = std::make_unique<photos::PhotoLibrary>(folder_ / "library");
    // Only adding is granted here. Read access stays out of the set-up, so a save has to work
    // without it.
    library_->setAuthorizationStatus(photos::PhotoAccessLevel::addOnly, Status::authorized);
    std::ofstream(folder_ / "cached.mp4", std::ios::binary) << "the cached video";
    std::ofstream(folder_ / "merged.mp4", std::ios::binary) << "the merged video";
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Each call builds a new saver, window and lightbox. The saver gets the bare library_ pointer,
  // so a test that replaces library_ must do so before calling show().
  std::shared_ptr<LumoraLightboxViewController> show() {
    LightboxServices s = services();
    s.media.photoSaving = std::make_shared<LightboxPhotoSaving>(LightboxPhotoSavingServices{
        .library = library_.get(),
        .pool = &pool_,
        .presentAlert = [this](std::shared_ptr<ui::AlertController>) { ++alerts_; },
        .logEvent = [this](const std::string& e, const ImageAnalyticsProperties&) { calls_.push_back(e); },
        .logError = [this](const std::string& line) { logged_.push_back(line); }});
    // A coroutine lambda reads its captures from the closure object, so the stored function has to
    // outlive the task. The image passed in is ignored and the answer is the same cached file each
    // time.
    s.media.loadVideoAsync = [this](LumoraImage) -> runtime::Task<std::optional<std::string>> {
      co_return (folder_ / "cached.mp4").string();
    };
    // Both parameters are taken by value so that the coroutine owns them. The call is recorded
    // before the failure check, so a mix that fails still shows up as asked for, as in "merge
    // cached.mp4 /tmp/t1.flac".
    s.media.makeCompositeVideo = [this](std::string video,
                                        std::vector<std::string> audio) -> runtime::Task<std::optional<std::string>> {
      std::string line = "merge " + fs::path(video).filename().string();
      for (const auto& a : audio) line += " " + a;
      calls_.push_back(line);
      if (failMerge_) co_return std::nullopt;
      co_return (folder_ / "merged.mp4").string();
    };
    // Packs the arguments into one line that a test can compare whole. A video with the speaker
    // on, a track and a picture gives "share video speaker /tmp/t1.flac with picture"; a missing
    // track or picture leaves its part out.
    s.media.shareMedia = [this](const LumoraImage&, bool video, bool speaker, std::optional<std::string> audio,
                                std::optional<std::string>, std::optional<ui::Image> picture) {
      calls_.push_back(std::string("share ") + (video ? "video" : "picture") + (speaker ? " speaker" : " muted") +
                       (audio ? " " + *audio : std::string()) + (picture ? " with picture" : ""));
    };
    window_ = ui::Window::make({390, 844}, {47, 0, 34, 0}, timeline_);
    auto lightbox = LumoraLightboxViewController::make(std::move(s), picture(), false, false);
    lightbox->delegate = presenter_;
    window_->setRootViewController(lightbox);
    window_->layoutIfNeeded();
    // Lets the work queued by the first layout finish, so that a test starts from a lightbox at
    // rest.
    loop_.runUntilIdle();
    return lightbox;
  }
  // Pictures and videos in the library folder.
  std::size_t saved() const {
    // Reading is a separate access level from adding. It is granted just for the count and then
    // put back to notDetermined, so calling this between steps leaves no read permission behind
    // for the saver.
    library_->setAuthorizationStatus(photos::PhotoAccessLevel::readWrite, Status::authorized);
    std::size_t n = library_->assets().size();
    library_->setAuthorizationStatus(photos::PhotoAccessLevel::readWrite, Status::notDetermined);
    // Videos are counted from their folder's entries, on top of assets(). If that folder does not
    // exist yet, ec is set and the loop is skipped instead of throwing.
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder_ / "library" / "Videos", ec); !ec && it != fs::directory_iterator(); ++it) ++n;
    return n;
  }
  // Runs the loop until the photo library holds `count` assets (the saver
  // writes on the pool and answers on the loop).
  void waitForAssets(std::size_t count) {
    // Gives up after 2000 passes of at least 1 ms, about two seconds, without failing the test;
    // the caller's own check on saved() reports a shortfall. With a count of 0 the loop ends at
    // once, because an unsigned count is never below zero.
    for (int i = 0; i < 2000 && saved() < count; ++i) {
      loop_.runUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the worker thread writes
    }
    // The file can be on disk before the saver's answer has reached the loop, so the loop gets 20
    // more passes. When no asset is expected, this is also the time in which an unwanted save
    // would show up.
    for (int i = 0; i < 20; ++i) {
      loop_.runUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    loop_.runUntilIdle();
    // A short step only: the picture test expects the check to be still showing after it.
    timeline_.advance(0.1);
  }
  // Joins the names of the parts that are visible. Two at once would give "checkicon", so
  // comparing with "check" also proves that the spinner and the icon are hidden.
  std::string buttonState(LumoraLightboxViewController& lightbox) {
    const auto& b = lightbox.actionsView()->saveButton();
    return std::string(b->activityIndicator()->isHidden() ? "" : "spinner") +
           (b->checkmarkImageView()->isHidden() ? "" : "check") + (b->iconImageView()->isHidden() ? "" : "icon");
  }

  fs::path folder_;
  // Takes loop_ by reference from the base class, whose members are built before this one.
  runtime::ThreadPool pool_{1, loop_};
  std::unique_ptr<photos::PhotoLibrary> library_;
  int alerts_ = 0;
  bool failMerge_ = false;
};

TEST_F(LightboxActionsTest, ThePictureIsSavedWithTheButtonShowingItsProgress) {
  auto lightbox = show();
  lightbox->actions().actionsViewDidTapSave();
  EXPECT_EQ(printed_.back(), "No photo to save");  // nothing shown yet
  deliverPicture(0, {64, 64});
  lightbox->actions().actionsViewDidTapSave();
  // Read before the loop has run again, so the spinner and the blocked touches must be set within
  // the tap itself, not when the worker starts.
  EXPECT_EQ(buttonState(*lightbox), "spinner");
  EXPECT_FALSE(lightbox->actionsView()->saveButton()->isUserInteractionEnabled());
  waitForAssets(1);
  EXPECT_EQ(saved(), 1u);
  EXPECT_EQ(buttonState(*lightbox), "check");
  EXPECT_TRUE(has("image_feed_image_saved"));

  // Denied: the alert, the button idle again, nothing saved.
  library_->setAuthorizationStatus(photos::PhotoAccessLevel::addOnly, Status::denied);
  // Moves well past the first save, so that the denied tap is judged apart from its check mark.
  timeline_.advance(5);
  lightbox->actions().actionsViewDidTapSave();
  // No loop pass comes between the tap and these checks: a denial is answered at once, without
  // going through the worker.
  EXPECT_EQ(alerts_, 1);
  EXPECT_EQ(buttonState(*lightbox), "icon");
  EXPECT_TRUE(lightbox->actionsView()->saveButton()->isUserInteractionEnabled());
  EXPECT_EQ(saved(), 1u);
}

TEST_F(LightboxActionsTest, TheShownVideoIsSavedWithItsTrackOnlyWhileTheSpeakerIsOn) {
  struct Case {
    const char* name;
    bool speaker;
    bool track;
    bool failMerge;
    // Null means that makeCompositeVideo must not be called at all. The first row has a track and
    // still expects null, so a chosen track alone does not start a mix.
    const char* merge;  // the mix asked for, if any
    std::size_t saved;
  };
  const Case cases[] = {
      {"speaker off: the plain video", false, true, false, nullptr, 1},
      {"speaker on, no track: the plain video", true, false, false, nullptr, 1},
      {"speaker on with a track: the mix", true, true, false, "merge cached.mp4 /tmp/t1.flac", 1},
      {"mixing fails: nothing", true, true, true, "merge cached.mp4 /tmp/t1.flac", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row starts from an empty library, so that c.saved is the row's own count and not a
    // running total. The new object needs the permission granted again.
    fs::remove_all(folder_ / "library");
    library_ = std::make_unique<photos::PhotoLibrary>(folder_ / "library");
    library_->setAuthorizationStatus(photos::PhotoAccessLevel::addOnly, Status::authorized);
    calls_.clear();
    failMerge_ = c.failMerge;
    auto lightbox = show();
    LumoraImage shown = lightbox->image();
    // Points the item at the file written in SetUp. The change is made on a copy and takes effect
    // through setImage().
    shown.localVideoURL = (folder_ / "cached.mp4").string();
    lightbox->setImage(shown);
    auto& model = *lightbox->playback().videoViewModel();
    // Makes the video the shown medium. No picture is delivered in this test, so whatever is saved
    // comes from the video path.
    model.isShowingVideo.send(true);
    model.speakerOn.send(c.speaker);
    if (c.track) model.selectedAudioURL.send(LocalAudio{"0", std::string("/tmp/t1.flac")});
    lightbox->actions().actionsViewDidTapSave();
    waitForAssets(c.saved);
    EXPECT_EQ(saved(), c.saved);
    // rfind with position 0 works as a starts-with test. Counting catches a mix asked for twice,
    // which the has() check below would let through.
    EXPECT_EQ(std::count_if(calls_.begin(), calls_.end(), [](const std::string& s) { return s.rfind("merge", 0) == 0; }),
              c.merge ? 1 : 0);
    if (c.merge) {
      EXPECT_TRUE(has(c.merge));
    }
    // The saver saves a copy: the cached file stays.
    EXPECT_TRUE(fs::exists(folder_ / "cached.mp4"));
  }
}

TEST_F(LightboxActionsTest, ShareSpeechEditorAndVideoPromptFollowTheShownMedia) {
  auto lightbox = show();
  deliverPicture(0);
  // Drops what opening the lightbox recorded, since the shares are compared with the complete
  // list.
  calls_.clear();
  auto& model = *lightbox->playback().videoViewModel();
  model.selectedAudioURL.send(LocalAudio{"0", std::string("/tmp/t1.flac")});
  lightbox->actions().actionsViewDidTapShare();  // a picture: the speaker counts as off
  model.isShowingVideo.send(true);
  lightbox->actions().actionsViewDidTapShare();
  // The test never sends speakerOn, yet the second share has the speaker on. The "muted" of the
  // first therefore comes from the picture being shown, not from the model's value.
  EXPECT_EQ(calls_, (std::vector<std::string>{"share picture muted /tmp/t1.flac with picture",
                                              "share video speaker /tmp/t1.flac with picture"}));

  // The speech editor opens and closes; sending hides the button and ends editing.
  lightbox->actions().actionsViewDidTapTextToSpeech();
  EXPECT_TRUE(lightbox->actions().isTTSControlShown());
  EXPECT_FALSE(lightbox->views().speechEditingView->isHidden());
  lightbox->actions().speechEditingViewDidBeginEditing();
  EXPECT_TRUE(editing_);
  lightbox->actions().speechEditingViewDidTapSend();
  EXPECT_TRUE(lightbox->views().speechEditingView->sendButton()->isHidden());
  EXPECT_TRUE(lightbox->views().loadingIndicator->isAnimating());
  EXPECT_FALSE(editing_);
  lightbox->actions().actionsViewDidTapTextToSpeech();
  EXPECT_TRUE(lightbox->views().speechEditingView->isHidden());

  // The custom video prompt carries the item's prompt and address, nothing without an address.
  calls_.clear();
  lightbox->actions().actionsViewDidRequestVideoPrompt(/*isSpeech=*/true);
  ASSERT_EQ(videoPrompts_.size(), 1u);
  // These names refer into the recorded entry, so they are read before the later request, which
  // could add another one.
  const auto& [prompt, item, speech] = videoPrompts_[0];
  EXPECT_EQ(prompt.prompt, "a fox in the snow");
  // Asking for speech leaves the utterance empty; the wish for speech travels as the separate flag
  // checked below.
  EXPECT_TRUE(prompt.utterance.empty());
  ASSERT_TRUE(prompt.properties);
  EXPECT_EQ(prompt.properties->imageReference, "https://assets.zorb.dev/u/1/pic.jpg");
  EXPECT_FALSE(prompt.properties->skipUpsampler);
  EXPECT_EQ(item.imageURL, lightbox->image().imageURL);
  EXPECT_TRUE(speech);
  EXPECT_TRUE(event("image_feed_animate_with_text_clicked"));
  LumoraImage noURL = lightbox->image();
  noURL.imageURL.reset();
  lightbox->setImage(noURL);
  // The size stays at 1, the entry from the first request, so the item without an address added
  // nothing.
  lightbox->actions().actionsViewDidRequestVideoPrompt(false);
  EXPECT_EQ(videoPrompts_.size(), 1u);
}

TEST_F(LightboxActionsTest, TheSpeechEditorsKeyboardScrollsItAboveAndTheInputFocusMutes) {
  std::vector<std::string> scrolled;
  LightboxServices s = services();
  // Notes which view is to be scrolled and the keyboard's top edge, for example
  // "LightboxSpeechEditingView 508".
  s.prompts.scrollPromptToAboveKeyboardIfNeeded = [&](ui::View& v, const ui::Rect& frame) {
    scrolled.push_back(v.className() + " " + std::to_string(static_cast<int>(frame.minY())));
  };
  window_ = ui::Window::make({390, 844}, {47, 0, 34, 0}, timeline_);
  LumoraImage uploaded = picture();
  uploaded.overrideIsUserUploaded = true;
  auto lightbox = LumoraLightboxViewController::make(s, uploaded, false, false);
  // Set before the controller enters the window, so the first layout already uses it.
  lightbox->displayLayout = DisplayLayout::fullScreenWithInputBarSpace;
  window_->setRootViewController(lightbox);
  window_->layoutIfNeeded();
  loop_.runUntilIdle();

  // The frame covers the window's lower part: 508 + 336 = 844, the window's height.
  lightbox->scrolling().keyboardWillShow(ui::Rect{0, 508, 390, 336});  // the editor is not being edited
  EXPECT_TRUE(scrolled.empty());
  lightbox->actions().actionsViewDidTapTextToSpeech();
  // Editing brings the window's keyboard up; its will-show notification asks.
  lightbox->views().speechEditingView->textField()->becomeFirstResponder();
  EXPECT_EQ(scrolled, std::vector<std::string>{"LightboxSpeechEditingView 508"});
  lightbox->scrolling().keyboardWillShow(std::nullopt);  // no frame: nothing
  EXPECT_EQ(scrolled.size(), 1u);

  // A view already well above the keyboard leaves the scroll where it is;
  // one under it is scrolled to 12 points above.
  const double before = lightbox->views().scrollView->contentOffset().y;
  lightbox->scrolling().scrollPromptToAboveKeyboard(*lightbox->actionsView(), ui::Rect{0, 800, 390, 44});
  // A full second lets an animated scroll finish, so an equal offset means that no scroll was
  // started, not that one had yet to move.
  timeline_.advance(1);
  EXPECT_DOUBLE_EQ(lightbox->views().scrollView->contentOffset().y, before);

  // The prompt input taking focus mutes a lightbox that leaves it room.
  EXPECT_TRUE(lightbox->playback().videoViewModel()->speakerOn.value());
  lightbox->scrolling().inputHasFocusChanged(true);
  EXPECT_FALSE(lightbox->playback().videoViewModel()->speakerOn.value());
}

}  // namespace
}  // namespace zorb::imagegen
