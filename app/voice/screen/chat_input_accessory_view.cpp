/*
 * Stacks an optional presets row above a layer that holds the blur and the typeahead row. The
 * presets depend on a credentials state that the row keeps for itself and fills from the
 * composer's publisher, while the layer is decided on each build from the options and the
 * environment's view builder. The two toolbar rows are wrapped under keys made from the caller's
 * tag.
 */
#include "app/voice/screen/chat_input_accessory_view.h"

#include "app/ui/custom_blur_effect_view.h"
#include "app/voice/screen/follow_publisher.h"
#include "app/voice/screen/voice_bar_support.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::voice {

using namespace ui::nodes;

namespace {

// The presets row behind its own copy of the current credentials: it
// starts absent each time the row is inserted and shows once they arrive
// signed in.
ui::Node presets(const std::string& tag, std::shared_ptr<VoiceScreenEnvironment> env) {
  return Component([tag, env](ui::BuildContext& ctx) {
    // None differs from every credentials kind, so the first value delivered is always stored, and
    // only authed brings the row up.
    auto credentials = ctx.state<std::optional<input::CredentialsKind>>(std::nullopt);
    ui::Node content = EmptyNode();
    if (credentials.get() == input::CredentialsKind::authed && env->toolbar.presetsView) {
      content = allowToolbarHitTest(env->toolbar.presetsView(), toolbarOf(env), tag + "PresetsView")
                    .transition(ui::AnyTransition::asymmetric(ui::AnyTransition::opacity(), ui::AnyTransition::identity()))
                    .accessibilityIdentifier("chatAccessory.presets");
    }
    // The group is there even while its content is empty, so the receiver attached below has a
    // node to live on before the credentials arrive.
    ui::Node node = Group({content}).animation(ui::Animation::spring(0.3, 1), credentials.get());
    if (env->composer.credentials) {
      node = node.onReceive(followPublisher<input::CredentialsKind>(*env->composer.credentials, [credentials](const input::CredentialsKind& c) {
        if (credentials.get() != c) credentials.set(c);
      }));
    }
    return node;
  });
}

}  // namespace

ui::Node ChatInputAccessoryView(ChatInputAccessoryOptions options, std::shared_ptr<VoiceScreenEnvironment> env) {
  std::vector<ui::Node> children;
  if (options.showPresets) {
    children.push_back(presets(options.hitTestTag, env)
                           .transition(ui::AnyTransition::opacity().combined(ui::AnyTransition::offset(0, 64))));
  }
  std::vector<ui::Node> layer;
  if (options.showOverlay) {
    // The tap handler holds the environment weakly and so does not prolong its life; once the
    // environment is gone, a tap does nothing.
    std::weak_ptr<VoiceScreenEnvironment> weak = env;
    layer.push_back(appui::CustomBlurEffectViewRepresentable(10, ui::Color::system(ui::SystemColor::systemBackground), 0.02)
                        .ignoresSafeArea()
                        .onTapGesture([weak] {
                          if (auto e = weak.lock(); e && e->composer.composerBecomeFirstResponder) e->composer.composerBecomeFirstResponder(false);
                        })
                        .accessibilityIdentifier("chatAccessory.blur"));
  }
  // The optional is tested first because the next line dereferences it; showTypeaheads without a
  // value shows no row.
  if (options.typeaheads && options.showTypeaheads && env->toolbar.typeaheadsView) {
    layer.push_back(allowToolbarHitTest(env->toolbar.typeaheadsView(*options.typeaheads), toolbarOf(env), options.hitTestTag + "TypeaheadsView")
                        .transition(ui::AnyTransition::asymmetric(
                            ui::AnyTransition::opacity().combined(ui::AnyTransition::offset(0, 20)),
                            ui::AnyTransition::opacity()))
                        .accessibilityIdentifier("chatAccessory.typeaheads"));
  }
  // The blur was pushed first and so lies behind the typeaheads. With neither wanted, the stack is
  // empty but remains a child of the column.
  children.push_back(ZStack(ui::Alignment::bottomLeading(), layer));
  return VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 8}, children);
}

}  // namespace zorb::voice
