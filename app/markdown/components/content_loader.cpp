#include "app/markdown/components/content_loader.h"

#include "app/markdown/markdown_preprocessor.h"
#include "platform/markdown/markup.h"
#include "platform/runtime/check.h"

namespace zorb::markdown {
namespace {

bool isSpaceOrNewline(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string trimmed(std::string_view s) {
  while (!s.empty() && isSpaceOrNewline(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && isSpaceOrNewline(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

// An estimate of the memory an entry holds: its key and the text of its
// components (attributed text at two bytes a unit plus run overhead).
std::size_t componentCost(const ComponentList& list) {
  std::size_t cost = 0;
  for (const ViewComponent& c : list) {
    cost += sizeof(ViewComponent);
    if (auto text = std::get_if<component::Text>(&c.content)) {
      cost += text->text.length() * 2 + text->text.runs().size() * sizeof(ui::AttributedString::Run);
    } else if (auto p = c.plainText()) {
      cost += p->size();
    }
  }
  return cost;
}

}  // namespace

std::size_t ContentLoader::ViewCacheKeyHash::operator()(const ViewCacheKey& key) const {
  std::size_t h = std::hash<std::string>()(key.id);
  return h ^ (std::hash<std::string>()(key.markdownString) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

std::shared_ptr<ContentLoader> ContentLoader::create(runtime::Executor& renderQueue, runtime::Executor& mainQueue,
                                                     RendererServices services, std::size_t cacheBudgetBytes) {
  return std::shared_ptr<ContentLoader>(new ContentLoader(renderQueue, mainQueue, std::move(services), cacheBudgetBytes));
}

std::string ContentLoader::prepareText(const std::string& text, bool stripBracketedSpans, const FeatureGate& gate) {
  const auto& regex = MarkdownOptions::shared().regexOptions;
  // Without the expressions the text is rendered as it is.
  std::string prepared = trimmed(regex ? MarkdownPreprocessor::preprocess(text, *regex, gate) : text);
  if (stripBracketedSpans) {
    static const auto brackets = foundation::RegularExpression::compile(R"(\[.*?\]\s?)");
    if (brackets.ok()) prepared = brackets->replacingMatches(prepared, "").value_or(prepared);
  }
  if (prepared.ends_with("\n-")) prepared.pop_back();
  return prepared;
}

ComponentList ContentLoader::render(const std::string& text, bool stripBracketedSpans,
                                    const RendererConfiguration& configuration, bool parseBlockDirectives,
                                    const RendererServices& services) {
  std::string prepared = prepareText(text, stripBracketedSpans, services.gate);
  auto document = markup::parseDocument(prepared, {.parseBlockDirectives = parseBlockDirectives});
  Renderer renderer(std::move(prepared), configuration, services, [](std::string) {});
  return ViewHierarchy::merged(renderer.visitChildren(document)).flattenedComponents();
}

void ContentLoader::load(std::string text, bool stripBracketedSpans, RendererConfiguration configuration,
                         bool parseBlockDirectives, std::string id, std::function<void()> completion) {
  renderQueue_.post([weak = weak_from_this(), text = std::move(text), stripBracketedSpans,
                     configuration = std::move(configuration), parseBlockDirectives, id = std::move(id),
                     completion = std::move(completion)]() mutable {
    auto self = weak.lock();
    if (!self) return;
    ComponentList components = render(text, stripBracketedSpans, configuration, parseBlockDirectives, self->services_);
    runtime::Executor& main = self->mainQueue_;
    main.post([self = std::move(self), key = ViewCacheKey{std::move(id), std::move(text)},
               components = std::move(components), completion = std::move(completion)]() mutable {
      self->storeResult(std::move(key), std::move(components));
      if (completion) completion();
    });
  });
}

void ContentLoader::storeResult(ViewCacheKey key, ComponentList components) {
  ZORB_DCHECK(mainQueue_.isCurrent());
  if (auto it = index_.find(key); it != index_.end()) {
    cost_ -= it->second->cost;
    entries_.erase(it->second);
    index_.erase(it);
  }
  const std::size_t cost = key.id.size() + key.markdownString.size() + componentCost(components);
  entries_.push_front(Entry{key, std::move(components), cost});
  index_.emplace(std::move(key), entries_.begin());
  cost_ += cost;
  // The newest entry always stays, even when it alone exceeds the budget.
  while (cost_ > budget_ && entries_.size() > 1) {
    const Entry& oldest = entries_.back();
    cost_ -= oldest.cost;
    index_.erase(oldest.key);
    entries_.pop_back();
  }
}

const ComponentList* ContentLoader::cached(const std::string& id, const std::string& text) {
  ZORB_DCHECK(mainQueue_.isCurrent());
  auto it = index_.find(ViewCacheKey{id, text});
  if (it == index_.end()) return nullptr;
  entries_.splice(entries_.begin(), entries_, it->second);
  return &it->second->components;
}

}  // namespace zorb::markdown
