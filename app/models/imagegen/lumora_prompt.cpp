/*
 * Builds blank prompts whose random local id keeps two of them unequal although text and settings
 * match.
 */
#include "app/models/imagegen/lumora_prompt.h"

#include "platform/foundation/uuid.h"

namespace zorb::imagegen {

LumoraPrompt LumoraPrompt::makeEmpty() {
  LumoraPrompt prompt;
  prompt.localID = foundation::Uuid::random().uuidString();
  prompt.properties = LumoraProperties{};
  return prompt;
}

}  // namespace zorb::imagegen
