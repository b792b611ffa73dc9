/*
 * Turns a list of presets into a scrolling row of chips, with a companion chip first when one may
 * be offered. The companion is chosen inside the row's build closure, so gates, settings and the
 * year are read again at each build and nothing is cached here. Both kinds of chip go through one
 * styling helper that sets outline, tap area and tap handler. A preset tap runs two closures,
 * first the report and then the caller's action, while a companion tap starts the call through the
 * environment, which the row's closures share ownership of.
 */
#include "app/voice/screen/voice_presets_view.h"

#include <chrono>

#include "app/ui/background_highlight_view.h"
#include "app/ui/button_view.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::voice {

using namespace ui::nodes;

namespace {

constexpr int kAdultAge = 18;

// The order of the modifiers matters: padding comes before the background, so the highlight covers
// the padded area, and one shape then clips it, outlines it and bounds the taps.
ui::Node chip(ui::Node content, const VoicePresetLengths& lengths, std::function<void()> tap) {
  const ui::ShapeSpec shape{ui::ShapeKind::roundedRectangle, lengths.cornerRadius, true};
  return content.foregroundColor(ui::Color::system(ui::SystemColor::label))
      .padding(ui::Edge::horizontal, lengths.horizontalPadding)
      .padding(ui::Edge::vertical, lengths.verticalPadding)
      .background(appui::BackgroundHighlightView(0.5, 0.1))
      .clipShape(shape)
      .overlay(appui::StrokeBorder::standard(shape))
      .contentShape(shape)
      .onTapGesture(std::move(tap));
}

// A custom image wins over a system symbol, and a preset with neither gets a circle, so a chip has
// an icon in each case.
ui::Node presetIcon(const models::VoicePreset& preset) {
  ui::Node icon;
  if (preset.customIcon) {
    icon = ImageNode(ui::Image::named(*preset.customIcon, ui::Size{24, 24}));
  } else if (preset.systemIcon) {
    // Only the height is fixed, at 24; the width follows the symbol.
    icon = ImageNode(ui::Image::systemNamed(*preset.systemIcon)).frame(std::nullopt, 24);
  } else {
    icon = ImageNode(ui::Image::systemNamed("circle"));
  }
  return icon.opacity(0.5)
      .font(ui::Font::preferred(ui::TextStyle::title3))
      .fontWeight(ui::FontWeight::medium)
      .accessibilityIdentifier("voicePreset.icon");
}

}  // namespace

bool companionChipAllows(const VoiceCompanionCharacter& character, const VoiceScreenSettings& settings,
                         int currentYear) {
  // Only an explicit false passes here; anything else has to get through the checks below.
  if (character.nsfw == false) return true;
  if (settings.enableKidsMode || !settings.enableNSFWVoice) return false;
  // The year is tested before it is dereferenced, so an unset one gives false. In 2025, a birth
  // year of 2007 is 18 back and passes, while 2008 is 17 back and doesn't.
  return settings.birthYear && models::birthYearMeetsMinimumAge(kAdultAge, *settings.birthYear, currentYear);
}

int voiceScreenCurrentYear(const VoiceScreenEnvironment& env) {
  if (env.currentYear) return env.currentYear();
  // Flooring to whole days is what lets the time point convert to a calendar date; that date is in
  // UTC.
  const auto now = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return static_cast<int>(std::chrono::year_month_day(now).year());
}

std::optional<VoiceCompanionCharacter> companionChipCharacter(const VoiceScreenEnvironment& env) {
  if (!env.gate("ios_show_avatar_presets_voice_mode")) return std::nullopt;
  // Without a settings reader, the checks below run on the defaults of VoiceScreenSettings.
  const VoiceScreenSettings settings = env.user.settings ? env.user.settings() : VoiceScreenSettings{};
  if (!settings.enableCharacters) return std::nullopt;
  if (settings.lastConversationAvatar &&
      companionChipAllows(*settings.lastConversationAvatar, settings, voiceScreenCurrentYear(env))) {
    return settings.lastConversationAvatar;
  }
  if (env.companions.visibleCharacters) {
    // Presence and emptiness are both tested first, because front() on an empty list is undefined.
    if (auto visible = env.companions.visibleCharacters(); visible && !visible->empty()) return visible->front();
  }
  return std::nullopt;
}

ui::Node VoicePresetView(models::VoicePreset preset, std::function<void()> action, VoicePresetLengths lengths,
                         std::function<void(const std::string&)> reportTap) {
  ui::Node content =
      VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = lengths.verticalSpacing},
             {presetIcon(preset), Text(preset.title)
                                      .lineLimit(1)
                                      .font(ui::Font::preferred(ui::TextStyle::subheadline))
                                      .fontWeight(ui::FontWeight::medium)});
  // Copied out so that the tap closure holds just the title and not the whole preset.
  const std::string title = preset.title;
  return chip(content, lengths,
              [title, action = std::move(action), reportTap = std::move(reportTap)] {
                // The report runs before the action, so the tap is logged ahead of whatever the
                // action sets off.
                if (reportTap) reportTap(title);
                if (action) action();
              })
      .accessibilityIdentifier("voicePreset");
}

ui::Node VoiceCompanionPresetView(VoiceCompanionCharacter character, std::function<void()> action,
                                  VoicePresetLengths lengths) {
  ui::Node content =
      VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = lengths.verticalSpacing},
             {ImageNode(ui::Image::named(character.imageName, ui::Size{24, 24}))
                  .resizable()
                  .frame(24, 24)
                  .clipShape(ui::ShapeSpec{ui::ShapeKind::circle}),
              Text(character.name)
                  .lineLimit(1)
                  .font(ui::Font::preferred(ui::TextStyle::subheadline))
                  .fontWeight(ui::FontWeight::medium)});
  return chip(content, lengths, std::move(action)).accessibilityIdentifier("voicePreset.companion");
}

ui::Node VoicePresetsView(std::vector<models::VoicePreset> presets, std::function<void(const std::string&)> action,
                          std::shared_ptr<VoiceScreenEnvironment> env) {
  return Component([presets = std::move(presets), action = std::move(action), env](ui::BuildContext& ctx) {
    // Filled by position: horizontal padding, vertical padding, vertical spacing, then the corner
    // radius, which stays 24 at any text scale.
    VoicePresetLengths scaled{appui::scaledMetric(ctx, 16), appui::scaledMetric(ctx, 14),
                              appui::scaledMetric(ctx, 10), 24};
    std::vector<ui::Node> row;
    if (auto character = companionChipCharacter(*env)) {
      // Copied because `character` ends with this block, while the tap closure runs later.
      const std::string id = character->id;
      // The "companion:" prefix keeps this chip's id apart from those of the preset chips, which
      // use the bare prompt.
      row.push_back(VoiceCompanionPresetView(*character,
                                             [env, id] {
                                               if (env->companions.startCompanionCallByID) {
                                                 env->companions.startCompanionCallByID(id, VoiceModeEntryPoint::swipe);
                                               }
                                             },
                                             scaled)
                        .id("companion:" + id));
    }
    auto report = [env](const std::string& title) {
      env->event("preset_selected", telemetry::AnalyticsProperties{{"action", telemetry::AnalyticsValue(title)}});
    };
    // The prompt is captured by value, so a tap doesn't depend on the loop variable. It also
    // serves as the chip's id, which therefore stays the same across rebuilds.
    for (const auto& preset : presets) {
      row.push_back(VoicePresetView(
                        preset, [action, prompt = preset.prompt] { if (action) action(prompt); }, {}, report)
                        .id(preset.prompt));
    }
    // The row is as tall as its chips; only its width scrolls.
    return ScrollView(ui::ScrollAxis::horizontal, HStack({.alignment = ui::VerticalAlignment::center}, row), false)
        .fixedSize(false, true)
        .padding(ui::Edge::horizontal, 11)
        .padding(ui::Edge::top, 16)
        .accessibilityIdentifier("voicePresets");
  });
}

}  // namespace zorb::voice
