// A companion's prompt record (AvatarPrompt) with the records it holds:
// custom system prompts, dynamic system prompts, follow-up suggestions,
// returner scenes and the greeting generator (ReturnerGeneratorConfig).
// JSON as the members are named, under the companion configuration's coding
// rules (see avatar_config.h). A custom system prompt is always written
// whole: all six keys.
//
// Plain values; any thread.
//   auto prompt = readDynamicConfigRecord<AvatarPrompt>(client.getDynamicConfig(name),
//                                                       DynamicConfigMessages::forAvatarPrompt(), sinks);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/json_fwd.h"

namespace zorb::companions {

struct CustomAvatarSystemPrompt {
  std::int64_t version = 0;
  std::string id;
  std::string name;
  std::string systemPrompt;
  std::vector<std::string> greetings;
  bool shouldReplaceSystemPrompt = false;

  static CustomAvatarSystemPrompt decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct DynamicSystemPrompt {
  std::string prompt;
  std::int64_t activeAfterExp = 0;

  static DynamicSystemPrompt decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct AvatarFollowUpSuggestion {
  std::string label;
  std::string prompt;

  static AvatarFollowUpSuggestion decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
  friend bool operator==(const AvatarFollowUpSuggestion&, const AvatarFollowUpSuggestion&) = default;
};

struct AvatarReturnerScene {
  std::int64_t version = 0;
  std::string id;
  std::string textToSay;
  std::optional<std::string> bgPrompt;
  std::optional<std::string> musicPrompt;
  std::optional<std::vector<std::int64_t>> timeOfDay;

  static AvatarReturnerScene decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct ReturnerGeneratorEnvironment {
  std::int64_t id = 0;
  std::string name;
  std::vector<std::string> objects;
  std::vector<std::string> actions;
  std::string sceneTemplate;
  std::vector<std::int64_t> time;
  std::vector<std::int64_t> templates;
  std::string envPrompt;

  static ReturnerGeneratorEnvironment decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct ReturnerGeneratorConfig {
  // Made, copied and destroyed out of line: the record holds many lists of
  // records, whose copying would otherwise be compiled wherever one is copied.
  ReturnerGeneratorConfig();
  ReturnerGeneratorConfig(const ReturnerGeneratorConfig&);
  ReturnerGeneratorConfig(ReturnerGeneratorConfig&&) noexcept;
  ReturnerGeneratorConfig& operator=(const ReturnerGeneratorConfig&);
  ReturnerGeneratorConfig& operator=(ReturnerGeneratorConfig&&) noexcept;
  ~ReturnerGeneratorConfig();

  std::vector<std::string> templates;
  std::vector<ReturnerGeneratorEnvironment> environments;
  std::vector<std::string> generalGreetings;
  std::vector<std::string> morningGreetings;
  std::vector<std::string> eveningGreetings;
  std::vector<std::string> midnightGreetings;
  std::vector<std::string> followUps;
  std::string inst_prompt;

  // The log prefix of a failed read from a dynamic config.
  static constexpr const char* kTypeName = "ReturnerGeneratorConfig";

  static ReturnerGeneratorConfig decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct AvatarPrompt {
  // Made, copied and destroyed out of line: the record holds many lists of
  // records, whose copying would otherwise be compiled wherever one is copied.
  AvatarPrompt();
  AvatarPrompt(const AvatarPrompt&);
  AvatarPrompt(AvatarPrompt&&) noexcept;
  AvatarPrompt& operator=(const AvatarPrompt&);
  AvatarPrompt& operator=(AvatarPrompt&&) noexcept;
  ~AvatarPrompt();

  std::int64_t version = 0;
  std::string id;
  std::string avatarId;
  std::optional<std::string> avatarDetectActionsPrompt;
  std::optional<std::string> systemPrompt;
  std::optional<std::string> textSystemPrompt;
  std::optional<bool> enableCustomSystemPrompts;
  std::optional<std::vector<CustomAvatarSystemPrompt>> customSystemPrompts;
  std::optional<std::string> customSystemPromptsTemplate;
  std::optional<std::vector<DynamicSystemPrompt>> dynamicSystemPrompts;
  std::optional<std::vector<std::string>> starters;
  std::optional<std::vector<std::string>> returners;
  std::optional<std::vector<AvatarReturnerScene>> returnerScenes;
  std::optional<bool> useReturnerGeneration;
  std::optional<std::string> externalReturnerGeneratorConfigID;
  std::optional<ReturnerGeneratorConfig> returnerGeneratorConfig;
  std::optional<std::vector<std::string>> silenceFollowups;
  std::optional<std::vector<std::string>> scenes;
  std::optional<std::string> bgPrompt;
  std::optional<std::string> bgInferenceAppendPrompt;
  std::optional<bool> sortColoredImages;
  std::optional<std::vector<AvatarFollowUpSuggestion>> followupSuggestions;

  static constexpr const char* kTypeName = "AvatarPrompt";

  // The dynamic system prompt in force at this experience: among those whose
  // `activeAfterExp` is below it, the highest, the later one on a tie.
  const DynamicSystemPrompt* activeDynamicSystemPrompt(std::int64_t experience) const;

  static AvatarPrompt decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

}  // namespace zorb::companions
