// Reading declarative nodes in tests: the modifiers around a node, from the
// outside in, and the node they wrap.
#pragma once

#include <vector>

#include "platform/ui/declarative/node_impl.h"

namespace zorb::markdown::testing {

inline const ui::NodeImpl& unwrapped(const ui::Node& node) {
  const ui::NodeImpl* n = &node.impl();
  while (n->kind == ui::NodeKind::modifier && n->child) n = n->child.get();
  return *n;
}

inline std::vector<ui::ModifierKind> modifierKinds(const ui::Node& node) {
  std::vector<ui::ModifierKind> kinds;
  for (const ui::NodeImpl* n = &node.impl(); n->kind == ui::NodeKind::modifier && n->child; n = n->child.get()) {
    kinds.push_back(n->modifier().kind);
  }
  return kinds;
}

// The outermost modifier of `kind`, or null.
inline const ui::Modifier* findModifier(const ui::Node& node, ui::ModifierKind kind) {
  for (const ui::NodeImpl* n = &node.impl(); n->kind == ui::NodeKind::modifier && n->child; n = n->child.get()) {
    if (n->modifier().kind == kind) return &n->modifier();
  }
  return nullptr;
}

}  // namespace zorb::markdown::testing
