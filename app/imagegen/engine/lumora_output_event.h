// LumoraOutputEvent: what the image-feed client tells the engine, one value
// per event: job progress and ends, announced prompts, pictures, videos and
// audio tracks, recognised speech, server errors and the connection's ups
// and downs.
//
// Plain value.
//
//   if (auto* image = event.get<LumoraOutputEvent::Image>()) place(image->info);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "app/models/imagegen/lumora_prompt.h"
#include "platform/websocket/web_socket_error.h"

namespace zorb::imagegen {

// The payload of an image event.
struct LumoraImageInfo {
  std::optional<std::string> imageData;
  std::int64_t index = 0;
  std::string jobId;
  std::int64_t sectionId = 0;
  std::int64_t order = 0;
  std::string requestId;
  std::optional<std::string> imageURL;
  bool isModerated = false;
  // No value is distinct from 0.0, and the defaulted comparison keeps them apart, as it does a
  // missing string and an empty one.
  std::optional<double> progress;
  friend bool operator==(const LumoraImageInfo&, const LumoraImageInfo&) = default;
};

// Each kind of event is its own struct, so the type held in `value` says what happened. Structs
// with the same fields, such as `RejectedUtterance` and `ReceiveVoiceUtterance`, still cannot be
// mistaken for one another.
struct LumoraOutputEvent {
  struct UpdatePercentage {
    double percentage = 0;
    std::string jobId;
    std::int64_t sectionId = 0;
    std::string requestId;
    friend bool operator==(const UpdatePercentage&, const UpdatePercentage&) = default;
  };
  struct ReceivePrompt {
    LumoraPrompt prompt;
    std::string requestId;
    bool fromVoice = false;
    friend bool operator==(const ReceivePrompt&, const ReceivePrompt&) = default;
  };
  struct JobStarted {
    std::string jobId;
    LumoraPrompt prompt;
    std::int64_t sectionId = 0;
    std::string requestId;
    friend bool operator==(const JobStarted&, const JobStarted&) = default;
  };
  struct JobEnded {
    std::string jobId;
    std::int64_t sectionId = 0;
    std::string requestId;
    friend bool operator==(const JobEnded&, const JobEnded&) = default;
  };
  // The websocket reported an error.
  struct Error {
    // May be empty, so a reader has to check it before using the details; the event still counts
    // as an error.
    std::optional<websocket::WebSocketError> error;
    friend bool operator==(const Error&, const Error&) = default;
  };
  struct ServerError {
    std::string code;
    std::string message;
    // Both ids are optional here, unlike the plain strings of the job events, so an error can be
    // told without tying it to a job or request.
    std::optional<std::string> jobId;
    std::optional<std::string> requestId;
    friend bool operator==(const ServerError&, const ServerError&) = default;
  };
  struct Image {
    LumoraImageInfo info;
    friend bool operator==(const Image&, const Image&) = default;
  };
  struct RejectedUtterance {
    std::string transcript;
    std::string requestId;
    friend bool operator==(const RejectedUtterance&, const RejectedUtterance&) = default;
  };
  struct ReceiveVoiceUtterance {
    std::string transcript;
    std::string requestId;
    friend bool operator==(const ReceiveVoiceUtterance&, const ReceiveVoiceUtterance&) = default;
  };
  struct ReceiveVideo {
    std::string data;
    std::string imageReference;
    std::optional<std::string> videoURL;
    std::string jobId;
    std::optional<std::string> mode;
    std::optional<std::string> modelName;
    friend bool operator==(const ReceiveVideo&, const ReceiveVideo&) = default;
  };
  struct ReceiveAudio {
    std::string data;
    std::string jobId;
    std::optional<std::string> audioURL;
    std::int64_t order = 0;
    friend bool operator==(const ReceiveAudio&, const ReceiveAudio&) = default;
  };
  struct UpdateVideoProgress {
    double percentage = 0;
    std::string imageReference;
    std::string jobId;
    friend bool operator==(const UpdateVideoProgress&, const UpdateVideoProgress&) = default;
  };
  // This struct and the next two carry no data; being the alternative held is the whole message,
  // and two of the same type always compare equal.
  struct Started {
    friend bool operator==(const Started&, const Started&) = default;
  };
  struct Reconnecting {
    friend bool operator==(const Reconnecting&, const Reconnecting&) = default;
  };
  struct Disconnected {
    friend bool operator==(const Disconnected&, const Disconnected&) = default;
  };

  using Value = std::variant<UpdatePercentage, ReceivePrompt, JobStarted, JobEnded, Error, ServerError, Image,
                             RejectedUtterance, ReceiveVoiceUtterance, ReceiveVideo, ReceiveAudio, UpdateVideoProgress,
                             Started, Reconnecting, Disconnected>;
  // A default-made event holds the first alternative, an `UpdatePercentage` of 0 with empty ids,
  // not an empty state. Moving another type to the front of `Value` would change that default.
  Value value;

  // Gives null when another alternative is held, so callers can test and use the result in one
  // `if`. The pointer refers into this event and must not be kept after the event is destroyed or
  // `value` is assigned. A type that is not in `Value` does not compile.
  template <class T>
  const T* get() const {
    return std::get_if<T>(&value);
  }
  // Two events are equal only when they hold the same alternative and its fields all match.
  friend bool operator==(const LumoraOutputEvent&, const LumoraOutputEvent&) = default;
};

}  // namespace zorb::imagegen
