#include "app/companions/characters/game_scene.h"

#include "app/companions/characters/avatar_view_model.h"

namespace zorb::companions {

// Scene requests go to the rendering engine and music requests to the voice session, and a request
// whose target is null does nothing. Effects and animations check only the pointer here before
// calling their helpers, while buff state and backgrounds also need usable(). Nothing is queued or
// reported back.
void EngineGameScene::playEffects(const std::vector<std::int64_t>& effects) {
  if (engine_) playEngineEffects(*engine_, effects);
}

void EngineGameScene::playAnimation(std::int32_t command) {
  if (engine_) interruptAndPlayAnimation(*engine_, command, true);
}

void EngineGameScene::buffState(std::int64_t state) {
  // usable() tests the pointer before asking the engine, so null is never dereferenced; a request
  // refused here is lost, not replayed once the scene is ready.
  if (usable()) engine_->renderingImplementation().buffState(state);
}

void EngineGameScene::changeActiveBackground(std::int64_t index) {
  if (usable()) engine_->renderingImplementation().changeActiveBackground(index);
}

void EngineGameScene::loadDynamicBackground(const std::filesystem::path& first, const std::filesystem::path& second,
                                            float a, float b) {
  if (usable()) engine_->renderingImplementation().loadDynamicBackground(first.string(), second.string(), a, b);
}

void EngineGameScene::startMusic(const std::string& track) {
  if (voice_) voice_->startMusic(track);
}
void EngineGameScene::playAmbientMusic(const std::filesystem::path& file) {
  if (voice_) voice_->playAmbientMusic(file);
}
void EngineGameScene::stopMusic() {
  if (voice_) voice_->stopMusic();
}
void EngineGameScene::stopAmbientMusic() {
  if (voice_) voice_->stopAmbientMusic();
}
// Fades the bundled track only; silencing everything also takes fadeAmbientMusic.
void EngineGameScene::fadeMusic(float target, double duration) {
  if (voice_) voice_->fadeMusic(target, duration);
}
void EngineGameScene::fadeAmbientMusic(float target, double duration) {
  if (voice_) voice_->fadeAmbientMusic(target, duration);
}
// False also when there is no voice session, not just when the track is silent.
bool EngineGameScene::isMusicPlaying() const { return voice_ && voice_->isMusicPlaying(); }
bool EngineGameScene::isAmbientMusicPlaying() const { return voice_ && voice_->isAmbientMusicPlaying(); }

}  // namespace zorb::companions
