// RegenerateOptions: how a reply is produced again, named by the view model
// as `ChatViewModel::RegenerateOptions`: plainly, after a failure, as the one
// automatic retry of a reply the server lost, or steered to another model
// (think harder or answer quickly).
//
// A plain value; any thread.
//
//   chat->regenerateResponse(replyID, std::nullopt,
//       RegenerateOptions::modelSteering(ModelSteeringOption::quickAnswer, "fast-1"));
#pragma once

#include <string>
#include <utility>

namespace zorb::chat {

// Model steering of a regeneration: think harder, or answer quickly.
enum class ModelSteeringOption { thinkHarder, quickAnswer };

struct RegenerateOptions {
  enum class Case { modelSteering, none, isFailedMessage, isAutoRegenerate };
  Case which = Case::none;
  ModelSteeringOption steering = ModelSteeringOption::thinkHarder;
  std::string steeringModelID;

  static RegenerateOptions none() { return {}; }
  static RegenerateOptions isFailedMessage() { return {Case::isFailedMessage}; }
  static RegenerateOptions isAutoRegenerate() { return {Case::isAutoRegenerate}; }
  static RegenerateOptions modelSteering(ModelSteeringOption option, std::string modelID) {
    return {Case::modelSteering, option, std::move(modelID)};
  }
  // The case name, with the payload for steering.
  std::string description() const;
};

}  // namespace zorb::chat
