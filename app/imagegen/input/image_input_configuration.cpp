/*
 * Copies feature gates and integers of one dynamic config into the subjects the input bar reads.
 * Gates go through as the client answers them, while the integers pass a type check that supplies
 * a default. Each call sends the whole set again, so a later load replaces earlier values.
 */
#include "app/imagegen/input/image_input_configuration.h"

#include <nlohmann/json.hpp>
#include <string>

#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"

namespace zorb::imagegen {

namespace {

// An integer of the config, or `fallback` when missing or not an integer.
std::int64_t integer(const nlohmann::json& config, const std::string& key, std::int64_t fallback) {
  auto it = config.find(key);
  // A string "200" or a float 200.0 fails this test and gives the fallback; a negative or zero
  // integer passes unchanged, as no range is applied.
  if (it == config.end() || !it->is_number_integer()) return fallback;
  return it->get<std::int64_t>();
}

}  // namespace

void ImageInputConfiguration::load(const featureflags::FeatureFlagClient& flags) {
  const nlohmann::json lumora = flags.getDynamicConfig("lumora").value;
  // A value that is not an object becomes an empty one, so each lookup below ends in its default.
  const nlohmann::json config = lumora.is_object() ? lumora : nlohmann::json::object();
  ios_lumora_enable_camera_popover.send(flags.checkGate("ios_lumora_enable_camera_popover"));
  ios_lumora_user_uploaded_image_custom_options_enabled.send(
      flags.checkGate("ios_lumora_user_uploaded_image_custom_options_enabled"));
  ios_lumora_should_show_speak_tip.send(flags.checkGate("ios_lumora_should_show_speak_tip"));
  ios_lumora_should_show_upload_tip.send(flags.checkGate("ios_lumora_should_show_upload_tip"));
  ios_lumora_should_show_speak_tip_after_feed_opened_n_times.send(
      integer(config, "ios_lumora_should_show_speak_tip_after_feed_opened_n_times", 2));
  ios_lumora_should_show_upload_tip_after_feed_opened_n_times.send(
      integer(config, "ios_lumora_should_show_upload_tip_after_feed_opened_n_times", 2));
  ios_lumora_speech_prompt_max_chars.send(integer(config, "ios_lumora_speech_prompt_max_chars", 200));
  ios_lumora_prompt_max_chars.send(integer(config, "ios_lumora_prompt_max_chars", 350));
}

}  // namespace zorb::imagegen
