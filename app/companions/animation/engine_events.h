// EngineEvents: every notification of the companion engine as one value, and
// the engine's frame-rate report.
//
// Cases keep the engine's order (the variant index is the case index).
// Produced by the engine bridge and the frame capture, read by the engine
// manager, the animation controller and the review.
//
// Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zorb::companions {

// A frame-rate report as the engine sends it (JSON text).
struct EngineFpsTrackingEvent {
  double averageFps = 0;
  double criticalFpsRatio = 0;
  std::string qualityPresetName;
  double timeSinceStartup = 0;
  double timeSinceTrackingSessionStart = 0;
  std::int64_t trackingSessionIndex = 0;
  std::string sceneId;
  std::optional<std::string> clothId;
  std::optional<std::string> hairId;
  std::optional<std::vector<std::string>> backgroundIds;

  // None when the text is not JSON, lacks a required key or has a value of
  // another type (an index given as a fraction included).
  static std::optional<EngineFpsTrackingEvent> decode(const std::string& json);
};

namespace engine_event {
struct CharacterSceneUnloaded { std::int64_t sceneId; };
struct CharacterSceneLoaded { std::int64_t sceneId; };
struct AnimationEvent { std::string eventName; };
struct ReviewProgressUpdated { float progress; };
struct AnimationIsComplete { std::string speechID; };
struct EngineAudioIsComplete { std::string speechID; };
struct VideoRecordProgressUpdated { float progress; };
struct OutfitChanged { std::string outfitId; std::int32_t outfitType; };
struct OutfitLoadingFailed { std::string outfitId; std::int32_t outfitType; };
struct FpsTracking { EngineFpsTrackingEvent report; };
struct EngineLoaded {};
}  // namespace engine_event

using EngineEvents = std::variant<engine_event::CharacterSceneUnloaded, engine_event::CharacterSceneLoaded,
                                  engine_event::AnimationEvent, engine_event::ReviewProgressUpdated,
                                  engine_event::AnimationIsComplete, engine_event::EngineAudioIsComplete,
                                  engine_event::VideoRecordProgressUpdated, engine_event::OutfitChanged,
                                  engine_event::OutfitLoadingFailed, engine_event::FpsTracking,
                                  engine_event::EngineLoaded>;

}  // namespace zorb::companions
