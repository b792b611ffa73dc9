/*
 * Derives the visible screen from the path on each call: the search runs from the last value down
 * to the first one that some builder accepts, and falls back to the root.
 */
#include "platform/ui/declarative/navigation_stack.h"

#include <string>

#include "platform/ui/declarative/node_impl.h"

namespace zorb::ui::nodes {

// The size test keeps the unsigned subtraction from wrapping: removing 5 of 3 leaves 0.
void NavigationPath::removeLast(std::size_t count) {
  elements_.resize(elements_.size() > count ? elements_.size() - count : 0);
}

std::optional<Node> NavigationDestinations::build(const std::any& value) const {
  const std::type_index type(value.type());
  for (const auto& [taken, make] : builders_) {
    // Types must match exactly, and the builder registered first wins.
    if (taken == type) return make(value);
  }
  return std::nullopt;
}

EnvironmentKey<std::function<void()>> navigationPop() { return {"navigation.pop", {}}; }

Node NavigationStack(Binding<NavigationPath> path, Node root, NavigationDestinations destinations) {
  const NavigationPath current = path.get();
  // The topmost value with a builder is the screen on top.
  for (std::size_t i = current.size(); i-- > 0;) {
    std::optional<Node> screen = destinations.build(current[i]);
    if (!screen) continue;
    // Counts the shown value and those skipped above it: with three values and no builder for the
    // last, i is 1 and popping removes 2.
    const std::size_t above = current.size() - i;
    std::function<void()> pop = [path, above] {
      NavigationPath next = path.get();
      next.removeLast(above);
      path.set(std::move(next));
    };
    return screen->environment(navigationPop(), pop).id("navigation.depth:" + std::to_string(i + 1));
  }
  return root.id("navigation.root");
}

}  // namespace zorb::ui::nodes
