#include "app/models/analytics_config.h"

#include "app/models/json_records.h"
#include "platform/foundation/json_coding.h"

namespace zorb::models {

std::optional<AnalyticsConfig> AnalyticsConfig::fromDynamicConfig(const Json& value,
                                                                  const ModelLogger& log) {
  return readDynamicConfig<AnalyticsConfig>(
      value,
      {.invalidObjectPrefix = "Invalid AnalyticsConfig JSON object: ",
       .decodeFailurePrefix = "Error decoding analytics config: ",
       .decodeFailureLevel = kLogWarning},
      log);
}

AnalyticsConfig AnalyticsConfig::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  AnalyticsConfig c;
  c.trackNetworkWithMixpanel = d.require<bool>("trackNetworkWithMixpanel");
  c.excludedEvents = d.require<std::vector<std::string>>("excludedEvents");
  c.firstTokenThreshold = d.require<double>("firstTokenThreshold");
  return c;
}

void AnalyticsConfig::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("trackNetworkWithMixpanel", trackNetworkWithMixpanel);
  e.set("excludedEvents", excludedEvents);
  e.set("firstTokenThreshold", firstTokenThreshold);
}

AvailableModels::DefaultModel AvailableModels::DefaultModel::decode(
    const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  return DefaultModel{d.require<std::string>("anon")};
}

void AvailableModels::DefaultModel::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("anon", anon);
}

std::string AvailableModels::rawValue() const { return rawTextOf(*this); }

std::optional<AvailableModels> AvailableModels::fromRawValue(std::string_view text) {
  return recordFromRawValue<AvailableModels>(text);
}

AvailableModels AvailableModels::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  AvailableModels m;
  m.defaultModel = d.require<DefaultModel>("defaultModel");
  m.models = d.require<std::vector<ZorbLanguageModel>>("models");
  m.unavailableModels = d.require<std::vector<ZorbLanguageModel>>("unavailableModels");
  return m;
}

void AvailableModels::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("defaultModel", defaultModel);
  e.set("models", models);
  e.set("unavailableModels", unavailableModels);
}

}  // namespace zorb::models
