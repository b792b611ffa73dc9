// AnalyticsConfig: the dynamic config "ios_analytics_config", deciding which
// analytics events also reach the product-analytics destination.
// AvailableModels: the model lists the user manager keeps under
// "availableModels" as the record's JSON text.
//
// Plain values; JSON keys are the field names, all required, all written.
//
//   auto config = AnalyticsConfig::fromDynamicConfig(value, log);
//   if (!config) { /* "FALLING BACK to empty analytics config" */ }
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/models/model_logger.h"
#include "app/models/zorb_language_model.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::models {

struct AnalyticsConfig {
  bool trackNetworkWithMixpanel = false;
  std::vector<std::string> excludedEvents;
  // Milliseconds; first-token times strictly above it also go out.
  double firstTokenThreshold = 0;

  static std::optional<AnalyticsConfig> fromDynamicConfig(const foundation::Json& value,
                                                          const ModelLogger& log);

  static AnalyticsConfig decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct AvailableModels {
  struct DefaultModel {
    std::string anon;
    static DefaultModel decode(const foundation::Decoder& decoder);
    void encode(foundation::Encoder& encoder) const;
  };

  DefaultModel defaultModel;
  std::vector<ZorbLanguageModel> models;
  std::vector<ZorbLanguageModel> unavailableModels;

  // The JSON text; "" when writing fails.
  std::string rawValue() const;
  // None on any failure.
  static std::optional<AvailableModels> fromRawValue(std::string_view text);

  static AvailableModels decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

}  // namespace zorb::models
