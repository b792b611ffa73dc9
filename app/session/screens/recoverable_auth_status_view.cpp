#include "app/session/screens/recoverable_auth_status_view.h"

#include <chrono>

#include "api/backend/zorb_backend.h"
#include "app/session/screens/mfa_device_date.h"
#include "app/session/screens/mfa_view.h"
#include "app/session/screens/recovery_components.h"
#include "app/session/screens/screen_lifetime.h"
#include "app/session/screens/unconfirmed_email_view.h"
#include "app/session/zorb_model.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"

namespace zorb::session::screens {

using namespace ui::nodes;
using telemetry::LogLevel;

namespace {

using ui::hierarchical::primary;

runtime::Task<void> finishRestore(std::shared_ptr<OnboardingContext> context) {
  auto model = context->model;
  auto backend = model->backend();
  const backend::AuthStatus status = co_await backend->signIn().getAuthStatus();
  if (status.kind != backend::AuthStatus::Kind::accepted) co_return;
  model->host().logEvent("auth_restore_deleted_user_finished", foundation::Json::object());
  if (context->startNewConversation) context->startNewConversation();
  model->zorbState.send(ZorbState::authed({.shownFromShareLink = false, .loadShareContent = false}));
  std::weak_ptr<ZorbModel> weak = model;
  model->loop().asyncAfter(std::chrono::milliseconds(500), [weak] {
    if (auto m = weak.lock()) m->recoverableAuthStatus.send(std::nullopt);
  });
}

runtime::Task<void> restore(std::shared_ptr<OnboardingContext> context) {
  auto model = context->model;
  auto backend = model->backend();
  auto restored = co_await backend->account().restoreDeletedUser();
  if (!restored.ok()) {
    model->host().log("restoreDeletedUser failed with error: " + describe(SessionError(restored.error())),
                      LogLevel::error);
    co_return;
  }
  runtime::spawnDetached(model->loop(), finishRestore(context));
}

}  // namespace

std::string deletedUserDescription(const std::string& address, const std::string& date) {
  return "Your account with email " + address + " was deleted on " + date +
         ". Please re-enable your account to continue using Zorb.";
}

ui::Node DeletedUserView(std::shared_ptr<OnboardingContext> context) {
  return Component([context](ui::BuildContext& ctx) {
    ctx.observe(context);
    std::shared_ptr<ZorbModel> model = context->model;
    std::optional<models::UserProfile> profile = context->currentProfile ? context->currentProfile() : std::nullopt;
    const std::string address = profile && profile->email ? *profile->email : std::string();
    const std::int64_t deleted =
        profile && profile->deleteTime
            ? static_cast<std::int64_t>(profile->deleteTime->timeIntervalSince1970())
            : static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count());
    ui::Node reenable = ActionButton("Re-enable account", ui::Color::system(ui::SystemColor::systemBlue),
                                     [context, model] {
                                       runtime::spawnDetached(model->loop(), restore(context));
                                       model->host().logEvent("auth_restore_deleted_user_tapped",
                                                              foundation::Json::object());
                                     })
                            .foregroundColor(ui::Color::white())
                            .fontWeight(ui::FontWeight::medium);
    ui::Node bottom = ScrollInsetRow(HStack({.alignment = ui::VerticalAlignment::center},
                                            {ActionButton("Logout", primary().opacity(0.05),
                                                          [model] { signOutOfRecovery(model); })
                                                 .foregroundColor(primary()),
                                             Spacer()}));
    return RecoveryStepView("Account Deleted", deletedUserDescription(address, mediumDate(deleted)), reenable, bottom)
        .accessibilityIdentifier("deletedUser")
        .onAppear([model] {
          model->host().logEvent("auth_restore_deleted_user_viewed", foundation::Json{{"source", "fullscreen"}});
        });
  });
}

ui::Node RecoverableAuthStatusView(std::shared_ptr<OnboardingContext> context) {
  return Component([context](ui::BuildContext& ctx) {
    auto status = ctx.state<std::optional<RecoverableAuthStatus>>(std::nullopt);
    // Counts the profiles published: a new one builds the step again with
    // the address and deletion time it holds.
    auto profiles = ctx.state<int>(0);
    const auto alive = screenLifetime(ctx);
    std::shared_ptr<ZorbModel> model = context->model;
    ui::Node step;
    if (status.get()) {
      switch (*status.get()) {
        case RecoverableAuthStatus::needMFA: step = MFAView(context).id("mfa"); break;
        case RecoverableAuthStatus::unconfirmedEmail: step = UnconfirmedEmailView(context).id("unconfirmed"); break;
        case RecoverableAuthStatus::deletedUser: step = DeletedUserView(context).id("deleted"); break;
        case RecoverableAuthStatus::disconnected: break;
      }
    }
    return VStack({step})
        .accessibilityIdentifier("recovery")
        .onReceive([model, status, alive] {
          auto token = std::make_shared<runtime::Cancellable>(
              model->recoverableAuthStatus.sink([status, alive](const std::optional<RecoverableAuthStatus>& s) {
                if (!alive.expired()) status.set(s);
              }));
          return std::function<void()>([token] { token->cancel(); });
        })
        .onReceive([context, profiles, alive] {
          auto token = std::make_shared<runtime::Cancellable>(context->profileUpdates.sink([profiles, alive](std::monostate) {
            if (!alive.expired()) profiles.set(profiles.get() + 1);
          }));
          return std::function<void()>([token] { token->cancel(); });
        });
  });
}

}  // namespace zorb::session::screens
