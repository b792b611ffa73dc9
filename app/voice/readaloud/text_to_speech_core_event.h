// TextToSpeechCoreEvent: what a read-aloud core reports to its player:
// whether it plays, the position, that it shut down (with the error when it
// failed), and that playback reached the end.
//
// Plain value; any thread.
#pragma once

#include <optional>
#include <variant>

#include "platform/runtime/result.h"

namespace zorb::voice {

struct TextToSpeechCoreEvent {
  struct Playback {
    bool playing = false;
  };
  struct Time {
    double seconds = 0;
  };
  struct Completion {
    std::optional<Error> error;
  };
  struct Ended {};
  std::variant<Playback, Time, Completion, Ended> value;

  static TextToSpeechCoreEvent playback(bool playing) { return {Playback{playing}}; }
  static TextToSpeechCoreEvent time(double seconds) { return {Time{seconds}}; }
  static TextToSpeechCoreEvent completion(std::optional<Error> error) { return {Completion{std::move(error)}}; }
  static TextToSpeechCoreEvent ended() { return {Ended{}}; }
  template <class T>
  const T* get() const {
    return std::get_if<T>(&value);
  }
};

}  // namespace zorb::voice
