/*
 * Supplies the built-in default models, the display texts for a model's mode, and the JSON forms
 * of a model, a list of models and the mode itself. A mode is coded as an object whose single key
 * is its name, and `modeKey` gives that name to both directions. Decoding a list decodes each
 * model, which in turn decodes its mode. The two defaults come from one helper and differ only in
 * `superTitle`.
 */
#include "app/models/zorb_language_model.h"

#include <algorithm>

#include "app/models/json_records.h"
#include "app/models/text_utils.h"
#include "platform/foundation/json_coding.h"

namespace zorb::models {

std::optional<ZorbLanguageModelMode> modeFromText(std::string_view text) {
  const std::string lowered = asciiLowercased(text);
  if (lowered == "auto") return ZorbLanguageModelMode::auto_;
  if (lowered == "fast") return ZorbLanguageModelMode::fast;
  if (lowered == "expert") return ZorbLanguageModelMode::expert;
  if (lowered == "brontal") return ZorbLanguageModelMode::brontal;
  // The text "unknown" also ends here, so this is not a full inverse of `modeKey`, which does
  // return that word.
  return std::nullopt;
}

std::string_view modeKey(ZorbLanguageModelMode mode) {
  switch (mode) {
    case ZorbLanguageModelMode::auto_: return "auto";
    case ZorbLanguageModelMode::fast: return "fast";
    case ZorbLanguageModelMode::expert: return "expert";
    case ZorbLanguageModelMode::brontal: return "brontal";
    // Leaves the switch for the shared return below, which also covers a value outside the enum.
    // With no default label, a compiler can warn when a newly added mode is not handled.
    case ZorbLanguageModelMode::unknown: break;
  }
  return "unknown";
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
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The language makes this initialization happen once even when threads race to it.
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
  // A known mode hides the model's own title: a model titled "Zorb 3" in fast mode shows "Fast".
  // Only an unknown mode shows the title.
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
  // A missing description gives a single space, so the result is empty only when the description
  // itself is an empty string.
  return description.value_or(" ");
}

std::string ZorbLanguageModel::rawValue() const { return rawTextOf(*this); }

std::optional<ZorbLanguageModel> ZorbLanguageModel::fromRawValue(std::string_view text) {
  return recordFromRawValue<ZorbLanguageModel>(text);
}

ZorbLanguageModel ZorbLanguageModel::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  ZorbLanguageModel m;
  m.id = d.require<std::string>("id");
  m.isDefault = d.require<bool>("isDefault");
  m.isOfficialModel = d.require<bool>("isOfficialModel");
  m.badgeText = d.require<std::string>("badgeText");
  m.title = d.require<std::string>("title");
  m.superTitle = d.optional<std::string>("superTitle");
  m.description = d.optional<std::string>("description");
  m.visionModelIdentifier = d.require<std::string>("visionModelIdentifier");
  m.normalModelIdentifier = d.require<std::string>("normalModelIdentifier");
  m.reasoningModelIdentifier = d.optional<std::string>("reasoningModelIdentifier");
  m.maxImageUploads = d.require<std::int64_t>("maxImageUploads");
  m.plumbexSupportsTrace = d.optional<bool>("plumbexSupportsTrace");
  // A record without a mode still decodes, as unknown, although encode writes the key every time.
  m.modelMode = d.valueOr<ZorbLanguageModelMode>("modelMode", ZorbLanguageModelMode::unknown);
  return m;
}

void ZorbLanguageModel::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("id", id);
  e.set("isDefault", isDefault);
  e.set("isOfficialModel", isOfficialModel);
  e.set("badgeText", badgeText);
  e.set("title", title);
  // The optionals are written as null when absent, so all thirteen keys appear in the output.
  e.setOrNull("superTitle", superTitle);
  e.setOrNull("description", description);
  e.set("visionModelIdentifier", visionModelIdentifier);
  e.set("normalModelIdentifier", normalModelIdentifier);
  e.setOrNull("reasoningModelIdentifier", reasoningModelIdentifier);
  e.set("maxImageUploads", maxImageUploads);
  e.setOrNull("plumbexSupportsTrace", plumbexSupportsTrace);
  e.set("modelMode", modelMode);
}

ZorbLanguageModels ZorbLanguageModels::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  return ZorbLanguageModels{d.require<std::vector<ZorbLanguageModel>>("models")};
}

void ZorbLanguageModels::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("models", models);
}

std::optional<ZorbLanguageModels> ZorbLanguageModels::fromDynamicConfig(const Json& value,
                                                                        const ModelLogger& log) {
  // Sets only the prefix for invalid objects; the other options keep their defaults, unlike the
  // voice mode config, which names all four.
  return readDynamicConfig<ZorbLanguageModels>(
      value, {.invalidObjectPrefix = "Invalid ZorbLanguageModels JSON object: "}, log);
}

}  // namespace zorb::models

namespace zorb::foundation {

using zorb::models::ZorbLanguageModelMode;

ZorbLanguageModelMode JsonCoding<ZorbLanguageModelMode>::decode(const Decoder& decoder) {
  // Includes unknown, so that the key encode writes for it can be read back.
  static constexpr ZorbLanguageModelMode kModes[] = {
      ZorbLanguageModelMode::auto_, ZorbLanguageModelMode::fast, ZorbLanguageModelMode::expert,
      ZorbLanguageModelMode::brontal, ZorbLanguageModelMode::unknown};
  KeyedDecoder d(decoder);
  std::optional<ZorbLanguageModelMode> found;
  int count = 0;
  for (const auto& key : d.keys()) {
    for (auto mode : kModes) {
      // Matching is exact, so "Fast" is not recognized here, and keys that name no mode are
      // ignored. {"fast":{},"x":{}} counts one and gives fast; {} counts zero and
      // {"fast":{},"auto":{}} counts two, and both are refused below.
      if (key == zorb::models::modeKey(mode)) {
        found = mode;
        ++count;
      }
    }
  }
  // Checked before the count so that an earlier failure is not followed by a misleading complaint
  // about the number of keys. The value returned is only a filler, as the decoder carries the
  // failure.
  if (d.failed()) return ZorbLanguageModelMode::unknown;
  if (count != 1) {
    decoder.fail(CodingErrorKind::kTypeMismatch, "Invalid number of keys found, expected one.");
    return ZorbLanguageModelMode::unknown;
  }
  // Opened for its effect on the decoder alone; nothing inside it is read. `found` holds a value
  // here because exactly one key matched.
  KeyedDecoder payload = d.nested(zorb::models::modeKey(*found));
  (void)payload;
  return *found;
}

void JsonCoding<ZorbLanguageModelMode>::encode(Encoder& encoder, ZorbLanguageModelMode mode) {
  KeyedEncoder e(encoder);
  // No fields are put into this nested object: the key alone carries the mode, as in {"fast":{}}.
  KeyedEncoder payload(e, zorb::models::modeKey(mode));
}

}  // namespace zorb::foundation
