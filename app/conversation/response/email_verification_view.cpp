/*
 * Shows a prompt with one Verify button and asks for the account's status when the app's scene
 * becomes active, until it is accepted. The services object carries the hooks: `fromSession` fills
 * the ones backed by the session, and `connectChat` adds the scene signal and the new conversation
 * where they are still unset. Verify opens the account page; coming back triggers `check`, and an
 * accepted status starts a new conversation and, half a second later, clears the stored auth
 * status. Hooks that are not set are skipped.
 */
#include "app/conversation/response/email_verification_view.h"

#include <chrono>

#include "api/backend/zorb_backend.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/store_channels.h"
#include "app/session/zorb_model.h"
#include "app/ui/button_view.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/font.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation::reply {

using namespace ui::nodes;
using ui::Node;

namespace {

// Runs one check; `verified` is the view's flag, shared with later checks.
void check(const std::shared_ptr<EmailVerificationServices>& services, const std::shared_ptr<bool>& verified) {
  // Once a status was accepted, later checks stop here; without a status source there is nothing
  // to ask.
  if (*verified || !services->getAuthStatus) return;
  services->getAuthStatus([services, verified](backend::AuthStatus status) {
    // Another kind leaves the flag down, so the next activation asks again.
    if (status.kind != backend::AuthStatus::Kind::accepted) return;
    *verified = true;
    if (services->logEvent) services->logEvent("email_confirmation_finished", foundation::Json::object());
    if (services->startNewConversation) services->startNewConversation();
    // The delayed task holds `services` so the hook is still there when it runs; the clear comes
    // after the new conversation has been started.
    if (services->loop && services->clearRecoverableAuthStatus) {
      services->loop->asyncAfter(std::chrono::milliseconds(500), [services] { services->clearRecoverableAuthStatus(); });
    }
  });
}

// The border depends on the appearance: white at 4% in dark, black at 10% in light. While pressed,
// the button shrinks to 96% and fades to half.
Node verifyButton(bool dark, std::function<void()> action) {
  const ui::Color orange = ui::Color::fromRGB24(0xFF6308, 1, ui::ColorSpace::displayP3);
  const ui::Color border = dark ? ui::Color::white().withAlphaComponent(0.04) : ui::Color::black().withAlphaComponent(0.1);
  return appui::ButtonView(
             std::move(action),
             [orange, border](bool isPressed) {
               return Text("Verify")
                   .font(ui::Font::preferred(ui::TextStyle::headline))
                   .foregroundColor(ui::Color::white())
                   .padding(ui::Edge::horizontal, 16)
                   .padding(ui::Edge::vertical, 8)
                   .background(RoundedRectangle(12, true).fill(orange).overlay(RoundedRectangle(12, true).stroke(border, 1)))
                   .scaleEffect(isPressed ? 0.96 : 1)
                   .opacity(isPressed ? 0.5 : 1);
             },
             {.downDuration = 0.1, .upDuration = 0.5})
      .accessibilityLabel("Verify");
}

}  // namespace

std::string emailVerificationSentence(const std::optional<std::string>& email) {
  return "Please verify your " + email.value_or("") + " email to continue using Zorb.";
}

// Fills a hook only if it is still empty, so one set beforehand wins. The objects are captured
// weakly, so the hooks do not extend their lifetime.
void EmailVerificationServices::connectChat(const std::shared_ptr<chat::AppViewModel>& appViewModel,
                                            const chat::ChatViewModel& chat) {
  if (!onSceneDidBecomeActive && appViewModel) {
    std::weak_ptr<chat::AppViewModel> app = appViewModel;
    onSceneDidBecomeActive = [app](std::function<void()> handler) -> std::function<void()> {
      auto model = app.lock();
      // The caller expects a cancel closure, so a vanished model yields one that does nothing.
      if (!model) return [] {};
      auto sub = std::make_shared<runtime::Cancellable>(
          model->sceneDidBecomeActive.sink([handler = std::move(handler)](const std::monostate&) { handler(); }));
      return [sub] { sub->cancel(); };
    };
  }
  if (!startNewConversation && chat.conversationsManager()) {
    std::weak_ptr<chat::SidebarsManager> sidebars = chat.sidebarsManager();
    std::weak_ptr<chat::ConversationsManager> store = chat.conversationsManager();
    // Sidebars are dismissed even if the store is gone. The prepare request goes out before the
    // new conversation starts, and focus is requested after it.
    startNewConversation = [sidebars, store] {
      if (auto s = sidebars.lock()) s->triggerDetentShown.send(chat::SidebarLayout::none);
      auto manager = store.lock();
      if (!manager) return;
      manager->channels().askToPrepareForNewConversation();
      manager->startNewConversation();
      manager->channels().askInputFieldFocus(true);
    };
  }
}

// `loop` is kept as a plain pointer and reference, so it must outlive the returned services; the
// session is held weakly. `email` and the two hooks of `connectChat` are left unset.
EmailVerificationServices EmailVerificationServices::fromSession(
    runtime::MainLoop& loop, std::weak_ptr<session::ZorbModel> session,
    std::function<void(const std::string&, const foundation::Json&)> logEvent, std::string accountPageURL) {
  EmailVerificationServices s;
  s.loop = &loop;
  s.logEvent = std::move(logEvent);
  s.accountPageURL = std::move(accountPageURL);
  s.getAuthStatus = [&loop, session](std::function<void(backend::AuthStatus)> done) {
    auto model = session.lock();
    // `done` is not called in this case, so a check without a session ends silently.
    if (!model || !model->backend()) return;
    // Captures nothing, since the coroutine outlives this lambda object; the backend travels as a
    // parameter and is kept alive across the wait.
    auto run = [](std::shared_ptr<backend::ZorbBackend> backend,
                  std::function<void(backend::AuthStatus)> done) -> runtime::Task<void> {
      backend::AuthStatus status = co_await backend->signIn().getAuthStatus();
      done(std::move(status));
    };
    runtime::spawnDetached(loop, run(model->backend(), std::move(done)));
  };
  s.clearRecoverableAuthStatus = [session] {
    if (auto model = session.lock()) model->recoverableAuthStatus.send(std::nullopt);
  };
  return s;
}

ui::Node EmailVerificationView() {
  return Component([](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<EmailVerificationServices>();
    if (!services) services = std::make_shared<EmailVerificationServices>();
    // The state holds a pointer, so `check` can raise the flag through its own copy without
    // setting the state.
    auto verified = ctx.state<std::shared_ptr<bool>>(std::make_shared<bool>(false)).get();
    const bool dark = ctx.traits().userInterfaceStyle == ui::UserInterfaceStyle::dark;
    const double spacing = appui::scaledMetric(ctx, 16);
    ui::Window* windowPtr = ctx.window();
    std::weak_ptr<ui::View> window = windowPtr ? windowPtr->sharedSelf() : nullptr;
    auto verify = [services, window] {
      // Without a live window or an address no page opens, but the event is still recorded.
      if (auto w = std::static_pointer_cast<ui::Window>(window.lock()); w && !services->accountPageURL.empty()) {
        w->system().openURL(services->accountPageURL);
      }
      if (services->logEvent) services->logEvent("email_confirmation_opened", foundation::Json::object());
    };
    Node body =
        VStack({.alignment = ui::HorizontalAlignment::center, .spacing = spacing},
               {ImageNode(ui::Image::systemNamed("exclamationmark.triangle", 22)).font(ui::Font::preferred(ui::TextStyle::title1)),
                Text(kEmailVerificationRequired).fontWeight(ui::FontWeight::medium),
                VStack({.alignment = ui::HorizontalAlignment::center, .spacing = spacing},
                       {Text(emailVerificationSentence(services->email ? services->email() : std::nullopt))
                            .multilineTextAlignment(ui::TextAlignment::center)
                            .fixedSize(false, true),
                        verifyButton(dark, verify)})})
            .onAppear([services] {
              if (services->logEvent) services->logEvent("email_confirmation_viewed", {{"source", "message"}});
            })
            .multilineTextAlignment(ui::TextAlignment::center)
            .foregroundColor(ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.75))
            .padding(ui::Edge::vertical, spacing)
            .padding(ui::Edge::horizontal, appui::scaledMetric(ctx, 24))
            .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300);
    if (!services->onSceneDidBecomeActive) return body;
    return body.onReceive([services, verified] {
      // The cancel closure returned by the hook is handed on to `onReceive` as its teardown.
      return services->onSceneDidBecomeActive([services, verified] { check(services, verified); });
    });
  });
}

}  // namespace zorb::conversation::reply
