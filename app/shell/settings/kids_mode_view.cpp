/*
 * Runs the Kids Mode switch, its PIN lock and the chains of PIN alerts: KidsModeController
 * decides, KidsModeView draws. At most one alert is current, held in alert_; withAlerts attaches
 * all the alerts of kAlerts, and each shows while its kind is the current one. Their buttons call
 * confirm or cancel, which clear alert_ and may name the next alert through show. PIN checks pass
 * through check, which asks the guard before it looks at the stored PIN. Redraws come from
 * `changed`, which the view sets on each build.
 */
#include "app/shell/settings/kids_mode_view.h"

#include <nlohmann/json.hpp>

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/kids_mode_settings.h"
#include "app/shell/settings/settings_page.h"
#include "app/shell/settings/settings_row_views.h"
#include "app/ui/button_view.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::shell::settings {

namespace {

using namespace ui::nodes;

constexpr const char* kReason = "Authenticate to disable Kids Mode";

}  // namespace

KidsModeController::KidsModeController(KidsModeServices services) : s_(std::move(services)) {
  // Guarantees a guard, so check can use it without a test. One made here counts only this
  // controller's entries; a guard passed in can be shared with other controllers.
  if (!s_.guard) s_.guard = std::make_shared<KidsModePinGuard>();
}

// Reads the PIN store and the biometric sensor again at each appearance, as both may have changed
// meanwhile. A missing callback counts as no PIN, a missing sensor as not available.
void KidsModeController::appear() {
  hasPin_ = s_.pin.has && s_.pin.has();
  enable_ = hasPin_;
  faceIDAvailable_ = s_.biometrics && s_.biometrics->canEvaluate();
  if (changed) changed();
}

// Read from the user settings each time instead of being cached, so the switch shows what is
// stored. userManager must be set, as it is used without a test.
bool KidsModeController::kidsMode() const { return s_.userManager->get(chat::keys::enableKidsMode); }
bool KidsModeController::faceID() const { return s_.userManager->get(chat::keys::enableKidsModeFaceID); }

void KidsModeController::show(std::optional<KidsModeAlert> alert) {
  alert_ = alert;
  if (changed) changed();
}

void KidsModeController::record(bool kidsModeOn) {
  if (s_.event) s_.event("ios_kids_mode_toggled", {{"new_value", kidsModeOn}});
}

// The answer may come after the controller is gone, and the callbacks capture `this`; the weak
// pointer to alive_ lets a late answer be dropped. Callers must have checked s_.biometrics, which
// is used here without a test.
void KidsModeController::authenticate(std::function<void(bool)> done) {
  std::weak_ptr<bool> alive = alive_;
  s_.biometrics->evaluate(kReason, [alive, done = std::move(done)](bool ok) {
    if (alive.lock()) done(ok);
  });
}

// Switching on takes effect at once. Switching off needs the main screen, then goes one of three
// ways: directly when no PIN is stored, through Face ID when that is enabled and available, or
// through the PIN prompt.
void KidsModeController::setKidsMode(bool on) {
  if (on) {
    record(true);
    s_.userManager->set(chat::keys::enableKidsMode, true);
    // The two settings are not left on together here: enabling Kids Mode switches this one off,
    // writing it only if it was on.
    if (s_.userManager->get(chat::keys::enableBadPelko)) s_.userManager->set(chat::keys::enableBadPelko, false);
    if (s_.mainScreenExists && s_.mainScreenExists()) {
      if (s_.startNewConversation) s_.startNewConversation();
      if (s_.reloadImageGenerations) s_.reloadImageGenerations();
    }
    if (changed) changed();
    return;
  }
  if (!s_.mainScreenExists || !s_.mainScreenExists()) {
    if (changed) changed();  // the switch shows on again
    return;
  }
  // Asks the PIN store itself and not hasPin_, which was read when the page appeared. With no PIN
  // there is nothing to remove, so the lock fields are left alone.
  if (!s_.pin.has || !s_.pin.has()) {
    record(false);
    s_.userManager->set(chat::keys::enableKidsMode, false);
    if (s_.reloadImageGenerations) s_.reloadImageGenerations();
    if (changed) changed();
    return;
  }
  // Availability is asked again at the moment of the tap. A failed or cancelled evaluation falls
  // back to the PIN prompt instead of ending the attempt.
  if (faceID() && s_.biometrics && s_.biometrics->canEvaluate()) {
    authenticate([this](bool ok) {
      if (ok) {
        turnOff(true);
      } else {
        show(KidsModeAlert::pinPrompt);
      }
    });
    return;
  }
  // The setting is still on at this point; it is written only in turnOff, once the PIN has been
  // accepted.
  show(KidsModeAlert::pinPrompt);
}

// Also removes the PIN through lockRemoved, so switching Kids Mode on again later starts without a
// lock. The flag is true after Face ID and false after a PIN entry.
void KidsModeController::turnOff(bool reloadImages) {
  record(false);
  s_.userManager->set(chat::keys::enableKidsMode, false);
  if (reloadImages && s_.reloadImageGenerations) s_.reloadImageGenerations();
  lockRemoved();
}

// Deletes the stored PIN and brings both fields in line with that. The Kids Mode and Face ID
// settings keep their values.
void KidsModeController::lockRemoved() {
  hasPin_ = false;
  enable_ = false;
  if (s_.pin.remove) s_.pin.remove();
  if (changed) changed();
}

// Changes no state itself unless Face ID succeeds: the alert it opens settles enable_, through
// confirm or cancel.
void KidsModeController::setLock(bool on) {
  if (on) {
    show(KidsModeAlert::createPIN);
    return;
  }
  if (faceID() && s_.biometrics && s_.biometrics->canEvaluate()) {
    authenticate([this](bool ok) {
      if (ok) {
        lockRemoved();
      } else {
        show(KidsModeAlert::reauthPIN);
      }
    });
    return;
  }
  show(KidsModeAlert::reauthPIN);
}

// Switching off is stored at once, while switching on is stored only after a successful
// evaluation. The other paths just redraw, which puts the switch back to the stored value.
void KidsModeController::setFaceID(bool on) {
  if (!on) {
    s_.userManager->set(chat::keys::enableKidsModeFaceID, false);
    if (changed) changed();
    return;
  }
  if (!s_.biometrics || !s_.biometrics->canEvaluate()) {
    if (changed) changed();
    return;
  }
  authenticate([this](bool ok) {
    if (ok) s_.userManager->set(chat::keys::enableKidsModeFaceID, true);
    if (changed) changed();
  });
}

void KidsModeController::changePIN() { show(KidsModeAlert::changeCurrentPIN); }

// Returns the text behind the current alert by reference, so one binding in withAlerts can serve
// every PIN field. With no alert, or one without a field, reads and writes go to none_.
std::string& KidsModeController::entry() {
  if (!alert_) return none_;
  switch (*alert_) {
    case KidsModeAlert::pinPrompt: return pinInput_;
    case KidsModeAlert::createPIN: return createPINInput_;
    case KidsModeAlert::confirmCreatedPIN: return confirmPINInput_;
    case KidsModeAlert::changeCurrentPIN: return currentPINInput_;
    case KidsModeAlert::changeNewPIN: return newPINInput_;
    case KidsModeAlert::changeConfirmPIN: return confirmNewPINInput_;
    case KidsModeAlert::reauthPIN: return reauthPINInput_;
    default: return none_;
  }
}

// The guard comes first: while it is shut, the entry is neither verified nor counted, and
// `refused` tells the caller to show the waiting time instead of a wrong-PIN alert. For example,
// the fourth wrong entry shuts checks for 30 seconds; an entry 10 seconds later is refused with
// waitSeconds_ at 20. A missing verify callback counts as a wrong PIN.
bool KidsModeController::check(const std::string& entry, bool& refused) {
  const auto now = s_.loop ? s_.loop->clock().now() : runtime::RealClock::shared().now();
  if (auto wait = s_.guard->wait(now)) {
    refused = true;
    waitSeconds_ = static_cast<long>(wait->count());
    return false;
  }
  refused = false;
  const bool ok = s_.pin.verify && s_.pin.verify(entry);
  if (ok) {
    s_.guard->succeeded();
  } else {
    s_.guard->failed(now);
  }
  return ok;
}

void KidsModeController::clearEntries() {
  pinInput_.clear();
  createPINInput_.clear();
  confirmPINInput_.clear();
  currentPINInput_.clear();
  newPINInput_.clear();
  confirmNewPINInput_.clear();
  reauthPINInput_.clear();
}

void KidsModeController::confirm() {
  if (!alert_) return;
  const KidsModeAlert was = *alert_;
  // Cleared before the switch, because the branches set the next alert through show; clearing it
  // afterwards would erase that alert.
  alert_.reset();
  bool refused = false;
  switch (was) {
    case KidsModeAlert::pinPrompt: {
      const std::string entered = pinInput_;
      // The typed PIN is taken out of its field before the check, so the prompt opens empty the
      // next time.
      pinInput_.clear();
      if (check(entered, refused)) {
        turnOff(false);
      } else {
        show(refused ? KidsModeAlert::tooManyAttempts : KidsModeAlert::incorrectPIN);
      }
      break;
    }
    // createPINInput_ is kept here, as the next step compares the second entry with it.
    case KidsModeAlert::createPIN: show(KidsModeAlert::confirmCreatedPIN); break;
    case KidsModeAlert::confirmCreatedPIN: {
      const std::string first = createPINInput_, second = confirmPINInput_;
      createPINInput_.clear();
      confirmPINInput_.clear();
      // "1234" followed by "1243" stores nothing and reports the mismatch. Two empty entries match
      // but store nothing either, and no alert follows.
      if (first != second) {
        show(KidsModeAlert::pinMismatch);
      } else if (!first.empty()) {
        // Both fields follow the result of the store, so a PIN that could not be saved leaves the
        // lock off.
        const bool stored = s_.pin.set && s_.pin.set(first).has_value();
        hasPin_ = stored;
        enable_ = stored;
      }
      break;
    }
    // This step and the next only move on and keep their entries. All three are judged together in
    // changeConfirmPIN, so a wrong current PIN is reported after the last alert.
    case KidsModeAlert::changeCurrentPIN: show(KidsModeAlert::changeNewPIN); break;
    case KidsModeAlert::changeNewPIN: show(KidsModeAlert::changeConfirmPIN); break;
    case KidsModeAlert::changeConfirmPIN: {
      const std::string current = currentPINInput_, fresh = newPINInput_, again = confirmNewPINInput_;
      currentPINInput_.clear();
      newPINInput_.clear();
      confirmNewPINInput_.clear();
      // The current PIN is checked before the new ones are compared, so a mismatch is reported
      // only after a right current PIN. If hasPin_ is false, check does not run, `refused` stays
      // false and the alert is incorrectCurrentPIN.
      if (!hasPin_ || !check(current, refused)) {
        show(refused ? KidsModeAlert::tooManyAttempts : KidsModeAlert::incorrectCurrentPIN);
      } else if (fresh != again) {
        show(KidsModeAlert::newPINMismatch);
      } else if (!fresh.empty()) {
        hasPin_ = s_.pin.set && s_.pin.set(fresh).has_value();
      }
      break;
    }
    case KidsModeAlert::reauthPIN: {
      const std::string entered = reauthPINInput_;
      reauthPINInput_.clear();
      if (hasPin_ && check(entered, refused)) {
        lockRemoved();
      } else {
        // The lock was not removed, so its switch must go on showing as on.
        enable_ = true;
        show(refused ? KidsModeAlert::tooManyAttempts : KidsModeAlert::incorrectPINError);
      }
      break;
    }
    default: break;
  }
  // Needed for the branches that finish without show, such as a stored PIN; without it their alert
  // would have no redraw to close it.
  if (changed) changed();
}

// Serves both "Cancel" and the "OK" of the notices. It puts enable_ back to what it was before the
// alert, off when a PIN was being created and on when the lock was being removed, and drops all
// entries so that an abandoned chain leaves no digits behind.
void KidsModeController::cancel() {
  if (!alert_) return;
  const KidsModeAlert was = *alert_;
  alert_.reset();
  switch (was) {
    case KidsModeAlert::createPIN:
    case KidsModeAlert::confirmCreatedPIN: enable_ = false; break;
    case KidsModeAlert::reauthPIN: enable_ = true; break;
    default: break;
  }
  clearEntries();
  if (changed) changed();
}

namespace {

struct AlertText {
  KidsModeAlert alert;
  const char* title;
  // Null makes withAlerts write the waiting time instead, as for tooManyAttempts.
  const char* message;
  const char* placeholder;  // null: no entry
  const char* confirm;      // null: one "OK"
};

const AlertText kAlerts[] = {
    {KidsModeAlert::pinPrompt, "Enter PIN to disable Kids Mode", "Please enter your Kids Mode PIN to disable it.", "PIN",
     "Confirm"},
    {KidsModeAlert::incorrectPIN, "Incorrect PIN", "", nullptr, nullptr},
    {KidsModeAlert::createPIN, "Create a PIN", "This PIN will be required to turn off Kids Mode.", "Enter PIN", "Next"},
    {KidsModeAlert::confirmCreatedPIN, "Create a PIN", "This PIN will be required to turn off Kids Mode.", "Confirm PIN",
     "Set"},
    {KidsModeAlert::changeCurrentPIN, "Change PIN", "Enter your current PIN and set a new one.", "Current PIN", "Next"},
    {KidsModeAlert::changeNewPIN, "Change PIN", "Enter your current PIN and set a new one.", "New PIN", "Next"},
    {KidsModeAlert::changeConfirmPIN, "Change PIN", "Enter your current PIN and set a new one.", "Confirm New PIN",
     "Confirm"},
    {KidsModeAlert::incorrectCurrentPIN, "Incorrect current PIN", "", nullptr, nullptr},
    {KidsModeAlert::newPINMismatch, "New PINs do not match", "", nullptr, nullptr},
    {KidsModeAlert::reauthPIN, "Enter PIN to disable Kids Mode", "Please enter your PIN to disable Kids Mode.", "PIN",
     "Confirm"},
    {KidsModeAlert::pinMismatch, "PINs do not match", "", nullptr, nullptr},
    {KidsModeAlert::incorrectPINError, "Incorrect PIN", "", nullptr, nullptr},
    {KidsModeAlert::tooManyAttempts, "Too Many Attempts", nullptr, nullptr, nullptr},
};

// Wraps the node in one alert per table row. Each binding compares the controller's alert with its
// own kind, so no two show at once, and a new kind needs a row here to be seen at all.
ui::Node withAlerts(ui::Node node, std::shared_ptr<KidsModeController> c) {
  for (const AlertText& a : kAlerts) {
    const KidsModeAlert which = a.alert;
    ui::Binding<bool> shown([c, which] { return c->alert() == which; },
                            [c, which](bool on) {
                              // Closing by a button runs that button's action; nothing else closes these.
                              (void)on;
                              (void)which;
                            });
    const std::string message =
        a.message ? a.message : "Try again in " + std::to_string(c->waitSeconds()) + " seconds.";
    if (!a.placeholder) {
      node = node.alert(a.title, shown, {{"OK", ui::AlertButton::Role::cancel, [c] { c->cancel(); }}}, message);
      continue;
    }
    ui::Binding<std::string> text([c] { return c->entry(); }, [c](const std::string& t) { c->entry() = t; });
    // Every field of these alerts takes a PIN: typed out of sight.
    node = node.alert(a.title, shown, a.placeholder, text,
                      {{a.confirm, ui::AlertButton::Role::none, [c] { c->confirm(); }},
                       {"Cancel", ui::AlertButton::Role::cancel, [c] { c->cancel(); }}},
                      message, ui::AlertTextEntry::secure);
  }
  return node;
}

}  // namespace

ui::Node KidsModeView(std::shared_ptr<KidsModeController> controller) {
  ui::Node form = Component([controller](ui::BuildContext& ctx) -> ui::Node {
    auto revision = ctx.state<int>(0);
    auto c = controller;
    c->changed = [revision] { revision.set(revision.get() + 1); };
    auto row = [](ui::Node r) { return settingsListRow(r); };
    auto group = [](std::vector<ui::Node> rows) {
      return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(rows))
          .background(ui::Color::system(ui::SystemColor::secondarySystemGroupedBackground))
          .cornerRadius(10);
    };
    // The switch reads the stored setting and not the tap, so it still shows on while a PIN alert
    // waits for an answer.
    std::vector<ui::Node> kids = {row(SettingsToggleView(
        "figure.and.child.holdinghands", "Kids Mode",
        ui::Binding<bool>([c] { return c->kidsMode(); }, [c](bool on) { c->setKidsMode(on); })))};
    if (c->kidsMode()) {
      kids.push_back(row(SettingsToggleView("lock", "Lock Kids Mode",
                                            ui::Binding<bool>([c] { return c->lockEnabled(); },
                                                              [c](bool on) { c->setLock(on); }))));
    }
    std::vector<ui::Node> sections = {
        group(std::move(kids)),
        Text("Set a PIN to prevent Kids Mode from being turned off without your permission")
            .font(ui::Font::preferred(ui::TextStyle::footnote))
            .foregroundColor(ui::Color::system(ui::SystemColor::secondaryLabel))
            .padding(ui::EdgeInsets{6, 4, 20, 4})};
    // Depends on the PIN alone, so the button can be present while Kids Mode is off; the lock row
    // above needs Kids Mode on.
    if (c->hasPin()) {
      sections.push_back(
          appui::ButtonView([c] { c->changePIN(); },
                            [](bool pressed) {
                              return Text("Change PIN")
                                  .padding(ui::EdgeInsets{14, 16, 14, 16})
                                  .maxWidth(1e300, ui::Alignment::leading())
                                  .overlay(RoundedRectangle(12, true).stroke(
                                      ui::Color::system(ui::SystemColor::separator), 1))
                                  .opacity(pressed ? 0.5 : 1)
                                  .scaleEffect(pressed ? 0.98 : 1);
                            })
              .accessibilityIdentifier("kids.changePIN"));
      sections.push_back(Spacer().frame(std::nullopt, 20));
      if (c->faceIDAvailable()) {
        sections.push_back(group({row(SettingsToggleView(
            "faceid", "Enable Face ID", ui::Binding<bool>([c] { return c->faceID(); }, [c](bool on) { c->setFaceID(on); })))}));
      }
    }
    ui::Node page = ScrollView(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(sections))
                                   .padding(ui::EdgeInsets{16, 16, 24, 16}));
    // The alerts wrap the whole page, outside the conditional rows, so they stay attached when a
    // row such as the lock switch goes away.
    return withAlerts(page, c).onAppear([c] { c->appear(); });
  });
  return settingsPage("Kids Mode", form);
}

// Makes the controller once and keeps it in the component's state; a new one per build would lose
// the open alert and the entries typed so far. The services are copied, but a guard pointer among
// them still refers to the same guard.
ui::Node KidsModeView(std::shared_ptr<const KidsModeServices> services) {
  return Component([services](ui::BuildContext& ctx) -> ui::Node {
    auto holder = ctx.state<std::shared_ptr<KidsModeController>>(nullptr);
    if (!holder.get()) holder.set(std::make_shared<KidsModeController>(*services));
    return KidsModeView(holder.get());
  });
}

}  // namespace zorb::shell::settings
