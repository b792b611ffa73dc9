// Opening lightboxes and the library above the feed, and going back.
#include "app/imagegen/feed/lumora_feed_stack.h"

#include <gtest/gtest.h>

#include "fake_feed_engine.h"

namespace zorb::imagegen {
namespace {

using Presented = LumoraFeedStack::Presented;

// A stacked screen for the gallery test. It refuses prompts and image sections by returning false,
// and only counts library requests, so a forwarded openLibrary shows up in `libraries`.
class Screen : public LumoraStackViewController {
 public:
  bool acceptPrompt(const LumoraPrompt&) override { return false; }
  bool acceptImageSection(const LumoraImageSection&) override { return false; }
  void openLibrary() override { ++libraries; }
  int libraries = 0;
};

class LumoraFeedStackTest : public ::testing::Test {
 protected:
  // The callbacks capture `this` and append what they receive, so each test reads the stack's
  // effects back from the vectors in call order. `stack_` is declared last and so destroyed first,
  // while the members its callbacks write to still exist.
  LumoraFeedStackTest() {
    stack_ = std::make_unique<LumoraFeedStack>(
        engine_, LumoraFeedStack::Services{
                     .presented = [this] { return chain_; },
                     .presentLightbox = [this](const LumoraFeedStack::LightboxRequest& r) { lightboxes_.push_back(r); },
                     .presentLibrary = [this](bool fullScreen) { libraries_.push_back(fullScreen); },
                     .dismiss = [this](std::size_t i) { dismissed_.push_back(i); },
                     .gate = [this](std::string_view) { return fullScreenGate_; },
                     .setInputFocused = [this](bool f) { focus_.push_back(f); },
                     .pauseAllVideos = [this] { ++feedPauses_; },
                     .setBars = [this](bool upload, bool paging, bool nav) {
                       // The three flags become one string of digits in the order upload, paging,
                       // nav. "010" therefore means that only the paging flag was set.
                       bars_.push_back(std::to_string(upload) + std::to_string(paging) + std::to_string(nav));
                     },
                     .setLightboxDisplayedImage = [this](const auto& i) { displayed_.push_back(i.has_value()); },
                     .restoreFeedAfterLightbox = [this] { ++restores_; },
                     .record = [this](std::string name, auto properties) {
                       // The source follows the name after a space only when the event carries
                       // that property; an event without one is stored as its bare name.
                       events_.push_back(name + (properties.count("source") ? " " + *properties["source"] : ""));
                     }});
  }
  static LumoraImage item(std::optional<std::string> url) {
    LumoraImage i;
    i.imageURL = std::move(url);
    i.progress = 100;
    return i;
  }

  testing::FakeFeedEngine engine_;
  std::vector<Presented> chain_;
  bool fullScreenGate_ = false;
  std::vector<LumoraFeedStack::LightboxRequest> lightboxes_;
  std::vector<bool> libraries_, focus_, displayed_;
  std::vector<std::size_t> dismissed_;
  std::vector<std::string> bars_, events_;
  int feedPauses_ = 0, restores_ = 0;
  std::unique_ptr<LumoraFeedStack> stack_;
};

TEST_F(LumoraFeedStackTest, ALightboxOpensLikedOrNotAboveTheFeedWithTheBarsHidden) {
  // The second saved post has no URL either. Comparing two empty optionals with == gives true, so
  // this post would make the URL-less item look liked if the match did not rule out missing URLs
  // first.
  engine_.saved = {LumoraPost{item("https://img/saved.png"), std::nullopt}, LumoraPost{item(std::nullopt), std::nullopt}};
  stack_->openLightbox(item("https://img/saved.png"), "feed", std::nullopt);
  stack_->openLightbox(item(std::nullopt), "feed", std::nullopt);
  auto uploaded = item("https://other/x.png");
  // The third item differs from the others in its upload flag, its source and the gate at once, so
  // the expectations on index 2 hold for that combination, not for one of them alone.
  uploaded.overrideIsUserUploaded = true;
  fullScreenGate_ = true;
  stack_->openLightbox(uploaded, "zorb_ios_camera", std::nullopt);

  ASSERT_EQ(lightboxes_.size(), 3u);
  EXPECT_TRUE(lightboxes_[0].liked);
  EXPECT_FALSE(lightboxes_[1].liked);  // no URL never matches
  EXPECT_FALSE(lightboxes_[0].withInputBarSpace);
  EXPECT_TRUE(lightboxes_[2].withInputBarSpace);
  EXPECT_FALSE(lightboxes_[0].fullScreen);
  EXPECT_TRUE(lightboxes_[2].fullScreen);
  EXPECT_EQ(focus_, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(feedPauses_, 3);
  EXPECT_EQ(bars_.back(), "010");
  EXPECT_EQ(events_.back(), "image_feed_image_selected zorb_ios_camera");
}

TEST_F(LumoraFeedStackTest, ASharedPostOpensAboveTheTopLightboxAsItsDelegate) {
  bool firstPaused = false, secondPaused = false;
  // The chain runs from the bottom upwards. Index 1 is the topmost lightbox, although another kind
  // of screen lies above it at index 2, so it becomes the delegate and is the only one paused.
  chain_ = {Presented{.kind = Presented::Kind::lightbox, .isBeingDismissed = false, .stack = nullptr,
                      .pausePlayers = [&] { firstPaused = true; }},
            Presented{.kind = Presented::Kind::lightbox, .isBeingDismissed = false, .stack = nullptr,
                      .pausePlayers = [&] { secondPaused = true; }},
            Presented{.kind = Presented::Kind::other}};
  stack_->openSharedMediaPost(item("https://img/shared.png"));
  ASSERT_EQ(lightboxes_.size(), 1u);
  EXPECT_EQ(lightboxes_[0].delegate, 1u);
  EXPECT_FALSE(firstPaused);
  EXPECT_TRUE(secondPaused);
  EXPECT_EQ(displayed_, (std::vector<bool>{true}));
  EXPECT_EQ(events_.back(), "image_feed_image_selected sharedMediaPost");
}

TEST_F(LumoraFeedStackTest, TheGalleryOpensFromTheFeedOrFromTheStackedScreen) {
  stack_->openGallery();
  EXPECT_EQ(libraries_, (std::vector<bool>{false}));

  Screen lightbox;
  chain_ = {Presented{.kind = Presented::Kind::lightbox, .isBeingDismissed = false, .stack = &lightbox}};
  stack_->openGallery();
  EXPECT_EQ(lightbox.libraries, 1);
  // The same screen on its way out no longer receives the request, and the feed does not present a
  // library of its own in its place.
  chain_[0].isBeingDismissed = true;
  stack_->openGallery();
  chain_ = {Presented{.kind = Presented::Kind::other}};  // a share sheet
  stack_->openGallery();
  EXPECT_EQ(lightbox.libraries, 1);
  EXPECT_EQ(libraries_.size(), 1u);
  // The event counts requests, not openings: four calls are recorded, though only the first two
  // opened anything.
  EXPECT_EQ(std::count(events_.begin(), events_.end(), "image_feed_gallery_opened"), 4);
}

TEST_F(LumoraFeedStackTest, ReturningToTheFeedDismissesTheStack) {
  // With nothing presented there is nothing to dismiss, so the call leaves `dismissed_` empty.
  stack_->returnToFeed();
  EXPECT_TRUE(dismissed_.empty());
  chain_ = {Presented{.kind = Presented::Kind::library}};
  stack_->returnToFeed();
  EXPECT_EQ(restores_, 0);  // the library restores the feed when it closes
  chain_ = {Presented{.kind = Presented::Kind::lightbox}};
  stack_->returnToFeed();
  EXPECT_EQ(restores_, 1);
  // Both dismissals name index 0, the bottom of the chain. The callback does not shorten `chain_`,
  // so the test replaces it by hand between calls.
  EXPECT_EQ(dismissed_, (std::vector<std::size_t>{0, 0}));
}

}  // namespace
}  // namespace zorb::imagegen
