// Reading declarative nodes in tests: the modifiers around a node, from the
// outside in, and the node they wrap.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/ui/declarative/node_impl.h"

namespace zorb::markdown::testing {

inline const ui::NodeImpl& unwrapped(const ui::Node& node) {
  const ui::NodeImpl* n = &node.impl();
  while (n->kind == ui::NodeKind::modifier && n->child) n = n->child.get();
  return *n;
}

// The modifiers around a node, from the outside in, as their positions in
// ui::Modifier; compare with modifierIndices<...>().
inline std::vector<std::size_t> modifierIndices(const ui::Node& node) {
  std::vector<std::size_t> indices;
  for (const ui::NodeImpl* n = &node.impl(); n->kind == ui::NodeKind::modifier && n->child; n = n->child.get()) {
    indices.push_back(n->mod()->index());
  }
  return indices;
}

template <typename... Ms>
std::vector<std::size_t> modifierIndices() {
  return {ui::Modifier(Ms{}).index()...};
}

// The outermost modifier of type M, or null.
template <typename M>
const M* findModifier(const ui::Node& node) {
  for (const ui::NodeImpl* n = &node.impl(); n->kind == ui::NodeKind::modifier && n->child; n = n->child.get()) {
    if (const M* m = n->modifierAs<M>()) return m;
  }
  return nullptr;
}

}  // namespace zorb::markdown::testing
