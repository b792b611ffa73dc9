/*
 * Keeps named providers in a map behind a mutex and turns a directive into a view by looking its
 * name up without regard to case. Views register providers through the environment as they are
 * built, and renderers query the same object.
 */
#include "app/markdown/block_directive_renderer.h"

#include <cctype>

#include "platform/ui/declarative/node_impl.h"

namespace zorb::markdown {
namespace {

std::string lowercased(std::string s) {
  // The cast is needed because std::tolower is undefined for negative char values.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void BlockDirectiveRenderer::addProvider(AnyBlockDirectiveDisplayable provider, const std::string& name) {
  std::lock_guard lock(mutex_);
  // The key keeps its case, so "Note" and "note" are separate entries.
  providers_[name] = std::move(provider);
}

std::optional<ui::Node> BlockDirectiveRenderer::view(const std::string& name,
                                                     const std::vector<BlockDirectiveArgument>& arguments,
                                                     const std::string& text) const {
  std::optional<AnyBlockDirectiveDisplayable> provider;
  {
    std::lock_guard lock(mutex_);
    const std::string wanted = lowercased(name);
    // If several names differ only in case, the first in map order wins: "Note" comes before
    // "note".
    for (const auto& [registered, candidate] : providers_) {
      if (lowercased(registered) == wanted) {
        provider = candidate;
        break;
      }
    }
  }
  if (!provider) return std::nullopt;
  // The copied provider runs after the lock is released, so it may use this registry without
  // deadlocking.
  return provider->makeView(arguments, text);
}

bool BlockDirectiveRenderer::empty() const {
  std::lock_guard lock(mutex_);
  return providers_.empty();
}

const ui::EnvironmentKey<std::shared_ptr<BlockDirectiveRenderer>>& blockDirectiveRendererKey() {
  static const ui::EnvironmentKey<std::shared_ptr<BlockDirectiveRenderer>> key{
      "blockDirectiveRenderer", std::make_shared<BlockDirectiveRenderer>()};
  return key;
}

ui::Node blockDirectiveProvider(ui::Node content, AnyBlockDirectiveDisplayable provider, std::string name) {
  return ui::nodes::Component([content = std::move(content), provider = std::move(provider),
                               name = std::move(name)](ui::BuildContext& ctx) {
    // Runs on each evaluation, so a rebuild stores the provider again under the same name.
    if (auto renderer = ctx.environment(blockDirectiveRendererKey())) renderer->addProvider(provider, name);
    return content;
  });
}

}  // namespace zorb::markdown
