#include "app/session/kids_mode_pin_store.h"

#include "app/session/kids_mode_pin.h"
#include "app/session/session_host.h"

namespace zorb::session {

std::optional<std::string> KidsModePinStore::set(const std::string& pin) {
  loop_.assertCurrent();
  Result<std::string> verifier = makeKidsModePinVerifier(pin, iterations_);
  Result<void> stored = verifier ? keychain_.setString(kKidsModePinKey, *verifier) : Result<void>(verifier.error());
  if (!stored) {
    host_.print("Could not set kids mode pin: " + stored.error().describe());
    return std::nullopt;
  }
  return pin;
}

void KidsModePinStore::remove() {
  loop_.assertCurrent();
  if (Result<void> removed = keychain_.remove(kKidsModePinKey); !removed) {
    host_.print(removed.error().describe());
  }
}

bool KidsModePinStore::has() { return keychain_.getString(kKidsModePinKey).ok(); }

bool KidsModePinStore::verify(const std::string& pin) {
  Result<std::string> stored = keychain_.getString(kKidsModePinKey);
  if (!stored) return false;
  const PinMatch match = kidsModePinMatches(pin, *stored);
  // A PIN an older version kept in the clear is replaced by its verifier.
  if (match == PinMatch::yesStoredInTheClear) (void)set(pin);
  return match != PinMatch::no;
}

}  // namespace zorb::session
