/*
 * Lays out the onboarding sign-in buttons and turns taps into calls on the model's sign-in
 * service. Web, Google and email sign-ins run as detached coroutines that own the model and log
 * and alert on failure themselves. The native option may not have arrived when its button is
 * tapped; then a waiting flag is set, and the authOptions subscription resumes the same function
 * once a new set is published. Spinners follow currentLoadingAuthProvider rather than the taps.
 * Late results check the lifetime token before touching the screen.
 */
#include "app/session/screens/login_buttons.h"

#include <chrono>

#include "app/session/screens/login_button.h"
#include "app/session/screens/login_loading_view.h"
#include "app/session/screens/screen_lifetime.h"
#include "app/session/zorb_model.h"
#include "app/ui/error_alert.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::session::screens {

using namespace ui::nodes;
using telemetry::LogLevel;

namespace {

using Alive = std::weak_ptr<const bool>;

AuthProvider vaneWeb() { return AuthProvider::provider(OAuth2Provider::vane); }
AuthProvider vaneNative() { return AuthProvider::provider(OAuth2Provider::vaneIos); }
AuthProvider google() { return AuthProvider::provider(OAuth2Provider::googleIos); }

// The window of the model's root view controller, where alerts go.
ui::Window* alertWindow(ZorbModel& model) {
  auto root = model.host().rootViewController();
  return root && root->isViewLoaded() ? root->view()->window() : nullptr;
}

// The token expires with the screen, so a failure that arrives afterwards shows no alert; the
// callers have logged it by then.
void alertIfAlive(const Alive& alive, ZorbModel& model, const std::string& message) {
  if (alive.expired()) return;
  appui::presentErrorAlert(alertWindow(model), message);
}

void loginTapped(ZorbModel& model, const std::string& provider) {
  model.host().logEvent("auth_login_tapped", foundation::Json{{"provider", provider}});
}

// Code 1 of a platform Error counts as a cancellation. Other kinds of SessionError make get_if
// return null and are treated as real failures.
bool isCancelledWebSignIn(const SessionError& error) {
  const auto* platform = std::get_if<Error>(&error);
  return platform && platform->code() == 1;
}

// Parameters are taken by value because the coroutine outlives the tap that starts it: its frame
// keeps the model alive across the co_await, while the weak token lets the screen go. A cancelled
// sign-in ends without log or alert.
runtime::Task<void> webSignIn(std::shared_ptr<ZorbModel> model, AuthProvider provider, Alive alive) {
  auto outcome = co_await model->signIn().authenticate(provider);
  const SessionError* error = failureOf(outcome);
  if (!error || isCancelledWebSignIn(*error)) co_return;
  model->host().log("Login with " + provider.description() + " error: " + describe(*error), LogLevel::error);
  alertIfAlive(alive, *model, readableDescription(*error));
}

runtime::Task<void> googleSignIn(std::shared_ptr<ZorbModel> model, Alive alive) {
  auto outcome = co_await model->signIn().signInWithGoogle();
  const SessionError* error = failureOf(outcome);
  if (!error) co_return;
  model->host().log("Login with Google error: " + describe(*error), LogLevel::error);
  // Copied out now because error points into outcome, which is destroyed with the coroutine before
  // the timer fires.
  std::string message = readableDescription(*error);
  std::weak_ptr<ZorbModel> weakModel = model;
  // A weak model keeps the pending timer from prolonging its life. The token is tested when the
  // 300 ms are over, so a screen closed in between gets no alert.
  model->loop().asyncAfter(std::chrono::milliseconds(300), [weakModel, alive, message] {
    if (auto m = weakModel.lock()) alertIfAlive(alive, *m, message);
  });
}

// Looks for the native option in `options`; waits for it when it is not
// there yet, else opens the social network's app or reports the failure.
void continueNativeVaneSignIn(ZorbModel& model, const AuthOptionSet& options, const ui::State<bool>& waiting,
                              const Alive& alive) {
  // The empty request is a filler: the entry found may hold a real request or an error, so the
  // lookup goes by provider.
  const AuthOption probe{vaneNative(), AuthRequest{}};
  auto it = options.find(probe);
  if (it == options.end()) {
    // No sign-in starts yet; the next published set brings control back here through the
    // subscription, which acts while waiting is true.
    ui::withAnimation(ui::Animation::spring(0.3, 1), [&] { waiting.set(true); });
    return;
  }
  // Cleared before either outcome is handled, so a further published set cannot start the sign-in
  // a second time.
  if (waiting.get()) ui::withAnimation(ui::Animation::spring(0.3, 1), [&] { waiting.set(false); });
  if (const AuthRequest* request = it->request()) {
    model.signIn().startNativeVaneSignIn(request->authURL, request->oauth2Cookie);
    return;
  }
  model.host().log("Failed to get auth option native vaneIos: " + describe(std::get<SessionError>(it->state)),
                   LogLevel::error);
  alertIfAlive(alive, model, kNativeVaneOptionFailedMessage);
}

// Wraps a subscription so the declarative host can end it.
template <class Publisher, class F>
std::function<std::function<void()>()> subscription(const Publisher& publisher, F receive) {
  // The publisher is captured by reference and must outlive the subscription. The host calls the
  // outer function to subscribe and the one it returns to cancel; the shared token lets copies of
  // that std::function end the same subscription.
  return [&publisher, receive] {
    auto token = std::make_shared<runtime::Cancellable>(publisher.sink(receive));
    return std::function<void()>([token] { token->cancel(); });
  };
}

}  // namespace

ui::Node LoginButtons(std::shared_ptr<OnboardingContext> context, ui::Binding<bool> showAllLoginOptions) {
  return Component([context, showAllLoginOptions](ui::BuildContext& ctx) {
    auto canOpenVane = ctx.state<bool>(false);
    auto waiting = ctx.state<bool>(false);
    auto loading = ctx.state<std::optional<AuthProvider>>(std::nullopt);
    const Alive alive = screenLifetime(ctx);
    std::shared_ptr<ZorbModel> model = context->model;
    ZorbModel* m = model.get();
    const double imageLength = appui::scaledMetric(ctx, 16);
    const double outerSpacing = appui::scaledMetric(ctx, 22);
    const double spacing = appui::scaledMetric(ctx, 12);
    const double iconSpacing = appui::scaledMetric(ctx, 13);
    // Nothing loading leaves this empty, and an empty optional equals no provider, so the
    // comparisons below are false.
    const std::optional<AuthProvider> busy = loading.get();
    auto spinner = [m] { return LoginLoadingView(m->loop(), {}); };
    auto label = [iconSpacing](ui::Node icon, const std::string& title) {
      return HStack({.alignment = ui::VerticalAlignment::center, .spacing = iconSpacing}, {icon, Text(title)});
    };

    // Vane.
    const bool native = canOpenVane.get();
    // The spinner marks the web flow; waiting for the native option is shown by the overlay on the
    // label instead.
    ui::Node vaneIcon = busy == vaneWeb() ? spinner()
                                          : ImageNode(ui::Image::named("Vane", {16, 16}))
                                                .resizable()
                                                .frame(imageLength, imageLength);
    // Hiding the label by opacity keeps its size in the layout, so the button does not shrink
    // while the progress view lies over it.
    ui::Node vaneLabel = label(vaneIcon, "Continue with Vane")
                             .opacity(waiting.get() ? 0 : 1)
                             .overlay(waiting.get() ? ProgressView().tint(ui::Color::white())
                                                          .accessibilityIdentifier("login.vane.waiting")
                                                    : EmptyNode())
                             .animation(ui::Animation::spring(0.3, 1), waiting.get());
    ui::Node vane = LoginButton(busy == vaneWeb(),
                                [m, model, native, waiting, alive] {
                                  loginTapped(*m, native ? "nativeVane" : "webVane");
                                  if (native) {
                                    // Options are read at the time of the tap, not of the build,
                                    // so one that arrived since is used at once.
                                    continueNativeVaneSignIn(*m, m->authOptions.value(), waiting, alive);
                                  } else {
                                    runtime::spawnDetached(m->loop(), webSignIn(model, vaneWeb(), alive));
                                  }
                                },
                                vaneLabel, 20)
                        .accessibilityIdentifier("login.vane");

    ui::Node googleIcon = busy == google() ? spinner()
                                           : ImageNode(ui::Image::named("Google", {16, 16})
                                                           .withRenderingMode(ui::ImageRenderingMode::alwaysTemplate))
                                                 .resizable()
                                                 .aspectRatio(std::nullopt)
                                                 .scaleEffect(1.1)
                                                 .frame(imageLength, imageLength);
    ui::Node googleButton = LoginButton(busy == google(),
                                        [m, model, alive] {
                                          loginTapped(*m, "google");
                                          runtime::spawnDetached(m->loop(), googleSignIn(model, alive));
                                        },
                                        label(googleIcon, "Continue with Google"), 20)
                                .accessibilityIdentifier("login.google");

    // False is fixed here, so this button shows neither glow nor spinner.
    ui::Node apple = LoginButton(false,
                                 [m] {
                                   loginTapped(*m, "apple");
                                   m->loop().async([m] { m->signIn().showAppleSignIn(); });
                                 },
                                 label(ImageNode(ui::Image::systemNamed("applelogo")).frame(imageLength, imageLength),
                                       "Continue with Apple"),
                                 20)
                         .accessibilityIdentifier("login.apple");

    std::vector<ui::Node> column;
    // When the app can be opened its button leads the column; otherwise it comes after Google and
    // Apple. Email, once shown, goes last in both cases.
    if (native) {
      column = {vane, googleButton, apple};
    } else {
      column = {googleButton, apple, vane};
    }
    if (showAllLoginOptions.get()) {
      const bool emailBusy = busy == AuthProvider::email();
      ui::Node emailLabel = emailBusy ? label(spinner(), "Continue with Email") : Text("Continue with Email");
      column.push_back(LoginButton(emailBusy,
                                   [m, model, alive] {
                                     loginTapped(*m, "email");
                                     // Email goes through the same web flow, so cancelling it is
                                     // silent as well.
                                     runtime::spawnDetached(m->loop(), webSignIn(model, AuthProvider::email(), alive));
                                   },
                                   emailLabel, 20)
                           .accessibilityIdentifier("login.email"));
    }

    std::vector<ui::Node> group{VStack({.alignment = ui::HorizontalAlignment::center, .spacing = spacing}, column)};
    if (!showAllLoginOptions.get()) {
      group.push_back(Button(Text("Other options")
                                 .foregroundColor(ui::Color::system(ui::SystemColor::label))
                                 .font(ui::Font::preferred(ui::TextStyle::callout))
                                 .fontWeight(ui::FontWeight::semibold)
                                 .opacity(0.5),
                             [showAllLoginOptions] {
                               // One change inside one animation both removes this button and adds
                               // the email one.
                               ui::withAnimation(ui::Animation::spring(0.5, 0.8),
                                                 [&] { showAllLoginOptions.set(true); });
                             })
                          .accessibilityIdentifier("login.otherOptions"));
    }

    return VStack({.alignment = ui::HorizontalAlignment::center, .spacing = outerSpacing}, group)
        .onAppear([canOpenVane, ctxWindow = ctx.window() ? std::weak_ptr<ui::View>(ctx.window()->sharedSelf())
                                                         : std::weak_ptr<ui::View>()] {
          // The window is held weakly, and if it is gone or was missing at build time, canOpenVane
          // keeps its value, at first false, which offers the web flow.
          if (auto w = ctxWindow.lock()) {
            canOpenVane.set(static_cast<ui::Window&>(*w).system().canOpenURL(kVaneAppURL));
          }
        })
        .onReceive(subscription(m->authOptions, [m, waiting, alive](const AuthOptionSet& options) {
          // Without the waiting test, a published set could start a sign-in that nobody tapped
          // for.
          if (!alive.expired() && waiting.get()) continueNativeVaneSignIn(*m, options, waiting, alive);
        }))
        .onReceive(subscription(m->currentLoadingAuthProvider, [loading, alive](const std::optional<AuthProvider>& p) {
          if (alive.expired()) return;
          if (!p) {
            loading.set(std::nullopt);
          } else {
            ui::withAnimation(ui::Animation::defaultAnimation(), [&] { loading.set(p); });
          }
        }));
  });
}

}  // namespace zorb::session::screens
