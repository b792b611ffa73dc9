// BiometricAuthenticator: asks the device owner to prove who they are by
// face or fingerprint (biometrics only, no passcode fallback). Each check is
// independent: `canEvaluate` says whether the device can ask at all, and
// `evaluate` asks once and answers with the success flag alone.
//
// ScriptedBiometrics stands in for the phone's biometric service, which this
// machine lacks: its owner (a test, the headless program) says whether
// biometrics are available and queues the answers; an evaluation with no
// queued answer fails, as a cancelled prompt does.
//
// Lives on the main loop; answers arrive there, posted, never inside the
// call that asked.
//
//   ScriptedBiometrics biometrics(loop);
//   biometrics.setAvailable(true);
//   biometrics.queueReply(true);
//   biometrics.evaluate("Authenticate to disable Kids Mode", [](bool ok) { ... });
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/main_loop.h"

namespace zorb::biometrics {

class BiometricAuthenticator {
 public:
  virtual ~BiometricAuthenticator() = default;
  virtual bool canEvaluate() const = 0;
  // `done(success)` exactly once, posted to the main loop.
  virtual void evaluate(const std::string& reason, std::function<void(bool success)> done) = 0;
};

class ScriptedBiometrics : public BiometricAuthenticator {
 public:
  explicit ScriptedBiometrics(runtime::MainLoop& loop) : loop_(loop) {}

  void setAvailable(bool available) { available_ = available; }
  void queueReply(bool success) { replies_.push_back(success); }
  // The reasons of every evaluation asked so far.
  const std::vector<std::string>& reasons() const { return reasons_; }

  bool canEvaluate() const override { return available_; }
  void evaluate(const std::string& reason, std::function<void(bool success)> done) override;

 private:
  runtime::MainLoop& loop_;
  bool available_ = false;
  std::deque<bool> replies_;
  std::vector<std::string> reasons_;
};

}  // namespace zorb::biometrics
