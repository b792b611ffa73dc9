// Applying a prompt's image section to the feed while many prompt sections
// are on screen: a new prompt with its row of four pictures, applied over a
// feed of 200 prompt sections against over a feed of 20. Goal:
// "tenfold_over_base" at most 12.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/imagegen/feed/lumora_feed_sections.h"

namespace {

using namespace zorb;
using namespace zorb::imagegen;
using Steady = std::chrono::steady_clock;

class PlainEngine final : public FeedEngine {
 public:
  const std::map<std::string, LumoraPrompt>& requestIDToPrompt() const override { return requests_; }
  std::set<std::string>& discardedPromptRequestIDs() override { return discarded_; }
  void setLastPrompt(const std::optional<LumoraPrompt>& prompt) override { last_ = prompt; }
  std::optional<LumoraPrompt> lastPrompt() const override { return last_; }
  void sendSettingsUpdate() override {}
  std::map<std::string, LumoraImage>& photoAssetIDToLumoraImage() override { return items_; }
  const std::vector<LumoraPost>& savedPosts() const override { return posts_; }
  std::string assetsServer() const override { return "https://assets.zorb.dev/"; }

 private:
  std::map<std::string, LumoraPrompt> requests_;
  std::set<std::string> discarded_;
  std::optional<LumoraPrompt> last_;
  std::map<std::string, LumoraImage> items_;
  std::vector<LumoraPost> posts_;
};

LumoraPrompt prompt(int n) {
  LumoraPrompt p;
  p.localID = "prompt-" + std::to_string(n);
  p.prompt = "a lighthouse at dusk, number " + std::to_string(n);
  return p;
}

LumoraImageSection row(const LumoraPrompt& p, int n) {
  LumoraImageSection section{.id = 1, .images = {}, .prompt = p};
  for (int i = 0; i < 4; ++i) {
    LumoraImage item;
    item.imageURL = "https://img.zorb.dev/" + std::to_string(n) + "-" + std::to_string(i) + ".jpg";
    item.progress = 100;
    item.gridIndex = i;
    item.prompt = p;
    section.images.push_back(item);
  }
  return section;
}

// A feed with `count` prompt sections of four pictures each.
struct Feed {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  PlainEngine engine;
  LumoraFeedSections sections{loop, engine, LumoraFeedSections::Host{}};
  int next = 0;

  explicit Feed(int count) {
    for (; next < count; ++next) {
      const auto p = prompt(next);
      sections.applyPrompt(p);
      sections.applyImageSection(row(p, next));
    }
  }
  // Seconds to apply one new prompt's image section (its prompt already
  // placed, as the engine sends them).
  double applySeconds() {
    const auto p = prompt(next);
    sections.applyPrompt(p);
    const auto section = row(p, next++);
    const auto start = Steady::now();
    sections.applyImageSection(section);
    return std::chrono::duration<double>(Steady::now() - start).count();
  }
};

void BM_ImageSectionWithTenTimesThePromptSections(benchmark::State& state) {
  Feed base(20);
  Feed tenfold(200);
  double small = 0;
  double large = 0;
  for (auto _ : state) {
    small += base.applySeconds();
    large += tenfold.applySeconds();
  }
  state.counters["tenfold_over_base"] = large / small;
  state.counters["base_us"] = small * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ImageSectionWithTenTimesThePromptSections)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
BENCHMARK_MAIN();
