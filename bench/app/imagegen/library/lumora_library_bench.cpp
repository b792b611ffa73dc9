// One scroll event of the saved-media library with 1,000 and with 10,000
// saved posts: only the window around the viewport is built, so the two
// should cost about the same (the goal: 10,000 at most 1.5 times 1,000).
// "tiles_made" counts tiles created after the warm-up scroll: it stays 0.
#include <benchmark/benchmark.h>

#include "app/imagegen/library/lumora_library_view.h"
#include "platform/ui/views/window.h"

namespace {

using namespace zorb;

void BM_LibraryScrollEvent(benchmark::State& state) {
  ui::ManualTimeline clock;
  auto window = ui::Window::make({390, 844}, {47, 0, 34, 0}, clock);
  std::vector<imagegen::LumoraPost> saved;
  for (int i = 0; i < state.range(0); ++i) {
    imagegen::LumoraPost post;
    post.image.imageURL = "https://assets.zorb.dev/i/" + std::to_string(i) + ".png";
    post.image.jobId = "job-" + std::to_string(i);
    saved.push_back(std::move(post));
  }
  auto library = std::make_shared<imagegen::LumoraLibraryView>(imagegen::LumoraLibraryView::Services{
      .timeline = &clock,
      .savedPosts = [&]() -> const std::vector<imagegen::LumoraPost>& { return saved; },
      .loadMoreSavedPosts = [](std::function<void()> done) { done(); }});
  library->setFrame(window->bounds());
  window->addSubview(library);
  window->layoutIfNeeded();
  // Warm-up: one screen down and back fills the pool.
  const double span = 4000;
  for (double y = 0; y <= span; y += 40) library->scrollView()->setContentOffset({0, y});
  for (double y = span; y >= 0; y -= 40) library->scrollView()->setContentOffset({0, y});
  const std::size_t made = library->tilesCreated();
  double y = 0;
  double step = 40;
  for (auto _ : state) {
    y += step;
    if (y > span || y < 0) {
      step = -step;
      y += 2 * step;
    }
    library->scrollView()->setContentOffset({0, y});
  }
  state.counters["tiles_made"] = static_cast<double>(library->tilesCreated() - made);
  state.counters["visible"] = static_cast<double>(library->visibleViews().size());
}
BENCHMARK(BM_LibraryScrollEvent)->Arg(1000)->Arg(10000);

}  // namespace
BENCHMARK_MAIN();
