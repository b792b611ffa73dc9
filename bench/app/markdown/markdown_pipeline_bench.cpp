// The markdown pipeline's costs, each beside what it is compared with in the
// same run:
//  - a 30 KB reply through the whole pipeline (preprocess, parse, render,
//    merge, flatten) beside cmark-gfm's parse of the same text alone;
//  - the same over the markdown documents installed on this machine
//    (package documentation under /usr/share/doc: READMEs, changelogs, API
//    pages), read when the benchmark runs: the median and 90th percentile of
//    the per-document ratio;
//  - the preprocessor alone over growing prefixes (10 KB to 1 MB) of the
//    largest of those documents: its cost per byte should not grow;
//  - streamed updates early and late in a reply of about 20,000 tokens,
//    through the content loader as the transcript uses it (one update per
//    token, the same message id): compare the two to see whether an update
//    grows with the reply; once with every update's text made up front and
//    once with the text just written, as the transcript receives it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/markdown/components/content_loader.h"
#include "app/markdown/markdown_preprocessor.h"
#include "platform/markdown/markup.h"

namespace zorb::markdown {
namespace {

// One section of a typical reply: prose with inline styling, a list, a
// table, code, inline and display mathematics and citations.
constexpr std::string_view kSection = R"(## Section heading

Some **bold** text, some *italic* text, a [link](https://example.com/page) and `inline code`,
with a legacy citation [x3] and inline mathematics $a^2 + b^2 = c^2$ in the middle of a sentence
that goes on for a while so that paragraphs have a realistic length for a model reply.

1. First item with some words
2. Second item with `code`
   - nested bullet one
   - nested bullet two

| Name | Value | Notes |
|------|------:|-------|
| alpha | 1 | first |
| beta | 2 | second |

```python
def f(x):
    return x * 2
```

$$
\int_0^1 x^2 \, dx = \frac{1}{3}
$$

)";

std::string replyOfSize(std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += kSection;
  return text;
}

RendererServices services() {
  RendererServices s;
  s.gate = [](std::string_view) { return true; };
  // Formulas come from the typesetter's cache in a streamed reply; a cached
  // image stands in for it here so the measure is the pipeline's own work.
  static const Result<SVG> svg = SVG::parse(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"1ex\" "
      "height=\"1ex\" viewBox=\"0 0 10 10\"><defs><path id=\"g\" d=\"M0 0L10 10\"/></defs><use xlink:href=\"#g\"/></svg>",
      72, 0.08);
  s.typesetter.inlineSVG = [](const std::string&, double) { return svg; };
  s.typesetter.displayImage = [](const std::string&) -> Result<ui::Image> { return ui::Image::named("f", {4, 4}); };
  return s;
}

ComponentList wholePipeline(const std::string& text, const RendererServices& s) {
  return ContentLoader::render(text, false, RendererConfiguration::shared(), false, s);
}

// The markdown documents of the installed packages, in path order.
const std::vector<std::string>& realDocuments() {
  static const std::vector<std::string> documents = [] {
    std::vector<std::filesystem::path> paths;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/doc", error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      const auto extension = it->path().extension();
      if (it->is_regular_file(error) && (extension == ".md" || extension == ".markdown")) paths.push_back(it->path());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> texts;
    for (const auto& path : paths) {
      std::ifstream in(path, std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      if (!s.str().empty()) texts.push_back(s.str());
    }
    return texts;
  }();
  return documents;
}

// Seconds per call of `a` and of `b`: the best of five batches of each,
// each batch long enough (some 2 ms) to be measured, taken in turns so that
// both run in the same state of the process. Both run once first: in a
// fresh process the allocator makes the first parses many times slower.
template <class A, class B>
std::pair<double, double> secondsPerCallEach(A a, B b) {
  using Clock = std::chrono::steady_clock;
  auto time = [](auto& work, int n) {
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i) work();
    return std::chrono::duration<double>(Clock::now() - start).count() / n;
  };
  auto calls = [](double once) { return std::max(1, static_cast<int>(0.002 / std::max(once, 1e-9))); };
  const int na = calls(time(a, 1)), nb = calls(time(b, 1));
  double bestA = time(a, na), bestB = time(b, nb);
  for (int round = 0; round < 4; ++round) {
    bestA = std::min(bestA, time(a, na));
    bestB = std::min(bestB, time(b, nb));
  }
  return {bestA, bestB};
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// --- A synthetic 30 KB reply ---------------------------------------------------

void BM_CmarkParseOnly30KB(benchmark::State& state) {
  const std::string text = replyOfSize(30 * 1024);
  // In a fresh process the allocator makes the first parses many times
  // slower; the app parses in a process that has rendered before.
  benchmark::DoNotOptimize(wholePipeline(text, services()));
  for (auto _ : state) benchmark::DoNotOptimize(markup::parseDocument(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CmarkParseOnly30KB)->Unit(benchmark::kMillisecond);

void BM_PreprocessOnly30KB(benchmark::State& state) {
  const std::string text = replyOfSize(30 * 1024);
  const FeatureGate gate = [](std::string_view) { return true; };
  for (auto _ : state) benchmark::DoNotOptimize(ContentLoader::prepareText(text, false, gate));
}
BENCHMARK(BM_PreprocessOnly30KB)->Unit(benchmark::kMillisecond);

void BM_WholePipeline30KB(benchmark::State& state) {
  const std::string text = replyOfSize(30 * 1024);
  const RendererServices s = services();
  for (auto _ : state) benchmark::DoNotOptimize(wholePipeline(text, s));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WholePipeline30KB)->Unit(benchmark::kMillisecond);

// The two above as one ratio, measured side by side.
void BM_WholePipelineOverParse30KB(benchmark::State& state) {
  const std::string text = replyOfSize(30 * 1024);
  const RendererServices s = services();
  double parse = 0, pipeline = 0;
  for (auto _ : state) {
    std::tie(parse, pipeline) =
        secondsPerCallEach([&] { benchmark::DoNotOptimize(markup::parseDocument(text)); },
                           [&] { benchmark::DoNotOptimize(wholePipeline(text, s)); });
  }
  state.counters["parse_ms"] = parse * 1e3;
  state.counters["pipeline_ms"] = pipeline * 1e3;
  state.counters["pipeline_over_parse"] = pipeline / parse;
}
BENCHMARK(BM_WholePipelineOverParse30KB)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- The machine's own markdown documents ----------------------------------------

void BM_RealDocumentsPipelineOverParse(benchmark::State& state) {
  const auto& documents = realDocuments();
  if (documents.empty()) return state.SkipWithError("no markdown documents under /usr/share/doc");
  const RendererServices s = services();
  std::vector<double> ratios;
  for (auto _ : state) {
    ratios.clear();
    for (const std::string& text : documents) {
      const auto [parse, pipeline] =
          secondsPerCallEach([&] { benchmark::DoNotOptimize(markup::parseDocument(text)); },
                             [&] { benchmark::DoNotOptimize(wholePipeline(text, s)); });
      ratios.push_back(pipeline / parse);
    }
  }
  std::vector<double> sizes;
  for (const std::string& text : documents) sizes.push_back(static_cast<double>(text.size()));
  state.counters["documents"] = static_cast<double>(documents.size());
  state.counters["median_bytes"] = percentile(sizes, 0.5);
  state.counters["max_bytes"] = percentile(sizes, 1.0);
  state.counters["median_ratio"] = percentile(ratios, 0.5);
  state.counters["p90_ratio"] = percentile(ratios, 0.9);
  state.counters["max_ratio"] = percentile(ratios, 1.0);
}
BENCHMARK(BM_RealDocumentsPipelineOverParse)->Unit(benchmark::kSecond)->Iterations(1);

// Argument: the prefix length in KB of the largest document (a changelog of
// about a megabyte here; the whole of it when it is shorter).
void BM_PreprocessRealDocumentsPerByte(benchmark::State& state) {
  const auto& documents = realDocuments();
  if (documents.empty()) return state.SkipWithError("no markdown documents under /usr/share/doc");
  const std::string& largest = *std::max_element(
      documents.begin(), documents.end(), [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  const std::size_t bytes = std::min(largest.size(), static_cast<std::size_t>(state.range(0)) * 1024);
  const std::string text = largest.substr(0, bytes);
  const FeatureGate gate = [](std::string_view) { return true; };
  const RegexOptions& regex = *MarkdownOptions::shared().regexOptions;
  for (auto _ : state) benchmark::DoNotOptimize(MarkdownPreprocessor::preprocess(text, regex, gate));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["bytes"] = static_cast<double>(bytes);
  // Elapsed time over the bytes in billions: nanoseconds a byte.
  state.counters["ns_per_byte"] = benchmark::Counter(static_cast<double>(state.iterations() * bytes) / 1e9,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PreprocessRealDocumentsPerByte)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// --- Streaming ---------------------------------------------------------------------

// Runs every job at once, on the calling thread.
class InlineQueue final : public runtime::Executor {
 public:
  void post(Job job) override { job(); }
  void postAfter(runtime::Clock::Duration, Job job) override { job(); }
  bool isCurrent() const override { return true; }
  runtime::Clock& clock() const override { return clock_; }

 private:
  mutable runtime::VirtualClock clock_;
};

// About four bytes a token: 20,000 tokens is some 80 KB. Argument: the
// token the stream has reached. Each iteration is one update with one more
// token, as the stream brings them. The measured updates end at the argument
// and cover five whole sections of the reply, so that both arguments see the
// same mix of prose, lists, tables, code and formulas; the section before
// them streams in unmeasured.
constexpr std::size_t kBytesPerToken = 4;
constexpr std::size_t kSectionTokens = kSection.size() / kBytesPerToken;
constexpr std::size_t kMeasuredUpdates = 5 * kSectionTokens;

// One streamed update as the transcript makes it; kept out of line so that a
// profiler can count it alone (valgrind --toggle-collect=*streamUpdate*).
[[gnu::noinline]] void streamUpdate(ContentLoader& loader, const std::string& text) {
  loader.load(text, false, RendererConfiguration::shared(), false, "m1");
}

void BM_StreamedUpdateAtToken(benchmark::State& state) {
  static const std::string reply = replyOfSize(80 * 1024);
  // As for the parse: the first renders in a fresh process are slowed by
  // the allocator growing its heap; a rendering app has grown it before.
  benchmark::DoNotOptimize(wholePipeline(reply, services()));
  const std::size_t last = static_cast<std::size_t>(state.range(0));
  InlineQueue render, main;
  auto loader = ContentLoader::create(render, main, services());
  for (std::size_t token = last - kMeasuredUpdates - kSectionTokens; token <= last - kMeasuredUpdates; ++token) {
    loader->load(reply.substr(0, token * kBytesPerToken), false, RendererConfiguration::shared(), false, "m1");
  }
  std::vector<std::string> updates;
  for (std::size_t token = last - kMeasuredUpdates + 1; token <= last; ++token) {
    updates.push_back(reply.substr(0, token * kBytesPerToken));
  }
  std::size_t next = 0;
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  for (auto _ : state) {
    streamUpdate(*loader, updates[next++ % updates.size()]);
  }
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  state.counters["page_faults_per_update"] =
      static_cast<double>(after.ru_minflt - before.ru_minflt) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StreamedUpdateAtToken)
    ->Arg(1000)
    ->Arg(19000)
    ->Iterations(static_cast<benchmark::IterationCount>(kMeasuredUpdates))
    ->Unit(benchmark::kMillisecond);

// The same updates, each handed as the message's text just written, as the
// transcript gets it from a new snapshot of the conversation: one string
// that grows by a token before each update. Above, every update's text is
// made up front (some 55 MB at token 19,000), so each is read from main
// memory rather than from the cache.
void BM_StreamedUpdateAtTokenFreshText(benchmark::State& state) {
  static const std::string reply = replyOfSize(80 * 1024);
  benchmark::DoNotOptimize(wholePipeline(reply, services()));
  const std::size_t last = static_cast<std::size_t>(state.range(0));
  InlineQueue render, main;
  auto loader = ContentLoader::create(render, main, services());
  std::string message;
  for (std::size_t token = last - kMeasuredUpdates - kSectionTokens; token <= last - kMeasuredUpdates; ++token) {
    message = reply.substr(0, token * kBytesPerToken);
    loader->load(message, false, RendererConfiguration::shared(), false, "m1");
  }
  for (auto _ : state) {
    message.append(reply, message.size(), kBytesPerToken);
    streamUpdate(*loader, message);
  }
}
BENCHMARK(BM_StreamedUpdateAtTokenFreshText)
    ->Arg(1000)
    ->Arg(19000)
    ->Iterations(static_cast<benchmark::IterationCount>(kMeasuredUpdates))
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::markdown
BENCHMARK_MAIN();
