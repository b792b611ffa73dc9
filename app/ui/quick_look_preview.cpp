/*
 * Derives a two-way Bool from an optional URL, so that one binding both opens the full-screen
 * cover and is cleared when it closes.
 */
#include "app/ui/quick_look_preview.h"

#include <memory>

#include "platform/ui/declarative/hosted_controller.h"
#include "platform/ui/views/preview_controller.h"

namespace zorb::appui {

using namespace ui::nodes;

ui::Node quickLookPreview(ui::Node content, ui::Binding<std::optional<std::string>> url) {
  ui::Binding<bool> presented([url] { return url.get().has_value(); },
                              [url](bool on) {
                                // Only dismissal writes back; true carries no URL to store.
                                if (!on) url.set(std::nullopt);
                              });
  return content.fullScreenCover(presented, [url] {
    const std::string file = url.get().value_or("");
    return HostedController([file] { return std::make_shared<ui::PreviewController>(file); });
  });
}

}  // namespace zorb::appui
