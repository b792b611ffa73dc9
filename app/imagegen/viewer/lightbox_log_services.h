// LightboxLogServices: where a lightbox's analytics events, app log lines
// and diagnostic lines go.
//
// An absent function drops what it would have written.
//
// Values only, held in `LightboxServices`; the functions are called on the
// main loop.
//
//   services.logs.print = [](std::string_view line) { std::cerr << line << '\n'; };
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zorb::imagegen {

using AnalyticsProperties = std::map<std::string, std::optional<std::string>>;

struct LightboxLogServices {
  std::function<void(const std::string& name, const AnalyticsProperties&)> record;
  // App log: information (false) or error (true).
  std::function<void(std::string_view, bool error)> log;
  // Diagnostic lines that go to standard error.
  std::function<void(std::string_view)> print;
};

}  // namespace zorb::imagegen
