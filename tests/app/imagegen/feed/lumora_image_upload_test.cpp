// Uploading picked pictures: the recipe, failure texts and the bulk path,
// on virtual time against a scripted upload.
#include "app/imagegen/feed/lumora_image_upload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>

#include "platform/ui/core/image_codec.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
using models::UploadedFile;

// A picture in one solid colour with real pixels, which the upload can redraw and encode.
ui::Image uploadPicture(int w, int h) {
  ui::PixelBuffer pixels(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels.set(x, y, {120, 60, 30, 255});
  return ui::Image::fromPixels(std::move(pixels));
}

// One scripted reply: how long the server takes on virtual time, and then what it returns.
struct UploadAnswer {
  std::chrono::milliseconds delay{0};
  backend::CallOutcome<UploadedFile> outcome;
};

// The URI is relative. The finished item's URL is the assets server's address followed by "files/"
// and the id.
UploadedFile stored(const std::string& id) { return {.fileMetadataID = id, .fileURI = "files/" + id}; }

class LumoraImageUploadTest : public ::testing::Test {
 protected:
  // Results are collected through callbacks into the members below. The map of uploaded items is
  // handed out by reference, so entries made by the upload appear directly in `uploaded_`, and
  // tests can put entries there beforehand.
  LumoraImageUploadTest() {
    upload_ = std::make_unique<LumoraImageUpload>(
        loop_,
        LumoraImageUpload::Services{
            .uploadFile = [this](std::string jpeg) { return answer(std::move(jpeg)); },
            .assetsServer = [] { return std::string("https://assets.zorb.dev/"); },
            .photoAssetIDToLumoraImage = [this]() -> std::map<std::string, LumoraImage>& { return uploaded_; },
            .isConnected = [] { return false; },
            .saveImage = [this](const LumoraImage& i) { saved_.push_back(*i.imageURL); },
            .makeVideo = [this](const LumoraImage& i, const std::string& source) {
              videos_.push_back(*i.imageURL + " " + source);
            },
            .videoProgressUpdated = [this](const std::string& url, double p) { progress_.emplace_back(url, p); },
            .showErrorMessage = [this](const LumoraToastMessage& t) { toasts_.push_back(t.message); },
            .record = [this](std::string name, auto properties) {
              events_.push_back(name);
              // Properties are stored per event name, so a repeated event leaves only its latest
              // set.
              properties_[name] = properties;
            },
            .log = [this](std::string_view m, bool) { logged_.emplace_back(m); },
            .print = {}});
  }
  // Replies are handed out in the order in which uploads start. With none left, an upload succeeds
  // at once with the id "x".
  runtime::Task<backend::CallOutcome<UploadedFile>> answer(std::string jpeg) {
    sent_.push_back(std::move(jpeg));
    UploadAnswer a = answers_.empty() ? UploadAnswer{0ms, stored("x")} : std::move(answers_.front());
    // The reply is taken off the queue before the wait below, so an upload that starts in the
    // meantime gets the next one and not the same one again.
    if (!answers_.empty()) answers_.pop_front();
    if (a.delay > 0ms) {
      auto slept = co_await runtime::sleep(a.delay);
      // An interrupted sleep ends as a canceled call, the way a real request would report it, and
      // the scripted outcome is dropped.
      if (!slept) co_return backend::BackendError(rpc::RpcError(rpc::Code::canceled));
    }
    co_return std::move(a.outcome);
  }
  static LumoraImageUpload::Picked picked(std::string id, ui::Image image = uploadPicture(4, 3)) {
    return {std::move(id), std::move(image)};
  }
  bool logged(const std::string& line) const {
    return std::find(logged_.begin(), logged_.end(), line) != logged_.end();
  }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::deque<UploadAnswer> answers_;
  std::vector<std::string> sent_;
  std::map<std::string, LumoraImage> uploaded_;
  std::vector<std::string> saved_, videos_, toasts_, events_, logged_;
  std::vector<std::pair<std::string, double>> progress_;
  std::map<std::string, std::map<std::string, std::optional<std::string>>> properties_;
  std::unique_ptr<LumoraImageUpload> upload_;
};

TEST_F(LumoraImageUploadTest, PicturesAreRedrawnTwelveHundredFortyEightHighAsJpeg) {
  // The height is fixed and the width keeps the proportions: 40 by 30 gives 1248 * 40 / 30 = 1664,
  // 3000 by 4000 gives 936, and 7 by 3 gives 2912. Small pictures are enlarged just as large ones
  // are reduced.
  static const struct {
    int w, h, width;
  } cases[] = {{40, 30, 1664}, {3000, 4000, 936}, {7, 3, 2912}};
  for (const auto& c : cases) {
    auto jpeg = LumoraImageUpload::uploadJpeg(uploadPicture(c.w, c.h));
    ASSERT_TRUE(jpeg);
    auto decoded = ui::decodePixels(std::span(reinterpret_cast<const std::uint8_t*>(jpeg->data()), jpeg->size()));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->height, 1248);
    EXPECT_EQ(decoded->width, c.width);
  }
  // A picture made from a name and a size, not from pixels, cannot be redrawn, so there is no JPEG
  // for it.
  EXPECT_FALSE(LumoraImageUpload::uploadJpeg(ui::Image::named("asset", {10, 10})));
}

TEST_F(LumoraImageUploadTest, FailureTextsNameModerationOrAFailedUpload) {
  using F = LumoraImageUpload::Failure;
  // A timeout is decided first: the first row mentions moderation and still reads as a failed
  // upload. Otherwise moderation is recognised even when only the description names it, as in the
  // third row, where the server message is empty.
  static const struct {
    F failure;
    const char* text;
  } cases[] = {
      {{.timedOut = true, .description = "content-moderated", .properties = {}, .serverMessage = {}},
       "Image upload failed"},
      {{.timedOut = false, .description = "Failed to moderate content.", .properties = {},
        .serverMessage = "failed-content-moderation"},
       "Image moderated"},
      {{.timedOut = false, .description = "content-moderated", .properties = {}, .serverMessage = {}},
       "Image moderated"},
      {{.timedOut = false, .description = "unavailable: offline", .properties = {}, .serverMessage = "offline"},
       "Image upload failed"},
  };
  for (const auto& c : cases) EXPECT_EQ(LumoraImageUpload::failureMessage(c.failure), c.text);
}

TEST_F(LumoraImageUploadTest, ABatchUploadsSavesAndAnimatesEachNewPictureWithOneToast) {
  // An entry under this id marks the photo as uploaded before, so only three of the four pictures
  // are sent and the three answers go to p1, p2 and p3.
  uploaded_["known"] = LumoraImage{};
  answers_.push_back({100ms, stored("a")});
  answers_.push_back({200ms, backend::BackendError(rpc::RpcError(rpc::Code::unavailable, "offline"))});
  answers_.push_back({300ms, backend::BackendError(rpc::RpcError(rpc::Code::internal, "boom"))});
  upload_->bulkUploadAndAnimate({picked("p1"), picked("known"), picked("p2"), picked("p3")}, "zorb_ios_photo_library");
  EXPECT_TRUE(logged("Starting bulk upload for 4 images"));
  EXPECT_TRUE(logged("BULK - Image already exists with stableID: known"));
  // One second covers the three delays even if they were added together, 600 ms, so every upload
  // has finished by now.
  loop_.advance(1s);
  EXPECT_EQ(sent_.size(), 3u);
  EXPECT_EQ(saved_, (std::vector<std::string>{"https://assets.zorb.dev/files/a"}));
  EXPECT_EQ(videos_, (std::vector<std::string>{"https://assets.zorb.dev/files/a zorb_ios_photo_library"}));
  // Only the picture that was stored gets a video, and its progress starts at 0.4.
  EXPECT_EQ(progress_, (std::vector<std::pair<std::string, double>>{{"https://assets.zorb.dev/files/a", 0.4}}));
  ASSERT_TRUE(uploaded_.count("p1"));
  EXPECT_EQ(uploaded_["p1"].assetId, "a");
  EXPECT_EQ(uploaded_["p1"].progress, 100);
  EXPECT_EQ(properties_["lumora_video_gen_start"]["websocket_connected"], "false");
  EXPECT_EQ(properties_["image_feed_image_uploaded"]["source"], "bulk");
  // Both failures record this event, and the later one, p3 at 300 ms, is what remains. Its index
  // is the place in the whole batch counted from zero, with the skipped picture included: p1 0,
  // known 1, p2 2, p3 3.
  EXPECT_EQ(properties_["image_feed_upload_image_error"]["index"], "3");
  // Two uploads failed, but the batch speaks up only once.
  EXPECT_EQ(toasts_, (std::vector<std::string>{"Some images failed to upload"}));

  // The same photos again: nothing new is uploaded.
  upload_->bulkUploadAndAnimate({picked("p1")}, "zorb_ios_photo_library");
  loop_.advance(1s);
  // The first run left p1 in the map, so the count of sent files stays at 3.
  EXPECT_EQ(sent_.size(), 3u);
}

TEST_F(LumoraImageUploadTest, TheToastFollowsTheBatchsFirstFailure) {
  // The first failure settles the toast. A lost connection has its own text, and the later error
  // in that row adds no second toast. A picture that cannot be drawn fails first without a toast,
  // and it also keeps the next picture's failure silent. An upload past ten seconds and a reply
  // without a file URI both count as ordinary failures.
  const struct {
    const char* name;
    std::vector<LumoraImageUpload::Picked> items;
    std::vector<UploadAnswer> answers;
    std::vector<std::string> toasts;
  } cases[] = {
      {"lost connection",
       {picked("a"), picked("b")},
       {{0ms, backend::BackendError(std::string("WebSocket not connected"))},
        {10ms, backend::BackendError(std::string("other"))}},
       {"Connection lost. Some uploads may fail."}},
      {"undrawable first", {picked("bad", ui::Image::named("x", {3, 3})), picked("b")},
       {{0ms, backend::BackendError(std::string("other"))}}, {}},
      {"slower than ten seconds", {picked("slow")}, {{11s, stored("late")}}, {"Some images failed to upload"}},
      {"no file URI", {picked("nouri")}, {{0ms, UploadedFile()}}, {"Some images failed to upload"}},
      {"nothing picked", {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    toasts_.clear();
    // Ids such as "b" occur in more than one row, so the map is emptied to keep a row from
    // skipping a photo because of an earlier one.
    uploaded_.clear();
    // Replaces the whole queue, so no reply left over from the row before can reach this one. The
    // undrawable picture is never sent, which is why its row has one answer for two items.
    answers_.assign(c.answers.begin(), c.answers.end());
    upload_->bulkUploadAndAnimate(c.items, "zorb_ios_photo_library");
    // Twelve seconds pass both the ten-second limit and the slow reply at 11 s, so the empty map
    // also shows that a late success is not stored.
    loop_.advance(12s);
    EXPECT_EQ(toasts_, c.toasts);
    EXPECT_TRUE(uploaded_.empty());
  }
  EXPECT_TRUE(logged("Starting bulk upload for 0 images"));
  EXPECT_TRUE(logged("BULK - Failed to resize/compress image at index 0"));
}

}  // namespace
}  // namespace zorb::imagegen

namespace zorb::imagegen {
namespace {
using models::UploadedFile;

// Writes the calls that matter into one list, so tests can check their order across overlay,
// loading, video and errors. The picture's height and the pauses are kept apart and do not disturb
// that order.
class RecordingLightbox : public UploadLightbox {
 public:
  void showPicture(const ui::Image& p) override { pictureHeight = p.size().height; }
  void showOverlay(const std::string& text) override {
    overlay = text;
    overlayShown = true;
    calls.push_back("overlay " + text);
  }
  // The text is left as it was, so overlayText() still returns the last one shown; `overlayShown`
  // tells whether it is visible.
  void hideOverlay() override {
    overlayShown = false;
    calls.push_back("hide overlay");
  }
  std::string overlayText() const override { return overlay; }
  void loadContent(const LumoraImage& item) override { calls.push_back("load " + item.imageURL.value_or("-")); }
  void startVideoGeneration(const std::optional<std::string>& mode, const std::string& source) override {
    calls.push_back("video " + mode.value_or("default") + " " + source);
  }
  // The retry action is kept, not run, so that a test can press retry when it chooses.
  void showUploadError(const std::string& message, std::function<void()> r) override {
    calls.push_back("error " + message);
    retry = std::move(r);
  }
  void hideUploadError() override { calls.push_back("hide error"); }
  void showUploadingOverlay(const std::string& jpeg, const std::string& source,
                            const std::optional<std::string>& id) override {
    // A missing id is written as "-". The JPEG itself is not kept; the last word says only whether
    // there were any bytes.
    calls.push_back("retry " + source + " " + id.value_or("-") + (jpeg.empty() ? " empty" : " bytes"));
  }
  void pausePlayers() override { ++pauses; }

  std::string overlay;
  bool overlayShown = false;
  double pictureHeight = 0;
  std::vector<std::string> calls;
  std::function<void()> retry;
  int pauses = 0;
};

// Drives one picture at a time through the lightbox. Unlike the batch tests there is no queue of
// replies: `delay_` and `outcome_` answer each upload until a test changes them.
class LumoraSingleUploadTest : public ::testing::Test {
 protected:
  LumoraSingleUploadTest() {
    upload_ = std::make_unique<LumoraImageUpload>(
        loop_, LumoraImageUpload::Services{
                   .uploadFile = [this](std::string) { return answer(); },
                   .assetsServer = [] { return std::string("https://assets.zorb.dev/"); },
                   .photoAssetIDToLumoraImage = [this]() -> std::map<std::string, LumoraImage>& { return uploaded_; },
                   .isConnected = {}, .saveImage = {}, .makeVideo = {}, .videoProgressUpdated = {},
                   .showErrorMessage = {},
                   .record = [this](std::string name, auto) { events_.push_back(name); },
                   .log = {},
                   .print = [this](std::string_view l) { printed_.emplace_back(l); },
                   .isPresenting = [this] { return presenting_; },
                   .topmostLightbox = [this]() -> UploadLightbox* { return top_.get(); },
                   .openLightbox = [this](const LumoraImage& item, const std::string& source) {
                     opened_.push_back(item);
                     sources_.push_back(source);
                     // The test shares ownership with the upload, so it can still read the calls
                     // after the upload has finished. Each opening replaces the pointer, and
                     // `lightbox_` is the latest one.
                     lightbox_ = std::make_shared<RecordingLightbox>();
                     return lightbox_;
                   },
                   .setLightboxDisplayedImage = [this](const LumoraImage& i) { displayed_.push_back(i); }});
  }
  runtime::Task<backend::CallOutcome<UploadedFile>> answer() {
    ++uploads_;
    if (delay_ > 0ms) co_await runtime::sleep(delay_);
    // The outcome is read after the wait, so it is the value set at the time of the reply that
    // counts.
    co_return outcome_;
  }
  void start(std::optional<std::string> stableID, bool skip, std::string source) {
    // The handles are kept for the whole test. Being declared last, they are destroyed before
    // `upload_`, whose coroutines they refer to.
    handles_.push_back(runtime::spawn(loop_, upload_->uploadImage(uploadPicture(30, 20), std::move(stableID), skip,
                                                                  std::move(source))));
  }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::chrono::milliseconds delay_{100};
  backend::CallOutcome<UploadedFile> outcome_ = stored("f1");
  int uploads_ = 0;
  bool presenting_ = false;
  std::map<std::string, LumoraImage> uploaded_;
  std::vector<std::string> events_, printed_, sources_;
  std::vector<LumoraImage> opened_, displayed_;
  std::shared_ptr<RecordingLightbox> lightbox_;
  std::shared_ptr<RecordingLightbox> top_;
  std::unique_ptr<LumoraImageUpload> upload_;
  std::vector<runtime::TaskHandle<void>> handles_;
};

TEST_F(LumoraSingleUploadTest, APickedPhotoUploadsUnderItsOverlayAndStartsItsVideo) {
  start("asset-1", true, "zorb_ios_tapped_photo");
  // One millisecond lets the task start while the reply is still 99 ms away, so the checks that
  // follow see the lightbox during the upload.
  loop_.advance(1ms);
  ASSERT_TRUE(lightbox_);
  // The lightbox shows the redrawn picture, not the 20-pixel-high original.
  EXPECT_EQ(lightbox_->pictureHeight, 1248);
  // There is no URL before the upload has finished, so the item relies on its own flag to count as
  // the user's picture.
  EXPECT_FALSE(opened_[0].imageURL);
  EXPECT_EQ(opened_[0].overrideIsUserUploaded, true);
  EXPECT_EQ(lightbox_->overlay, "Uploading...");
  loop_.advance(100ms);
  // The item is loaded before its video is started, and the overlay text changes last. No mode is
  // passed, which is recorded as "default".
  EXPECT_EQ(lightbox_->calls, (std::vector<std::string>{"overlay Uploading...", "load https://assets.zorb.dev/files/f1",
                                                        "video default zorb_ios_tapped_photo",
                                                        "overlay Generating video..."}));
  ASSERT_EQ(displayed_.size(), 2u);
  EXPECT_EQ(displayed_[1].imageURL, "https://assets.zorb.dev/files/f1");
  // The uploaded item is the person's own picture, on any assets host.
  EXPECT_TRUE(displayed_[1].isUserUploaded());
  EXPECT_EQ(uploaded_.at("asset-1").assetId, "f1");
  EXPECT_EQ(events_, (std::vector<std::string>{"image_feed_image_uploaded"}));
  // The generating text takes itself away within two seconds.
  loop_.advance(2s);
  EXPECT_FALSE(lightbox_->overlayShown);

  // The same photo again opens its item; nothing is uploaded.
  start("asset-1", true, "zorb_ios_tapped_photo");
  loop_.advance(1s);
  // The finished item was stored under "asset-1", so the second start is answered from the map and
  // opens a lightbox with the URL already in place.
  EXPECT_EQ(uploads_, 1);
  EXPECT_EQ(opened_.back().imageURL, "https://assets.zorb.dev/files/f1");
  EXPECT_TRUE(printed_.back().starts_with("Presenting from cache: "));
}

TEST_F(LumoraSingleUploadTest, AReplacedOverlayTextStaysAfterTwoSeconds) {
  start(std::nullopt, false, "zorb_ios_camera");
  loop_.advance(100ms);
  // Another text replaces the upload's own before its two seconds are up. The delayed hide must
  // then leave the overlay alone, or it would remove a message that belongs to someone else.
  lightbox_->showOverlay("Making a video...");
  loop_.advance(3s);
  EXPECT_TRUE(lightbox_->overlayShown);
  EXPECT_TRUE(uploaded_.empty());  // no stable id: not remembered
}

// With the skip flag set, a screen already presented makes the upload stop before it opens or
// sends anything; it only pauses the topmost lightbox. Without the flag, the same state does not
// hold it back.
TEST_F(LumoraSingleUploadTest, WhilePresentingATappedPhotoOpensNothing) {
  presenting_ = true;
  top_ = std::make_shared<RecordingLightbox>();
  start("asset-2", true, "zorb_ios_tapped_photo");
  loop_.advance(1s);
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(uploads_, 0);
  EXPECT_EQ(top_->pauses, 1);
  start(std::nullopt, false, "zorb_ios_photo_library");  // not skipping
  loop_.advance(1s);
  EXPECT_EQ(opened_.size(), 1u);
}

TEST_F(LumoraSingleUploadTest, FailuresShowTheirTextWithARetryOfTheSameBytes) {
  // The three rows fail in different ways: a refusal by the server, a reply at 11 s that misses
  // the ten-second limit, and a reply that carries no file URI. Each has to end in the same
  // sequence with its own text.
  const struct {
    const char* name;
    std::chrono::milliseconds delay;
    backend::CallOutcome<UploadedFile> outcome;
    const char* shown;
  } cases[] = {
      {"refused by moderation", 50ms,
       backend::BackendError(rpc::RpcError(rpc::Code::permissionDenied, "failed-content-moderation")),
       "error Image moderated"},
      {"slower than ten seconds", 11s, stored("late"), "error Image upload failed"},
      {"no file URI", 0ms, UploadedFile(), "error Image upload failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    delay_ = c.delay;
    outcome_ = c.outcome;
    events_.clear();
    // Each row uses its own id, so no row can be answered from the map by mistake.
    start(std::string("asset-") + c.name, false, "zorb_ios_photo_library");
    loop_.advance(12s);
    // Checked as an assertion because the next lines index into the list. Call 0 is the uploading
    // overlay, which is hidden before the error appears.
    ASSERT_GE(lightbox_->calls.size(), 3u);
    EXPECT_EQ(lightbox_->calls[1], "hide overlay");
    EXPECT_EQ(lightbox_->calls[2], c.shown);
    EXPECT_EQ(events_, (std::vector<std::string>{"image_feed_upload_image_error"}));
    // A failed photo is not remembered, so choosing it again would upload it instead of opening an
    // item.
    EXPECT_TRUE(uploaded_.empty());
    lightbox_->retry();
    // The retry carries the original source and id and a JPEG that is not empty, so the user does
    // not have to pick the photo again.
    EXPECT_EQ(lightbox_->calls.back(), std::string("retry zorb_ios_photo_library asset-") + c.name + " bytes");
  }
}

}  // namespace
}  // namespace zorb::imagegen
