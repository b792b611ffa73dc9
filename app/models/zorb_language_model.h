// ZorbLanguageModel: one language model the user can answer with, in one of
// the answering modes. Entries come from the model-list dynamic configs, from
// the backend's model descriptions and from the stored available-models
// record; a message records the entry it was sent with.
//
// Plain value; equality and hashing use `id` alone. JSON keys are the field
// names; optional fields are written as null; `tags` is never coded. The mode
// is coded as an object with exactly one case key holding an empty object.
//
//   auto model = ZorbLanguageModel::fromRawValue(text);  // none on bad text
//   std::string title = model->modeTitle();
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/models/hasher.h"
#include "app/models/model_logger.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::models {

enum class ZorbLanguageModelMode { auto_, fast, expert, brontal, unknown };

// The mode for "auto", "fast", "expert" or "brontal" in any letter case; none
// for every other text, "unknown" included.
std::optional<ZorbLanguageModelMode> modeFromText(std::string_view text);
// The case key of a mode's JSON form ("auto", "fast", ...).
std::string_view modeKey(ZorbLanguageModelMode mode);

struct ZorbLanguageModel {
  std::string id;
  bool isDefault = false;
  bool isOfficialModel = false;
  std::string badgeText;
  std::string title;
  std::optional<std::string> superTitle;
  std::optional<std::string> description;
  std::string visionModelIdentifier;
  std::string normalModelIdentifier;
  std::optional<std::string> reasoningModelIdentifier;
  std::int64_t maxImageUploads = 0;
  std::optional<bool> plumbexSupportsTrace;
  ZorbLanguageModelMode modelMode = ZorbLanguageModelMode::unknown;
  std::vector<std::string> tags;

  // The entries used when a model-list config yields nothing; built once.
  static const ZorbLanguageModel& signedInDefault();
  static const ZorbLanguageModel& anonymousDefault();

  // The text shown for the entry's mode; `unknown` shows the entry's title.
  std::string modeTitle() const;
  // One line describing the mode; `unknown` shows the description, or a
  // single space when there is none.
  std::string modeSubtitle() const;

  // The compact JSON text; "" when writing fails.
  std::string rawValue() const;
  // None when the text is not an entry's JSON.
  static std::optional<ZorbLanguageModel> fromRawValue(std::string_view text);

  static ZorbLanguageModel decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;

  friend bool operator==(const ZorbLanguageModel& a, const ZorbLanguageModel& b) {
    return a.id == b.id;
  }
  void hashInto(Hasher& h) const { h.combine(id); }
};

// The model list a model-list dynamic config delivers.
struct ZorbLanguageModels {
  std::vector<ZorbLanguageModel> models;

  // None when the config's value is not a JSON object (logged) or does not
  // decode (silent); the caller then uses the default entry.
  static std::optional<ZorbLanguageModels> fromDynamicConfig(const foundation::Json& value,
                                                             const ModelLogger& log);

  static ZorbLanguageModels decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

}  // namespace zorb::models

// A mode is coded as an object with exactly one case key holding an empty
// object: {"fast":{}}.
template <>
struct zorb::foundation::JsonCoding<zorb::models::ZorbLanguageModelMode> {
  static zorb::models::ZorbLanguageModelMode decode(const Decoder& decoder);
  static void encode(Encoder& encoder, zorb::models::ZorbLanguageModelMode mode);
};
