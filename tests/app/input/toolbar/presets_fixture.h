// The fixture of the prompt presets tests: the environment a preset row
// runs in, answering gates from a set and "presets_config" from one parsed
// value, and recording log lines, events and the actions taps run.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/input/toolbar/presets_view.h"
#include "app/models/parsed_json.h"
#include "platform/runtime/clock.h"

namespace zorb::input::testing {

class PresetsTest : public ::testing::Test {
 protected:
  PresetsEnvironment env() {
    return {.composer = composer_,
            .toolbar = toolbar_,
            .gate = [this](const std::string& g) { return gates_.contains(g); },
            .dynamicConfig = models::testing::configLookup("presets_config", &config_),
            .log = [this](std::string_view line, telemetry::LogLevel) { logs_.emplace_back(line); },
            .logEvent = [this](const std::string& name, const telemetry::AnalyticsProperties& p,
                               const telemetry::Trackers&) { events_.push_back({name, p}); },
            .startNewAudioConversation = [this] { calls_.push_back("voice"); },
            .showCustomizeZorb = [this] { calls_.push_back("customize"); },
            .showImagePage = [this] { calls_.push_back("image page"); },
            .startCompanionCall = [this](const std::string& id) { calls_.push_back("call " + id); },
            .companionSettings = [this] { return settings_; }};
  }
  bool logged(std::string_view prefix) const {
    for (const auto& l : logs_) {
      if (l.starts_with(prefix)) return true;
    }
    return false;
  }
  struct Event {
    std::string name;
    telemetry::AnalyticsProperties properties;
  };

  runtime::VirtualClock clock_;
  std::shared_ptr<ToolbarViewModel> toolbar_ = std::make_shared<ToolbarViewModel>(nullptr, nullptr);
  std::shared_ptr<CompositionManager> composer_ = CompositionManager::create({.clock = clock_, .assets = nullptr});
  std::set<std::string> gates_;
  // The value of "presets_config"; none: the null tree.
  std::shared_ptr<const foundation::Json> config_;
  PresetCompanionSettings settings_;
  std::vector<std::string> logs_;
  std::vector<Event> events_;
  std::vector<std::string> calls_;
};

}  // namespace zorb::input::testing
