// NavigationStack: a stack of screens driven by a path of values. The root
// shows while the path is empty; otherwise the screen built for the last
// value shows on top. Screens are built by the destination builders
// registered per value type; a value whose type has no builder shows the
// screen below it. A pushed screen reads `navigationPop()` from the
// environment to leave (the last value is removed); the stack never clears
// the path on its own.
//
// NavigationPath is type-erased: values of several types may share it.
//
// Declarative node; built and run on the main loop.
//
//   auto path = ctx.state<NavigationPath>({});
//   NavigationDestinations d;
//   d.add<Page>([](const Page& p) { return PageView(p); });
//   Node stack = NavigationStack(path.binding(), RootList(), d);
//   path.set(path.get().appending(Page::settings));
#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/ui/declarative/node.h"

namespace zorb::ui::nodes {

class NavigationPath {
 public:
  template <typename T>
  void append(T value) {
    elements_.emplace_back(std::move(value));
  }
  template <typename T>
  NavigationPath appending(T value) const {
    NavigationPath next = *this;
    next.append(std::move(value));
    return next;
  }
  // Removes the last `count` values (all of them when there are fewer).
  void removeLast(std::size_t count = 1);
  std::size_t size() const { return elements_.size(); }
  bool empty() const { return elements_.empty(); }
  const std::any& operator[](std::size_t i) const { return elements_[i]; }
  // The last value when it is a T.
  template <typename T>
  const T* last() const {
    return elements_.empty() ? nullptr : std::any_cast<T>(&elements_.back());
  }

 private:
  std::vector<std::any> elements_;
};

class NavigationDestinations {
 public:
  template <typename T>
  NavigationDestinations& add(std::function<Node(const T&)> build) {
    builders_.emplace_back(std::type_index(typeid(T)), [build = std::move(build)](const std::any& value) {
      return build(*std::any_cast<T>(&value));
    });
    return *this;
  }
  // The screen of `value`, or none when no builder takes its type.
  std::optional<Node> build(const std::any& value) const;

 private:
  std::vector<std::pair<std::type_index, std::function<Node(const std::any&)>>> builders_;
};

// The environment's pop action inside a stack's pushed screens (empty in
// the root and outside any stack).
EnvironmentKey<std::function<void()>> navigationPop();

Node NavigationStack(Binding<NavigationPath> path, Node root, NavigationDestinations destinations);

}  // namespace zorb::ui::nodes
