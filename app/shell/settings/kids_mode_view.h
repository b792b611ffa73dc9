// KidsModeView: the "Kids Mode" settings page: the kids-mode switch, a PIN
// lock that guards turning it off, changing that PIN, and biometrics in
// place of the PIN. KidsModeController holds the page's flows; the view
// draws it and its alerts.
//
// The PIN lives in the keychain only as a salted slow hash (the session
// model's verifier); every check runs against it, and KidsModePinGuard
// slows down repeated wrong entries. Turning kids mode off by PIN or by
// biometrics removes the lock with it. Alerts ask for one entry each: the
// new PIN and its repetition come in two alerts one after the other, and a
// change asks for the current PIN, the new one and its repetition in turn.
//
// Lives on the main loop; biometric answers arrive there.
//
//   auto controller = std::make_shared<KidsModeController>(services);
//   Node page = KidsModeView(controller);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/chat/user/user_manager.h"
#include "app/shell/settings/kids_mode_pin_guard.h"
#include "platform/biometrics/biometric_authenticator.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell::settings {

// The keychain's kids-mode PIN, through the session model.
struct KidsModePinStore {
  std::function<bool()> has;
  std::function<bool(const std::string& pin)> verify;
  // The PIN when stored, none when storing failed.
  std::function<std::optional<std::string>(const std::string& pin)> set;
  std::function<void()> remove;
};

struct KidsModeServices {
  runtime::MainLoop* loop = nullptr;
  std::shared_ptr<chat::UserManager> userManager;
  KidsModePinStore pin;
  // None: no biometrics on this device.
  biometrics::BiometricAuthenticator* biometrics = nullptr;
  std::shared_ptr<KidsModePinGuard> guard;
  // One analytics event with its properties, sent to every destination.
  std::function<void(const std::string& name, const foundation::Json& properties)> event;
  // The main screen: whether one exists, a new empty conversation, the
  // generated media reloaded.
  std::function<bool()> mainScreenExists;
  std::function<void()> startNewConversation;
  std::function<void()> reloadImageGenerations;
};

enum class KidsModeAlert {
  pinPrompt,            // "Enter PIN to disable Kids Mode" (turning kids mode off)
  incorrectPIN,         // "Incorrect PIN" after that prompt
  createPIN,            // "Create a PIN": the new PIN
  confirmCreatedPIN,    // "Create a PIN": the new PIN again
  changeCurrentPIN,     // "Change PIN": the current PIN
  changeNewPIN,         // "Change PIN": the new PIN
  changeConfirmPIN,     // "Change PIN": the new PIN again
  incorrectCurrentPIN,  // "Incorrect current PIN"
  newPINMismatch,       // "New PINs do not match"
  reauthPIN,            // "Enter PIN to disable Kids Mode" (removing the lock)
  pinMismatch,          // "PINs do not match"
  incorrectPINError,    // "Incorrect PIN" after the lock-removal prompt
  tooManyAttempts,      // "Too Many Attempts"
};

class KidsModeController {
 public:
  explicit KidsModeController(KidsModeServices services);

  // Reads the lock and the biometrics' availability afresh.
  void appear();

  bool kidsMode() const;
  bool hasPin() const { return hasPin_; }
  bool lockEnabled() const { return enable_; }
  bool faceIDAvailable() const { return faceIDAvailable_; }
  bool faceID() const;

  // The switches and the Change PIN button.
  void setKidsMode(bool on);
  void setLock(bool on);
  void setFaceID(bool on);
  void changePIN();

  std::optional<KidsModeAlert> alert() const { return alert_; }
  // The entry of the alert on screen; the alert's buttons.
  std::string& entry();
  void confirm();
  void cancel();
  // The wait of the "Too Many Attempts" alert, in seconds.
  long waitSeconds() const { return waitSeconds_; }

  // Called after every change of what the page shows.
  std::function<void()> changed;

 private:
  void show(std::optional<KidsModeAlert> alert);
  void record(bool kidsModeOn);
  // A check of `entry` against the stored PIN, through the guard; false
  // also when the guard refused (the "Too Many Attempts" alert is then up).
  bool check(const std::string& entry, bool& refused);
  void turnOff(bool reloadImages);
  void lockRemoved();
  void authenticate(std::function<void(bool)> done);
  void clearEntries();

  KidsModeServices s_;
  bool hasPin_ = false;
  bool enable_ = false;
  bool faceIDAvailable_ = false;
  std::optional<KidsModeAlert> alert_;
  std::string pinInput_, createPINInput_, confirmPINInput_, currentPINInput_, newPINInput_, confirmNewPINInput_,
      reauthPINInput_, none_;
  long waitSeconds_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

ui::Node KidsModeView(std::shared_ptr<KidsModeController> controller);
// The page with a controller of its own, made when it is first shown.
ui::Node KidsModeView(std::shared_ptr<const KidsModeServices> services);

}  // namespace zorb::shell::settings
