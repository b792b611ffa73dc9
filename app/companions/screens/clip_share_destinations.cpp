/*
 * Builds the row of share targets from the environment and the clip, and turns a tap into one of
 * four hand-offs. Nothing is cached: a tap rebuilds the row and refuses what the current state no
 * longer allows. Vane and TikTok pass on the photo library identifier, while Reels and the system
 * sheet work from the file at videoURL_. The environment's pointers and callbacks may be unset;
 * each is tested before use, and a missing one skips a step or selects a fallback.
 */
#include "app/companions/screens/clip_share_destinations.h"

#include <fstream>
#include <iostream>
#include <iterator>

#include "app/telemetry/analytics_value.h"
#include "app/telemetry/app_log.h"
#include "app/telemetry/zorb_analytics.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::companions {

namespace {

constexpr const char* kTikTokGate = "ios_tiktok_sharing_enabled";
constexpr const char* kShareTextConfig = "general";
constexpr const char* kShareTextKey = "zorb_voice_share_text";

// A query value: everything but the unreserved characters is encoded, so
// the value cannot end itself or start another parameter.
std::string queryValue(const std::string& text) {
  return foundation::percentEncode(text, foundation::UrlCharacterSet::unreserved());
}

}  // namespace

ClipShareDestinations::ClipShareDestinations(ClipShareEnvironment environment, std::filesystem::path videoURL,
                                             std::optional<std::string> localVideoIdentifier)
    : env_(std::move(environment)),
      videoURL_(std::move(videoURL)),
      localVideoIdentifier_(std::move(localVideoIdentifier)) {}

void ClipShareDestinations::log(const std::string& line, bool error) const {
  if (env_.log) {
    env_.log(line, error);
  } else {
    telemetry::logMessage(line, error ? telemetry::LogLevel::error : telemetry::LogLevel::info);
  }
}

std::string ClipShareDestinations::vanePostLink(const std::string& text, const std::string& identifier) {
  return "quillet://post?text=" + queryValue(text) + "&asset_id=" + queryValue(identifier);
}

// Both the row and the Reels hand-off ask here, so the button shows only when there is a link to
// open. Without a system there is nothing to probe with, and the answer is none.
std::optional<std::string> ClipShareDestinations::reelsLink() const {
  if (!env_.system) return std::nullopt;
  const std::string link = "instagram-reels://share?source_application=" + queryValue(env_.appIdentifier);
  if (!env_.system->canOpenURL("instagram://") || !env_.system->canOpenURL(link)) return std::nullopt;
  return link;
}

std::vector<ClipShareDestination> ClipShareDestinations::destinations() const {
  const bool saved = localVideoIdentifier_.has_value();
  std::vector<ClipShareDestination> row;
  row.push_back({ClipShareRoute::vane, "Vane", "Vane", 2, "vane", saved, saved ? 1.0 : 0.5});
  // The gate comes last in the chain, so it is not evaluated on a device that cannot open TikTok.
  const bool tiktok = env_.system && env_.system->canOpenURL("tiktok://") && env_.featureFlags &&
                      env_.featureFlags->checkGate(kTikTokGate);
  if (tiktok) row.push_back({ClipShareRoute::tiktok, "TikTok", "TikTok", 0, "tiktok", saved, saved ? 1.0 : 0.5});
  // Reels stays enabled for an unsaved clip because its hand-off reads the file, not the library
  // item.
  if (reelsLink()) row.push_back({ClipShareRoute::instagram, "Instagram", "Instagram", -2, "instagram", true, 1});
  row.push_back({ClipShareRoute::sheet, "More", "zorb-share", 3, "sheet", true, 1});
  return row;
}

std::string ClipShareDestinations::selectedCompanion() const {
  const auto id = env_.selectedCompanionID ? env_.selectedCompanionID() : std::nullopt;
  return id.value_or("none");
}

// None without a companion model, and also when no character has the selected id; with nothing
// selected the id searched for is "none".
std::optional<AvatarCharacter> ClipShareDestinations::character() const {
  const std::string id = selectedCompanion();
  const auto characters = env_.characters ? env_.characters() : std::nullopt;
  if (!characters) return std::nullopt;
  for (const auto& c : *characters) {
    if (c.id == id) return c;
  }
  return std::nullopt;
}

void ClipShareDestinations::tap(ClipShareRoute route) {
  ZORB_ASSERT_UI_THREAD();
  std::string routeName;
  for (const auto& d : destinations()) {
    if (d.route != route) continue;
    if (!d.enabled) return;
    routeName = d.routeName;
  }
  // An empty name doubles as the not-found mark, so an entry added to the row needs a route name
  // or its taps are dropped.
  if (routeName.empty()) return;  // not in the row
  switch (route) {
    case ClipShareRoute::vane: shareToVane(); break;
    case ClipShareRoute::tiktok: shareToTikTok(); break;
    case ClipShareRoute::instagram: shareToReels(); break;
    case ClipShareRoute::sheet: shareToSystemSheet(); break;
  }
  if (env_.analytics) {
    env_.analytics->logEvent(kEventName, std::nullopt,
                             telemetry::AnalyticsProperties{{"avatar_id", selectedCompanion()}, {"route", routeName}},
                             telemetry::allTrackers());
  }
}

void ClipShareDestinations::shareToVane() {
  if (!localVideoIdentifier_ || !env_.system) return;
  std::string text;
  // The companion's own line wins, even an empty one. The configured text is read only when no
  // character is found, and a missing key or a value that is not a string leaves the built-in
  // line.
  if (const auto c = character()) {
    text = c->sharingText;
  } else {
    text = "Try Companions on Zorb: " + env_.downloadLink;
    if (env_.featureFlags) {
      const auto config = env_.featureFlags->getDynamicConfig(kShareTextConfig);
      if (const auto found = config.value.find(kShareTextKey);
          found != config.value.end() && found->is_string()) {
        text = found->get<std::string>();
      }
    }
  }
  env_.system->openURL(vanePostLink(text, *localVideoIdentifier_));
}

void ClipShareDestinations::shareToTikTok() {
  if (!localVideoIdentifier_ || !env_.shortVideo) return;
  ShortVideoShareSdk::Request request{{*localVideoIdentifier_}, 1, env_.shortVideoClientKey + "://"};
  // The completion may run after this object is gone, so it captures a copy of the log callback
  // instead of the object, and repeats the fallback of log() by hand.
  auto log = env_.log;
  env_.shortVideo->send(std::move(request), [log](ShortVideoShareSdk::Response response) {
    const std::string line = response.errorCode == 0
                                 ? std::string("Share succeeded!")
                                 : "Share Failed! Error Code: " + std::to_string(response.errorCode) +
                                       " Share State: " + std::to_string(response.shareState);
    if (log) {
      log(line, false);
    } else {
      telemetry::logMessage(line, telemetry::LogLevel::info);
    }
  });
}

void ClipShareDestinations::shareToReels() {
  const auto link = reelsLink();
  if (!link) {
    std::cerr << "Instagram Reels is not available." << std::endl;
    return;
  }
  // The file is opened before the pasteboard is touched, so an unreadable clip leaves the
  // pasteboard as it was.
  std::ifstream in(videoURL_, std::ios::binary);
  if (!in) {
    std::cerr << "Failed to load video data: cannot read " << videoURL_.string() << std::endl;
    return;
  }
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Filled before the link is opened, since Instagram takes the video from the pasteboard and the
  // link carries only the app identifier. Both entries belong to one pasteboard item.
  env_.system->pasteboard.setItems({{{"com.instagram.sharedSticker.backgroundVideo", std::move(bytes)},
                                     {"com.instagram.sharedSticker.appID", env_.appIdentifier}}});
  env_.system->openURL(*link);
}

void ClipShareDestinations::shareToSystemSheet() {
  const auto c = character();
  const std::string text =
      "Just had a blast chatting with " + (c ? c->name : std::string("a companion")) + " on the Zorb app";
  // A missing preview picture ends the share here, before a record is made.
  if (!env_.hasPreviewImage) {
    log("Failed to load preview image", true);
    return;
  }
  if (!env_.system) return;
  ui::ShareRecord record;
  record.items = {text, videoURL_.string()};
  env_.system->shares.push_back(std::move(record));
}

}  // namespace zorb::companions
