/*
 * Builds a plain toast and a plain library button with a count. The toast follows a subject
 * through component state, while the button shows just the number it was built with.
 */
#include <memory>
#include <string>

#include "app/imagegen/input/image_input_buttons.h"
#include "app/imagegen/input/standins/image_playground_library_button.h"
#include "app/imagegen/input/standins/image_tab_toasts_view.h"
#include "app/ui/background_highlight_view.h"
#include "platform/runtime/cancellable.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::imagegen {

using namespace ui::nodes;

ui::Node ImageTabToastsView(runtime::PassthroughSubject<std::optional<LumoraToastMessage>>& showErrorMessage) {
  // The closures keep the subject's address, so the subject must outlive the node and its
  // subscription.
  auto* subject = &showErrorMessage;
  return Component([subject](ui::BuildContext& ctx) {
    // Only the message text is kept. A new message replaces the one on show, and an empty optional
    // clears it.
    auto message = ctx.state<std::optional<std::string>>(std::nullopt);
    ui::Node content = EmptyNode();
    if (message.get()) {
      content = Text(*message.get())
                    .font(ui::Font::preferred(ui::TextStyle::subheadline).withWeight(ui::FontWeight::medium))
                    .foregroundColor(ui::Color::white())
                    .padding(ui::EdgeInsets{10, 16, 10, 16})
                    .background(Capsule().fill(ui::Color::black().opacity(0.8)))
                    .accessibilityIdentifier("imageTabToast");
    }
    // The receiver sits on the stack, not on the toast, so the subscription is there even while no
    // toast is shown; otherwise the first message would find no listener.
    return VStack({content}).onReceive([subject, message] {
      auto sub = std::make_shared<runtime::Cancellable>(subject->sink([message](const std::optional<LumoraToastMessage>& t) {
        message.set(t ? std::optional<std::string>(t->message) : std::nullopt);
      }));
      return [sub] { sub->cancel(); };
    });
  });
}

// The count is printed as it comes, 0 included. The fixed frame keeps the offset badge from
// changing the button's layout size.
ui::Node ImagePlaygroundLibraryButton(std::int64_t savedPostsCount) {
  return ZStack({CircleIconButtonLabel("zorb-photo-library", 48),
                 Text(std::to_string(savedPostsCount))
                     .font(ui::Font::systemFont(10, ui::FontWeight::bold))
                     .foregroundColor(ui::Color::white())
                     .padding(ui::EdgeInsets{2, 5, 2, 5})
                     .background(Capsule().fill(ui::Color::system(ui::SystemColor::systemBlue)))
                     .offset(14, -14)})
      .frame(48, 48);
}

}  // namespace zorb::imagegen
