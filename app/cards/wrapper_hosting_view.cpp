#include "app/cards/wrapper_hosting_view.h"

#include <memory>
#include <optional>

#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/window.h"

namespace zorb::cards {

using namespace ui::nodes;

ui::Node WrapperHostingControllerView(std::function<ui::Node()> content) {
  return Component([content = std::move(content)](ui::BuildContext& ctx) {
    // Only its changes count: each one updates the host and measures it again.
    auto change = ctx.state<int>(0);
    const int flag = change.get();
    ui::Window* window = ctx.window();
    ui::Node root = content();
    ui::Node hosted = Hosted(
        [root] {
          auto host = std::make_shared<ui::HostingView>(root);
          host->respectsSafeArea = false;
          host->setBackgroundColor(ui::Color::clear());
          return std::static_pointer_cast<ui::View>(host);
        },
        [root, flag](ui::View& view) {
          (void)flag;
          static_cast<ui::HostingView&>(view).setRoot(root);
        },
        [](const ui::ProposedSize& proposal, ui::View& view) -> std::optional<ui::Size> {
          return view.sizeThatFits({proposal.width.value_or(0), 5000});
        });
    // Seen beside the content's own gestures; when a touch ends, the host is
    // measured again on the next turn, outside the gesture's callback.
    return hosted.simultaneousGesture(ui::Gesture::drag(0, {}, [change, window](const ui::DragValue&) {
      if (!window) return;
      window->timeline().post(0, [change] {
        ui::withAnimation(std::nullopt, [&] { change.set(change.get() + 1); });
      });
    }));
  });
}

}  // namespace zorb::cards
