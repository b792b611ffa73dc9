// The main view model's remote configuration: on every fresh set of
// feature values, the what's-new check, the values the image screens and
// the composer read, the companions switch and the delayed check of the
// companions' on-demand resources.
#include <chrono>

#include "app/chat/user/chat_settings.h"
#include "app/chat/user/companion_settings.h"
#include "app/chat/user/imagegen_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/shell/main/main_view_model.h"
#include "app/voice/session/voice_manager.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_text.h"

namespace zorb::shell {

namespace {

constexpr auto kResourceCheckDelay = std::chrono::seconds(5);
constexpr const char* kResourceVersion = "f1cfb4d30";
constexpr const char* kLumoraParameters = "lumora";

}  // namespace

void MainViewModel::applyRemoteConfiguration() {
  deps_.loop->assertCurrent();
  auto users = deps_.userManager;
  // 1. What's new: the first sheet for this version not yet dismissed, from
  // the second app open on.
  std::vector<session::screens::WhatsNewSheet> sheets;
  if (deps_.flags) {
    auto value =
        foundation::orderedJson(deps_.flags->getDynamicConfig(session::screens::kWhatsNewConfigName).value);
    auto decoded = session::screens::WhatsNewConfig::decodeSheets(value, [](int, std::string_view) {});
    if (decoded) sheets = std::move(*decoded);
  }
  if (sheets.empty()) log("FALLING BACK to default whats new", telemetry::LogLevel::warning);
  if (users && !sheets.empty()) {
    const auto dismissed = users->get(settings::dismissedWhatsNewSheetIDs);
    const auto opens = users->get(settings::appOpenCount);
    const auto version = deps_.appVersion ? std::optional<std::string_view>(*deps_.appVersion) : std::nullopt;
    if (auto sheet = session::screens::chooseWhatsNewSheet(sheets, version, dismissed, opens)) showWhatsNew.send(*sheet);
  }

  // 2. The remote values, each sent on every update.
  const featureflags::ParameterStore lumora =
      deps_.flags ? deps_.flags->getParameterStore(kLumoraParameters) : featureflags::ParameterStore();
  auto integer = [&lumora](const char* key, std::int64_t fallback) { return lumora.getInt(key, fallback); };
  auto text = [&lumora](const char* key, const char* fallback) { return lumora.getString(key, fallback); };
  ios_show_lumora_sparkles.send(gate("ios_show_lumora_sparkles"));
  ios_lumora_should_show_speak_tip.send(gate("ios_lumora_should_show_speak_tip"));
  ios_lumora_should_show_speak_tip_after_feed_opened_n_times.send(
      integer("ios_lumora_should_show_speak_tip_after_feed_opened_n_times", 2));
  ios_lumora_should_show_upload_tip.send(gate("ios_lumora_should_show_upload_tip"));
  ios_lumora_should_show_upload_tip_after_feed_opened_n_times.send(
      integer("ios_lumora_should_show_upload_tip_after_feed_opened_n_times", 2));
  ios_image_tab_show_video_gen_on_feed.send(gate("ios_image_tab_show_video_gen_on_feed"));
  ios_feed_make_video_button_expanded_label_text.send(text("ios_feed_make_video_button_expanded_label_text", ""));
  ios_lumora_make_video_icon.send(text("ios_lumora_make_video_icon", "video2"));
  ios_lumora_hide_upload_button_if_enable_camera_roll.send(gate("ios_lumora_hide_upload_button_if_enable_camera_roll"));
  if (deps_.imageGeneration.setCameraRollLimit) {
    deps_.imageGeneration.setCameraRollLimit(integer("ios_lumora_camera_roll_preview_limit", 6));
  }
  ios_lumora_enable_camera_popover.send(gate("ios_lumora_enable_camera_popover"));
  ios_lumora_user_uploaded_image_custom_options_enabled.send(gate("ios_lumora_user_uploaded_image_custom_options_enabled"));
  ios_chat_collapse_input_field_after_send_message.send(true);
  ios_lumora_speech_prompt_max_chars.send(integer("ios_lumora_speech_prompt_max_chars", 200));
  ios_lumora_prompt_max_chars.send(integer("ios_lumora_prompt_max_chars", 350));
  if (deps_.imageGeneration.setHasCreatedAVideo) {
    const bool reset = gate("ios_reset_make_video_label_shown_feed");
    deps_.imageGeneration.setHasCreatedAVideo(reset ? false : users && users->get(settings::hasCreatedAVideo));
  }

  // 3. The companions' resources, 4. the companions switch.
  loadInitialResources();
  const bool voiceOffers = voice_ ? voice_->status().enableAvatars().value() : gate("ios_avatars_enabled");
  setEnableAvatars(voiceOffers && users && users->get(settings::enableCharacters));
}

void MainViewModel::loadInitialResources() {
  deps_.loop->assertCurrent();
  if (!gate("ios_update_odr_onload")) return;
  if (!companions()) return;
  // Only the last of several quick calls checks.
  if (initialResourceLoadingTask_) initialResourceLoadingTask_->cancel();
  std::weak_ptr<MainViewModel> weak = weak_from_this();
  initialResourceLoadingTask_ = runtime::spawn(loop(), [](std::weak_ptr<MainViewModel> weak) -> runtime::Task<void> {
    if (auto slept = co_await runtime::sleep(kResourceCheckDelay); !slept) co_return;
    auto self = weak.lock();
    if (!self) co_return;
    if (auto* companions = self->companions(); companions && !companions->allRequiredResourcesLoaded()) {
      companions->loadCompanionResources(kResourceVersion);
    }
  }(weak));
}

}  // namespace zorb::shell
