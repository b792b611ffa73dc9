/*
 * Wraps a view tree in a component whose dynamic type range is worked out again on each build. The
 * stored choice is read through the source, while the last received one is kept in component
 * state. A value from the publisher updates that state, and the rebuild it causes reads the stored
 * choice afresh.
 */
#include "app/ui/zorb_dynamic_type_size_modifier.h"

#include <memory>
#include <utility>

#include "platform/runtime/cancellable.h"
#include "platform/ui/declarative/dynamic_type.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::appui {

ui::Node ZorbDynamicTypeSizeModifier(ui::Node content, TextSizeOverride source,
                                     std::optional<models::ZorbDynamicTypeSize> overrideDynamicTypeSize) {
  return ui::nodes::Component([content = std::move(content), source = std::move(source),
                               overrideDynamicTypeSize](ui::BuildContext& ctx) {
    auto chosen = ctx.state<std::optional<models::ZorbDynamicTypeSize>>(overrideDynamicTypeSize);
    // Every value sent draws again, an unchanged one too: the stored choice
    // it follows may have changed.
    auto received = ctx.state<int>(0);
    // With no reader set this counts as nothing stored; calling an empty std::function would
    // throw.
    const auto stored = source.stored ? source.stored() : std::nullopt;
    const auto [lower, upper] = models::allowedDynamicTypeRange(stored, chosen.get());
    ui::Node node = ui::dynamicTypeSize(content.font(ui::Font::preferred(ui::TextStyle::body)), lower, upper);
    if (!source.changes) return node;
    return node.onReceive([changes = *source.changes, chosen, received]() -> std::function<void()> {
      // std::function needs a copyable callable, so the cancel function shares the subscription
      // through a pointer.
      auto subscription = std::make_shared<runtime::Cancellable>(
          changes.sink([chosen, received](const std::optional<models::ZorbDynamicTypeSize>& size) {
            chosen.set(size);
            received.set(received.get() + 1);
          }));
      return [subscription] { subscription->cancel(); };
    });
  });
}

}  // namespace zorb::appui
