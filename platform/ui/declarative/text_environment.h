// Text settings of the declarative environment that have no modifier of
// their own: the extra space between lines of text (0 unless a view sets
// it for its subtree).
//
// Keys are built once; read on the main loop through a build context.
//
//   double spacing = ctx.environment(lineSpacingKey());
//   Node roomy = content.environment(lineSpacingKey(), 4.0);
#pragma once

#include "platform/ui/declarative/node.h"

namespace zorb::ui {

inline const EnvironmentKey<double>& lineSpacingKey() {
  static const EnvironmentKey<double> key{"lineSpacing", 0};
  return key;
}

}  // namespace zorb::ui
