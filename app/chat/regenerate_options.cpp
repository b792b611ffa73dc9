/*
 * Gives a regeneration choice the short text the regenerator writes to its log; a quick answer
 * steered to fast-1 reads modelSteering(quickAnswer, "fast-1").
 */
#include "app/chat/regenerate_options.h"

namespace zorb::chat {

std::string RegenerateOptions::description() const {
  switch (which) {
    case Case::none:
      return "none";
    case Case::isFailedMessage:
      return "isFailedMessage";
    case Case::isAutoRegenerate:
      return "isAutoRegenerate";
    case Case::modelSteering:
      return std::string("modelSteering(") +
             (steering == ModelSteeringOption::thinkHarder ? "thinkHarder" : "quickAnswer") + ", \"" +
             steeringModelID + "\")";
  }
  return "none";
}

}  // namespace zorb::chat
