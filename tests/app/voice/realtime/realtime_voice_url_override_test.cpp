// The developer environment's realtime URL: `env` picks the field of its name.
#include "app/voice/realtime/realtime_voice_url_override.h"

#include <gtest/gtest.h>

namespace zorb::voice {
namespace {

TEST(RealtimeVoiceUrlOverride, EnvNamesTheFieldInUse) {
  shell::ZorbEnvironmentValues::Voice voice{.staging = "wss://staging", .devbox = "wss://devbox", .local = "ws://local",
                                            .ip = "ws://10.0.0.2", .api = "wss://api", .eu = "wss://eu",
                                            .stt = "wss://stt", .max = "wss://max", .demo = "wss://demo"};
  static const struct {
    std::optional<std::string> env;
    std::optional<std::string> url;
  } cases[] = {
      {std::nullopt, std::nullopt}, {"prod", std::nullopt},      {"staging", "wss://staging"}, {"devbox", "wss://devbox"},
      {"local", "ws://local"},      {"ip", "ws://10.0.0.2"},     {"api", "wss://api"},         {"eu", "wss://eu"},
      {"stt", "wss://stt"},         {"max", "wss://max"},        {"demo", "wss://demo"},       {"Staging", std::nullopt},
      {"", std::nullopt},           {"unknown", std::nullopt},
  };
  for (const auto& c : cases) {
    voice.env = c.env;
    EXPECT_EQ(realtimeVoiceURLOverride(voice), c.url) << c.env.value_or("(none)");
  }
  // A named field that is absent gives none.
  shell::ZorbEnvironment environment;
  auto values = environment.values.value();
  values.voice.env = "eu";
  environment.values.send(values);
  EXPECT_EQ(realtimeVoiceURLOverride(environment), std::nullopt);
  values.voice.eu = "wss://eu.example/realtime";
  environment.values.send(values);
  EXPECT_EQ(realtimeVoiceURLOverride(environment), "wss://eu.example/realtime");
}

}  // namespace
}  // namespace zorb::voice
