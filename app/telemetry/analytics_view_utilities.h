// Small declarative-UI utilities used across the app's screens: a view that
// follows the sign-in credentials, the shared background colour, the
// toolbar's geometry in the environment, the two sheet wrappers with medium
// and large detents, and the impact haptics buttons play when the user's
// haptics setting allows it.
//
// Threading: main loop (view bodies and touch handling).
// Example:
//   CredentialsAccessor<Credentials>(session.credentials, session.credentials.value(),
//                                    [](const auto& c) { return Text(c ? "in" : "out"); });
//   haptics.performHapticImpact(ui::ImpactStyle::medium, userManager ? std::optional(settings.hapticFeedbackGeneral) : std::nullopt);
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "platform/runtime/current_value_subject.h"
#include "platform/ui/core/color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/impact_feedback_generator.h"

namespace zorb::telemetry {

// A view whose content is built from the current credentials: its state
// starts at `initial` and takes every value the session's credentials
// subject publishes (none included), rebuilding the content each time. The
// subject must outlive the view.
template <class Credentials>
ui::Node CredentialsAccessor(runtime::CurrentValueSubject<std::optional<Credentials>>& credentials,
                             std::optional<Credentials> initial,
                             std::function<ui::Node(const std::optional<Credentials>&)> content) {
  return ui::nodes::Component([&credentials, initial, content](ui::BuildContext& ctx) {
    auto state = ctx.state(initial);
    return content(state.get()).onReceive([&credentials, state] {
      auto subscription = std::make_shared<runtime::Cancellable>(
          credentials.sink([state](const std::optional<Credentials>& value) { state.set(value); }));
      return [subscription] { subscription->cancel(); };
    });
  });
}

// The platform's system background colour, made once.
const ui::Color& systemBackgroundColor();

// The toolbar's geometry, handed down its view tree; none by default.
const ui::EnvironmentKey<std::optional<ui::GeometryProxy>>& geometryEnvironmentKey();

// The content of a sheet that rests at the medium and large detents.
struct ZorbCustomSheet {
  std::function<ui::Node()> content;
  // Medium (half the window) and large.
  static std::vector<double> detents() { return {0.5, 1.0}; }
  // Presents it from `presenter` while `isPresented` holds.
  ui::Node presented(const ui::Node& presenter, ui::Binding<bool> isPresented) const {
    return presenter.sheet(std::move(isPresented), content, detents());
  }
};
// The newer wrapper behaves the same.
using ZorbCustomSheetNew = ZorbCustomSheet;

// Impact haptics, one generator per style made on first use; a medium
// impact plays on the light generator.
class HapticImpacts {
 public:
  explicit HapticImpacts(ui::SystemRecorder& system) : system_(system) {}

  // `setting`: the user manager's setting at the caller's key path, none
  // when there is no user manager. Plays only when it is present and on.
  void performHapticImpact(ui::ImpactStyle style, std::optional<bool> setting);
  // Generators made so far.
  int generatorCount() const;

 private:
  ui::SystemRecorder& system_;
  std::array<std::unique_ptr<ui::ImpactFeedbackGenerator>, 5> generators_;
};

}  // namespace zorb::telemetry
