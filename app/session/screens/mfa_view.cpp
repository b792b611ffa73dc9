/*
 * Takes the user from a list of second-factor devices to a signed-in session. MFAView owns the
 * states: appearance loads the devices, a tap on a row sets `selected`, and that swaps the list
 * for the code entry, whose own appearance starts the verification; Verify then finishes it with
 * the typed code. The account calls run as detached coroutines that hold the model or the context,
 * and they test a weak lifetime token before they touch the view's states or raise an alert.
 * Clearing `selected` is both the Back action and the way a failed start returns to the list.
 */
#include "app/session/screens/mfa_view.h"


#include <chrono>

#include "api/backend/zorb_backend.h"
#include "app/session/screens/recovery_components.h"
#include "app/session/screens/screen_lifetime.h"
#include "app/session/screens/typewriter_text.h"
#include "app/session/zorb_model.h"
#include "app/ui/button_view.h"
#include "app/ui/error_alert.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::session::screens {

using namespace ui::nodes;
using telemetry::LogLevel;

namespace {

using Alive = std::weak_ptr<const bool>;

// Null while the host has no root controller or its view is not loaded yet; the view is asked for
// its window only after both tests.
ui::Window* mfaAlertWindow(ZorbModel& model) {
  auto root = model.host().rootViewController();
  return root && root->isViewLoaded() ? root->view()->window() : nullptr;
}

void alert(const Alive& alive, ZorbModel& model, const std::string& message) {
  if (!alive.expired()) appui::presentErrorAlert(mfaAlertWindow(model), message);
}

// Reads the credentials as they are at this moment. Absent credentials and credentials that are
// not authed both count as signed out.
bool signedIn(ZorbModel& model) {
  auto credentials = model.credentials.value();
  return credentials && credentials->isAuthed();
}

using ui::hierarchical::primary;

// The end of a recovery: fully signed in, and the recovery screen removed
// half a second later.
void finishRecovery(const std::shared_ptr<ZorbModel>& model) {
  // The state is sent before the recovery status is cleared, so the app is already in its
  // signed-in state when the recovery screen goes.
  model->zorbState.send(ZorbState::authed({.shownFromShareLink = false, .loadShareContent = false}));
  // The delayed callback holds the model weakly: the half second does not keep the model alive,
  // and if it is gone by then nothing is left to clear.
  std::weak_ptr<ZorbModel> weak = model;
  model->loop().asyncAfter(std::chrono::milliseconds(500), [weak] {
    if (auto m = weak.lock()) m->recoverableAuthStatus.send(std::nullopt);
  });
}

// The parameters of this and the other coroutines here are taken by value, because the frame
// outlives the caller's statement and a reference to a temporary would dangle after the first
// suspension. On failure the log gets the described error even when the step is gone, while the
// alert shows the readable form.
runtime::Task<void> loadDevices(std::shared_ptr<ZorbModel> model, ui::State<std::vector<MfaDevice>> devices,
                                Alive alive) {
  auto backend = model->backend();
  auto answer = co_await backend->account().listMfaDevices();
  if (!answer.ok()) {
    model->host().log("taskWithErrorPresenting: " + describe(SessionError(answer.error())), LogLevel::error);
    alert(alive, *model, readableDescription(SessionError(answer.error())));
    co_return;
  }
  if (!alive.expired()) devices.set(std::move(*answer));
}

// Asks the service to begin a verification for the chosen device. `cancel` is the caller's way
// back to the list; it changes the view's state, so after the wait it is called only while the
// view still exists.
runtime::Task<void> startVerification(std::shared_ptr<OnboardingContext> context, MfaDevice device,
                                      std::function<void()> cancel, Alive alive) {
  auto model = context->model;
  // Without an id there is nothing to start, so no call is made, and the step stays on the chosen
  // device because `cancel` is not called.
  if (device.deviceID.empty()) {
    alert(alive, *model, "Please try a different login method. (no device ID)");
    co_return;
  }
  auto backend = model->backend();
  auto started = co_await backend->account().startMfaVerification(device.deviceID, context->mfaDomain);
  if (!started.ok()) {
    if (!alive.expired()) cancel();
    model->host().log("Error starting mfa challenge: " + describe(SessionError(started.error())), LogLevel::error);
    alert(alive, *model, readableDescription(SessionError(started.error())));
    co_return;
  }
  // Only for type 1 is the answer's text read. For other types a successful start ends the work
  // here, and an authenticator app goes on with the code the user types.
  if (device.deviceType != 1) co_return;
  // The challenge itself is a secret of the session: only whether it could
  // be read is logged.
  auto parsed = foundation::parseJson(*started);
  if (!parsed.ok()) {
    if (!alive.expired()) cancel();
    model->host().log("Error starting mfa challenge: the security key challenge is not JSON", LogLevel::error);
    alert(alive, *model, parsed.error().describe());
    co_return;
  }
  const foundation::Json& json = parsed->value;
  // Tested from the outside in, so that a level is indexed only once it is known to be an object
  // holding the key. The log line is written only for a challenge that is a string.
  if (json.is_object() && json.contains("publicKey") && json["publicKey"].is_object() &&
      json["publicKey"].contains("challenge") && json["publicKey"]["challenge"].is_string()) {
    model->host().log("Showing security key challenge", LogLevel::success);
  }
}

runtime::Task<void> verify(std::shared_ptr<OnboardingContext> context, std::string otp, std::string publicKeyJson,
                           ui::State<bool> success, Alive alive) {
  auto model = context->model;
  auto backend = model->backend();
  auto finished = co_await backend->account().finishMfaVerification(std::move(otp), std::move(publicKeyJson), context->mfaDomain);
  // A refused code leaves `selected` and the typed text as they are, so the user can correct the
  // code and press Verify again.
  if (!finished.ok()) {
    model->host().log("Finish MFA error: " + describe(SessionError(finished.error())), LogLevel::warning);
    alert(alive, *model, readableDescription(SessionError(finished.error())));
    co_return;
  }
  if (!alive.expired()) success.set(true);
  // Not tied to the view's lifetime, unlike the line above: the service has accepted the code, so
  // the session must become signed in even if the step was closed during the call.
  finishRecovery(model);
}

}  // namespace

// Uses the same splitter as limitOneTimeCode, so the count that enables Verify and the cut applied
// to the field agree on what one character is.
std::size_t characterCount(const std::string& text) { return typewriterCharacters(text).size(); }

// "12345678" becomes "123456", while "12" comes back unchanged. Whole characters are joined, since
// cutting at six bytes could split a multi-byte one. Nothing here demands digits.
std::string limitOneTimeCode(const std::string& otp) {
  const auto characters = typewriterCharacters(otp);
  if (characters.size() <= 6) return otp;
  std::string out;
  for (std::size_t i = 0; i < 6; ++i) out += characters[i];
  return out;
}

const char* mfaDeviceSymbol(int deviceType) {
  switch (deviceType) {
    case 0: return "app.badge";
    case 1: return "key";
    default: return "circle";
  }
}

ui::Node MFADeviceView(MfaDevice device, std::function<void()> action) {
  return Component([device = std::move(device), action = std::move(action)](ui::BuildContext& ctx) {
    const double vSpacing = appui::scaledMetric(ctx, 6);
    const double hSpacing = appui::scaledMetric(ctx, 14);
    const double padding = appui::scaledMetric(ctx, 16);
    std::vector<ui::Node> lines{Text(device.name).fontWeight(ui::FontWeight::medium)};
    // A time of zero or less is treated like an absent one, so the row never shows a date from
    // 1970 or before as a last use.
    if (device.lastUsedSeconds && *device.lastUsedSeconds > 0) {
      lines.push_back(Text("Last used on " + mediumDate(*device.lastUsedSeconds))
                          .accessibilityIdentifier("mfa.lastUsed"));
    }
    return appui::ButtonView(
               action,
               [=](bool pressed) {
                 // The text column's maximum width of 1e300 is in effect unbounded, so it takes
                 // the free room and pushes the chevron to the trailing edge. A press lays a 5 %
                 // layer over the 2 % tint and shrinks the row to 95 %.
                 return HStack({.alignment = ui::VerticalAlignment::center, .spacing = hSpacing},
                               {ImageNode(ui::Image::systemNamed(mfaDeviceSymbol(device.deviceType)))
                                    .font(ui::Font::preferred(ui::TextStyle::title3))
                                    .accessibilityIdentifier(std::string("mfa.icon.") + mfaDeviceSymbol(device.deviceType)),
                                VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = vSpacing}, lines)
                                    .maxWidth(1e300, ui::Alignment::leading()),
                                ImageNode(ui::Image::systemNamed("chevron.forward"))})
                     .padding(padding)
                     .background(ColorNode(primary().opacity(0.02))
                                     .overlay(ColorNode(primary().opacity(0.05)).opacity(pressed ? 1 : 0)))
                     .clipShape(ui::ShapeSpec{ui::ShapeKind::roundedRectangle, 16, true})
                     .scaleEffect(pressed ? 0.95 : 1);
               },
               appui::ButtonViewOptions{.downDuration = 0.1, .upDuration = 0.5})
        .accessibilityIdentifier("mfa.device." + device.deviceID);
  });
}

// `otp` belongs to the caller, which also reads it for its Verify button; this view only edits it.
// `cancel` must take the user back to the list.
ui::Node SelectedMFADeviceView(std::shared_ptr<OnboardingContext> context, MfaDevice device,
                               ui::Binding<std::string> otp, std::function<void()> cancel) {
  return Component([context, device = std::move(device), otp, cancel](ui::BuildContext& ctx) {
    const Alive alive = screenLifetime(ctx);
    const double spacing = appui::scaledMetric(ctx, 16);
    std::vector<ui::Node> rows{Text(device.name).fontWeight(ui::FontWeight::bold)};
    // Any type but 0 gets the message with the link and no code field.
    if (device.deviceType != 0) {
      ui::AttributedString message("Security key is currently unsupported. Please visit ");
      ui::TextAttributes link;
      link.link = context->accountManagementSite;
      message.append(ui::AttributedString(context->accountManagementSite, link));
      message.append(ui::AttributedString(" and press 'Add authenticator app.'"));
      rows.push_back(Text(message).fixedSize(false, true).accessibilityIdentifier("mfa.securityKeyMessage"));
    } else {
      // The size comes from the preferred large title, so the monospaced code follows the user's
      // text size.
      const ui::Font codeFont = ui::Font::monospacedSystemFont(
          ui::Font::preferred(ui::TextStyle::largeTitle).pointSize(), ui::FontWeight::medium);
      rows.push_back(Text("Please enter the one-time password shown in your authenticator app.").fixedSize(false, true));
      // Reads pass through and writes are cut first, so a pasted "12345678" is stored as "123456"
      // and `otp` cannot grow past six characters through this field.
      ui::Binding<std::string> limited([otp] { return otp.get(); },
                                       [otp](std::string value) { otp.set(limitOneTimeCode(value)); });
      std::vector<ui::Node> cells;
      for (int i = 0; i < 6; ++i) cells.push_back(Rectangle().stroke(primary(), 0.5));
      // The invisible zeros, in the field's own monospaced font, measure the width of six digits,
      // and the six rectangles without spacing split that width equally, one behind each digit.
      // With a different font here the cells would no longer line up with the typed code.
      ui::Node guide = Text("000000").font(codeFont).opacity(0).accessibilityHidden()
                           .overlay(HStack({.spacing = 0}, cells).opacity(0.25));
      rows.push_back(TextField("", limited).font(codeFont).accessibilityIdentifier("mfa.code")
                         .background(guide, ui::Alignment::leading()));
    }
    std::shared_ptr<ZorbModel> model = context->model;
    return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = spacing}, rows)
        .accessibilityIdentifier("mfa.selected")
        .onAppear([context, model, device, cancel, alive] {
          // The session can be missing or not authed by the time the view appears; then no
          // verification is started and the user returns to the list.
          if (!signedIn(*model)) {
            // The device's kind and id say which step failed; the typed code
            // stays out of the log.
            model->host().log("Couldn't get session ID in MFA for device " + device.deviceID + " of type " +
                                  std::to_string(device.deviceType),
                              LogLevel::error);
            alert(alive, *model, "Please try a different login method. (no session ID)");
            cancel();
            return;
          }
          // Tied to appearance, so choosing a device again after Back starts a new verification
          // for it.
          runtime::spawnDetached(model->loop(), startVerification(context, device, cancel, alive));
        });
  });
}

ui::Node MFAView(std::shared_ptr<OnboardingContext> context) {
  return Component([context](ui::BuildContext& ctx) {
    auto devices = ctx.state<std::vector<MfaDevice>>({});
    auto selected = ctx.state<std::optional<MfaDevice>>(std::nullopt);
    // Kept here and not in the entry view, because the field edits it while the bottom bar counts
    // it and sends it.
    auto otp = ctx.state<std::string>(std::string());
    auto publicKeyJson = ctx.state<std::string>(std::string());
    auto success = ctx.state<bool>(false);
    const Alive alive = screenLifetime(ctx);
    std::shared_ptr<ZorbModel> model = context->model;

    ui::Node content;
    if (devices.get().empty()) {
      content = ProgressView().accessibilityIdentifier("mfa.loading");
    } else if (!selected.get()) {
      std::vector<ui::Node> rows;
      for (const auto& d : devices.get()) {
        // The action copies `d`, since the loop's reference is gone by the time of a tap. The id
        // ties a row to its device and not to its position in the list.
        rows.push_back(MFADeviceView(d, [selected, d] { selected.set(d); }).id(d.deviceID));
      }
      content = VStack({.alignment = ui::HorizontalAlignment::center}, rows);
    } else {
      // With the device's id as its identity, the entry view of another device counts as a new
      // view.
      std::vector<ui::Node> rows{SelectedMFADeviceView(context, *selected.get(), otp.binding(),
                                                       [selected] { selected.set(std::nullopt); })
                                     .id(selected.get()->deviceID)};
      // Visible for about half a second, until finishRecovery clears the recovery status.
      if (success.get()) {
        rows.push_back(Text("Success!").foregroundColor(ui::Color::system(ui::SystemColor::systemGreen))
                           .accessibilityIdentifier("mfa.success"));
      }
      content = VStack({.alignment = ui::HorizontalAlignment::center}, rows);
    }

    ui::Node bottom;
    // Depends on the selection alone, so the other way in is offered while the devices still load
    // as well as beside the list.
    if (!selected.get()) {
      bottom = TryAnotherWayView(model);
    } else {
      // Only the length is judged: "12345" leaves Verify dimmed and disabled, "123456" enables it.
      const bool enabled = characterCount(otp.get()) == 6;
      auto verifyAction = [context, model, otp, publicKeyJson, success, selected, alive] {
        // Asked again at the tap, since the session may have ended after the verification was
        // started.
        if (!signedIn(*model)) {
          model->host().log("[Verify] Couldn't get session ID in MFA for device " +
                                (selected.get() ? selected.get()->deviceID : std::string("none")),
                            LogLevel::error);
          alert(alive, *model, "Please try a different login method.");
          return;
        }
        // The code is copied into the task at the tap, so typing during the call does not change
        // what is sent.
        runtime::spawnDetached(model->loop(), verify(context, otp.get(), publicKeyJson.get(), success, alive));
      };
      bottom = ScrollInsetRow(
          HStack({.alignment = ui::VerticalAlignment::center},
                 {ActionButton("Back", primary().opacity(0.05), [selected] { selected.set(std::nullopt); })
                      .foregroundColor(primary()),
                  Spacer(),
                  ActionButton("Verify", ui::Color::system(ui::SystemColor::systemBlue), verifyAction)
                      .fontWeight(ui::FontWeight::medium)
                      .foregroundColor(enabled ? ui::Color::white() : primary())
                      .opacity(enabled ? 1 : 0.2)
                      .disabled(!enabled)})
              .maxWidth(1e300, ui::Alignment::leading()));
    }

    return RecoveryStepView("Multi-Factor Authentication",
                            "Your account has MFA enabled. Please choose a method to continue.", content, bottom)
        .accessibilityIdentifier("mfa")
        .onAppear([model, devices, alive] { runtime::spawnDetached(model->loop(), loadDevices(model, devices, alive)); });
  });
}

}  // namespace zorb::session::screens
