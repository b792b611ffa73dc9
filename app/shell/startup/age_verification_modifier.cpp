/*
 * Wraps the content in a component that shows what an AgeVerificationPresenter decides. Requests
 * reach the presenter through the subscription in onReceive, and it answers through hooks that set
 * the component's state, from which the sheet and alert are drawn. The entered year, a closed
 * sheet and "Ok" go back to the presenter. A holder in the component's state keeps the same
 * presenter across builds.
 */
#include "app/shell/startup/age_verification_modifier.h"

#include "app/session/screens/age_verification_view.h"
#include "platform/runtime/cancellable.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::shell {

namespace {

using namespace ui::nodes;

// The presenter of one modifier, made at its first build.
struct PresenterHolder {
  std::shared_ptr<AgeVerificationPresenter> presenter;
};

}  // namespace

ui::Node ageVerificationModifier(ui::Node content, std::shared_ptr<const AgeVerificationModifierServices> services) {
  return Component([content, services](ui::BuildContext& ctx) -> ui::Node {
    auto isPresented = ctx.state<bool>(false);
    auto isErrorPresented = ctx.state<bool>(false);
    auto errorTitle = ctx.state<std::string>(std::string("Verification failed"));
    auto errorMessage = ctx.state<std::optional<std::string>>(std::nullopt);
    auto holder = ctx.state<std::shared_ptr<PresenterHolder>>(std::make_shared<PresenterHolder>()).get();
    // All state is requested before this return, so each build asks for it in the same order.
    // Without users or a request subject the content is shown unwrapped.
    if (!services || !services->users || !services->requests) return content;
    if (!holder->presenter) {
      AgeVerificationHooks hooks;
      hooks.dynamicConfig = services->dynamicConfig;
      hooks.log = services->log;
      hooks.event = services->event;
      hooks.setSheetShown = [isPresented](bool shown) {
        if (isPresented.get() != shown) isPresented.set(shown);
      };
      // The texts are set before the flag, so the alert does not open with those of an earlier
      // error.
      hooks.showError = [errorTitle, errorMessage, isErrorPresented](std::string title, std::optional<std::string> message) {
        errorTitle.set(std::move(title));
        errorMessage.set(std::move(message));
        isErrorPresented.set(true);
      };
      auto* requests = services->requests;
      // The subject is held by raw pointer and must outlive the presenter. While the subscription
      // below is active, this nullopt also comes back to the presenter through receive().
      hooks.clearRequest = [requests] { requests->send(std::nullopt); };
      hooks.signOut = services->signOut;
      holder->presenter = std::make_shared<AgeVerificationPresenter>(std::move(hooks), services->users);
    }
    // The callbacks below hold the presenter weakly, which leaves its lifetime to the holder.
    std::weak_ptr<AgeVerificationPresenter> weak = holder->presenter;
    ui::Binding<bool> sheetShown([isPresented] { return isPresented.get(); },
                                 [isPresented, weak](bool shown) {
                                   // Only a close that starts with the user gets past this line.
                                   // When the presenter closes the sheet, its hook has already set
                                   // isPresented to false, so a false written back here does not
                                   // count as a dismissal.
                                   if (shown || !isPresented.get()) return;
                                   isPresented.set(false);
                                   if (auto p = weak.lock()) p->userDismissedSheet();
                                 });
    ui::Binding<bool> errorShown = isErrorPresented.binding();
    return content
        .sheet(
            sheetShown,
            [weak] {
              return session::screens::AgeVerificationView([weak](int year) {
                       if (auto p = weak.lock()) p->yearEntered(year);
                     })
                  .accessibilityIdentifier("ageVerification.sheet");
            },
            {0.5}, {.cornerRadius = 40, .clearBackground = true})
        .alert(errorTitle.get(), errorShown,
               {{"Ok", ui::AlertButton::Role::cancel,
                 [weak, isErrorPresented] {
                   // Cleared before the presenter is told; the other way round, this line would
                   // hide a new alert raised from within dismissErrorAlert().
                   isErrorPresented.set(false);
                   if (auto p = weak.lock()) p->dismissErrorAlert();
                 }}},
               errorMessage.get().value_or(""))
        .onReceive([services, weak] {
          // std::function needs a copyable target, so the subscription is shared: every copy of
          // the returned teardown cancels the same one.
          auto sub = std::make_shared<runtime::Cancellable>(
              services->requests->sink([weak](const std::optional<session::ShowAgeVerificationOptions>& options) {
                if (auto p = weak.lock()) p->receive(options);
              }));
          return std::function<void()>([sub] { sub->cancel(); });
        });
  });
}

}  // namespace zorb::shell
