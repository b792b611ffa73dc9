// The markdown pipeline's costs, each beside what it is compared with in the
// same run:
//  - a 30 KB reply through the whole pipeline (preprocess, parse, render,
//    merge, flatten) beside cmark-gfm's parse of the same text alone (its
//    parser with the same extensions, no tree of the project's own);
//  - the same over the markdown documents installed on this machine
//    (package documentation under /usr/share/doc: READMEs, changelogs, API
//    pages), read when the benchmark runs: the median and 90th percentile of
//    the per-document ratio; and over the fixed corpus of real documents kept
//    beside this file (corpus/, about 50 READMEs and changelogs, listed with
//    their packages and licences in corpus/SOURCES.tsv);
//  - the preprocessor alone over growing prefixes (10 KB to 1 MB) of the
//    largest of those documents: its cost per byte should not grow;
//  - streamed updates early and late in a reply of about 20,000 tokens,
//    through the content loader as the transcript uses it (one update per
//    token, the same message id): compare the two to see whether an update
//    grows with the reply; once with every update's text made up front and
//    once with the text just written, as the transcript receives it.
#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <iostream>
#include <sstream>

#include "app/markdown/components/content_loader.h"
#include "app/markdown/components/incremental_renderer.h"
#include "app/markdown/markdown_preprocessor.h"
#include "platform/markdown/markup.h"
#include "tests/app/markdown/component_difference.h"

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

struct NamedDocument {
  std::string name;
  std::string text;
};

// The documents of the corpus kept beside this file, in name order.
const std::vector<NamedDocument>& corpusDocuments() {
  static const std::vector<NamedDocument> documents = [] {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(ZORB_MARKDOWN_BENCH_CORPUS_DIR)) {
      if (entry.is_regular_file() && entry.path().extension() == ".md") paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<NamedDocument> texts;
    for (const auto& path : paths) {
      std::ifstream in(path, std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      texts.push_back({path.filename().string(), s.str()});
    }
    return texts;
  }();
  return documents;
}

// Seconds per call of `a` and of `b`: the median of seven batches of each,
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
  std::vector<double> as, bs;
  for (int round = 0; round < 7; ++round) {
    as.push_back(time(a, na));
    bs.push_back(time(b, nb));
  }
  std::sort(as.begin(), as.end());
  std::sort(bs.begin(), bs.end());
  return {as[as.size() / 2], bs[bs.size() / 2]};
}

// The yardstick of the pipeline: cmark-gfm alone parsing `text` into its
// tree, with the extensions the pipeline's parser attaches (tables,
// strikethrough, autolinks, task lists), and freeing the tree.
void bareCmarkParse(std::string_view text) {
  static const std::vector<cmark_syntax_extension*> extensions = [] {
    cmark_gfm_core_extensions_ensure_registered();
    std::vector<cmark_syntax_extension*> found;
    for (const char* name : {"table", "strikethrough", "autolink", "tasklist"}) {
      if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name)) found.push_back(extension);
    }
    return found;
  }();
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
  for (cmark_syntax_extension* extension : extensions) cmark_parser_attach_syntax_extension(parser, extension);
  cmark_parser_feed(parser, text.data(), text.size());
  cmark_node* document = cmark_parser_finish(parser);
  benchmark::DoNotOptimize(document);
  cmark_parser_free(parser);
  cmark_node_free(document);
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
  for (auto _ : state) bareCmarkParse(text);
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
        secondsPerCallEach([&] { bareCmarkParse(text); },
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
          secondsPerCallEach([&] { bareCmarkParse(text); },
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

// The same over the corpus kept in the tree, the same on every machine.
void BM_CorpusPipelineOverParse(benchmark::State& state) {
  const auto& documents = corpusDocuments();
  const RendererServices s = services();
  std::vector<double> ratios;
  for (auto _ : state) {
    ratios.clear();
    for (const NamedDocument& document : documents) {
      const auto [parse, pipeline] =
          secondsPerCallEach([&] { bareCmarkParse(document.text); },
                             [&] { benchmark::DoNotOptimize(wholePipeline(document.text, s)); });
      ratios.push_back(pipeline / parse);
    }
  }
  state.counters["documents"] = static_cast<double>(documents.size());
  state.counters["median_ratio"] = percentile(ratios, 0.5);
  state.counters["p90_ratio"] = percentile(ratios, 0.9);
  state.counters["max_ratio"] = percentile(ratios, 1.0);
}
BENCHMARK(BM_CorpusPipelineOverParse)->Unit(benchmark::kSecond)->Iterations(1);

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

// The updates from `last - kMeasuredUpdates + 1` to `last` (the argument)
// of `reply`, each made up front.
void streamedUpdatesAtToken(benchmark::State& state, const std::string& reply) {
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

// The same updates, each handed as the message's text just written.
void freshStreamedUpdatesAtToken(benchmark::State& state, const std::string& reply) {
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

void BM_StreamedUpdateAtToken(benchmark::State& state) {
  static const std::string reply = replyOfSize(80 * 1024);
  streamedUpdatesAtToken(state, reply);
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
  freshStreamedUpdatesAtToken(state, reply);
}
BENCHMARK(BM_StreamedUpdateAtTokenFreshText)
    ->Arg(1000)
    ->Arg(19000)
    ->Iterations(static_cast<benchmark::IterationCount>(kMeasuredUpdates))
    ->Unit(benchmark::kMillisecond);

// Replies whose first lines hold "]:": in a code block, in inline code, and
// as a link reference definition that every section's link uses. The text
// before the sections streams in unmeasured, as the first section does.
std::string replyOpenedWith(std::string_view opening, bool sectionsUseDefinition) {
  std::string reply(opening);
  std::string section(kSection);
  if (sectionsUseDefinition) {
    const std::string inlineLink = "[link](https://example.com/page)";
    section.replace(section.find(inlineLink), inlineLink.size(), "[link][docs]");
  }
  while (reply.size() < 80 * 1024) reply += section;
  return reply;
}

void BM_StreamedUpdateAtTokenColonInCode(benchmark::State& state) {
  static const std::string reply =
      replyOpenedWith("The loop checks the first item:\n\n```python\nif a[0]:\n    print(a)\n```\n\n", false);
  streamedUpdatesAtToken(state, reply);
}
BENCHMARK(BM_StreamedUpdateAtTokenColonInCode)
    ->Arg(1000)
    ->Arg(19000)
    ->Iterations(static_cast<benchmark::IterationCount>(kMeasuredUpdates))
    ->Unit(benchmark::kMillisecond);

void BM_StreamedUpdateAtTokenColonInInlineCode(benchmark::State& state) {
  static const std::string reply =
      replyOpenedWith("Write `[prop]: val` in the\nsettings, one a line.\n\n", false);
  streamedUpdatesAtToken(state, reply);
}
BENCHMARK(BM_StreamedUpdateAtTokenColonInInlineCode)
    ->Arg(1000)
    ->Arg(19000)
    ->Iterations(static_cast<benchmark::IterationCount>(kMeasuredUpdates))
    ->Unit(benchmark::kMillisecond);

void BM_StreamedUpdateAtTokenDefinition(benchmark::State& state) {
  static const std::string reply =
      replyOpenedWith("Each section links [the docs][docs].\n\n[docs]: https://example.com/docs \"The docs\"\n\n", true);
  streamedUpdatesAtToken(state, reply);
}
BENCHMARK(BM_StreamedUpdateAtTokenDefinition)
    ->Arg(1000)
    ->Arg(19000)
    ->Iterations(static_cast<benchmark::IterationCount>(kMeasuredUpdates))
    ->Unit(benchmark::kMillisecond);

// A reply that is one long bullet list, as a changelog is written, whose
// tenth item holds an escaped backtick ("\\`"), which opens no code span.
void BM_StreamedUpdateAtTokenEscapedBacktick(benchmark::State& state) {
  static const std::string reply = [] {
    std::string text = "Changes:\n\n";
    for (int i = 0; text.size() < 80 * 1024; ++i) {
      text += i == 10 ? "- quote a backtick as \\` in names\n"
                      : "- item " + std::to_string(i) + " fixes **the** [parser](https://example.com/" +
                            std::to_string(i) + ") and `code`\n";
    }
    return text;
  }();
  streamedUpdatesAtToken(state, reply);
}
BENCHMARK(BM_StreamedUpdateAtTokenEscapedBacktick)
    ->Arg(1000)
    ->Arg(19000)
    ->Iterations(static_cast<benchmark::IterationCount>(kMeasuredUpdates))
    ->Unit(benchmark::kMillisecond);

// A reply that is one long table, as a comparison of many rows is written:
// every update adds to its last row.
void BM_StreamedUpdateAtTokenLongTable(benchmark::State& state) {
  static const std::string reply = [] {
    std::string text = "| Package | Version | Licence | Notes |\n|:--------|--------:|---------|-------|\n";
    for (int i = 0; text.size() < 80 * 1024; ++i) {
      text += "| `pkg-" + std::to_string(i) + "` | " + std::to_string(i % 7) + "." + std::to_string(i % 13) +
              " | MIT | see [the notes](https://example.com/" + std::to_string(i) + ") and *more* |\n";
    }
    return text;
  }();
  streamedUpdatesAtToken(state, reply);
}
BENCHMARK(BM_StreamedUpdateAtTokenLongTable)
    ->Arg(1000)
    ->Arg(19000)
    ->Iterations(static_cast<benchmark::IterationCount>(kMeasuredUpdates))
    ->Unit(benchmark::kMillisecond);

// --- The corpus streamed ------------------------------------------------------------

constexpr std::size_t kCorpusStep = 40;

// Where the versions of a document streamed in 40-byte steps end, each moved
// on to the end of a character; the last is the whole document.
std::vector<std::size_t> streamedEnds(const std::string& text) {
  std::vector<std::size_t> ends;
  for (std::size_t end = kCorpusStep; end < text.size() + kCorpusStep; end += kCorpusStep) {
    std::size_t at = std::min(end, text.size());
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    if (ends.empty() || at > ends.back()) ends.push_back(at);
  }
  return ends;
}

double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }

// The processor time `work` takes on this thread: on a machine busy with
// other work, the time it waits for a processor is left out.
double secondsOf(const std::function<void()>& work) {
  auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  const double start = now();
  work();
  return now() - start;
}

// A document streamed in 40-byte steps through one incremental renderer, as
// the content loader streams a reply: the cost of its last update (the
// whole document) over that of its first (processor time, see secondsOf).
// Both are medians of 21 renders taken in turns, each round streaming every
// version through a new renderer, as a reply streams: the last is that
// stream's last update (a copy of a renderer that streamed the versions
// before would not keep its settled text grown as a stream grows it), the
// first that of another new renderer right after it. Each is rendered once
// in its round, as in a stream: neither follows a render of its own text,
// which would find what it reads in the processor's caches and cost much
// less. With `check`, the versions of the first stream are also compared
// with the whole render of their text: every version of a document of up
// to 1,000 versions (40 KB), some 1,000 evenly spread ones and the last of
// a longer one.
struct StreamedFigure {
  std::string name;
  double ratio = 0, first = 0, last = 0, streamSeconds = 0;
  std::size_t bytes = 0;
  std::size_t tail = 0;   // the bytes of the last update's text still to settle
  std::string tailStart;  // the first line of them
  std::size_t mismatches = 0;  // versions that render otherwise than their whole text
  std::size_t checked = 0;     // versions compared with their whole text
};

constexpr std::size_t kCheckedVersions = 1000;
constexpr int kStreamedRounds = 21;

StreamedFigure streamedFigure(const NamedDocument& document, const RendererServices& s, bool check) {
  const RendererConfiguration& configuration = RendererConfiguration::shared();
  const std::string& text = document.text;
  const std::vector<std::size_t> ends = streamedEnds(text);
  StreamedFigure figure;
  figure.name = document.name;
  figure.bytes = text.size();
  // A whole render of every version would cost the square of a long
  // document's size: up to kCheckedVersions evenly spread versions, and the
  // last, are compared.
  const std::size_t checkEvery = std::max<std::size_t>(1, ends.size() / kCheckedVersions);
  std::vector<double> firsts, lasts;
  const std::string_view first(text.data(), ends.front());
  for (int round = 0; round < kStreamedRounds; ++round) {
    IncrementalRenderer streamed(configuration, s);
    for (std::size_t i = 0; i < ends.size(); ++i) {
      const std::string_view version(text.data(), ends[i]);
      const std::size_t unchanged = i == 0 ? 0 : ends[i - 1];
      ComponentList components;
      const double seconds = secondsOf([&] { components = streamed.render(version, unchanged); });
      if (i + 1 == ends.size()) {
        lasts.push_back(seconds);
        IncrementalRenderer fresh(configuration, s);
        firsts.push_back(secondsOf([&] { benchmark::DoNotOptimize(fresh.render(first)); }));
      }
      if (round > 0) continue;
      figure.streamSeconds += seconds;
      if (!check || (i % checkEvery != 0 && i + 1 != ends.size())) continue;
      ++figure.checked;
      if (!testing::firstDifference(components, wholePipeline(std::string(version), s)).empty()) {
        ++figure.mismatches;
      }
    }
    figure.tail = text.size() - streamed.settledLength();
    figure.tailStart = text.substr(streamed.settledLength(), std::min<std::size_t>(figure.tail, 60));
    figure.tailStart = figure.tailStart.substr(0, figure.tailStart.find('\n'));
  }
  figure.first = median(firsts);
  figure.last = median(lasts);
  figure.ratio = figure.last / figure.first;
  return figure;
}

// The figures of `documents` as counters, each document's on the error
// stream (worst first), with how much of its last update's text was still
// to settle.
void reportStreamedFigures(benchmark::State& state, std::vector<StreamedFigure> figures) {
  std::vector<double> ratios;
  double streamSeconds = 0, largestSeconds = 0;
  std::size_t largestBytes = 0, mismatches = 0, checked = 0;
  for (const StreamedFigure& f : figures) {
    ratios.push_back(f.ratio);
    checked += f.checked;
    streamSeconds += f.streamSeconds;
    mismatches += f.mismatches;
    if (f.bytes > largestBytes) {
      largestBytes = f.bytes;
      largestSeconds = f.streamSeconds;
    }
  }
  std::sort(figures.begin(), figures.end(),
            [](const StreamedFigure& a, const StreamedFigure& b) { return a.ratio > b.ratio; });
  for (const StreamedFigure& f : figures) {
    std::cerr << "last/first " << f.ratio << " (" << f.first * 1e6 << " us, " << f.last * 1e6 << " us, " << f.tail
              << " bytes unsettled, from \"" << f.tailStart << "\")" << (f.mismatches ? " MISMATCHES " : "")
              << (f.mismatches ? std::to_string(f.mismatches) : "") << ": " << f.name << "\n";
  }
  state.counters["documents"] = static_cast<double>(figures.size());
  if (ratios.empty()) return;
  state.counters["median_ratio"] = percentile(ratios, 0.5);
  state.counters["p90_ratio"] = percentile(ratios, 0.9);
  state.counters["p95_ratio"] = percentile(ratios, 0.95);
  state.counters["max_ratio"] = percentile(ratios, 1.0);
  state.counters["over_1_5"] =
      static_cast<double>(std::count_if(ratios.begin(), ratios.end(), [](double r) { return r > 1.5; }));
  state.counters["over_3"] =
      static_cast<double>(std::count_if(ratios.begin(), ratios.end(), [](double r) { return r > 3; }));
  // (A run that checked no version shows no count of mismatches.)
  if (checked > 0) {
    state.counters["mismatches"] = static_cast<double>(mismatches);
    state.counters["checked_versions"] = static_cast<double>(checked);
  }
  state.counters["stream_s"] = streamSeconds;
  state.counters["largest_stream_s"] = largestSeconds;
}

// Every document of the corpus streamed (see streamedFigure). Also the
// seconds every update of the corpus took in all, and those of its largest
// document. (Its versions are checked against their whole render by the
// benchmark after it, whose whole renders would leave the heap otherwise
// for these figures.)
void BM_StreamedCorpusLastUpdateOverFirst(benchmark::State& state) {
  const auto& documents = corpusDocuments();
  const RendererServices s = services();
  benchmark::DoNotOptimize(wholePipeline(documents.front().text, s));
  std::vector<StreamedFigure> figures;
  for (auto _ : state) {
    for (const NamedDocument& document : documents) figures.push_back(streamedFigure(document, s, false));
  }
  reportStreamedFigures(state, std::move(figures));
}
BENCHMARK(BM_StreamedCorpusLastUpdateOverFirst)->Unit(benchmark::kSecond)->Iterations(1);

// Every document of the corpus streamed as above, its versions compared with
// the whole render of their text: every version of a document of up to
// 1,000 versions, some 1,000 evenly spread ones and the last of a longer
// one. "mismatches": the versions that render otherwise (each document with
// any is named on the error stream); it should stay 0.
void BM_StreamedCorpusMatchesWholeRender(benchmark::State& state) {
  const auto& documents = corpusDocuments();
  const RendererServices s = services();
  std::size_t mismatches = 0, checked = 0;
  for (auto _ : state) {
    for (const NamedDocument& document : documents) {
      const std::vector<std::size_t> ends = streamedEnds(document.text);
      const std::size_t checkEvery = std::max<std::size_t>(1, ends.size() / kCheckedVersions);
      IncrementalRenderer streamed(RendererConfiguration::shared(), s);
      std::size_t wrong = 0;
      for (std::size_t i = 0; i < ends.size(); ++i) {
        const std::string_view version(document.text.data(), ends[i]);
        const ComponentList components = streamed.render(version, i == 0 ? 0 : ends[i - 1]);
        if (i % checkEvery != 0 && i + 1 != ends.size()) continue;
        ++checked;
        if (!testing::firstDifference(components, wholePipeline(std::string(version), s)).empty()) ++wrong;
      }
      if (wrong > 0) std::cerr << "MISMATCHES " << wrong << ": " << document.name << "\n";
      mismatches += wrong;
    }
  }
  state.counters["documents"] = static_cast<double>(documents.size());
  state.counters["mismatches"] = static_cast<double>(mismatches);
  state.counters["checked_versions"] = static_cast<double>(checked);
}
BENCHMARK(BM_StreamedCorpusMatchesWholeRender)->Unit(benchmark::kSecond)->Iterations(1);

// The markdown documents installed on this machine of more than 1 KB
// (package documentation, "*.md" and "*.markdown", unpacked where
// compressed with gzip), in path order.
const std::vector<NamedDocument>& installedDocumentsOver1KB() {
  static const std::vector<NamedDocument> documents = [] {
    std::vector<std::filesystem::path> paths;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/doc", error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      std::string name = it->path().filename().string();
      if (name.ends_with(".gz")) name.resize(name.size() - 3);
      if (it->is_regular_file(error) && (name.ends_with(".md") || name.ends_with(".markdown"))) {
        paths.push_back(it->path());
      }
    }
    std::sort(paths.begin(), paths.end());
    std::vector<NamedDocument> texts;
    for (const auto& path : paths) {
      std::string text;
      if (path.extension() == ".gz") {
        // gzip is on every Debian system; the path holds no quote.
        const std::string command = "gzip -dc '" + path.string() + "'";
        if (path.string().find('\'') != std::string::npos) continue;
        if (FILE* pipe = popen(command.c_str(), "r")) {
          char buffer[65536];
          for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
          if (pclose(pipe) != 0) text.clear();
        }
      } else {
        std::ifstream in(path, std::ios::binary);
        std::stringstream stream;
        stream << in.rdbuf();
        text = stream.str();
      }
      if (text.size() > 1024) texts.push_back({path.string(), std::move(text)});
    }
    return texts;
  }();
  return documents;
}

// The same over the installed documents of more than 1 KB, the versions
// also checked against the whole render of their text ("mismatches" of
// "checked_versions", see streamedFigure).
void BM_StreamedInstalledDocumentsLastUpdateOverFirst(benchmark::State& state) {
  const auto& documents = installedDocumentsOver1KB();
  if (documents.empty()) return state.SkipWithError("no markdown documents under /usr/share/doc");
  const RendererServices s = services();
  benchmark::DoNotOptimize(wholePipeline(documents.front().text, s));
  std::vector<StreamedFigure> figures;
  for (auto _ : state) {
    for (const NamedDocument& document : documents) figures.push_back(streamedFigure(document, s, true));
  }
  reportStreamedFigures(state, std::move(figures));
}
BENCHMARK(BM_StreamedInstalledDocumentsLastUpdateOverFirst)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace zorb::markdown
BENCHMARK_MAIN();
