// PresetsView: the row of preset tiles above the composer of an empty chat,
// shortcuts into one feature each (voice, images, camera, files, the
// customisation screen). The list comes from the dynamic config
// "presets_config", read once when the row is made; a missing or unreadable
// config gives the six built-in presets, with the warning "FALLING BACK to
// default presets". While the gate "ios_show_avatar_presets" is on and the
// user's settings allow it, the row starts with a tile that calls the
// companion the user last talked to.
//
// A tap logs "preset_selected" (its "action" is the preset's title), clears
// the composition's editing flags and tool overrides, and then runs the
// preset's action.
//
// Declarative node; built on the main loop.
//
//   Node row = PresetsView(env);   // env: composer, toolbar, gates, config, main-screen hooks
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/input/composition_manager.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/models/imagegen/feed_preview_url.h"
#include "app/models/presets.h"
#include "app/telemetry/analytics_value.h"
#include "app/telemetry/log_level.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/node.h"

namespace zorb::input {

// The companion of the companion tile, as the companion settings describe it.
struct PresetCompanion {
  std::string id;
  std::string name;
  // The avatar's image asset.
  std::string imageName;
  // None: not known to be safe for everyone.
  std::optional<bool> nsfw;
};

// The user settings the companion tile depends on.
struct PresetCompanionSettings {
  std::optional<PresetCompanion> lastConversationAvatar;
  bool enableCharacters = true;
  bool enableKidsMode = false;
  bool enableNSFWVoice = true;
  std::optional<std::int64_t> birthYear;
  // Whether someone born in the year is at least the age; none: never.
  std::function<bool(std::int64_t minimumAge, std::int64_t birthYear)> birthYearMeetsMinimumAge;
};

// The row's neighbours, as the hosts fill them. A hook left empty makes its
// preset do nothing beyond the log and the composition reset.
struct PresetsEnvironment {
  std::shared_ptr<CompositionManager> composer;
  std::shared_ptr<ToolbarViewModel> toolbar;
  std::function<bool(const std::string& gate)> gate;
  // The value of a dynamic config; null when there is none.
  std::function<foundation::Json(const std::string& name)> dynamicConfig;
  std::function<void(std::string_view line, telemetry::LogLevel level)> log;
  std::function<void(const std::string& name, const telemetry::AnalyticsProperties& properties,
                     const telemetry::Trackers& trackers)>
      logEvent;
  // The main screen: a new voice conversation from the input bar, the
  // customisation screen, the image page, a call with a companion.
  std::function<void()> startNewAudioConversation;
  std::function<void()> showCustomizeZorb;
  std::function<void()> showImagePage;
  std::function<void(const std::string& companionID)> startCompanionCall;
  std::function<PresetCompanionSettings()> companionSettings;
  // The image feed's first previews, which the image-creation preset shows
  // as a small fanned stack; none: its icon stays.
  const runtime::CurrentValueSubject<std::optional<std::vector<imagegen::FeedPreviewURL>>>* initialFeedPreviewURLs =
      nullptr;
  // A looping player of a preview video; none: a plain card in its place.
  std::function<ui::Node(const std::string& url)> makeVideoPlayer;
  // Where a new preview list is shown, one turn later; none: at once.
  runtime::MainLoop* loop = nullptr;
};

struct Presets {
  static constexpr double kMinimumAdultAge = 18;

  // The presets of the config, or the built-in defaults with a warning.
  static std::vector<models::Preset> load(const PresetsEnvironment& env);
  // Adult content: kids mode off, NSFW voice on and a birth year known to
  // meet 18. An unknown birth year does not meet it.
  static bool adultContentAllowed(const PresetCompanionSettings& settings);
  // The companion the row starts with; none while the gate is off, without
  // a last companion, with companions switched off, or when the companion
  // is not known to be safe and adult content is not allowed.
  static std::optional<PresetCompanion> companionTile(const PresetsEnvironment& env);
  // The tap of a preset tile.
  static void tap(const PresetsEnvironment& env, const models::Preset& preset);
  // The companion tile shows its loading ring and "Loading...".
  static bool companionLoading(bool hasAvatarModel, bool isDownloading, double progress,
                               bool isLoadingAllRequiredResources);
};

// The previews as a fanned stack of small cards turned 2 degrees: card i is
// turned (i - 0.5) x 20 degrees and moved (i - 0.5) x (8, -5) points; the
// first fades towards its top-trailing corner.
struct PresetPreviewPlacement {
  double degrees;
  double x, y;
  // The card's mask fades it towards its top-trailing corner.
  bool faded;
  static PresetPreviewPlacement of(std::size_t index);
};
ui::Node PresetPreviewStack(const std::vector<imagegen::FeedPreviewURL>& previews,
                            const std::function<ui::Node(const std::string& url)>& makeVideoPlayer = {});

// One tile: the icon (`length` square) and the title on a card.
ui::Node PresetView(const models::Preset& preset, std::function<void()> action, double horizontalSpacing = 8,
                    double padding = 16, double length = 24, const PresetsEnvironment* env = nullptr);

// The companion tile; `progress` is its resources' loading progress, none
// while nothing loads.
struct CompanionPresetOptions {
  PresetCompanion character;
  std::function<void()> action;
  // Returns the loading progress in 0...1 while the companion's resources
  // load; none: nothing loads.
  std::function<std::optional<double>()> loadingProgress;
  bool shimmer = false;
  double horizontalPadding = 16;
  double verticalPadding = 14;
  double verticalSpacing = 10;
  double cornerRadius = 24;
};
ui::Node CompanionPresetView(CompanionPresetOptions options);

ui::Node PresetsView(PresetsEnvironment env);

}  // namespace zorb::input
