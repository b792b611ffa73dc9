#include "app/ui/kit/zorb_image_streaming_view.h"

#include <gtest/gtest.h>

#include <map>

namespace zorb::appui {
namespace {

// Pictures by address; an address it does not know fails as undecodable.
struct Loader {
  std::map<std::string, ui::Image> pictures;
  std::vector<std::string> asked;
  std::vector<ZorbImageStreamingView::LoadCompletion> pending;
  ZorbImageStreamingView::ImageLoader loader() {
    return [this](const std::string& url, ZorbImageStreamingView::LoadCompletion done) {
      asked.push_back(url);
      pending.push_back([this, url, done](std::optional<ui::Image>) {
        auto hit = pictures.find(url);
        done(hit == pictures.end() ? std::nullopt : std::optional<ui::Image>(hit->second));
      });
    };
  }
  void answer() {
    auto waiting = std::move(pending);
    pending.clear();
    for (auto& p : waiting) p(std::nullopt);
  }
};

TEST(ZorbImageStreamingViewTest, ShimmersUntilThePictureArrivesAndCoversWhatModerationWithheld) {
  Loader loader;
  loader.pictures["https://x/final.png"] = ui::Image::named("final", {40, 30});
  auto view = std::make_shared<ZorbImageStreamingView>(models::GeneratedImage{.id = "i", .progress = 0.2},
                                                       ZorbImageStreamingView::Options{}, 4.0 / 3);
  view->imageLoader = loader.loader();
  std::vector<std::string> failures;
  view->onLoadFailure = [&](const std::string& url) { failures.push_back(url); };
  EXPECT_EQ(view->sizeThatFits({320, 0}), (ui::Size{320, 240}));
  EXPECT_TRUE(view->isShimmering());

  view->update({.id = "i", .url = "https://x/broken.png", .progress = 0.6}, 4.0 / 3);
  view->update({.id = "i", .url = "https://x/final.png", .progress = 1}, 1);
  loader.answer();
  EXPECT_TRUE(failures.empty()) << "the overtaken load is dropped";
  EXPECT_TRUE(view->showsPicture());
  EXPECT_FALSE(view->isShimmering());
  EXPECT_EQ(view->sizeThatFits({320, 0}), (ui::Size{320, 320})) << "the new aspect ratio";

  view->update({.id = "i", .url = "https://x/final.png", .progress = 1}, 1);
  EXPECT_EQ(loader.asked.size(), 2u) << "an equal image loads nothing";

  view->update({.id = "i", .url = "https://x/other.png", .progress = 1}, 1);
  loader.answer();
  EXPECT_EQ(failures, std::vector<std::string>{"https://x/other.png"}) << "an undecodable picture is reported";

  view->update({.id = "i", .moderated = true}, 1);
  EXPECT_TRUE(view->showsModerationNotice());
  EXPECT_FALSE(view->isShimmering());
  EXPECT_FALSE(view->showsPicture());
}

}  // namespace
}  // namespace zorb::appui
