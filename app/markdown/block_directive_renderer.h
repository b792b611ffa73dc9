// BlockDirectiveRenderer: the registry that maps a block directive's name to
// a provider drawing it as a view. Renderers ask it for a directive's view
// and render the directive's children as ordinary markdown when it has
// none. The app registers no provider, so by default every directive takes
// that fallback.
//
// Shared: one registry travels through the view environment (the default is
// one process-wide object); a registration through the environment changes
// that shared object. Providers are added or replaced, never removed.
// Threading: registration happens on the main loop while renderers read on
// their own queues; an internal lock keeps the two apart.
//
//   renderer->addProvider(AnyBlockDirectiveDisplayable{makeNote}, "Note");
//   if (auto view = renderer->view("note", arguments, body)) ...;
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/declarative/node.h"

namespace zorb::markdown {

struct BlockDirectiveArgument {
  std::string name;
  std::string value;
  friend bool operator==(const BlockDirectiveArgument&, const BlockDirectiveArgument&) = default;
};

// A provider made from a function of the directive's arguments and body text.
struct AnyBlockDirectiveDisplayable {
  std::function<ui::Node(const std::vector<BlockDirectiveArgument>&, const std::string&)> displayableClosure;

  ui::Node makeView(const std::vector<BlockDirectiveArgument>& arguments, const std::string& text) const {
    return displayableClosure ? displayableClosure(arguments, text) : ui::Node();
  }
};

class BlockDirectiveRenderer {
 public:
  // Stores `provider` under `name` as given, replacing one stored under the
  // same name.
  void addProvider(AnyBlockDirectiveDisplayable provider, const std::string& name);

  // The view of the provider whose name equals `name` ignoring case; none
  // when no provider matches.
  std::optional<ui::Node> view(const std::string& name, const std::vector<BlockDirectiveArgument>& arguments,
                               const std::string& text) const;

  bool empty() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, AnyBlockDirectiveDisplayable> providers_;
};

// The environment key; its default is one shared, empty registry.
const ui::EnvironmentKey<std::shared_ptr<BlockDirectiveRenderer>>& blockDirectiveRendererKey();

// Registers `provider` under `name` on the registry in the environment of
// `content` (the shared one unless a subtree set another); no copy is made.
ui::Node blockDirectiveProvider(ui::Node content, AnyBlockDirectiveDisplayable provider, std::string name);

}  // namespace zorb::markdown
