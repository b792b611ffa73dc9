/*
 * Builds sample feeds in memory and turns them into nodes, one function for each state of the
 * screen. initialFeed and promptsFeed fill a GalleryFeed through items, which also notes under
 * each picture address the prompt and index it stands for. render looks those notes up to ask the
 * caller's picture maker for images, adds the strip's thumbnails and calls lumoraFeedScreenView.
 * Each screen function differs only in the feed, indicators, strip look and width it passes to
 * render.
 */
#include "app/imagegen/feed/feed_screens.h"

#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "app/imagegen/feed/lumora_feed_screen_view.h"

namespace zorb::imagegen {

namespace {

// A feed engine with nothing in it: the gallery's sections need no requests.
class EmptyEngine final : public FeedEngine {
 public:
  const std::map<std::string, LumoraPrompt>& requestIDToPrompt() const override { return requests_; }
  std::set<std::string>& discardedPromptRequestIDs() override { return discarded_; }
  // The value is dropped, and lastPrompt answers nullopt whatever was set.
  void setLastPrompt(const std::optional<LumoraPrompt>&) override {}
  std::optional<LumoraPrompt> lastPrompt() const override { return std::nullopt; }
  void sendSettingsUpdate() override {}
  std::map<std::string, LumoraImage>& photoAssetIDToLumoraImage() override { return items_; }
  const std::vector<LumoraPost>& savedPosts() const override { return posts_; }
  std::string assetsServer() const override { return {}; }

 private:
  // The accessors return references, so even these empty containers have to be members that live
  // as long as the engine.
  std::map<std::string, LumoraPrompt> requests_;
  std::set<std::string> discarded_;
  std::map<std::string, LumoraImage> items_;
  std::vector<LumoraPost> posts_;
};

// Sections built on a loop of their own that the gallery never runs.
struct GalleryFeed {
  // The order of these members matters: loop is built from clock, and sections from loop and
  // engine. Destruction runs in reverse, so sections goes before the objects it was given.
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  EmptyEngine engine;
  LumoraFeedSections sections{loop, engine, LumoraFeedSections::Host{}};
  // What each tile's picture shows, by its address.
  std::map<std::string, std::pair<std::string, int>> promptOfPicture;
};

// The prompts of the public pictures the initial feed opens with.
const char* const kPublicPrompts[] = {
    "a red fox in a snowy forest at dawn",      "a sailing boat on a calm blue sea",
    "a castle on a mountain at sunset",         "hot air balloons over green hills",
    "a cozy cabin in the woods at night",       "a neon city street at night",
    "a purple flower garden in the morning",    "a robot walking in the desert",
    "birds over the ocean at sunset",           "a white cat under the moon",
    "a lone tree on a hill in golden light",    "a lighthouse by the sea at dusk",
};

// Photos a person's camera roll might hold.
const char* const kRollPrompts[] = {"a beach holiday by the sea", "a cat at home", "a city street",
                                    "a mountain hike",           "a flower garden", "a sunset over the lake"};

LumoraPrompt prompt(std::string id, std::string text) {
  LumoraPrompt p;
  p.localID = std::move(id);
  p.prompt = std::move(text);
  return p;
}

std::vector<LumoraImage> items(GalleryFeed& feed, const std::string& prefix, const std::string& prompt, int count,
                               double progress = 100) {
  std::vector<LumoraImage> out;
  for (int i = 0; i < count; ++i) {
    LumoraImage item;
    // The address is the key into promptOfPicture, so prefixes must differ within one feed; with
    // equal ones the later call would overwrite the earlier entries.
    item.imageURL = "https://img.zorb.dev/" + prefix + std::to_string(i) + ".jpg";
    const std::size_t publicCount = std::size(kPublicPrompts);
    // An empty prompt means the public prompts are taken in turn, starting again after the
    // twelfth: index 12 would get the first one. With a prompt given, the items share it and
    // differ by index alone.
    feed.promptOfPicture[*item.imageURL] = {prompt.empty() ? kPublicPrompts[i % publicCount] : prompt, i};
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
  // This flag is the section's own. The row made by addImageSection below is not truncated, so it
  // takes a tile for each of the 12 items.
  section->isTruncated = true;
  section->topCornerRadius = 32;
  // feed->sections serves here as the tile source, so the row's tiles come from the same feed that
  // the section is then appended to.
  section->addImageSection(LumoraImageSection{0, items(*feed, "public", "", 12), section->prompt}, feed->sections);
  feed->sections.appendSection(section);
  return feed;
}

// Six photos use each of the roll prompts once.
const FeedStripLook kFullStrip{.kind = FeedStripLook::Kind::grid, .collapsed = false, .photos = 6, .limited = false};

// strip is taken by value because the thumbnails are added to this copy, which leaves the shared
// kFullStrip unchanged.
ui::Node render(const std::shared_ptr<GalleryFeed>& feed, LumoraInitialFeed::Indicators indicators,
                FeedStripLook strip, const SamplePictures& pictures, bool narrow = false) {
  FeedScreenPictures shown;
  if (pictures) {
    // The closure holds the feed by shared pointer, so promptOfPicture stays alive for as long as
    // the closure is kept, even after render has returned.
    shown.picture = [feed, pictures](const LumoraImage& item) -> std::optional<ui::Image> {
      // An item without an address and one with an unknown address both end at end() and yield no
      // picture.
      auto it = item.imageURL ? feed->promptOfPicture.find(*item.imageURL) : feed->promptOfPicture.end();
      if (it == feed->promptOfPicture.end()) return std::nullopt;
      return pictures(it->second.first, it->second.second, 400, 600);
    };
    for (int k = 0; k < strip.photos; ++k) {
      // The index wraps around the roll prompts, so a strip with more photos than prompts repeats
      // the words but passes a new k.
      strip.thumbnails.push_back(pictures(kRollPrompts[k % std::size(kRollPrompts)], k, 240, 240));
    }
  }
  return lumoraFeedScreenView(feed->sections, indicators, strip, narrow, shown);
}

// Goes through applyPrompt and then applyImageSection for each of its three prompts, where
// initialFeed assembles its section by hand.
std::shared_ptr<GalleryFeed> promptsFeed() {
  auto feed = std::make_shared<GalleryFeed>();
  auto& sections = feed->sections;
  const auto first = prompt("p1", "a lighthouse at dusk, oil painting");
  sections.applyPrompt(first);
  sections.applyImageSection(LumoraImageSection{1, items(*feed, "lighthouse", first.prompt, 6), first});
  const auto second = prompt("p2", "a red fox asleep in fresh snow under pine trees, soft morning light");
  sections.applyPrompt(second);
  auto foxes = items(*feed, "fox", second.prompt, 5);
  // Set before the section is built, since the section gets its own copy of the items. The other
  // four foxes stay unmoderated.
  foxes[2].isModerated = true;
  sections.applyImageSection(LumoraImageSection{1, foxes, second});
  const auto third = prompt("p3", "a tiny robot watering a bonsai");
  sections.applyPrompt(third);
  // All three start at progress 40 and the first is then raised to 100, which gives one finished
  // tile beside two still in progress.
  auto streaming = items(*feed, "robot", third.prompt, 3, 40);
  streaming[0].progress = 100;
  sections.applyImageSection(LumoraImageSection{1, streaming, third});
  return feed;
}

}  // namespace

// The feed has no sections, so pictures matters only for the strip's thumbnails.
ui::Node feedLoadingScreen(const SamplePictures& pictures) {
  return render(std::make_shared<GalleryFeed>(), {.spinnerRunning = true, .errorAlpha = 0, .errorAnimation = 0},
                kFullStrip, pictures);
}

// The opposite of the loading state: the spinner is stopped and the error is fully opaque, again
// over a feed without sections.
ui::Node feedFailedScreen(const SamplePictures& pictures) {
  return render(std::make_shared<GalleryFeed>(), {.spinnerRunning = false, .errorAlpha = 1, .errorAnimation = 0},
                kFullStrip, pictures);
}

ui::Node feedInitialScreen(const SamplePictures& pictures) { return render(initialFeed(), {}, kFullStrip, pictures); }

ui::Node feedPromptsScreen(const SamplePictures& pictures) { return render(promptsFeed(), {}, kFullStrip, pictures); }

// Same feed and strip as feedInitialScreen, so a difference between the two comes from the narrow
// flag alone.
ui::Node feedNarrowScreen(const SamplePictures& pictures) { return render(initialFeed(), {}, kFullStrip, pictures, /*narrow=*/true); }

ui::Node feedGateTallScreen(const SamplePictures& pictures) {
  return render(initialFeed(), {}, {.kind = FeedStripLook::Kind::photoGridGate, .collapsed = false}, pictures);
}

// Differs from feedGateTallScreen only in the collapsed flag.
ui::Node feedGateCollapsedScreen(const SamplePictures& pictures) {
  return render(initialFeed(), {}, {.kind = FeedStripLook::Kind::photoGridGate, .collapsed = true}, pictures);
}

ui::Node feedGateMinimalScreen(const SamplePictures& pictures) { return render(initialFeed(), {}, {.kind = FeedStripLook::Kind::minimalGate}, pictures); }

ui::Node feedDeniedScreen(const SamplePictures& pictures) { return render(initialFeed(), {}, {.kind = FeedStripLook::Kind::deniedFallback}, pictures); }

// Two photos take the first two roll prompts, the beach and the cat.
ui::Node feedStripLimitedScreen(const SamplePictures& pictures) {
  return render(initialFeed(), {}, {.kind = FeedStripLook::Kind::grid, .collapsed = false, .photos = 2, .limited = true}, pictures);
}

ui::Node feedStripFullScreen(const SamplePictures& pictures) {
  return render(initialFeed(), {}, {.kind = FeedStripLook::Kind::grid, .collapsed = false, .photos = 5, .limited = false}, pictures);
}

// Each entry captures pictures by value, because its function may run after the caller's argument
// is gone. The feed is built anew on each run, so one rendering does not affect the next.
std::vector<ui::SampleScreen> feedSampleScreens(const SamplePictures& pictures) {
  return {
      {"feed-loading", [pictures] { return imagegen::feedLoadingScreen(pictures); },
       "the feed loading, which passes as it shows on loopback"},
      {"feed-failed", [pictures] { return imagegen::feedFailedScreen(pictures); },
       "the development feed fails only a prompt carrying \"[fault:error:CODE]\", which the feed would show as the person's own words"},
      {"feed-initial", [pictures] { return imagegen::feedInitialScreen(pictures); },
       "the feed over fixed sample pictures"},
      {"feed-prompts", [pictures] { return imagegen::feedPromptsScreen(pictures); },
       "prompts streaming with placeholders, a moment that passes"},
      {"feed-narrow", [pictures] { return imagegen::feedNarrowScreen(pictures); },
       "the feed's narrow content at every width"},
      {"feed-strip-full", [pictures] { return imagegen::feedStripFullScreen(pictures); },
       "the photo strip over fixed sample photos"},
  };
}

}  // namespace zorb::imagegen
