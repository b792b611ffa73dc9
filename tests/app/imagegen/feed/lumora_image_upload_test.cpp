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

ui::Image picture(int w, int h) {
  ui::PixelBuffer pixels(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels.set(x, y, {120, 60, 30, 255});
  return ui::Image::fromPixels(std::move(pixels));
}

struct Answer {
  std::chrono::milliseconds delay{0};
  backend::CallOutcome<zorb_api::FileMetadata> outcome;
};

zorb_api::FileMetadata stored(const std::string& id) {
  zorb_api::FileMetadata file;
  file.set_file_metadata_id(id);
  file.set_file_uri("files/" + id);
  return file;
}

class LumoraImageUploadTest : public ::testing::Test {
 protected:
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
              properties_[name] = properties;
            },
            .log = [this](std::string_view m, bool) { logged_.emplace_back(m); },
            .print = {}});
  }
  runtime::Task<backend::CallOutcome<zorb_api::FileMetadata>> answer(std::string jpeg) {
    sent_.push_back(std::move(jpeg));
    Answer a = answers_.empty() ? Answer{0ms, stored("x")} : std::move(answers_.front());
    if (!answers_.empty()) answers_.pop_front();
    if (a.delay > 0ms) {
      auto slept = co_await runtime::sleep(a.delay);
      if (!slept) co_return backend::BackendError(rpc::RpcError(rpc::Code::canceled));
    }
    co_return std::move(a.outcome);
  }
  static LumoraImageUpload::Picked picked(std::string id, ui::Image image = picture(4, 3)) {
    return {std::move(id), std::move(image)};
  }
  bool logged(const std::string& line) const {
    return std::find(logged_.begin(), logged_.end(), line) != logged_.end();
  }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::deque<Answer> answers_;
  std::vector<std::string> sent_;
  std::map<std::string, LumoraImage> uploaded_;
  std::vector<std::string> saved_, videos_, toasts_, events_, logged_;
  std::vector<std::pair<std::string, double>> progress_;
  std::map<std::string, std::map<std::string, std::optional<std::string>>> properties_;
  std::unique_ptr<LumoraImageUpload> upload_;
};

TEST_F(LumoraImageUploadTest, PicturesAreRedrawnTwelveHundredFortyEightHighAsJpeg) {
  static const struct {
    int w, h, width;
  } cases[] = {{40, 30, 1664}, {3000, 4000, 936}, {7, 3, 2912}};
  for (const auto& c : cases) {
    auto jpeg = LumoraImageUpload::uploadJpeg(picture(c.w, c.h));
    ASSERT_TRUE(jpeg);
    auto decoded = ui::decodePixels(std::span(reinterpret_cast<const std::uint8_t*>(jpeg->data()), jpeg->size()));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->height, 1248);
    EXPECT_EQ(decoded->width, c.width);
  }
  EXPECT_FALSE(LumoraImageUpload::uploadJpeg(ui::Image::named("asset", {10, 10})));
}

TEST_F(LumoraImageUploadTest, FailureTextsNameModerationOrAFailedUpload) {
  using F = LumoraImageUpload::Failure;
  static const struct {
    F failure;
    const char* text;
  } cases[] = {
      {{.timedOut = true, .description = "content-moderated", .properties = {}}, "Image upload failed"},
      {{.timedOut = false, .description = "permissionDenied: failed-content-moderation", .properties = {}},
       "Image moderated"},
      {{.timedOut = false, .description = "content-moderated", .properties = {}}, "Image moderated"},
      {{.timedOut = false, .description = "unavailable: offline", .properties = {}}, "Image upload failed"},
  };
  for (const auto& c : cases) EXPECT_EQ(LumoraImageUpload::failureMessage(c.failure), c.text);
}

TEST_F(LumoraImageUploadTest, ABatchUploadsSavesAndAnimatesEachNewPictureWithOneToast) {
  uploaded_["known"] = LumoraImage{};
  answers_.push_back({100ms, stored("a")});
  answers_.push_back({200ms, backend::BackendError(rpc::RpcError(rpc::Code::unavailable, "offline"))});
  answers_.push_back({300ms, backend::BackendError(rpc::RpcError(rpc::Code::internal, "boom"))});
  upload_->bulkUploadAndAnimate({picked("p1"), picked("known"), picked("p2"), picked("p3")}, "zorb_ios_photo_library");
  EXPECT_TRUE(logged("Starting bulk upload for 4 images"));
  EXPECT_TRUE(logged("BULK - Image already exists with stableID: known"));
  loop_.advance(1s);
  EXPECT_EQ(sent_.size(), 3u);
  EXPECT_EQ(saved_, (std::vector<std::string>{"https://assets.zorb.dev/files/a"}));
  EXPECT_EQ(videos_, (std::vector<std::string>{"https://assets.zorb.dev/files/a zorb_ios_photo_library"}));
  EXPECT_EQ(progress_, (std::vector<std::pair<std::string, double>>{{"https://assets.zorb.dev/files/a", 0.4}}));
  ASSERT_TRUE(uploaded_.count("p1"));
  EXPECT_EQ(uploaded_["p1"].assetId, "a");
  EXPECT_EQ(uploaded_["p1"].progress, 100);
  EXPECT_EQ(properties_["lumora_video_gen_start"]["websocket_connected"], "false");
  EXPECT_EQ(properties_["image_feed_image_uploaded"]["source"], "bulk");
  EXPECT_EQ(properties_["image_feed_upload_image_error"]["index"], "3");
  EXPECT_EQ(toasts_, (std::vector<std::string>{"Some images failed to upload"}));

  // The same photos again: nothing new is uploaded.
  upload_->bulkUploadAndAnimate({picked("p1")}, "zorb_ios_photo_library");
  loop_.advance(1s);
  EXPECT_EQ(sent_.size(), 3u);
}

TEST_F(LumoraImageUploadTest, TheToastFollowsTheBatchsFirstFailure) {
  const struct {
    const char* name;
    std::vector<LumoraImageUpload::Picked> items;
    std::vector<Answer> answers;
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
      {"no file URI", {picked("nouri")}, {{0ms, zorb_api::FileMetadata()}}, {"Some images failed to upload"}},
      {"nothing picked", {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    toasts_.clear();
    uploaded_.clear();
    answers_.assign(c.answers.begin(), c.answers.end());
    upload_->bulkUploadAndAnimate(c.items, "zorb_ios_photo_library");
    loop_.advance(12s);
    EXPECT_EQ(toasts_, c.toasts);
    EXPECT_TRUE(uploaded_.empty());
  }
  EXPECT_TRUE(logged("Starting bulk upload for 0 images"));
  EXPECT_TRUE(logged("BULK - Failed to resize/compress image at index 0"));
}

}  // namespace
}  // namespace zorb::imagegen
