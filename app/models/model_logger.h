// ModelLogger: where the models write their diagnostic lines. The app passes a
// function that forwards to the app log; the level is the app log's raw level
// (0 info, 1 warning, 2 error, ...). Tests pass a function that collects.
//
// Called on the caller's thread.
//
//   ModelLogger log = [](int level, std::string_view line) { logMessage(line, level); };
#pragma once

#include <functional>
#include <string_view>

namespace zorb::models {

using ModelLogger = std::function<void(int level, std::string_view line)>;

inline constexpr int kLogInfo = 0;
inline constexpr int kLogWarning = 1;
inline constexpr int kLogError = 2;

}  // namespace zorb::models
