/*
 * Uses one queued answer per available evaluation; when unavailable, it fails and keeps the queue.
 * The result is fixed before posting.
 */
#include "platform/biometrics/biometric_authenticator.h"

namespace zorb::biometrics {

void ScriptedBiometrics::evaluate(const std::string& reason, std::function<void(bool success)> done) {
  reasons_.push_back(reason);
  bool success = false;
  if (available_ && !replies_.empty()) {
    success = replies_.front();
    replies_.pop_front();
  }
  loop_.post([done = std::move(done), success] { done(success); });
}

}  // namespace zorb::biometrics
