/*
 * Builds the app's model entries from the backend's descriptions. availableModelsFromWire runs
 * languageModelFromWire over the usable and the unavailable list alike, so an entry does not
 * itself tell which list it came from. Some fields are fixed here and not read from the reply.
 */
#include "api/backend/conversions/model_list_conversion.h"

#include <algorithm>

#include "app/models/text_utils.h"
#include "zorb_api/models.pb.h"

namespace zorb::backend {

models::ZorbLanguageModel languageModelFromWire(const zorb_api::ModelDescription& d) {
  models::ZorbLanguageModel m;
  m.id = d.model_id();
  m.visionModelIdentifier = d.model_id();
  m.normalModelIdentifier = d.model_id();
  m.isDefault = false;
  m.isOfficialModel = true;
  m.badgeText = models::trimmedWhitespaceAndNewlines(d.badge_text());
  m.title = d.name();
  m.superTitle = d.name();
  m.description = d.description();
  m.tags.assign(d.tags().begin(), d.tags().end());
  // The comparison is exact and case-sensitive: "Think" or "thinking" leaves the reasoning
  // identifier as constructed.
  if (std::find(m.tags.begin(), m.tags.end(), "think") != m.tags.end()) {
    m.reasoningModelIdentifier = d.model_id();
  }
  m.maxImageUploads = 4;
  m.plumbexSupportsTrace = false;
  m.modelMode = models::ZorbLanguageModelMode::unknown;
  // Unknown is set first, so an absent mode and a number without a case below both keep it.
  if (d.has_model_mode()) {
    switch (d.model_mode()) {
      case model_config::MODEL_MODE_AUTO: m.modelMode = models::ZorbLanguageModelMode::auto_; break;
      case model_config::MODEL_MODE_FAST: m.modelMode = models::ZorbLanguageModelMode::fast; break;
      case model_config::MODEL_MODE_EXPERT: m.modelMode = models::ZorbLanguageModelMode::expert; break;
      case model_config::MODEL_MODE_BRONTAL: m.modelMode = models::ZorbLanguageModelMode::brontal; break;
      default: break;  // unknown, the thinking mini mode and unrecognised numbers
    }
  }
  return m;
}

models::AvailableModels availableModelsFromWire(const zorb_api::GetModelsResponse& reply) {
  models::AvailableModels listed;
  for (const auto& d : reply.models()) listed.models.push_back(languageModelFromWire(d));
  for (const auto& d : reply.unavailable_models()) listed.unavailableModels.push_back(languageModelFromWire(d));
  // Only the signed-out default is filled; the other members of defaultModel keep their initial
  // values.
  listed.defaultModel.anon = reply.default_anon_model();
  return listed;
}

}  // namespace zorb::backend
