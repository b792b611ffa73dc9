/*
 * Builds a whole configuration from remote values in one pass and keeps no state between calls.
 * The main record is read first because it gates the rest: its list of external names drives the
 * loop, and the prompts found are added to that same record. It moves into the result only once
 * the loop has finished changing it.
 */
#include "app/companions/config/companion_configuration_loader.h"

#include "app/companions/config/dynamic_config_record.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"

namespace zorb::companions {

CompanionConfiguration loadCompanionConfiguration(const featureflags::FeatureFlagClient& client,
                                                  const CompanionConfiguration& previous,
                                                  const DiagnosticSinks& sinks) {
  auto config = readDynamicConfigRecord<AvatarConfig>(
      client.getDynamicConfig(kAvatarConfigName).value,
      DynamicConfigMessages::forRemoteConfiguration(AvatarConfig::kTypeName), sinks);
  if (!config) {
    sinks.printLine("AvatarConfig can not be not loaded");
    return previous;
  }
  CompanionConfiguration loaded;
  // The result starts empty, so extras that fail to read come out as none and are not carried over
  // from `previous`.
  loaded.extras = readDynamicConfigRecord<AvatarConfigExtras>(
      client.getDynamicConfig(kAvatarConfigExtrasName).value,
      DynamicConfigMessages::forRemoteConfiguration(AvatarConfigExtras::kTypeName), sinks);
  const std::vector<std::string> externalPrompts = config->externalPrompts.value_or(std::vector<std::string>{});
  for (const auto& name : externalPrompts) {
    auto prompt = readDynamicConfigRecord<AvatarPrompt>(
        client.getDynamicConfig(name).value, DynamicConfigMessages::forRecord(AvatarPrompt::kTypeName), sinks);
    if (!prompt) continue;
    if (prompt->externalReturnerGeneratorConfigID) {
      auto generator = readDynamicConfigRecord<ReturnerGeneratorConfig>(
          client.getDynamicConfig(*prompt->externalReturnerGeneratorConfigID).value,
          DynamicConfigMessages::forRecord(ReturnerGeneratorConfig::kTypeName), sinks);
      if (generator) prompt->returnerGeneratorConfig = std::move(*generator);
    }
    // A name listed twice is read and appended twice. With `prompts` unset the reads still run, so
    // their failures are still reported.
    if (config->prompts) config->prompts->push_back(std::move(*prompt));
  }
  loaded.config = std::move(config);
  return loaded;
}

}  // namespace zorb::companions
