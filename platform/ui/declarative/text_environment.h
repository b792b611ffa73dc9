// Text settings of the declarative environment that are plain values: the
// extra space between lines of text (0 unless a view sets it for its
// subtree) and the smallest scale text may shrink to to fit (1: none; set
// by `Node::minimumScaleFactor`).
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

inline const EnvironmentKey<double>& minimumScaleFactorKey() {
  static const EnvironmentKey<double> key{"minimumScaleFactor", 1};
  return key;
}

}  // namespace zorb::ui
