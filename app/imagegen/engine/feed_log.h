// FeedLog: where the image-feed code writes its diagnostics: app log lines
// with a level, and developer lines printed to the console. The app's sink
// goes to the app log and standard error; tests collect the lines.
//
// Threading: the sinks are called on the thread of the caller; the app's
// sinks may be called from any thread.
//
//   FeedLog log = FeedLog::app();
//   log.log("Receiving chunk: json", LogLevel::info);
#pragma once

#include <functional>
#include <string_view>

#include "app/telemetry/log_level.h"

namespace zorb::imagegen {

struct FeedLog {
  std::function<void(std::string_view message, telemetry::LogLevel level)> log;
  std::function<void(std::string_view line)> print;

  // The app log and standard error.
  static FeedLog app();
};

}  // namespace zorb::imagegen
