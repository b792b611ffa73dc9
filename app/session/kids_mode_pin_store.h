// KidsModePinStore: the kids-mode PIN in the app's keychain: stored as a
// salted verifier (kids_mode_pin.h), never the PIN, checked in constant
// time, and a PIN an older version kept in the clear replaced by its
// verifier on its first good check. Failures to store or remove are
// printed, never thrown.
//
// Lives on the main loop. A part of ZorbModel, made and held by it
// (`model.kidsModePin()`); it borrows the keychain and the host, which the
// model keeps.
//
//   model->kidsModePin().set("1234");
//   model->kidsModePin().verify("1234");  // true
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keychain/keychain.h"
#include "platform/runtime/main_loop.h"

namespace zorb::session {

class SessionHost;

inline constexpr std::string_view kKidsModePinKey = "kids_mode_pin";

class KidsModePinStore {
 public:
  // `iterations`: the PBKDF2 rounds of a newly stored PIN.
  KidsModePinStore(runtime::MainLoop& loop, keychain::Keychain& keychain, SessionHost& host, int iterations)
      : loop_(loop), keychain_(keychain), host_(host), iterations_(iterations) {}
  KidsModePinStore(const KidsModePinStore&) = delete;
  KidsModePinStore& operator=(const KidsModePinStore&) = delete;

  // Stores a salted verifier of the PIN; the PIN when stored, none when
  // storing failed.
  std::optional<std::string> set(const std::string& pin);
  // Removing a PIN that is not there is printed, not failed.
  void remove();
  // Whether a PIN is set and `pin` is it.
  bool verify(const std::string& pin);
  bool has();

 private:
  runtime::MainLoop& loop_;
  keychain::Keychain& keychain_;
  SessionHost& host_;
  int iterations_;
};

}  // namespace zorb::session
