// ContextMenuItem: an entry a view offers for the context menu of the
// container that holds it (an attachment chip's Copy in the user message's
// attachment menu). The view publishes it with the contextMenuItemKey
// preference; the container reads it from each child. Items are the same
// item when their ids are.
//
// A value; built and read on the main loop.
//
//   Node chip = content.preference(contextMenuItemKey(), std::optional(ContextMenuItem{id, copyButton}));
#pragma once

#include <optional>
#include <string>

#include "platform/ui/declarative/node.h"

namespace zorb::appui {

struct ContextMenuItem {
  std::string id;
  ui::Node view;
  bool operator==(const ContextMenuItem& other) const { return id == other.id; }
};

inline const ui::PreferenceKey<std::optional<ContextMenuItem>>& contextMenuItemKey() {
  static const ui::PreferenceKey<std::optional<ContextMenuItem>> key{"ContextMenuItemKey", std::nullopt};
  return key;
}

}  // namespace zorb::appui
