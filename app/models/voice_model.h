// VoiceModel: the speech engine of voice mode, stored by its raw text.
//
// A plain value; any thread.
#pragma once

#include <optional>
#include <string_view>

namespace zorb::models {

enum class VoiceModel { elevenLabs, orda };

constexpr std::string_view rawValue(VoiceModel model) {
  return model == VoiceModel::elevenLabs ? "ElevenLabs" : "Orda";
}

constexpr std::optional<VoiceModel> voiceModelFromRawValue(std::string_view raw) {
  if (raw == "ElevenLabs") return VoiceModel::elevenLabs;
  if (raw == "Orda") return VoiceModel::orda;
  return std::nullopt;
}

}  // namespace zorb::models
