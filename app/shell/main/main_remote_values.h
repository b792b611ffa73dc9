// MainRemoteValues: the remote values the image screens and the composer
// read: gates of the feature-flag client and values of its "lumora"
// parameter store, each none before the first feature-value update and sent
// again on every update. An update also hands the camera-roll preview limit
// and the make-video label's state to the image generation engine.
//
// Lives on the main loop; owned by the main view model, which applies each
// update.
//
//   remote.ios_lumora_make_video_icon().sink([&](const std::optional<std::string>& icon) { ... });
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/shell/main/main_context.h"
#include "platform/runtime/current_value_subject.h"

namespace zorb::shell {

// The subjects are private and handed out as const publishers, so screens can observe the values
// while sending stays with apply(). The optional keeps "not read yet" apart from a real answer:
// none means that no update was applied, false that the gate was read and is off. A reader must
// therefore handle none and not take it for false or zero.
class MainRemoteValues {
 public:
  // Keeps a reference to the context, which has to outlive this object, and reads nothing yet: the
  // values stay none until the first apply().
  explicit MainRemoteValues(const MainContext& context) : context_(context) {}

  // This accessor and those below return a reference to a member, so it is valid for as long as
  // this object lives; observers keep a subscription, not a copy of the value.
  const runtime::CurrentValuePublisher<std::optional<bool>>& ios_show_lumora_sparkles() const {
    return ios_show_lumora_sparkles_;
  }
  const runtime::CurrentValuePublisher<std::optional<bool>>& ios_lumora_should_show_speak_tip() const {
    return ios_lumora_should_show_speak_tip_;
  }
  // The threshold falls back to 2, as does the upload tip's. The count of openings is not kept
  // here; the reader compares its own count with this number.
  const runtime::CurrentValuePublisher<std::optional<std::int64_t>>&
  ios_lumora_should_show_speak_tip_after_feed_opened_n_times() const {
    return ios_lumora_should_show_speak_tip_after_feed_opened_n_times_;
  }
  const runtime::CurrentValuePublisher<std::optional<bool>>& ios_lumora_should_show_upload_tip() const {
    return ios_lumora_should_show_upload_tip_;
  }
  const runtime::CurrentValuePublisher<std::optional<std::int64_t>>&
  ios_lumora_should_show_upload_tip_after_feed_opened_n_times() const {
    return ios_lumora_should_show_upload_tip_after_feed_opened_n_times_;
  }
  const runtime::CurrentValuePublisher<std::optional<bool>>& ios_image_tab_show_video_gen_on_feed() const {
    return ios_image_tab_show_video_gen_on_feed_;
  }
  const runtime::CurrentValuePublisher<std::optional<std::string>>& ios_feed_make_video_button_expanded_label_text()
      const {
    return ios_feed_make_video_button_expanded_label_text_;
  }
  // Falls back to "video2" when the parameter store has no value, so after an update a reader gets
  // a name and not none.
  const runtime::CurrentValuePublisher<std::optional<std::string>>& ios_lumora_make_video_icon() const {
    return ios_lumora_make_video_icon_;
  }
  const runtime::CurrentValuePublisher<std::optional<bool>>& ios_lumora_hide_upload_button_if_enable_camera_roll()
      const {
    return ios_lumora_hide_upload_button_if_enable_camera_roll_;
  }
  const runtime::CurrentValuePublisher<std::optional<bool>>& ios_lumora_user_uploaded_image_custom_options_enabled()
      const {
    return ios_lumora_user_uploaded_image_custom_options_enabled_;
  }
  // Not tied to a gate: it is none before the first update and true from then on, so the flag
  // client cannot turn it off.
  const runtime::CurrentValuePublisher<std::optional<bool>>& ios_chat_collapse_input_field_after_send_message() const {
    return ios_chat_collapse_input_field_after_send_message_;
  }
  const runtime::CurrentValuePublisher<std::optional<bool>>& ios_lumora_enable_camera_popover() const {
    return ios_lumora_enable_camera_popover_;
  }
  // Falls back to 200, while the general prompt limit below falls back to 350. Before the first
  // update both are none, which means that the limit is not known yet, not that it is zero.
  const runtime::CurrentValuePublisher<std::optional<std::int64_t>>& ios_lumora_speech_prompt_max_chars() const {
    return ios_lumora_speech_prompt_max_chars_;
  }
  const runtime::CurrentValuePublisher<std::optional<std::int64_t>>& ios_lumora_prompt_max_chars() const {
    return ios_lumora_prompt_max_chars_;
  }

  // Reads every value from the feature-flag client (its defaults without
  // one) and sends it.
  void apply();

 private:
  // Not owned. The main view model owns both objects and has to keep the context alive for as long
  // as this one.
  const MainContext& context_;
  // The subjects repeat the remote key with a trailing underscore. A new value takes three edits:
  // a subject here, an accessor above and a send in apply(). Without the send it compiles but
  // stays none for good.
  runtime::CurrentValueSubject<std::optional<bool>> ios_show_lumora_sparkles_{std::nullopt};
  runtime::CurrentValueSubject<std::optional<bool>> ios_lumora_should_show_speak_tip_{std::nullopt};
  runtime::CurrentValueSubject<std::optional<std::int64_t>> ios_lumora_should_show_speak_tip_after_feed_opened_n_times_{
      std::nullopt};
  runtime::CurrentValueSubject<std::optional<bool>> ios_lumora_should_show_upload_tip_{std::nullopt};
  runtime::CurrentValueSubject<std::optional<std::int64_t>>
      ios_lumora_should_show_upload_tip_after_feed_opened_n_times_{std::nullopt};
  runtime::CurrentValueSubject<std::optional<bool>> ios_image_tab_show_video_gen_on_feed_{std::nullopt};
  runtime::CurrentValueSubject<std::optional<std::string>> ios_feed_make_video_button_expanded_label_text_{
      std::nullopt};
  runtime::CurrentValueSubject<std::optional<std::string>> ios_lumora_make_video_icon_{std::nullopt};
  runtime::CurrentValueSubject<std::optional<bool>> ios_lumora_hide_upload_button_if_enable_camera_roll_{std::nullopt};
  runtime::CurrentValueSubject<std::optional<bool>> ios_lumora_user_uploaded_image_custom_options_enabled_{
      std::nullopt};
  runtime::CurrentValueSubject<std::optional<bool>> ios_chat_collapse_input_field_after_send_message_{std::nullopt};
  runtime::CurrentValueSubject<std::optional<bool>> ios_lumora_enable_camera_popover_{std::nullopt};
  runtime::CurrentValueSubject<std::optional<std::int64_t>> ios_lumora_speech_prompt_max_chars_{std::nullopt};
  runtime::CurrentValueSubject<std::optional<std::int64_t>> ios_lumora_prompt_max_chars_{std::nullopt};
};

}  // namespace zorb::shell
