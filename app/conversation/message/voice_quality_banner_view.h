// VoiceQualityBannerView: after a voice session, asks how the voice chat
// was, with thumbs up and down and a close button on its top-trailing
// corner. A thumb reports "voice_mode_thumbs_up" or "voice_mode_thumbs_down"
// (with the session's avatar or voice name and conversation id); any answer
// or closing clears the stored "showVoiceQualityBanner" flag. Selecting a
// conversation with messages closes it: at once for one or two messages,
// five seconds later for three or more.
//
// UpdateBannerView: tells the user a newer version of the app exists, with
// an Update button that opens the app's store page and a close button.
//
// Both use the traffic banner's frame. Declarative nodes; main loop. The
// voice banner needs MessageServices in the environment.
//
//   Node voice = VoiceQualityBannerView({});
//   Node update = UpdateBannerView(config, {.storePageAddress = settings.appStorePage});
#pragma once

#include <optional>
#include <string>

#include "app/conversation/message/message_services.h"
#include "app/models/update_banner_config.h"
#include "app/ui/banners/traffic_banner_view.h"
#include "platform/foundation/json_fwd.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::message {

// The question: the avatar's name, else the voice's, else none.
std::string voiceQualityQuestion(const PreviousVoiceSession& session);
// The thumb event's properties, or none when the session left no
// conversation id or no name (then nothing is reported).
std::optional<foundation::Json> voiceQualityEventProperties(const PreviousVoiceSession& session);

ui::Node VoiceQualityBannerView(appui::TrafficBannerOptions options = {});

struct UpdateBannerOptions {
  appui::TrafficBannerOptions frame;
  // The app's page in the store; an address that does not parse makes the
  // Update button do nothing.
  std::string storePageAddress;
};

ui::Node UpdateBannerView(models::UpdateBannerConfig config, UpdateBannerOptions options);

}  // namespace zorb::conversation::message
