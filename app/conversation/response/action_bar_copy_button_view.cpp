/*
 * Draws the icon from a single `copied` flag: the tap closure raises it, a delayed task on the
 * chat's loop lowers it, and the rebuild derives symbol, label and spring animation from it.
 */
#include "app/conversation/response/action_bar_copy_button_view.h"

#include <chrono>

#include "app/conversation/response/reply_services.h"
#include "app/conversation/artifacts/action_buttons.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation::reply {

ui::Node CopyButtonView(std::function<void()> copyToClipboard) {
  return ui::nodes::Component([copyToClipboard = std::move(copyToClipboard)](ui::BuildContext& ctx) {
    auto copied = ctx.state<bool>(false);
    auto services = ctx.environmentObject<ReplyServices>();
    ui::Window* window = ctx.window();
    // Held weakly because the tap closure can outlive the window; once the window is gone the
    // haptic is skipped and the copy still runs.
    std::weak_ptr<ui::View> weakWindow = window ? window->sharedSelf() : nullptr;
    auto tap = [copied, services, weakWindow, copyToClipboard] {
      if (services) services->logEvent("chat_copy_pressed", nullptr, telemetry::allTrackers());
      copied.set(true);
      if (auto w = std::static_pointer_cast<ui::Window>(weakWindow.lock())) {
        w->system().haptic(ui::HapticKind::notificationSuccess);
      }
      if (copyToClipboard) copyToClipboard();
      // The delayed reset runs on the chat's loop and captures just the state handle, not the
      // services.
      if (services && services->chat) {
        services->chat->loop().asyncAfter(std::chrono::seconds(2), [copied] { copied.set(false); });
      }
    };
    const bool isCopied = copied.get();
    return artifacts::ActionIconView(false, isCopied ? "checkmark" : "square.on.square", tap, 30)
        .accessibilityLabel(isCopied ? "Copied" : "Copy")
        .animation(ui::Animation::spring(0.15, 1.0), isCopied);
  });
}

}  // namespace zorb::conversation::reply
