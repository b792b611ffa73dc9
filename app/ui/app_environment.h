// Environment values of the app's shared views: the image pipeline that
// loads remote pictures and the app log the views write their failures to.
// Screens set them once near the root; tests set their own.
//
// Built on the main loop.
//
//   Node root = screen.environment(AppEnvironment::imagePipeline(), pipeline);
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/telemetry/app_log.h"
#include "app/ui/lazy_image.h"
#include "platform/ui/declarative/node.h"

namespace zorb::appui {

struct AppEnvironment {
  using Log = std::function<void(std::string_view, telemetry::LogLevel)>;

  // Empty by default: pictures fail to load.
  static const ui::EnvironmentKey<ImagePipeline>& imagePipeline() {
    static const ui::EnvironmentKey<ImagePipeline> key{"imagePipeline", {}};
    return key;
  }
  // The feature-flag client's gate check; every gate off by default.
  static const ui::EnvironmentKey<std::function<bool(const std::string&)>>& featureGate() {
    static const ui::EnvironmentKey<std::function<bool(const std::string&)>> key{
        "featureGate", [](const std::string&) { return false; }};
    return key;
  }
  // The app log by default.
  static const ui::EnvironmentKey<Log>& log() {
    static const ui::EnvironmentKey<Log> key{"appLog", [](std::string_view m, telemetry::LogLevel l) {
                                               telemetry::logMessage(m, l);
                                             }};
    return key;
  }
};

}  // namespace zorb::appui
