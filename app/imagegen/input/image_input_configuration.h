// ImageInputConfiguration: the remote switches and values the image tab's
// input bar mirrors: four feature gates and four values of the dynamic
// config "lumora". Each is absent until the configuration is read and sent
// again whenever it is read.
//
// The main view model does not publish these yet; the host fills this from
// the feature-flag client (`load`) until it does, and the bar keeps reading
// this interface.
//
// Main loop only.
//
//   ImageInputConfiguration config;
//   config.load(flags);   // gates and the "lumora" values, defaults for missing values
#pragma once

#include <cstdint>
#include <optional>

#include "platform/runtime/current_value_subject.h"

namespace zorb::featureflags {
class FeatureFlagClient;
}

namespace zorb::imagegen {

struct ImageInputConfiguration {
  using Gate = runtime::CurrentValueSubject<std::optional<bool>>;
  using Value = runtime::CurrentValueSubject<std::optional<std::int64_t>>;

  Gate ios_lumora_enable_camera_popover{std::nullopt};
  Gate ios_lumora_user_uploaded_image_custom_options_enabled{std::nullopt};
  Gate ios_lumora_should_show_speak_tip{std::nullopt};
  Gate ios_lumora_should_show_upload_tip{std::nullopt};
  Value ios_lumora_should_show_speak_tip_after_feed_opened_n_times{std::nullopt};
  Value ios_lumora_should_show_upload_tip_after_feed_opened_n_times{std::nullopt};
  Value ios_lumora_speech_prompt_max_chars{std::nullopt};
  Value ios_lumora_prompt_max_chars{std::nullopt};

  // Reads every gate and value from `flags`; a value missing from the
  // "lumora" config takes its default (2, 2, 200, 350).
  void load(const featureflags::FeatureFlagClient& flags);
};

}  // namespace zorb::imagegen
