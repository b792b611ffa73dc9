// quickLookPreview: presents the file at the bound URL full screen in the
// system preview while the binding holds one; closing the preview sets it
// back to none.
//
// Declarative node; built and run on the main loop.
//
//   Node tile = button.apply(quickLookPreview, presentedURL.binding());
#pragma once

#include <optional>
#include <string>

#include "platform/ui/declarative/node.h"

namespace zorb::appui {

ui::Node quickLookPreview(ui::Node content, ui::Binding<std::optional<std::string>> url);

}  // namespace zorb::appui
