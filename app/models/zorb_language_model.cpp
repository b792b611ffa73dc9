#include "app/models/zorb_language_model.h"

#include <algorithm>

#include "app/models/text_utils.h"

namespace zorb::models {

std::optional<ZorbLanguageModelMode> modeFromText(std::string_view text) {
  const std::string lowered = asciiLowercased(text);
  if (lowered == "auto") return ZorbLanguageModelMode::auto_;
  if (lowered == "fast") return ZorbLanguageModelMode::fast;
  if (lowered == "expert") return ZorbLanguageModelMode::expert;
  if (lowered == "brontal") return ZorbLanguageModelMode::brontal;
  return std::nullopt;
}

std::string_view modeKey(ZorbLanguageModelMode mode) {
  switch (mode) {
    case ZorbLanguageModelMode::auto_: return "auto";
    case ZorbLanguageModelMode::fast: return "fast";
    case ZorbLanguageModelMode::expert: return "expert";
    case ZorbLanguageModelMode::brontal: return "brontal";
    case ZorbLanguageModelMode::unknown: break;
  }
  return "unknown";
}

ZorbLanguageModel ZorbLanguageModel::fromModelDescription(const ModelDescription& d) {
  ZorbLanguageModel m;
  m.id = d.model_id;
  m.visionModelIdentifier = d.model_id;
  m.normalModelIdentifier = d.model_id;
  m.isDefault = false;
  m.isOfficialModel = true;
  m.badgeText = trimmedWhitespaceAndNewlines(d.badge_text);
  m.title = d.name;
  m.superTitle = d.name;
  m.description = d.description;
  if (std::find(d.tags.begin(), d.tags.end(), "think") != d.tags.end()) {
    m.reasoningModelIdentifier = d.model_id;
  }
  m.maxImageUploads = 4;
  m.plumbexSupportsTrace = false;
  m.modelMode = ZorbLanguageModelMode::unknown;
  if (d.model_mode) {
    switch (static_cast<WireModelMode>(*d.model_mode)) {
      case WireModelMode::autoMode: m.modelMode = ZorbLanguageModelMode::auto_; break;
      case WireModelMode::fast: m.modelMode = ZorbLanguageModelMode::fast; break;
      case WireModelMode::expert: m.modelMode = ZorbLanguageModelMode::expert; break;
      case WireModelMode::brontal: m.modelMode = ZorbLanguageModelMode::brontal; break;
      default: break;
    }
  }
  m.tags = d.tags;
  return m;
}

namespace {

ZorbLanguageModel makeDefault(std::optional<std::string> superTitle) {
  ZorbLanguageModel m;
  m.id = "zorb_3_1";
  m.isDefault = true;
  m.isOfficialModel = true;
  m.title = "Zorb 3";
  m.superTitle = std::move(superTitle);
  m.description = "Our Newest Model";
  m.visionModelIdentifier = "zorb-3";
  m.normalModelIdentifier = "zorb-3";
  m.reasoningModelIdentifier = "zorb-3-reasoning";
  m.maxImageUploads = 4;
  m.plumbexSupportsTrace = false;
  return m;
}

}  // namespace

const ZorbLanguageModel& ZorbLanguageModel::signedInDefault() {
  static const ZorbLanguageModel model = makeDefault("Zorb 3");
  return model;
}

const ZorbLanguageModel& ZorbLanguageModel::anonymousDefault() {
  static const ZorbLanguageModel model = makeDefault(std::nullopt);
  return model;
}

// The catalogue keys are the development-language texts; the UI layer's
// string catalogue translates them where a translation exists.
std::string ZorbLanguageModel::modeTitle() const {
  switch (modelMode) {
    case ZorbLanguageModelMode::auto_: return "Auto";
    case ZorbLanguageModelMode::fast: return "Fast";
    case ZorbLanguageModelMode::expert: return "Expert";
    case ZorbLanguageModelMode::brontal: return "Brontal";
    case ZorbLanguageModelMode::unknown: break;
  }
  return title;
}

std::string ZorbLanguageModel::modeSubtitle() const {
  switch (modelMode) {
    case ZorbLanguageModelMode::auto_: return "Chooses best mode";
    case ZorbLanguageModelMode::fast: return "Quick responses";
    case ZorbLanguageModelMode::expert: return "Thinks hard";
    case ZorbLanguageModelMode::brontal: return "Team of experts";
    case ZorbLanguageModelMode::unknown: break;
  }
  return description.value_or(" ");
}

}  // namespace zorb::models
