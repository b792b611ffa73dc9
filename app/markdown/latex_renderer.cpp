/*
 * Turns TeX into SVG markup by calling a script in a JavaScript engine, then parses and draws that
 * markup and keeps the results. `image` and `uiImage` look in their own cache first and go to
 * `typeset` on a miss; `typeset` starts the engine through `startLocked` when there is none and
 * holds `engineMutex_` until the markup is back. That mutex guards the engine and the conversion
 * count, while each cache has its own lock, so a cache hit doesn't wait for a running conversion.
 * Parsing and drawing run after the engine lock is released.
 */
#include "app/markdown/latex_renderer.h"

#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "app/markdown/markdown_log.h"
#include "platform/javascript/js_context.h"

namespace zorb::markdown {

namespace {

constexpr double kSizeScale = 72;
constexpr double kViewBoxScale = 0.08;

Error uninitialized() {
  return Error(std::string(kLaTeXErrorDomain), "mathJaxUninitialized",
               static_cast<int>(LaTeXRendererError::mathJaxUninitialized));
}

// Doesn't check that the file exists, so a wrong folder shows only when `startLocked` tries to
// read it.
std::filesystem::path bundleIn(const std::filesystem::path& folder) {
  return (folder.empty() ? std::filesystem::path(ZORB_JS_BUNDLE_DIR) : folder) / "mathjax.js";
}

// The bundle read into one string of its size: read through a growing
// stream, its 1.6 MB took some 6 MB of copies on the typesetter's thread,
// which that thread's heap then kept free for the rest of the process.
Result<std::string> readFile(const std::filesystem::path& path) {
  // Opening at the end makes `tellg` give the file's size, so the string is allocated once; the
  // seek back to 0 must come before the read, which would otherwise find nothing left.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return Error("io", "cannot read " + path.string());
  const std::streamoff size = in.tellg();
  if (size < 0) return Error("io", "cannot read " + path.string());
  std::string text(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(text.data(), size)) return Error("io", "cannot read " + path.string());
  return text;
}

// TeX input options, shared by every conversion.
const nlohmann::json& texOptions() {
  // A braced list of plain strings, as for `packages`, becomes a JSON array; nlohmann makes an
  // object only when each element is itself a pair starting with a string.
  static const nlohmann::json options = {
      {"packages", {"ams", "amscd"}},
      {"processEscapes", false},
      {"processRefs", true},
      {"processEnvironments", true},
      {"tags", "none"},
      {"tagSide", "right"},
      {"tagIndent", "0.8em"},
      {"useLabelIds", true},
      {"maxMacros", 10000},
      {"maxBuffer", 5 * 1024},
  };
  return options;
}

const nlohmann::json& svgOptions() {
  static const nlohmann::json options = {
      {"fontCache", "local"},      {"internalSpeechTitles", true}, {"localID", nullptr},
      {"titleID", 0},              {"scale", 1},                   {"minScale", 0.5},
      {"mtextInheritFont", false}, {"merrorInheritFont", false},   {"mtextFont", ""},
      {"merrorFont", "serif"},     {"unknownFamily", "serif"},     {"mathmlSpacing", false},
      {"exFactor", 0.5},           {"displayAlign", "center"},     {"displayIndent", "0"},
  };
  return options;
}

const nlohmann::json& convertOptions() {
  static const nlohmann::json options = {{"display", true},        {"em", 60},          {"ex", 80},
                                         {"containerWidth", 6400}, {"lineWidth", 100000}, {"scale", 2}};
  return options;
}

// The enrichment, explorer and menu components need a browser and are not
// part of the bundle, so their switches are not passed.
const nlohmann::json& documentOptions() {
  static const nlohmann::json options = {
      {"enableAssistiveMml", false},
      {"skipHtmlTags", {"script", "noscript", "style", "textarea", "pre", "code", "annotation", "annotation-xml"}},
      {"ignoreHtmlClass", "tex2jax_ignore"},
      {"processHtmlClass", "tex2jax_process"},
  };
  return options;
}

}  // namespace

// A small thread-safe least-recently-used map from TeX text to a value.
template <class Value>
class LaTeXRenderer::Cache {
 public:
  explicit Cache(std::size_t capacity) : capacity_(capacity) {}

  std::optional<Value> find(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    // `splice` relinks the node without invalidating its iterator, so the index needs no update
    // when an entry becomes the most recent.
    order_.splice(order_.begin(), order_, it->second);
    return it->second->second;
  }
  void store(const std::string& key, Value value) {
    std::lock_guard lock(mutex_);
    // The old entry has to go first: `emplace` on the index leaves an existing key alone, which
    // would keep it pointing at the older node.
    if (auto it = index_.find(key); it != index_.end()) {
      order_.erase(it->second);
      index_.erase(it);
    }
    order_.emplace_front(key, std::move(value));
    index_.emplace(key, order_.begin());
    // A capacity of 0 means no limit. With capacity 2, storing a and b, finding a, then storing c
    // drops b.
    while (capacity_ > 0 && order_.size() > capacity_) {
      // The index entry goes before the node, because its key is read from that node.
      index_.erase(order_.back().first);
      order_.pop_back();
    }
  }
  void erase(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (auto it = index_.find(key); it != index_.end()) {
      order_.erase(it->second);
      index_.erase(it);
    }
  }

 private:
  std::mutex mutex_;
  std::size_t capacity_;
  std::list<std::pair<std::string, Value>> order_;
  // Holds one iterator for each node of `order_`; list iterators stay valid until their own node
  // is erased, so both containers must change together under the lock.
  std::unordered_map<std::string, typename std::list<std::pair<std::string, Value>>::iterator> index_;
};

LaTeXRenderer::EngineOptions LaTeXRenderer::engineOptions() {
  return {texOptions().dump(), svgOptions().dump(), convertOptions().dump(), documentOptions().dump()};
}

// Entries are never removed, so the returned reference stays valid. Paths are compared as written:
// `a` and `./a` get separate renderers, each with its own engine and caches.
LaTeXRenderer& LaTeXRenderer::shared(const std::filesystem::path& folder) {
  static std::mutex mutex;
  static std::map<std::filesystem::path, std::unique_ptr<LaTeXRenderer>> renderers;
  std::lock_guard lock(mutex);
  std::unique_ptr<LaTeXRenderer>& renderer = renderers[folder];
  if (!renderer) renderer = std::make_unique<LaTeXRenderer>(LaTeXRendererSettings{.bundle = bundleIn(folder)});
  return *renderer;
}

// The caches read the capacity from `settings_`, not from the moved-from parameter; this works
// because `settings_` is declared before them and so is initialised first.
LaTeXRenderer::LaTeXRenderer(LaTeXRendererSettings settings)
    : settings_(std::move(settings)),
      imageCache_(std::make_unique<Cache<std::shared_ptr<const LaTeXImage>>>(settings_.cacheCapacity)),
      plainCache_(std::make_unique<Cache<ui::Image>>(settings_.cacheCapacity)) {
  if (settings_.bundle.empty()) settings_.bundle = bundleIn({});
  if (!settings_.logError) {
    settings_.logError = [](const std::string& line) { markdownLog(line, MarkdownLogLevel::error); };
  }
}

// Defined here because the header only declares `JsContext` and `Cache`, and the `unique_ptr`
// members need the complete types to delete them.
LaTeXRenderer::~LaTeXRenderer() = default;

std::size_t LaTeXRenderer::typesetCount() const {
  std::lock_guard lock(engineMutex_);
  return typesetCount_;
}

bool LaTeXRenderer::releaseEngine() {
  // Doesn't wait, since a conversion can hold the mutex for a long time. Other holders, such as a
  // short `isStarted` call, also make this return false.
  std::unique_lock lock(engineMutex_, std::try_to_lock);
  if (!lock) return false;
  engine_.reset();
  return true;
}

bool LaTeXRenderer::isStarted() const {
  std::lock_guard lock(engineMutex_);
  return engine_ != nullptr;
}

// The caller must hold `engineMutex_`. The cause of a failure goes to the log only; callers get
// the same `mathJaxUninitialized` error whichever step failed.
Result<void> LaTeXRenderer::startLocked() {
  if (engine_) return {};
  auto fail = [this](const Error& error) -> Result<void> {
    if (settings_.logError) settings_.logError("Couldn't initialize MathJax: " + error.describe());
    return uninitialized();
  };
  auto script = readFile(settings_.bundle);
  if (!script) return fail(script.error());
  auto engine = javascript::JsContext::create();
  engine->setTimeLimit(settings_.timeLimit);
  if (auto loaded = engine->evaluateKept(std::move(*script), settings_.bundle.filename().string()); !loaded) {
    return fail(loaded.error());
  }
  if (auto started = engine->call("zorbMath.start", {texOptions(), svgOptions()}); !started) {
    return fail(started.error());
  }
  // Assigned only once the script has loaded and the start call has succeeded, so a failure leaves
  // `engine_` null and the next conversion tries again from reading the file.
  engine_ = std::move(engine);
  return {};
}

Result<std::string> LaTeXRenderer::typeset(std::string_view tex) {
  std::lock_guard lock(engineMutex_);
  if (auto started = startLocked(); !started) return started.error();
  // Counted after the start and before the call: a failed conversion counts, a failed start
  // doesn't.
  ++typesetCount_;
  auto markup = engine_->call("zorbMath.typeset", {std::string(tex), convertOptions(), documentOptions()});
  if (!markup) {
    // A conversion stopped by the time limit leaves the typesetter in an
    // unknown state: start a fresh one next time.
    if (markup.error().code() == javascript::kTimedOut) engine_.reset();
    return markup.error();
  }
  // Checked first because `get<std::string>` throws on a value that isn't a string.
  if (!markup->is_string()) return Error(std::string(kLaTeXErrorDomain), "the typesetter returned no markup");
  return markup->get<std::string>();
}

// The lock isn't held between lookup and store, so two threads missing the same text both typeset
// it and the later store wins. Asking for one text at 1.0, 2.0 and 1.0 again typesets it three
// times, as one entry is kept per text.
Result<std::shared_ptr<const LaTeXRenderer::LaTeXImage>> LaTeXRenderer::image(std::string_view tex, double scale) {
  const std::string key(tex);
  if (auto cached = imageCache_->find(key)) {
    if ((*cached)->svgImageScale == scale) return *cached;
    imageCache_->erase(key);
  }
  auto markup = typeset(tex);
  if (!markup) return markup.error();
  auto svg = SVG::parse(*markup, kSizeScale, kViewBoxScale);
  if (!svg) return svg.error();
  auto result = std::make_shared<LaTeXImage>();
  // Drawn before the next line moves the parsed document out of `svg`.
  result->image = svg->renderImage(scale);
  result->svg = std::move(*svg);
  result->svgImageScale = scale;
  imageCache_->store(key, result);
  return std::shared_ptr<const LaTeXImage>(std::move(result));
}

// Shares nothing with `imageCache_`, so a text asked of both methods is typeset twice. Errors
// aren't stored, so a failing formula is tried again on each call.
Result<ui::Image> LaTeXRenderer::uiImage(std::string_view tex, double scale) {
  const std::string key(tex);
  if (auto cached = plainCache_->find(key)) return *cached;
  auto markup = typeset(tex);
  if (!markup) return markup.error();
  auto svg = SVG::parse(*markup, kSizeScale, kViewBoxScale);
  if (!svg) return svg.error();
  ui::Image image = svg->renderImage(scale);
  plainCache_->store(key, image);
  return image;
}

}  // namespace zorb::markdown
