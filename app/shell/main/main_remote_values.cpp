/*
 * Reads the gates and the parameter store in one pass and pushes the results into the subjects, so
 * the screens see values from the same update. The subjects are sent to one after another, so an
 * observer of an early one can still find the old value in a later one. Two results bypass the
 * subjects and go straight to the image generation hooks, when those are set.
 */
#include "app/shell/main/main_remote_values.h"

#include "app/chat/user/imagegen_settings.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/featureflags/parameter_store.h"

namespace zorb::shell {

namespace {
constexpr const char* kLumoraParameters = "lumora";
}  // namespace

void MainRemoteValues::apply() {
  context_.loop().assertCurrent();
  const auto& users = context_.deps().userManager;
  // Without a flag client an empty store stands in, so the reads below need no branch of their
  // own. The two lambdas capture it by reference and must not outlive this call.
  const featureflags::ParameterStore lumora = context_.deps().flags
                                                  ? context_.deps().flags->getParameterStore(kLumoraParameters)
                                                  : featureflags::ParameterStore();
  auto integer = [&lumora](const char* key, std::int64_t fallback) { return lumora.getInt(key, fallback); };
  auto text = [&lumora](const char* key, const char* fallback) { return lumora.getString(key, fallback); };
  ios_show_lumora_sparkles_.send(context_.gate("ios_show_lumora_sparkles"));
  ios_lumora_should_show_speak_tip_.send(context_.gate("ios_lumora_should_show_speak_tip"));
  ios_lumora_should_show_speak_tip_after_feed_opened_n_times_.send(
      integer("ios_lumora_should_show_speak_tip_after_feed_opened_n_times", 2));
  ios_lumora_should_show_upload_tip_.send(context_.gate("ios_lumora_should_show_upload_tip"));
  ios_lumora_should_show_upload_tip_after_feed_opened_n_times_.send(
      integer("ios_lumora_should_show_upload_tip_after_feed_opened_n_times", 2));
  ios_image_tab_show_video_gen_on_feed_.send(context_.gate("ios_image_tab_show_video_gen_on_feed"));
  ios_feed_make_video_button_expanded_label_text_.send(text("ios_feed_make_video_button_expanded_label_text", ""));
  ios_lumora_make_video_icon_.send(text("ios_lumora_make_video_icon", "video2"));
  ios_lumora_hide_upload_button_if_enable_camera_roll_.send(
      context_.gate("ios_lumora_hide_upload_button_if_enable_camera_roll"));
  // The limit has no subject here: the engine's setter is its one receiver, and without the setter
  // the parameter is not even read. The fallback is 6.
  if (context_.deps().imageGeneration.setCameraRollLimit) {
    context_.deps().imageGeneration.setCameraRollLimit(integer("ios_lumora_camera_roll_preview_limit", 6));
  }
  ios_lumora_enable_camera_popover_.send(context_.gate("ios_lumora_enable_camera_popover"));
  ios_lumora_user_uploaded_image_custom_options_enabled_.send(
      context_.gate("ios_lumora_user_uploaded_image_custom_options_enabled"));
  // A constant, not a gate: observers go from none to true at the first update.
  ios_chat_collapse_input_field_after_send_message_.send(true);
  ios_lumora_speech_prompt_max_chars_.send(integer("ios_lumora_speech_prompt_max_chars", 200));
  ios_lumora_prompt_max_chars_.send(integer("ios_lumora_prompt_max_chars", 350));
  if (context_.deps().imageGeneration.setHasCreatedAVideo) {
    const bool reset = context_.gate("ios_reset_make_video_label_shown_feed");
    // The reset gate wins over the stored setting: with the gate on the engine gets false even if
    // the user has made a video. With it off, the engine gets the stored setting, or false without
    // a user manager. The setting itself is not rewritten here.
    context_.deps().imageGeneration.setHasCreatedAVideo(reset ? false
                                                              : users && users->get(chat::keys::hasCreatedAVideo));
  }
}

}  // namespace zorb::shell
