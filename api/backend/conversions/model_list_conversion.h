// The backend's model list, from the wire reply to the app's entries.
//
// Pure functions; any thread.
//
//   models::AvailableModels listed = availableModelsFromWire(reply);
#pragma once

#include "app/models/analytics_config.h"
#include "app/models/zorb_language_model.h"

namespace zorb_api {
class GetModelsResponse;
class ModelDescription;
}  // namespace zorb_api

namespace zorb::backend {

// An entry for a model of the list: its id for every identifier, the
// reasoning identifier when tagged exactly "think", the trimmed badge, four
// image uploads, and the mode (unknown for an absent, unknown or thinking
// mini mode).
models::ZorbLanguageModel languageModelFromWire(const zorb_api::ModelDescription& description);

// Every entry of both lists in the reply's order, none dropped, and the
// default model of signed-out users.
models::AvailableModels availableModelsFromWire(const zorb_api::GetModelsResponse& reply);

}  // namespace zorb::backend
