// ContentLoader: renders a message's markdown into the component list the
// transcript shows, off the main loop, and caches the result by message id
// and exact text so cells are built from ready components.
//
// A render preprocesses the text (expressions compiled once per process),
// trims it, optionally strips bracketed spans, parses it and walks it with
// the Renderer; the components are stored on the main loop. The cache is
// bounded: least recently used entries go first once the estimated size of
// all entries passes the budget, so the streamed prefixes of long replies do
// not pile up for the life of the conversation.
//
// A message's first text is rendered whole. A later text of the same
// message that extends the one before (a reply streaming in) goes to the
// message's IncrementalRenderer, which reuses the settled head of the reply
// and renders only its tail; the components are the same as a whole render
// gives. The last few messages streamed keep their renderer. Such a version
// replaces the version it extends in the cache: nothing asks for an earlier
// prefix of a reply once a longer one is shown, and holding every prefix of
// a long reply would fill the budget with texts nobody reads. A version's
// text is held once, shared by its cache entry and its stream; a version
// handed as a plain string that extends the last one handed for its message
// is stored by writing only the bytes it adds (see SharedText), and the
// render that follows knows it extends that version without reading it.
//
// Threading: `load`, `cached` and the cache live on the main loop; rendering
// runs on the render executor, the renders of one message one at a time.
// Work holds the loader weakly until it starts: a loader gone by then
// renders nothing, stores nothing and drops the completion.
//
//   auto loader = ContentLoader::create(pool, mainLoop, services);
//   loader->load(message.text, false, RendererConfiguration::shared(), false, message.localID, [&] { reload(); });
//   if (const ComponentList* components = loader->cached(message.localID, message.text)) { ... }
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/markdown/components/renderer.h"
#include "app/markdown/components/shared_text.h"
#include "platform/runtime/executor.h"

namespace zorb::markdown {

class ContentLoader : public std::enable_shared_from_this<ContentLoader> {
 public:
  static constexpr std::size_t kDefaultCacheBudgetBytes = 16 * 1024 * 1024;

  // `services` must hold a typesetter that is set (else formulas would stay
  // raw TeX): one that is not stops the program with a clear message.
  static std::shared_ptr<ContentLoader> create(runtime::Executor& renderQueue, runtime::Executor& mainQueue,
                                               RendererServices services,
                                               std::size_t cacheBudgetBytes = kDefaultCacheBudgetBytes);

  // Renders `text` on the render queue and stores the components under
  // (id, text), replacing an earlier entry; then calls `completion` on the
  // main loop. Returns at once. Main loop only.
  void load(const std::string& text, bool stripBracketedSpans, RendererConfiguration configuration,
            bool parseBlockDirectives, std::string id, std::function<void()> completion = {});
  // The same for a text the caller holds shared: its bytes are not copied.
  void load(SharedText text, bool stripBracketedSpans, RendererConfiguration configuration,
            bool parseBlockDirectives, std::string id, std::function<void()> completion = {});

  // The cached components of (id, text), or null; marks the entry as used.
  // The pointer stays valid until the next store. Main loop only.
  const ComponentList* cached(const std::string& id, const std::string& text);
  std::size_t cacheEntryCount() const { return entries_.size(); }
  std::size_t cacheCost() const { return cost_; }

  // The whole pipeline on the calling thread: what `load` stores.
  static ComponentList render(std::string_view text, bool stripBracketedSpans,
                              const RendererConfiguration& configuration, bool parseBlockDirectives,
                              const RendererServices& services);
  // The text the renderer sees: preprocessed, trimmed, bracketed spans
  // stripped on request, a final "\n-" cut to "\n".
  static std::string prepareText(std::string_view text, bool stripBracketedSpans, const FeatureGate& gate);

 private:
  ContentLoader(runtime::Executor& renderQueue, runtime::Executor& mainQueue, RendererServices services,
                std::size_t budget)
      : renderQueue_(renderQueue), mainQueue_(mainQueue), services_(std::move(services)), budget_(budget) {}

  // Stores the components of (id, text), replacing an entry of the same key
  // and the entry of `supersedes` (a shorter text of the same message that
  // `text` extends), when either is there.
  void storeResult(std::string id, SharedText text, ComponentList components,
                   const std::optional<SharedText>& supersedes);

  // The renders of one message's text as it grows.
  struct Stream;
  static constexpr std::size_t kStreams = 4;
  struct Rendered {
    ComponentList components;
    std::optional<SharedText> supersedes;  // the text this one extends, when it streamed on from it
  };
  // What `load` stores for (id, text); render queue.
  Rendered renderForMessage(const std::string& id, const SharedText& text, bool stripBracketedSpans,
                            const RendererConfiguration& configuration, bool parseBlockDirectives);

  struct Entry {
    std::string id;    // the message's local id
    SharedText text;   // the text exactly as handed in
    ComponentList components;
    std::size_t cost = 0;
  };
  // A key read in place: in the index, views into its entry's own strings;
  // for a lookup, into the caller's.
  struct KeyView {
    std::string_view id, markdownString;
    friend bool operator==(const KeyView& a, const KeyView& b) {
      // An entry found through its own text is found without comparing it.
      if (a.markdownString.size() != b.markdownString.size() || a.id != b.id) return false;
      return a.markdownString.data() == b.markdownString.data() || a.markdownString == b.markdownString;
    }
  };
  struct KeyViewHash {
    std::size_t operator()(const KeyView& key) const;
  };

  runtime::Executor& renderQueue_;
  runtime::Executor& mainQueue_;
  const RendererServices services_;
  const std::size_t budget_;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<KeyView, std::list<Entry>::iterator, KeyViewHash> index_;
  std::size_t cost_ = 0;
  std::mutex streamsMutex_;
  std::list<std::shared_ptr<Stream>> streams_;  // most recently rendered first, at most kStreams
  // The last text handed for each of the last few messages loaded, most
  // recent first, at most kStreams; main loop.
  std::list<std::pair<std::string, SharedText>> handed_;
};

}  // namespace zorb::markdown
