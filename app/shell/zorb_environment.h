// ZorbEnvironment: the app's server environment values, as the voice layer
// reads them.
//
// Stand-in: the app shell's server environment (its presets, the developer
// override file and the published values) replaces this header; until then
// it holds only the voice endpoints and the voice API key, and whoever starts
// the app fills them.
//
// Threading: `values` may be read and sent from any thread.
//
//   ZorbEnvironment environment;
//   auto values = environment.values.value();
//   values.voice.env = "local";
//   values.voice.local = "ws://127.0.0.1:8080/realtime";
//   environment.values.send(values);
#pragma once

#include <optional>
#include <string>

#include "platform/runtime/current_value_subject.h"

namespace zorb::shell {

struct ZorbEnvironmentValues {
  // The realtime voice endpoints; `env` names the one in use ("prod" or
  // none: the default).
  struct Voice {
    std::optional<std::string> env;
    std::optional<std::string> staging;
    std::optional<std::string> devbox;
    std::optional<std::string> local;
    std::optional<std::string> ip;
    std::optional<std::string> api;
    std::optional<std::string> eu;
    std::optional<std::string> stt;
    std::optional<std::string> max;
    std::optional<std::string> demo;
    friend bool operator==(const Voice&, const Voice&) = default;
  };
  struct ApiKeys {
    std::optional<std::string> voice;
    friend bool operator==(const ApiKeys&, const ApiKeys&) = default;
  };

  Voice voice;
  ApiKeys apiKeys;
  friend bool operator==(const ZorbEnvironmentValues&, const ZorbEnvironmentValues&) = default;
};

class ZorbEnvironment {
 public:
  runtime::CurrentValueSubject<ZorbEnvironmentValues> values{ZorbEnvironmentValues{}};
};

}  // namespace zorb::shell
