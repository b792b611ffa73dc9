#include "tools/devbackend/flag_values.h"

#include <cairo.h>

namespace zorb::devbackend {
namespace {

cairo_status_t appendFlagBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

nlohmann::json developmentFlagValues(const std::string& webBaseURL) {
  using nlohmann::json;
  json banners = json::array({
      {{"screen", "auth"}, {"icon", "exclamationmark.triangle.fill"},
       {"title", "Zorb is busier than usual. Sign-in may take a moment."}},
  });
  json sheets = json::array({
      {{"id", "voice-mode"},
       {"shownRangeStart", "1.0"},
       {"shownRangeEnd", "99.0"},
       {"title", "New in $(CURRENT_APP_VERSION)"},
       {"description",
        "Talk to Zorb hands-free. **Voice mode** now reads your answers aloud and keeps listening while you walk."
        "\n\n- Pick a voice in Settings\n- Tap the waveform to start"},
       {"image", webBaseURL + kAnnouncementPicturePath},
       {"buttonTitle", "Try voice"},
       {"buttonDeeplink", "orda-zorb://voice-mode"}},
  });
  return json{
      // Replies show the answer cards the development assistant sends, its
      // images cards among them.
      {"feature_gates", {{"allow_authless", true}, {"ios_cards_enabled", true}, {"ios_enable_image_cards", true}}},
      {"dynamic_configs",
       {{"traffic_banner_ios_config", {{"banners", banners}}},
        {"ios_whats_new_sheet", {{"sheets", sheets}}},
        // Network timings stay out of product analytics; a first token
        // slower than ten seconds is reported.
        {"ios_analytics_config",
         {{"trackNetworkWithMixpanel", false}, {"excludedEvents", json::array()}, {"firstTokenThreshold", 10000}}},
        {"settings", {{"minimum_age", 13}}}}},
      {"param_stores", {{"settings", {{"minimum_age", 13}, {"is_age_verification_enabled", true}}}}},
  };
}

std::string announcementPicturePng() {
  constexpr int kWidth = 640;
  constexpr int kHeight = 320;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_pattern_t* blend = cairo_pattern_create_linear(0, 0, kWidth, kHeight);
  cairo_pattern_add_color_stop_rgb(blend, 0, 40 / 255.0, 110 / 255.0, 230 / 255.0);
  cairo_pattern_add_color_stop_rgb(blend, 1, 240 / 255.0, 150 / 255.0, 80 / 255.0);
  cairo_set_source(cr, blend);
  cairo_paint(cr);
  cairo_pattern_destroy(blend);
  cairo_destroy(cr);
  std::string png;
  cairo_surface_write_to_png_stream(surface, appendFlagBytes, &png);
  cairo_surface_destroy(surface);
  return png;
}

void serveAnnouncementPictures(DevWebServer& web) {
  web.route(kAnnouncementPicturePath, [png = announcementPicturePng()](const DevWebServer::Request&) {
    return DevWebServer::Response{200, "image/png", png, {}};
  });
}

void addProgramFlagValues(nlohmann::json& values, const std::optional<std::string>& companionMediaBaseURL) {
  if (companionMediaBaseURL) {
    nlohmann::json& configs = values["dynamic_configs"];
    nlohmann::json* avatars = configs.contains("avatar_config_domric") ? &configs["avatar_config_domric"] : nullptr;
    if (avatars && avatars->contains("avatarEndpoints") && (*avatars)["avatarEndpoints"].is_object()) {
      (*avatars)["avatarEndpoints"]["bgImages"] = *companionMediaBaseURL + "/http/avatars/background-image";
      (*avatars)["avatarEndpoints"]["bgMusic"] = *companionMediaBaseURL + "/http/avatars/background-music";
    }
  }
  nlohmann::json& gates = values["feature_gates"];
  gates["ios_avatars_enabled"] = true;
  gates["ios_voice_text_to_speech_enabled"] = true;
  // The development backend serves its own model list.
  gates["ios_use_backend_models"] = true;
  // Anonymous users may pick a model in the composer too.
  gates["ios_show_anon_model_selector_enabled"] = true;
  // A reply's menu offers to report an issue with it; the sidebar lists
  // pinned conversations apart.
  gates["ios_show_report_issue_in_chat"] = true;
  gates["ios_pinned_chats_enabled"] = true;
  // The image tab's camera button opens its popover.
  gates["ios_lumora_enable_camera_popover"] = true;
  // The sidebar offers the scheduled tasks, which the backend keeps.
  gates["ios_enable_zorb_tasks"] = true;
}

}  // namespace zorb::devbackend
