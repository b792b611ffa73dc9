#include "app/session/screens/unconfirmed_email_view.h"

#include <chrono>

#include "api/backend/zorb_backend.h"
#include "app/session/screens/recovery_components.h"
#include "app/session/screens/screen_lifetime.h"
#include "app/session/zorb_model.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/url_components.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::session::screens {

using namespace ui::nodes;
using telemetry::LogLevel;

namespace {

using Alive = std::weak_ptr<const bool>;

using ui::hierarchical::primary;

runtime::Task<void> checkVerification(std::shared_ptr<OnboardingContext> context, ui::State<bool> isVerified,
                                      Alive alive) {
  auto model = context->model;
  auto backend = model->backend();
  const backend::AuthStatus status = co_await backend->signIn().getAuthStatus();
  if (status.kind != backend::AuthStatus::Kind::accepted || alive.expired() || isVerified.get()) co_return;
  isVerified.set(true);
  model->host().logEvent("email_confirmation_finished", foundation::Json::object());
  if (context->startNewConversation) context->startNewConversation();
  model->zorbState.send(ZorbState::authed({.shownFromShareLink = false, .loadShareContent = false}));
  std::weak_ptr<ZorbModel> weak = model;
  model->loop().asyncAfter(std::chrono::milliseconds(500), [weak] {
    if (auto m = weak.lock()) m->recoverableAuthStatus.send(std::nullopt);
  });
}

}  // namespace

std::string unconfirmedEmailDescription(const std::string& address) {
  return "Please verify your " + address + " email to continue using Zorb.";
}

ui::Node UnconfirmedEmailView(std::shared_ptr<OnboardingContext> context) {
  return Component([context](ui::BuildContext& ctx) {
    ctx.observe(context);
    auto isVerified = ctx.state<bool>(false);
    const Alive alive = screenLifetime(ctx);
    std::shared_ptr<ZorbModel> model = context->model;
    std::string address;
    if (context->currentProfile) {
      if (auto profile = context->currentProfile(); profile && profile->email) address = *profile->email;
    }
    auto openAccountsSite = [context, model] {
      const std::string url = context->accountsHost;
      auto root = model->host().rootViewController();
      ui::Window* window = root && root->isViewLoaded() ? root->view()->window() : nullptr;
      if (!foundation::UrlComponents::parse(url) || !window) {
        model->host().log("Cannot open the accounts site: its address is not a URL", LogLevel::warning);
      } else {
        window->system().openURL(url);
      }
      model->host().logEvent("email_confirmation_opened", foundation::Json::object());
    };
    ui::Node verifyButton = ActionButton("Verify", ui::Color::system(ui::SystemColor::systemBlue), openAccountsSite)
                                .foregroundColor(ui::Color::white())
                                .fontWeight(ui::FontWeight::medium);
    ui::Node bottom = ScrollInsetRow(HStack({.alignment = ui::VerticalAlignment::center},
                                            {ActionButton("Logout", primary().opacity(0.05),
                                                          [model] { signOutOfRecovery(model); })
                                                 .foregroundColor(primary()),
                                             Spacer()}));
    return RecoveryStepView("Email verification required", unconfirmedEmailDescription(address), verifyButton, bottom)
        .accessibilityIdentifier("unconfirmedEmail")
        .onAppear([model] {
          model->host().logEvent("email_confirmation_viewed", foundation::Json{{"source", "fullscreen"}});
        })
        .onReceive([context, isVerified, alive] {
          auto token = std::make_shared<runtime::Cancellable>(
              context->sceneDidBecomeActive.sink([context, isVerified, alive](const std::monostate&) {
                if (alive.expired() || isVerified.get()) return;
                runtime::spawnDetached(context->model->loop(), checkVerification(context, isVerified, alive));
              }));
          return std::function<void()>([token] { token->cancel(); });
        });
  });
}

}  // namespace zorb::session::screens
