// GameScene: what the companion games ask of the 3D scene and of the call's
// music. The engine side (effects, animations, buff state, backgrounds)
// reaches the engine only while a character scene is active and no
// character is loading; otherwise a request is dropped without a report.
// The music side is the speech synthesizer's music and ambient players.
//
// `EngineGameScene` is the app's scene over the rendering engine manager
// and the character voice session; tests and tools may record instead.
//
// Main loop.
//   EngineGameScene scene(engine, &voice);
//   scene.playEffects({4, 6});
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/companions/animation/rendering_engine_manager.h"
#include "app/companions/characters/character_voice_session.h"

namespace zorb::companions {

class GameScene {
 public:
  virtual ~GameScene() = default;
  // The effect numbers in list order.
  virtual void playEffects(const std::vector<std::int64_t>& effects) = 0;
  // Interrupts the current animation and plays `command` at once.
  virtual void playAnimation(std::int32_t command) = 0;
  virtual void buffState(std::int64_t state) = 0;
  virtual void changeActiveBackground(std::int64_t index) = 0;
  virtual void loadDynamicBackground(const std::filesystem::path& first, const std::filesystem::path& second,
                                     float a, float b) = 0;

  // Music: the companion's bundled track (by name) and generated ambient music.
  virtual void startMusic(const std::string& track) = 0;
  virtual void playAmbientMusic(const std::filesystem::path& file) = 0;
  virtual void stopMusic() = 0;
  virtual void stopAmbientMusic() = 0;
  virtual void fadeMusic(float target, double duration) = 0;
  virtual void fadeAmbientMusic(float target, double duration) = 0;
  virtual bool isMusicPlaying() const = 0;
  virtual bool isAmbientMusicPlaying() const = 0;
};

class EngineGameScene : public GameScene {
 public:
  // Both borrowed; either may be null (its requests are then dropped).
  EngineGameScene(RenderingEngineManager* engine, CharacterVoiceSession* voice) : engine_(engine), voice_(voice) {}

  void playEffects(const std::vector<std::int64_t>& effects) override;
  void playAnimation(std::int32_t command) override;
  void buffState(std::int64_t state) override;
  void changeActiveBackground(std::int64_t index) override;
  void loadDynamicBackground(const std::filesystem::path& first, const std::filesystem::path& second, float a,
                             float b) override;
  void startMusic(const std::string& track) override;
  void playAmbientMusic(const std::filesystem::path& file) override;
  void stopMusic() override;
  void stopAmbientMusic() override;
  void fadeMusic(float target, double duration) override;
  void fadeAmbientMusic(float target, double duration) override;
  bool isMusicPlaying() const override;
  bool isAmbientMusicPlaying() const override;

 private:
  bool usable() const { return engine_ && engine_->isSceneUsable(); }
  RenderingEngineManager* engine_;
  CharacterVoiceSession* voice_;
};

}  // namespace zorb::companions
