/*
 * Builds the card as a snapshot: rows read the user manager and the panel's callbacks while being
 * built and keep no state of their own. A tap runs one of the action functions, which writes the
 * setting or opens the customisation screen and then calls the panel's changed callback, so that
 * the host builds the card again and the new choice shows. Callbacks may be left unset: an unset
 * gate check counts as off, an unset action is skipped. The actions that write settings use the
 * user manager without a check, so a panel whose rows can be tapped must carry one.
 */
#include "app/shell/navigation/supplementary_model_selector.h"

#include <algorithm>
#include <cstdio>

#include "app/chat/user/chat_settings.h"
#include "app/chat/user/voice_settings.h"
#include "app/shell/main/main_view_model.h"
#include "app/ui/combo_box.h"
#include "app/ui/stroke_border.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/declarative/menu_picker.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::shell::navigation {

using namespace ui::nodes;
using appui::ComboBoxItemState;
using models::VoiceModeConfig;
using models::ZorbLanguageModel;

namespace {

// Without a gate callback every gate reads as off, so a panel built without one shows no
// customisation entry.
bool gateOn(const SupplementaryPanel& panel, const char* name) { return panel.checkGate && panel.checkGate(name); }

using ui::hierarchical::primary;

// Closing is only a message to the navigation bar's subject; without a navigation bar it does
// nothing, and the rest of the calling action still runs.
void closeSelectorPanel(const SupplementaryPanel& panel) {
  if (panel.navigationBar) panel.navigationBar->isPresentingSupplementary.send(false);
}

// The actions call this last, after their writes, so that a host rebuilding the card at once
// already reads the new values.
void changed(const SupplementaryPanel& panel) {
  if (panel.changed) panel.changed();
}

// Cuts spaces, tabs and line ends from both ends and keeps those inside. For "  new " first is 2
// and last is 4, so three characters from 2 give "new".
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Text of nothing but whitespace must stop here, since first is then npos and no valid start for
  // substr.
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// A row's frame for its state: margins, one accessibility element, the
// active highlight and the checkmark.
ui::Node selectableRow(ui::Node column, bool selected, double margin, ComboBoxItemState state,
                       const std::string& label, double spacing) {
  std::vector<ui::Node> items{std::move(column)};
  if (selected) {
    items.push_back(ImageNode(ui::Image::systemNamed("checkmark")).accessibilityIdentifier("supplementaryCheckmark"));
  }
  // The highlight is part of the row in every state and only its opacity switches between 0 and 1,
  // so a change of state leaves the row's structure and size alone. The padding comes before the
  // background, so the highlight covers the margins too. The identifier tells the selected row
  // from the others.
  return HStack({.alignment = ui::VerticalAlignment::center, .spacing = spacing}, std::move(items))
      .padding(ui::Edge::horizontal, margin)
      .contentShape({ui::ShapeKind::rectangle})
      .accessibilityLabel(label)
      .accessibilityIdentifier(selected ? "supplementaryRowSelected" : "supplementaryRow")
      .background(ColorNode(primary().opacity(0.05))
                      .opacity(state == ComboBoxItemState::active ? 1 : 0)
                      .ignoresSafeArea());
}

// The tag carries 6 points of leading padding on top of the stack's spacing, so with the layout's
// default spacing of 4 it stands 10 points from the title. An empty badge adds no item and so no
// gap.
ui::Node titleLine(const std::string& title, const std::string& badge, double spacing) {
  std::vector<ui::Node> items{Text(title)};
  if (!badge.empty()) {
    items.push_back(ZorbBadgeText(badge, supplementaryBadgeColor()).padding(ui::Edge::leading, 6));
  }
  return HStack({.alignment = ui::VerticalAlignment::center, .spacing = spacing}, std::move(items))
      .fontWeight(ui::FontWeight::medium);
}

// The leading maximum width lets the column fill the row, which keeps the titles at the left edge
// and pushes the checkmark to the right one.
ui::Node textColumn(std::vector<ui::Node> lines) {
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 6}, std::move(lines))
      .padding(ui::Edge::vertical, 20)
      .maxWidth(1e300, ui::Alignment::leading());
}

ui::Node identifierItem(const char* image, const std::string& text) {
  return HStack({.alignment = ui::VerticalAlignment::center, .spacing = 5},
                {ImageNode(ui::Image::systemNamed(image)), Text(text).lineLimit(1)});
}

ui::Node modelRow(const SupplementaryPanel& panel, const SelectorLayout& layout, const ZorbLanguageModel& model) {
  // The selected model is matched by id, not by title, and no model counts as selected while voice
  // mode is presented or without a user manager.
  const bool selected =
      !layout.isVoicePresented && panel.userManager && panel.userManager->selectedModel.id == model.id;
  // Both closures hold copies of the model, because the row outlives the local list that
  // SupplementaryModelSelector loops over. The second closure builds the content for whichever
  // state the trigger passes in.
  return appui::ComboBoxTrigger([panel, model] { selectModel(panel, model); },
                                [model, selected, layout](ComboBoxItemState state) {
                                  std::vector<ui::Node> lines{
                                      titleLine(model.title, model.badgeText, layout.horizontalBadgeSpacing)};
                                  if (model.description) lines.push_back(Text(*model.description).opacity(0.4));
                                  // Models that are not official also list their two identifiers,
                                  // the normal one beside the text symbol and the vision one
                                  // beside the eye. Each is held to one line, so a long identifier
                                  // does not make the row taller.
                                  if (!model.isOfficialModel) {
                                    lines.push_back(
                                        HStack({.alignment = ui::VerticalAlignment::center, .spacing = 16},
                                               {identifierItem("textformat", model.normalModelIdentifier),
                                                identifierItem("eye", model.visionModelIdentifier)})
                                            .opacity(0.4));
                                  }
                                  return selectableRow(textColumn(std::move(lines)), selected, layout.margin, state,
                                                       model.title, 16);
                                });
}

// The caller decides the selection, because voices are matched by name against the stored setting.
// The tag is the fixed word "voice", unlike a model's own badge text.
ui::Node voiceRow(const SupplementaryPanel& panel, const SelectorLayout& layout, const VoiceModeConfig::Voice& voice,
                  bool selected) {
  return appui::ComboBoxTrigger([panel, voice] { selectVoice(panel, voice); },
                                [voice, selected, layout](ComboBoxItemState state) {
                                  return selectableRow(
                                      textColumn({titleLine(voice.name, "voice", layout.horizontalBadgeSpacing),
                                                  Text(voice.description).opacity(0.4)}),
                                      selected, layout.margin, state, voice.name, 20);
                                });
}

ui::Node divider(double margin) { return Divider().padding(ui::Edge::horizontal, margin); }

ui::Node customizeEntry(const SupplementaryPanel& panel) {
  ui::Node label =
      HStack({.alignment = ui::VerticalAlignment::center, .spacing = 12},
             {ImageNode(ui::Image::named("zorb-sliders", {22, 22}))
                  .font(ui::Font::preferred(ui::TextStyle::title3).withWeight(ui::FontWeight::semibold)),
              VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 4},
                     {Text("Customize Zorb").fontWeight(ui::FontWeight::medium),
                      Text("Choose how Zorb responds to you")
                          .font(ui::Font::preferred(ui::TextStyle::subheadline))
                          .foregroundColor(ui::Color::system(ui::SystemColor::secondaryLabel))})
                  .multilineTextAlignment(ui::TextAlignment::natural),
              Spacer(),
              ImageNode(ui::Image::systemNamed("chevron.forward"))
                  .fontWeight(ui::FontWeight::medium)
                  .foregroundColor(ui::Color::system(ui::SystemColor::secondaryLabel))})
          .foregroundColor(primary())
          .padding(ui::EdgeInsets{16, 16, 16, 12})
          .background(RoundedRectangle(18, true).fill(primary().opacity(0.03)))
          .overlay(appui::StrokeBorder::standard({ui::ShapeKind::roundedRectangle, 18, true}));
  // The panel is copied into the action, so the button does not depend on the caller's reference
  // staying alive.
  return Button(label, [panel] { openCustomizeZorb(panel); })
      .accessibilityIdentifier("customizeZorb")
      .padding(ui::Edge::horizontal, 20);
}

ui::Node settingRowFrame(ui::Node row) {
  return row.padding(ui::Edge::vertical, 16)
      .overlay(appui::StrokeBorder::standard({ui::ShapeKind::roundedRectangle, 16, true}))
      .padding(ui::Edge::horizontal, 20);
}

// Needs a user manager. The current speed is turned into an index into kVoiceSpeedOptions, which
// is also the order of the titles: a stored 1.25 gives index 3.
ui::Node speedSelector(const SupplementaryPanel& panel) {
  const double speed = panel.userManager->get(chat::keys::voiceSpeed);
  std::vector<std::string> titles;
  // Stays -1 when the stored speed is not one of the options, so the menu is given no valid index
  // as its selection.
  int current = -1;
  for (std::size_t i = 0; i < kVoiceSpeedOptions.size(); ++i) {
    titles.push_back(voiceSpeedTitle(kVoiceSpeedOptions[i]));
    // Exact comparison works here because the options are all multiples of a quarter, which a
    // double holds without rounding.
    if (kVoiceSpeedOptions[i] == speed) current = static_cast<int>(i);
  }
  // The getter returns the index found during this build, so the menu shows a new choice only
  // after the card has been rebuilt.
  ui::Binding<int> selection([current] { return current; },
                             [panel](int index) {
                               // The range is checked while the index is still signed; a -1 cast
                               // to size_t would become a huge subscript.
                               if (index < 0 || index >= static_cast<int>(kVoiceSpeedOptions.size())) return;
                               chooseVoiceSpeed(panel, kVoiceSpeedOptions[static_cast<std::size_t>(index)]);
                             });
  ui::Node menu = MenuPicker("Voice Speed", selection, titles,
                             {.color = primary(), .identifier = "voiceSpeedMenu", .rowIdentifier = "voiceSpeed"});
  ui::Node label =
      HStack({.alignment = ui::VerticalAlignment::center},
             {Text("Voice Speed")
                  .fontWeight(ui::FontWeight::medium)
                  .padding(ui::Edge::horizontal, 16)
                  .maxWidth(1e300, ui::Alignment::leading()),
              menu.padding(ui::EdgeInsets{6, 10, 6, 10})
                  .background(RoundedRectangle(8, true).fill(
                      ui::Color::dynamic(ui::Color::black().withAlphaComponent(0.5), ui::Color::white()).opacity(0.09)))
                  .padding(ui::Edge::horizontal, 16)});
  return settingRowFrame(std::move(label));
}

ui::Node autoplayRow(const SupplementaryPanel& panel) {
  // The switch shows the same value that toggleAutoplaySuggestions inverts: both fall back to this
  // gate while nothing is stored, and the two must stay in step.
  const bool on = autoplaySuggestionsShown(panel.userManager->get(chat::keys::voiceModeAutoplaySuggestions),
                                           gateOn(panel, "voice_mode_autoplay_suggestions_enabled"));
  // The switch is display only: its binding is constant and it takes no touches, so a tap falls to
  // the row's gesture below and flips the setting once.
  ui::Node toggle = Toggle("Autoplay Suggestions", ui::Binding<bool>::constant(on))
                        .fontWeight(ui::FontWeight::medium)
                        .tint(ui::Color::system(ui::SystemColor::systemBlue))
                        .allowsHitTesting(false)
                        .padding(ui::Edge::horizontal, 16);
  return settingRowFrame(VStack({toggle})
                             .contentShape({ui::ShapeKind::rectangle})
                             .onTapGesture([panel] { toggleAutoplaySuggestions(panel); })
                             .accessibilityIdentifier("autoplaySuggestions"));
}

}  // namespace

std::vector<ZorbLanguageModel> supplementaryModels(const SupplementaryPanel& panel) {
  if (!panel.userManager) return {};
  // The gate is asked before the credentials, so the backend's list is used for signed-in and
  // anonymous sessions alike.
  if (gateOn(panel, "ios_use_backend_models")) return panel.userManager->availableModels.value().models;
  // An unset callback is treated like a missing session, and both end in the anonymous list.
  const auto credentials = panel.credentials ? panel.credentials() : std::nullopt;
  if (credentials && credentials->isAuthed()) return panel.userManager->authedZorbLanguageModels().models;
  return panel.userManager->authlessZorbLanguageModels().models;
}

std::vector<VoiceModeConfig::Voice> supplementaryVoices(const SupplementaryPanel& panel) {
  if (!panel.dynamicConfig) return {};
  // The decoder's reports go to an empty handler; a config that cannot be decoded shows up only as
  // an empty list of voices.
  auto config = VoiceModeConfig::fromDynamicConfig(panel.dynamicConfig("voice_mode_config"), [](int, std::string_view) {});
  return config ? config->voices : std::vector<VoiceModeConfig::Voice>{};
}

std::string voiceSpeedTitle(double speed) {
  // "%g" prints at most six significant digits, so even with sign and exponent the text stays far
  // below 32 bytes.
  char text[32];
  std::snprintf(text, sizeof text, "%gx", speed);
  return text;
}

bool autoplaySuggestionsShown(std::optional<bool> stored, bool gate) { return stored.value_or(gate); }

// Voice mode is ended before the model is stored. A model that is not official leaves the panel
// open, and the analytics event carries the title rather than the id that is stored.
void selectModel(const SupplementaryPanel& panel, const ZorbLanguageModel& model) {
  if (panel.closeAudioMode) panel.closeAudioMode(false);
  panel.userManager->set(chat::keys::selectedModelID, std::optional<std::string>(model.id));
  if (model.isOfficialModel) closeSelectorPanel(panel);
  if (panel.event) panel.event("model_selected", foundation::Json{{"model", model.title}});
  changed(panel);
}

void selectVoice(const SupplementaryPanel& panel, const VoiceModeConfig::Voice& voice) {
  // Raised before the voice is written, so that anything reacting to the write already finds the
  // flag set.
  panel.userManager->doNotResetPersonality = true;
  panel.userManager->set(chat::keys::voiceModeSelectedVoice, voice.name);
  // Follows the write, so settings read from the user manager for this update include the new
  // voice.
  if (panel.sendSessionUpdate) panel.sendSessionUpdate();
  closeSelectorPanel(panel);
  changed(panel);
}

void chooseVoiceSpeed(const SupplementaryPanel& panel, double speed) {
  // Returning here also skips the rebuild. Picking a different speed leaves the panel open, unlike
  // picking a voice.
  if (panel.userManager->get(chat::keys::voiceSpeed) == speed) return;
  panel.userManager->set(chat::keys::voiceSpeed, speed);
  changed(panel);
}

void toggleAutoplaySuggestions(const SupplementaryPanel& panel) {
  const auto stored = panel.userManager->get(chat::keys::voiceModeAutoplaySuggestions);
  // The first tap has to invert what the switch shows, not an assumed false. With nothing stored
  // and the gate on, the switch shows on and the tap stores false; from then on the stored value
  // decides and the gate no longer matters.
  const bool current = stored ? *stored : gateOn(panel, "voice_mode_autoplay_suggestions_enabled");
  panel.userManager->set(chat::keys::voiceModeAutoplaySuggestions, std::optional<bool>(!current));
  changed(panel);
}

void openCustomizeZorb(const SupplementaryPanel& panel) {
  // The panel is told to close before the customisation screen is asked for, so the two are not
  // requested on top of each other.
  closeSelectorPanel(panel);
  if (panel.showCustomizeZorb) panel.showCustomizeZorb();
  changed(panel);
}

ui::Color supplementaryBadgeColor() {
  return ui::Color::dynamic(ui::Color::fromRGB24(0x3C4653, 1, ui::ColorSpace::displayP3),
                            ui::Color::fromRGB24(0xD6DAE3, 1, ui::ColorSpace::displayP3));
}

ui::Node ZorbBadgeText(std::string label, ui::Color color) {
  // The fill is brightened in dark appearance; the outline is not.
  const auto brighten = [](const ui::Color& c) {
    // Channels are read after conversion to sRGB because the badge colours are given in Display
    // P3. Each gains 0.2 and stops at 1, so 0.3 becomes 0.5 and 0.9 becomes 1; alpha is kept, so
    // the fill stays a faint tint.
    const ui::Color fixed = c.toSRGB();
    return ui::Color(std::min(1.0, fixed.red() + 0.2), std::min(1.0, fixed.green() + 0.2),
                     std::min(1.0, fixed.blue() + 0.2), fixed.alpha());
  };
  ui::Color fill = color.opacity(0.1);
  // The given colour may itself be dynamic, so it is resolved for the traits first and brightened
  // afterwards. Doing this inside a dynamic colour lets the same node follow a change of
  // appearance.
  ui::Color fillDark = ui::Color::dynamic([fill, brighten](const ui::TraitCollection& traits) {
    const ui::Color resolved = fill.resolved(traits);
    return traits.userInterfaceStyle == ui::UserInterfaceStyle::dark ? brighten(resolved) : resolved;
  });
  return Text(trimmed(label))
      .foregroundColor(color)
      .font(ui::Font::custom("ModernGothicMonoTrial-Regular", 12))
      .fixedSize()
      .padding(ui::Edge::vertical, 4)
      .padding(ui::Edge::horizontal, 7)
      .background(ZStack({RoundedRectangle(6, true).fill(fillDark),
                          RoundedRectangle(6, true).stroke(color.opacity(0.2), 1)}));
}

ui::Node SupplementaryModelSelector(const SupplementaryPanel& panel, const SelectorLayout& layout) {
  std::vector<ui::Node> rows;
  if (!layout.isVoicePresented) {
    const auto list = supplementaryModels(panel);
    for (const auto& model : list) {
      rows.push_back(modelRow(panel, layout, model));
      // Dividers go between rows only. The last row is recognised by its id, so ids must be unique
      // in the list: an earlier model sharing the last one's id would lose its divider.
      if (model.id != list.back().id) rows.push_back(divider(layout.margin));
    }
    if (gateOn(panel, "customize_zorb_enabled")) rows.push_back(customizeEntry(panel));
    return VStack({.spacing = 0}, std::move(rows));
  }
  const auto voices = supplementaryVoices(panel);
  // This branch needs a user manager, while the model branch gives an empty list without one. The
  // setting holds a voice's name, as selectVoice writes it, so the checkmark compares names
  // although the dividers compare ids.
  const std::string stored = panel.userManager->get(chat::keys::voiceModeSelectedVoice);
  for (const auto& voice : voices) {
    rows.push_back(voiceRow(panel, layout, voice, voice.name == stored));
    if (voice.id != voices.back().id) rows.push_back(divider(layout.margin));
  }
  if (layout.allowVoiceSpeedSelection) rows.push_back(speedSelector(panel).padding(ui::Edge::top, 16));
  if (layout.allowAutoplayToggle) rows.push_back(autoplayRow(panel).padding(ui::Edge::top, 16));
  return VStack({.spacing = 0}, std::move(rows));
}

}  // namespace zorb::shell::navigation
