// LaTeXRenderer: TeX formulas typeset to SVG by MathJax in the JavaScript
// engine, read by the SVG reader, drawn to images and cached.
//
// One typesetter instance, started on first use and again after a failed
// start; conversions through it are serialised (the engine runs one call at
// a time). Each conversion is bounded by a time limit: a formula that runs
// past it fails with the engine's timed-out error and the instance is
// dropped, so the next conversion starts a fresh one and one pathological
// formula cannot stall all mathematics.
//
// Two caches keep results per TeX text (exactly as given): `image` keeps the
// parsed document and its image per text and scale, `uiImage` keeps the
// first image made for a text whatever scale is asked later. Both are
// thread-safe and bounded (least recently used entries go first).
//
// Threading: every operation may be called from any thread.
//
// Example:
//   auto image = LaTeXRenderer::shared(bundleFolder).image("\\frac{a}{b}", 1.0);
//   if (image) draw((*image)->image);
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/markdown/svg_document.h"
#include "platform/runtime/result.h"
#include "platform/ui/core/image.h"

namespace zorb::javascript {
class JsContext;
}

namespace zorb::markdown {

// Errors raised here: domain "latex".
inline constexpr std::string_view kLaTeXErrorDomain = "latex";
enum class LaTeXRendererError { mathJaxUninitialized = 1 };

struct LaTeXRendererSettings {
  // The typesetter bundle; empty means the one built with the app.
  std::filesystem::path bundle;
  std::chrono::milliseconds timeLimit{5000};
  std::size_t cacheCapacity = 512;
  // Receives error lines ("Couldn't initialize MathJax: ..."); the markdown
  // log line at the error level when not set.
  std::function<void(const std::string&)> logError;
};

class LaTeXRenderer {
 public:
  struct LaTeXImage {
    SVG svg;
    double svgImageScale = 0;
    ui::Image image;
  };

  // The process-wide renderer of the typesetter bundle in `folder`
  // ("mathjax.js"; with no folder, the one built with the app), made on
  // first use and kept for the process, one for each folder.
  static LaTeXRenderer& shared(const std::filesystem::path& folder = {});

  explicit LaTeXRenderer(LaTeXRendererSettings settings = {});
  ~LaTeXRenderer();
  LaTeXRenderer(const LaTeXRenderer&) = delete;
  LaTeXRenderer& operator=(const LaTeXRenderer&) = delete;

  // The markup of one standalone <svg> element for the formula.
  Result<std::string> typeset(std::string_view tex);
  // Typeset, parsed (size scale 72, view-box scale 0.08) and drawn at
  // `scale`; cached per text, an entry of another scale being replaced.
  Result<std::shared_ptr<const LaTeXImage>> image(std::string_view tex, double scale);
  // The image alone; the first image stored for a text is returned whatever
  // the scale asked.
  Result<ui::Image> uiImage(std::string_view tex, double scale);

  // How many conversions ran (for tests of the caches).
  std::size_t typesetCount() const;
  // Lets the engine go unless a conversion holds it now (false then): its
  // memory goes back to the system, the caches stay, and the next
  // conversion starts a fresh engine. Any thread.
  bool releaseEngine();
  // Whether an engine is running (started, not released since).
  bool isStarted() const;

  // The option objects handed to the typesetter, as JSON texts: TeX input,
  // SVG output (both given at start), conversion and document (each call).
  struct EngineOptions {
    std::string tex, svg, convert, document;
  };
  static EngineOptions engineOptions();

 private:
  template <class Value>
  class Cache;

  Result<void> startLocked();

  LaTeXRendererSettings settings_;
  mutable std::mutex engineMutex_;
  std::unique_ptr<javascript::JsContext> engine_;
  std::size_t typesetCount_ = 0;
  std::unique_ptr<Cache<std::shared_ptr<const LaTeXImage>>> imageCache_;
  std::unique_ptr<Cache<ui::Image>> plainCache_;
};

}  // namespace zorb::markdown
