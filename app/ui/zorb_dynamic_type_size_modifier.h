// ZorbDynamicTypeSizeModifier: applies the user's text-size override to a
// view tree. The size the user chose and stored wins; without one, the size
// last sent on the override subject (the settings page sends each choice
// there) applies; with neither, the system's text size applies over its whole
// range. A chosen size pins the text of the content to that one step. The
// content also gets the body text style as its font.
//
// The user's settings live above this layer, so the holder of them hands in
// how to read the stored choice and where its changes are sent.
//
// Declarative node; main loop. The publisher's source must outlive the node.
//
//   Node panel = ZorbDynamicTypeSizeModifier(content, {.stored = [users] { return users->get(overrideSetting); },
//                                                      .changes = users->setOverrideDynamicTypeSize});
#pragma once

#include <functional>
#include <optional>

#include "app/models/zorb_dynamic_type_size.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/declarative/node.h"

namespace zorb::appui {

struct TextSizeOverride {
  // The stored choice ("overrideDynamicTypeSize"); none: nothing stored.
  std::function<std::optional<models::ZorbDynamicTypeSize>()> stored;
  // Each choice made (none: the system's size again); none: not followed.
  std::optional<runtime::Publisher<std::optional<models::ZorbDynamicTypeSize>>> changes;
};

// `overrideDynamicTypeSize` is the modifier's own choice before any change
// arrives.
ui::Node ZorbDynamicTypeSizeModifier(ui::Node content, TextSizeOverride source,
                                     std::optional<models::ZorbDynamicTypeSize> overrideDynamicTypeSize = std::nullopt);

}  // namespace zorb::appui
