#include "app/markdown/components/content_loader.h"

#include <algorithm>
#include <optional>

#include "app/markdown/components/incremental_renderer.h"
#include "app/markdown/markdown_preprocessor.h"
#include "platform/markdown/markup.h"
#include "platform/runtime/check.h"

namespace zorb::markdown {
namespace {

bool isAsciiSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string trimmedText(std::string_view s) {
  while (!s.empty() && isAsciiSpace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && isAsciiSpace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

// An estimate of the memory an entry holds, from its size alone (the
// entries of a streamed reply are many and large, and share most of their
// components): the key, and the rendered text at two bytes a unit of its
// source, one component for each.
std::size_t entryCost(const std::string& id, std::string_view text, const ComponentList& components) {
  return id.size() + 3 * text.size() + components.size() * sizeof(ViewComponent);
}

}  // namespace

std::size_t ContentLoader::KeyViewHash::operator()(const KeyView& key) const {
  // The id, the length and both ends of the text: the versions of a streamed
  // reply differ in length, and hashing them whole would cost a pass over
  // the text for every lookup. Keys that collide are told apart by equality.
  constexpr std::size_t kEnds = 256;
  const std::string_view text = key.markdownString;
  auto mix = [](std::size_t h, std::size_t v) { return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)); };
  std::size_t h = std::hash<std::string_view>()(key.id);
  h = mix(h, text.size());
  h = mix(h, std::hash<std::string_view>()(text.substr(0, std::min(text.size(), kEnds))));
  if (text.size() > kEnds) h = mix(h, std::hash<std::string_view>()(text.substr(text.size() - std::min(text.size() - kEnds, kEnds))));
  return h;
}

std::shared_ptr<ContentLoader> ContentLoader::create(runtime::Executor& renderQueue, runtime::Executor& mainQueue,
                                                     RendererServices services, std::size_t cacheBudgetBytes) {
  ZORB_CHECK_MSG(services.typesetter.isSet(), "ContentLoader: made without its formula typesetter");
  return std::shared_ptr<ContentLoader>(new ContentLoader(renderQueue, mainQueue, std::move(services), cacheBudgetBytes));
}

std::string ContentLoader::prepareText(std::string_view text, bool stripBracketedSpans, const FeatureGate& gate) {
  const auto& regex = MarkdownOptions::shared().regexOptions;
  // Without the expressions the text is rendered as it is.
  std::string prepared = regex ? trimmedText(MarkdownPreprocessor::preprocess(text, *regex, gate)) : trimmedText(text);
  if (stripBracketedSpans) {
    static const auto brackets = foundation::RegularExpression::compile(R"(\[.*?\]\s?)");
    if (brackets.ok()) prepared = brackets->replacingMatches(prepared, "").value_or(prepared);
  }
  if (prepared.ends_with("\n-")) prepared.pop_back();
  return prepared;
}

ComponentList ContentLoader::render(std::string_view text, bool stripBracketedSpans,
                                    const RendererConfiguration& configuration, bool parseBlockDirectives,
                                    const RendererServices& services) {
  std::string prepared = prepareText(text, stripBracketedSpans, services.gate);
  auto document = markup::parseDocument(prepared, {.parseBlockDirectives = parseBlockDirectives});
  Renderer renderer(std::move(prepared), configuration, services, [](std::string) {});
  return ViewHierarchy::merged(renderer.visitChildren(document)).flattenedComponents();
}

struct ContentLoader::Stream {
  std::string id;
  std::mutex mutex;
  std::optional<SharedText> lastText;  // the last text rendered in order, shared with its cache entry
  // When set, the last text it rendered is `lastText`.
  std::unique_ptr<IncrementalRenderer> renderer;
};

ContentLoader::Rendered ContentLoader::renderForMessage(const std::string& id, const SharedText& shared,
                                                        bool stripBracketedSpans,
                                                        const RendererConfiguration& configuration,
                                                        bool parseBlockDirectives) {
  const std::string_view text = shared.view();
  if (stripBracketedSpans || parseBlockDirectives) {
    return {render(text, stripBracketedSpans, configuration, parseBlockDirectives, services_), {}};
  }
  std::shared_ptr<Stream> stream;
  {
    std::lock_guard lock(streamsMutex_);
    auto it = std::find_if(streams_.begin(), streams_.end(), [&](const auto& s) { return s->id == id; });
    if (it != streams_.end()) {
      streams_.splice(streams_.begin(), streams_, it);
    } else {
      streams_.push_front(std::make_shared<Stream>());
      streams_.front()->id = id;
      if (streams_.size() > kStreams) streams_.pop_back();
    }
    stream = streams_.front();
  }
  std::lock_guard lock(stream->mutex);
  if (stream->lastText && stream->lastText->prefixOf(shared)) {
    // The text grew (or came again): the reply is streaming.
    if (!stream->renderer || !(stream->renderer->configuration() == configuration)) {
      stream->renderer = std::make_unique<IncrementalRenderer>(configuration, services_);
    }
    // The renderer's last text is the stream's last text, which this one
    // extends.
    Rendered rendered{stream->renderer->render(text, stream->lastText->size()), {}};
    if (text.size() > stream->lastText->size()) rendered.supersedes = stream->lastText;
    stream->lastText = shared;
    return rendered;
  }
  if (!stream->lastText || !shared.prefixOf(*stream->lastText)) {
    // A first text, or another one: rendered whole. An older text that
    // arrives late is rendered whole too, and changes nothing.
    stream->lastText = shared;
    stream->renderer.reset();
  }
  return {render(text, stripBracketedSpans, configuration, parseBlockDirectives, services_), {}};
}

void ContentLoader::load(const std::string& text, bool stripBracketedSpans, RendererConfiguration configuration,
                         bool parseBlockDirectives, std::string id, std::function<void()> completion) {
  ZORB_DCHECK(mainQueue_.isCurrent());
  // A version that extends the last one handed for the message (a reply
  // streaming in) is made from it, writing only the bytes it adds.
  auto it = std::find_if(handed_.begin(), handed_.end(), [&](const auto& h) { return h.first == id; });
  SharedText shared = it != handed_.end() && std::string_view(text).starts_with(it->second.view())
                          ? it->second.extended(text)
                          : SharedText(text);
  load(std::move(shared), stripBracketedSpans, std::move(configuration), parseBlockDirectives, std::move(id),
       std::move(completion));
}

void ContentLoader::load(SharedText text, bool stripBracketedSpans, RendererConfiguration configuration,
                         bool parseBlockDirectives, std::string id, std::function<void()> completion) {
  ZORB_DCHECK(mainQueue_.isCurrent());
  auto it = std::find_if(handed_.begin(), handed_.end(), [&](const auto& h) { return h.first == id; });
  if (it != handed_.end()) {
    it->second = text;
    handed_.splice(handed_.begin(), handed_, it);
  } else {
    handed_.emplace_front(id, text);
    if (handed_.size() > kStreams) handed_.pop_back();
  }
  renderQueue_.post([weak = weak_from_this(), text = std::move(text),
                     stripBracketedSpans, configuration = std::move(configuration), parseBlockDirectives,
                     id = std::move(id), completion = std::move(completion)]() mutable {
    auto self = weak.lock();
    if (!self) return;
    Rendered rendered = self->renderForMessage(id, text, stripBracketedSpans, configuration, parseBlockDirectives);
    runtime::Executor& main = self->mainQueue_;
    main.post([self = std::move(self), id = std::move(id), text = std::move(text), rendered = std::move(rendered),
               completion = std::move(completion)]() mutable {
      self->storeResult(std::move(id), std::move(text), std::move(rendered.components),
                        std::move(rendered.supersedes));
      if (completion) completion();
    });
  });
}

void ContentLoader::storeResult(std::string id, SharedText text, ComponentList components,
                                const std::optional<SharedText>& supersedes) {
  ZORB_DCHECK(mainQueue_.isCurrent());
  auto erase = [this](const KeyView& key) {
    if (auto it = index_.find(key); it != index_.end()) {
      const auto entry = it->second;
      cost_ -= entry->cost;
      index_.erase(it);
      entries_.erase(entry);
    }
  };
  erase(KeyView{id, text.view()});
  if (supersedes) erase(KeyView{id, supersedes->view()});
  const std::size_t cost = entryCost(id, text.view(), components);
  entries_.push_front(Entry{std::move(id), std::move(text), std::move(components), cost});
  index_.emplace(KeyView{entries_.front().id, entries_.front().text.view()}, entries_.begin());
  cost_ += cost;
  // The newest entry always stays, even when it alone exceeds the budget.
  while (cost_ > budget_ && entries_.size() > 1) {
    const Entry& oldest = entries_.back();
    cost_ -= oldest.cost;
    index_.erase(KeyView{oldest.id, oldest.text.view()});
    entries_.pop_back();
  }
}

const ComponentList* ContentLoader::cached(const std::string& id, const std::string& text) {
  ZORB_DCHECK(mainQueue_.isCurrent());
  auto it = index_.find(KeyView{id, text});
  if (it == index_.end()) return nullptr;
  entries_.splice(entries_.begin(), entries_, it->second);
  return &it->second->components;
}

}  // namespace zorb::markdown
