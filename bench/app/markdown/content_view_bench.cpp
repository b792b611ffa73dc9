// The reply content view's costs, both ratios from one run (components are
// rendered by the pipeline before any timing):
//  - a fresh view given a 30 KB mixed reply (update, measure, layout)
//    beside the same for its first tenth: counter "fresh_ratio", expected
//    at most 12;
//  - one streamed update (a few words more in the last paragraph, then
//    measure and layout) near the full length beside near the first tenth:
//    counter "stream_ratio", expected at most 2, since blocks before the
//    change are neither updated, measured nor laid out again. Here layout is
//    the content view's own pass plus that of the blocks it changed; the
//    UI layer's layout pass also visits every view of the tree to find the
//    ones marked (a walk, no layout), and "stream_ratio_with_walk" counts
//    that visit too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/markdown/components/content_loader.h"
#include "app/markdown/content/markdown_content_view.h"
#include "tests/app/markdown/content/test_markdown_services.h"

namespace zorb::markdown {
namespace {

constexpr std::string_view kSection = R"(## Section heading

Some **bold** text, some *italic* text, a [link](https://example.com/page) and `inline code`,
in a sentence that goes on for a while so that paragraphs have a realistic length for a model reply.

1. First item with some words
2. Second item with `code`
   - nested bullet one
   - nested bullet two

> A quoted remark with *emphasis*, as a source put it.

| Name | Value | Notes |
|------|------:|-------|
| alpha | 1 | first |
| beta | 2 | second |

```python
def f(x):
    return x * 2
```

A closing paragraph that wraps over a few lines of the transcript, with a few more words in it.

)";

std::string replyOfSize(std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += kSection;
  return text;
}

ComponentList rendered(const std::string& text) {
  RendererServices services;
  services.gate = [](std::string_view) { return false; };
  return ContentLoader::render(text, false, RendererConfiguration::shared(), false, services);
}

// The components of a reply of `bytes`, cut after its last text block.
ComponentList replyComponents(std::size_t bytes) {
  ComponentList list = rendered(replyOfSize(bytes));
  while (!list.empty() && !std::holds_alternative<component::Text>(list.back().content)) list.pop_back();
  return list;
}

ComponentList withMoreWords(ComponentList list, const std::string& words) {
  ui::AttributedString text = std::get<component::Text>(list.back().content).text();
  text.append(ui::AttributedString(words, text.attributes(text.length() - 1)));
  list.mutableItems().back().content = component::Text(std::move(text));
  return list;
}

constexpr double kWidth = 358;

double freshSeconds(const ComponentList& list) {
  const auto start = std::chrono::steady_clock::now();
  auto view = std::make_shared<MarkdownContentView>(std::make_shared<MarkdownContentViewModel>(testing::testMarkdownServices()));
  view->update(list, false);
  const ui::Size size = view->sizeThatFits({kWidth, 0});
  view->setFrame({0, 0, kWidth, size.height});
  view->layoutIfNeeded();
  benchmark::DoNotOptimize(size);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A view showing `list`, ready for streamed updates.
struct Streaming {
  std::shared_ptr<MarkdownContentView> view =
      std::make_shared<MarkdownContentView>(std::make_shared<MarkdownContentViewModel>(testing::testMarkdownServices()));
  ComponentList plain, longer;
  bool flip = false;

  explicit Streaming(const ComponentList& list) : plain(list), longer(withMoreWords(list, " and a few more words")) {
    view->update(plain, false);
    view->setFrame({0, 0, kWidth, view->sizeThatFits({kWidth, 0}).height});
    view->layoutIfNeeded();
  }
  // One update, measured and laid out; `walk` lays out through the UI
  // layer's pass over the whole tree.
  double step(bool walk = false) {
    const auto start = std::chrono::steady_clock::now();
    flip = !flip;
    view->update(flip ? longer : plain, true);
    const ui::Size size = view->sizeThatFits({kWidth, 0});
    view->setFrame({0, 0, kWidth, size.height});
    if (walk) {
      view->layoutIfNeeded();
    } else {
      view->layoutSubviews();
      for (const auto& block : view->componentViews()) {
        if (block && block->needsLayout()) block->layoutSubviews();
      }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

const ComponentList& fullReply() {
  static const ComponentList list = replyComponents(30 * 1024);
  return list;
}
const ComponentList& tenthReply() {
  static const ComponentList list = replyComponents(3 * 1024);
  return list;
}

void BM_FreshView(benchmark::State& state) {
  const ComponentList& list = state.range(0) ? fullReply() : tenthReply();
  for (auto _ : state) state.SetIterationTime(freshSeconds(list));
  state.counters["components"] = static_cast<double>(list.size());
}
BENCHMARK(BM_FreshView)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_StreamedUpdate(benchmark::State& state) {
  Streaming streaming(state.range(0) ? fullReply() : tenthReply());
  for (auto _ : state) state.SetIterationTime(streaming.step());
}
BENCHMARK(BM_StreamedUpdate)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Both ratios from interleaved samples of the same run.
void BM_Ratios(benchmark::State& state) {
  Streaming fullStream(fullReply());
  Streaming tenthStream(tenthReply());
  std::vector<double> freshFull, freshTenth, streamFull, streamTenth, walkFull, walkTenth;
  for (auto _ : state) {
    freshFull.push_back(freshSeconds(fullReply()));
    freshTenth.push_back(freshSeconds(tenthReply()));
    for (int i = 0; i < 10; ++i) {
      streamFull.push_back(fullStream.step());
      streamTenth.push_back(tenthStream.step());
      walkFull.push_back(fullStream.step(true));
      walkTenth.push_back(tenthStream.step(true));
    }
  }
  state.counters["fresh_ratio"] = median(freshFull) / median(freshTenth);
  state.counters["stream_ratio"] = median(streamFull) / median(streamTenth);
  state.counters["stream_ratio_with_walk"] = median(walkFull) / median(walkTenth);
  state.counters["stream_full_us"] = median(streamFull) * 1e6;
  state.counters["stream_tenth_us"] = median(streamTenth) * 1e6;
  state.counters["full_components"] = static_cast<double>(fullReply().size());
  state.counters["tenth_components"] = static_cast<double>(tenthReply().size());
}
BENCHMARK(BM_Ratios)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::markdown

BENCHMARK_MAIN();
