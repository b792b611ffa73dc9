// TipsCenter: the platform's in-app tips framework as a recording stand-in:
// the configurations the app asked for (their option names) and the tips
// invalidated, with a configuration failure a test may set. Nothing is
// shown by it; the app's own views draw its tips.
//
// Lives on the main loop.
//
//   TipsCenter tips;
//   if (auto configured = tips.configure({}); !configured) ...;   // the error is the caller's to ignore
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/result.h"

namespace zorb::ui {

class TipsCenter {
 public:
  Result<void> configure(std::vector<std::string> options) {
    configurations_.push_back(std::move(options));
    if (configurationFailure) return Error("tips", *configurationFailure);
    return {};
  }
  void invalidate(const std::string& tip, const std::string& reason) { invalidated_.push_back(tip + ": " + reason); }

  const std::vector<std::vector<std::string>>& configurations() const { return configurations_; }
  const std::vector<std::string>& invalidated() const { return invalidated_; }

  std::optional<std::string> configurationFailure;

 private:
  std::vector<std::vector<std::string>> configurations_;
  std::vector<std::string> invalidated_;
};

}  // namespace zorb::ui
