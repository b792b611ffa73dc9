// CharacterVoiceSession: what the companion's controllers need of the voice
// session: its camera, playback and connection state, the opening-line flag
// that holds the microphone back, user text items, session updates, and the
// speech synthesizer's effects, music and ambient players and their fades. The app hands in an adapter
// over the voice session; tests and tools may record the calls instead.
//
// Lives on the main loop.
#pragma once

#include <filesystem>
#include <string>

#include "app/voice/realtime/realtime_event.h"

namespace zorb::companions {

class CharacterVoiceSession {
 public:
  virtual ~CharacterVoiceSession() = default;
  virtual bool cameraEnabled() const = 0;
  // All received companion speech has been played.
  virtual bool playbackDone() const = 0;
  virtual bool isConnected() const = 0;
  // While set, no microphone audio is sent.
  virtual void setCutScenePlaying(bool playing) = 0;
  // Sends the text as user input and asks for a spoken answer.
  virtual void sendUserTextItem(const std::string& text) = 0;
  // Writes one event on the realtime websocket.
  virtual void send(const voice::RealtimeEvent& event) = 0;
  virtual void playSoundEffect(const std::filesystem::path& file) = 0;
  virtual void fadeMusic(float target, double duration) = 0;
  virtual void fadeAmbientMusic(float target, double duration) = 0;
  // The music player (a bundled track by name) and the ambient player (a
  // generated file, looped); stopping ends the player and clears its flag.
  virtual void startMusic(const std::string&) {}
  virtual void playAmbientMusic(const std::filesystem::path&) {}
  virtual void stopMusic() {}
  virtual void stopAmbientMusic() {}
  virtual bool isMusicPlaying() const { return false; }
  virtual bool isAmbientMusicPlaying() const { return false; }
};

}  // namespace zorb::companions
