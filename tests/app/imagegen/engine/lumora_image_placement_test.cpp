#include "app/imagegen/engine/lumora_image_placement.h"

#include <gtest/gtest.h>

#include "platform/ui/core/image_codec.h"
#include "platform/websocket/scripted_web_socket.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
using websocket::WebSocketEvent;

std::string png(int width, int height) {
  ui::PixelBuffer pixels(width, height);
  auto bytes = ui::encodePng(pixels);
  return std::string(bytes->begin(), bytes->end());
}

class LumoraImagePlacementTest : public ::testing::Test {
 protected:
  LumoraImagePlacementTest() {
    FeedLog quiet{.log = [this](std::string_view line, telemetry::LogLevel) { logged_.emplace_back(line); },
                  .print = [](std::string_view) {}};
    client_ = std::make_unique<LumoraSpeechRecognizer>(
        loop_, sockets_.factory(),
        LumoraSpeechRecognizer::Environment{.feedURL = [] { return std::string("wss://feed.zorb.dev/ws"); },
                                            .log = quiet});
    prompts_ = std::make_unique<LumoraFeedPrompts>(
        loop_, *client_, LumoraFeedPrompts::Services{.userSettings = {}, .recordEvent = {}, .log = quiet});
    placement_ = std::make_unique<LumoraImagePlacement>(
        loop_, *prompts_, cache_,
        LumoraImagePlacement::Services{
            .recordEvent = [this](const FeedAnalyticsEvent& e) { recorded_.push_back(e); },
            .recordTimeToFirstPicture = [this](double seconds) { ttft_.push_back(seconds); },
            .countNewPicture = [this] { ++counted_; },
            .log = quiet});
    subs_.push_back(prompts_->updateImageSections.sink([this](const LumoraImageSection& s) { sections_.push_back(s); }));
    subs_.push_back(placement_->updateImages.sink([this](const LumoraImage& i) { images_.push_back(i); }));
    client_->connect();
    sockets_.latest()->deliver(WebSocketEvent::Connected{});
  }

  LumoraImageInfo info(std::int64_t order, std::optional<double> progress = std::nullopt,
                       std::optional<std::string> url = std::nullopt) {
    return LumoraImageInfo{.imageData = std::nullopt, .index = order + 10, .jobId = "j7", .sectionId = 3,
                           .order = order, .requestId = "r1", .imageURL = std::move(url), .isModerated = false,
                           .progress = progress};
  }
  const std::vector<LumoraImage>& row(const LumoraPrompt& prompt) {
    return prompts_->promptToSections().at(prompt).at(3).images;
  }
  std::size_t recordedNamed(const std::string& name) const {
    std::size_t n = 0;
    for (const auto& e : recorded_) n += e.name == name ? 1 : 0;
    return n;
  }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  websocket::ScriptedWebSockets sockets_;
  LumoraImageCache cache_;
  std::unique_ptr<LumoraSpeechRecognizer> client_;
  std::unique_ptr<LumoraFeedPrompts> prompts_;
  std::unique_ptr<LumoraImagePlacement> placement_;
  std::vector<FeedAnalyticsEvent> recorded_;
  std::vector<double> ttft_;
  std::vector<std::string> logged_;
  int counted_ = 0;
  std::vector<LumoraImageSection> sections_;
  std::vector<LumoraImage> images_;
  std::vector<runtime::Cancellable> subs_;
};

TEST_F(LumoraImagePlacementTest, OutOfOrderPicturesMakePlaceholdersThatAreRefinedInPlace) {
  auto prompt = prompts_->sendTextPrompt("harbour", "r1");
  loop_.advance(1500ms);
  placement_->receiveImage(info(2));
  ASSERT_EQ(row(prompt).size(), 3u);
  for (const auto& item : row(prompt)) EXPECT_EQ(item.stableID, "r1_2");
  EXPECT_EQ(row(prompt)[0].gridIndex, -1);
  EXPECT_EQ(row(prompt)[0].progress, 0);
  EXPECT_EQ(row(prompt)[0].aspectRatio, 2.0 / 3.0);
  EXPECT_EQ(row(prompt)[2].gridIndex, 12);
  EXPECT_EQ(row(prompt)[2].progress, 100);
  EXPECT_EQ(row(prompt)[2].imageURL, "j7_12");  // no URL: job id and grid index
  ASSERT_EQ(ttft_.size(), 1u);
  EXPECT_DOUBLE_EQ(ttft_[0], 1.5);

  // The same position three times: refined, counted once.
  placement_->receiveImage(info(0, 30.0));
  placement_->receiveImage(info(0, 70.0));
  placement_->receiveImage(info(0, std::nullopt, "https://assets.zorb.dev/p0.png"));
  EXPECT_EQ(row(prompt).size(), 3u);
  EXPECT_EQ(row(prompt)[0].stableID, "r1_2");  // a placeholder keeps its identity
  EXPECT_EQ(row(prompt)[0].imageURL, "https://assets.zorb.dev/p0.png");
  EXPECT_EQ(row(prompt)[0].progress, 100);
  EXPECT_EQ(counted_, 2);
  EXPECT_EQ(recordedNamed("image_feed_image_generation_started"), 2u);
  EXPECT_EQ(sections_.size(), 4u);
  EXPECT_EQ(images_.size(), 4u);
  EXPECT_EQ(images_.back().progress, 100);
  // A new section of the same prompt does not record the time again.
  auto other = info(0);
  other.sectionId = 4;
  placement_->receiveImage(other);
  EXPECT_EQ(ttft_.size(), 1u);
}

TEST_F(LumoraImagePlacementTest, PicturesGoToTheirRequestOrTheCurrentPromptUnlessDiscarded) {
  auto a = prompts_->sendTextPrompt("first", "r1");
  auto b = prompts_->sendTextPrompt("second", "r2");
  placement_->receiveImage(info(0));  // r1: its own prompt
  auto stray = info(0);
  stray.requestId = "unknown";
  placement_->receiveImage(stray);  // no prompt of its own: the current one
  EXPECT_EQ(row(a).size(), 1u);
  EXPECT_EQ(row(b).size(), 1u);

  prompts_->discardedPromptRequestIDs().insert("r1");
  placement_->receiveImage(info(1));
  EXPECT_EQ(row(a).size(), 1u);
  EXPECT_EQ(counted_, 2);
}

TEST_F(LumoraImagePlacementTest, NoPromptAtAllDropsThePicture) {
  placement_->receiveImage(info(0));
  EXPECT_TRUE(prompts_->promptToSections().empty());
  EXPECT_EQ(counted_, 0);
  EXPECT_TRUE(images_.empty());
}

TEST_F(LumoraImagePlacementTest, DataIsDecodedIntoTheCacheUnlessModeratedOrUndecodable) {
  auto prompt = prompts_->sendTextPrompt("harbour", "r1");
  int changed = 0;
  subs_.push_back(placement_->urlToImageChanged.sink([&](std::monostate) { ++changed; }));

  auto good = info(0);
  good.imageData = png(6, 9);
  placement_->receiveImage(good);
  auto cached = cache_.find("j7_10");
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->pixels()->width, 6);
  EXPECT_EQ(changed, 1);

  auto bad = info(1);
  bad.imageData = std::string("not a picture");
  placement_->receiveImage(bad);
  EXPECT_FALSE(cache_.find("j7_11"));
  EXPECT_EQ(row(prompt)[1].imageURL, "j7_11");  // still placed and published
  EXPECT_EQ(images_.size(), 2u);

  auto moderated = info(2, 40.0);
  moderated.imageData = png(4, 4);
  moderated.isModerated = true;
  placement_->receiveImage(moderated);
  EXPECT_FALSE(cache_.find("j7_12"));
  EXPECT_TRUE(row(prompt)[2].isModerated);
  EXPECT_EQ(row(prompt)[2].progress, 40);  // its own progress, never 100
  EXPECT_EQ(counted_, 3);
  ASSERT_EQ(recordedNamed("image_feed_image_moderated"), 1u);
  for (const auto& e : recorded_) EXPECT_FALSE(e.properties.contains("prompt")) << e.name;
  EXPECT_EQ(changed, 1);
}

TEST_F(LumoraImagePlacementTest, PositionsFarBeyondTheRowOrNegativeAreRefused) {
  auto prompt = prompts_->sendTextPrompt("harbour", "r1");
  placement_->receiveImage(info(0));
  placement_->receiveImage(info(LumoraImagePlacement::kMaxPlaceholderRun + 1));
  placement_->receiveImage(info(-1));
  EXPECT_EQ(row(prompt).size(), 1u);
  EXPECT_EQ(counted_, 1);
  std::size_t refused = 0;
  for (const auto& line : logged_) refused += line.find("refused") != std::string::npos ? 1 : 0;
  EXPECT_EQ(refused, 2u);
  // The largest run allowed still fits.
  placement_->receiveImage(info(LumoraImagePlacement::kMaxPlaceholderRun));
  EXPECT_EQ(row(prompt).size(), static_cast<std::size_t>(LumoraImagePlacement::kMaxPlaceholderRun) + 1);
}

TEST(LumoraImageCacheTest, KeepsTheMostRecentlyUsedWithinItsCount) {
  LumoraImageCache cache(2);
  cache.insert("a", ui::Image());
  cache.insert("b", ui::Image());
  EXPECT_TRUE(cache.find("a"));  // "a" is now the most recent
  cache.insert("c", ui::Image());
  EXPECT_TRUE(cache.find("a"));
  EXPECT_FALSE(cache.find("b"));
  EXPECT_EQ(cache.count(), 2u);
}

}  // namespace
}  // namespace zorb::imagegen
