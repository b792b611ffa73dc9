// A companion voice call against the development backend, run to its end
// in one go: the backend with its realtime voice peer and companion
// services on loopback, the companion configuration through the flag
// client, the on-demand resources, the engine plug-in, the clip recorder
// and the voice session with the companion's objects, the way the app
// builds them. The user's voice is what the microphone hears after two
// seconds of silence (without one the user types a greeting); the peer
// answers, speaking either its scripted reply or the given reply speech
// (the companion's opening line is skipped), and the companion's speech
// arrives over the realtime socket, goes through the character's animation
// pipeline (and so into the engine's review) and plays. Then the call ends
// and the recorder turns to share mode, as the voice screen's capture does.
//
// Runs on a virtual clock that the rig advances in step with real time
// (the backend, the socket and the encoders run on threads of their own).
// Files live in a temporary folder removed with the rig. Diagnostic lines
// go to `print`.
//
//   CompanionCallRig rig(print);
//   auto call = rig.call({.companionId = "mirel", .userSpeech = samples});
//   rig.review();  // the recorded conversation
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"

namespace zorb::voice {
class VoiceManager;
}
namespace zorb::companions {
class AnimationReviewController;
class AvatarViewModel;
class CompanionCall;
class RenderingEngineManager;
}
namespace zorb::shell {
class UserManager;
}
namespace zorb::devbackend {
class RealtimeVoicePeer;
}

namespace zorb::tools {

struct CompanionCallOptions {
  std::string companionId = "mirel";
  // Mono samples at 24 kHz: what the user says (none: the microphone is silent).
  std::optional<std::vector<float>> userSpeech;
  // What the companion answers (mono at 24 kHz); none: the peer's scripted reply.
  std::optional<std::vector<float>> replySpeech;
  // Quiet kept after the reply has played, before the call ends.
  std::chrono::milliseconds tail{4000};
};

// What the call did.
struct CompanionCallRecord {
  std::string heard;  // the user's words as the peer recognised them
  std::string reply;  // the reply's text
  std::optional<std::string> conversationId;
};

class CompanionCallRig {
 public:
  explicit CompanionCallRig(std::function<void(const std::string&)> print);
  ~CompanionCallRig();
  CompanionCallRig(const CompanionCallRig&) = delete;
  CompanionCallRig& operator=(const CompanionCallRig&) = delete;

  // Starts the backend, loads the companion and holds the call; then turns
  // the recorder to share mode. Fails with a clear error when a part does
  // not start, the companion does not load or nobody answers.
  Result<CompanionCallRecord> call(const CompanionCallOptions& options);

  // Lets virtual time pass in step with real time until `done` or `bound`.
  bool serveUntil(const std::function<bool()>& done, std::chrono::seconds bound);

  runtime::MainLoop& loop();
  companions::RenderingEngineManager& engine();
  companions::AnimationReviewController& review();
  // Valid after a successful call.
  companions::AvatarViewModel& avatarViewModel();
  companions::CompanionCall& companionCall();
  voice::VoiceManager& voice();
  shell::UserManager& users();
  devbackend::RealtimeVoicePeer& peer();
  const std::filesystem::path& folder() const;

  struct Parts;

 private:
  std::function<void(const std::string&)> print_;
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::unique_ptr<Parts> parts_;
};

}  // namespace zorb::tools
