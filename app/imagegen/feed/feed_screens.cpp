#include "app/imagegen/feed/feed_screens.h"

#include <memory>

#include "app/imagegen/feed/lumora_feed_screen_view.h"

namespace zorb::imagegen {

namespace {

// A feed engine with nothing in it: the gallery's sections need no requests.
class EmptyEngine final : public FeedEngine {
 public:
  const std::map<std::string, LumoraPrompt>& requestIDToPrompt() const override { return requests_; }
  std::set<std::string>& discardedPromptRequestIDs() override { return discarded_; }
  void setLastPrompt(const std::optional<LumoraPrompt>&) override {}
  std::optional<LumoraPrompt> lastPrompt() const override { return std::nullopt; }
  void sendSettingsUpdate() override {}
  std::map<std::string, LumoraImage>& photoAssetIDToLumoraImage() override { return items_; }
  const std::vector<LumoraPost>& savedPosts() const override { return posts_; }
  std::string assetsServer() const override { return {}; }

 private:
  std::map<std::string, LumoraPrompt> requests_;
  std::set<std::string> discarded_;
  std::map<std::string, LumoraImage> items_;
  std::vector<LumoraPost> posts_;
};

// Sections built on a loop of their own that the gallery never runs.
struct GalleryFeed {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  EmptyEngine engine;
  LumoraFeedSections sections{loop, engine, LumoraFeedSections::Host{}};
};

LumoraPrompt prompt(std::string id, std::string text) {
  LumoraPrompt p;
  p.localID = std::move(id);
  p.prompt = std::move(text);
  return p;
}

std::vector<LumoraImage> items(const std::string& prefix, int count, double progress = 100) {
  std::vector<LumoraImage> out;
  for (int i = 0; i < count; ++i) {
    LumoraImage item;
    item.imageURL = "https://img.zorb.dev/" + prefix + std::to_string(i) + ".jpg";
    item.progress = progress;
    item.gridIndex = i;
    out.push_back(item);
  }
  return out;
}

std::shared_ptr<GalleryFeed> initialFeed() {
  auto feed = std::make_shared<GalleryFeed>();
  auto section = std::make_shared<FeedPromptSection>(prompt("initial", ""), false);
  section->isInitialFeed = true;
  section->isTruncated = true;
  section->topCornerRadius = 32;
  section->addImageSection(LumoraImageSection{0, items("public", 12), section->prompt}, feed->sections);
  feed->sections.appendSection(section);
  return feed;
}

const FeedStripLook kFullStrip{.kind = FeedStripLook::Kind::grid, .collapsed = false, .photos = 6, .limited = false};

ui::Node render(const std::shared_ptr<GalleryFeed>& feed, LumoraInitialFeed::Indicators indicators,
                FeedStripLook strip, bool narrow = false) {
  return lumoraFeedScreenView(feed->sections, indicators, strip, narrow);
}

std::shared_ptr<GalleryFeed> promptsFeed() {
  auto feed = std::make_shared<GalleryFeed>();
  auto& sections = feed->sections;
  const auto first = prompt("p1", "a lighthouse at dusk, oil painting");
  sections.applyPrompt(first);
  sections.applyImageSection(LumoraImageSection{1, items("lighthouse", 6), first});
  const auto second = prompt("p2", "a red fox asleep in fresh snow under pine trees, soft morning light");
  sections.applyPrompt(second);
  auto foxes = items("fox", 5);
  foxes[2].isModerated = true;
  sections.applyImageSection(LumoraImageSection{1, foxes, second});
  const auto third = prompt("p3", "a tiny robot watering a bonsai");
  sections.applyPrompt(third);
  auto streaming = items("robot", 3, 40);
  streaming[0].progress = 100;
  sections.applyImageSection(LumoraImageSection{1, streaming, third});
  return feed;
}

}  // namespace

ui::Node feedLoadingScreen() {
  return render(std::make_shared<GalleryFeed>(), {.spinnerRunning = true, .errorAlpha = 0, .errorAnimation = 0},
                kFullStrip);
}

ui::Node feedFailedScreen() {
  return render(std::make_shared<GalleryFeed>(), {.spinnerRunning = false, .errorAlpha = 1, .errorAnimation = 0},
                kFullStrip);
}

ui::Node feedInitialScreen() { return render(initialFeed(), {}, kFullStrip); }

ui::Node feedPromptsScreen() { return render(promptsFeed(), {}, kFullStrip); }

ui::Node feedNarrowScreen() { return render(initialFeed(), {}, kFullStrip, /*narrow=*/true); }

ui::Node feedGateTallScreen() {
  return render(initialFeed(), {}, {.kind = FeedStripLook::Kind::photoGridGate, .collapsed = false});
}

ui::Node feedGateCollapsedScreen() {
  return render(initialFeed(), {}, {.kind = FeedStripLook::Kind::photoGridGate, .collapsed = true});
}

ui::Node feedGateMinimalScreen() { return render(initialFeed(), {}, {.kind = FeedStripLook::Kind::minimalGate}); }

ui::Node feedDeniedScreen() { return render(initialFeed(), {}, {.kind = FeedStripLook::Kind::deniedFallback}); }

ui::Node feedStripLimitedScreen() {
  return render(initialFeed(), {}, {.kind = FeedStripLook::Kind::grid, .collapsed = false, .photos = 2, .limited = true});
}

ui::Node feedStripFullScreen() {
  return render(initialFeed(), {}, {.kind = FeedStripLook::Kind::grid, .collapsed = false, .photos = 5, .limited = false});
}

}  // namespace zorb::imagegen
