// The appearance editor's screen: a tab bar (Outfit, Hair, Stage) over a
// grid of picture tiles per tab (three flexible columns, the worn item
// ringed), the hair tab with its row of colour swatches above the styles.
// The grids take no taps while an apply runs. The sheet is 320 points high
// on compact widths and 390 on regular ones.
//
// AvatarOutfitPickerContent draws a given state; AvatarOutfitPicker binds it
// to the editor's model (starting the editor when it appears and finishing
// it when it goes).
//
// Declarative nodes; built and run on the main loop.
//
//   Node sheet = AvatarOutfitPicker(model);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/companions/appearance/avatar_appearance_mockup.h"
#include "app/companions/screens/avatar_outfit_picker_view_model.h"
#include "platform/ui/core/color.h"
#include "platform/ui/declarative/node.h"

namespace zorb::companions {

// "Outfit", "Hair", "Stage".
std::string outfitTabTitle(OutfitTab tab);
double outfitPickerDetentHeight(bool compactWidth);
ui::Color hairSwatchColor(const ColorHSV& uiColor);

ui::Node AppearanceItemView(const std::string& image, const std::string& title, double aspectRatio, bool isSelected);
ui::Node HairColorPicker(const std::vector<AvatarAppearance::HairColor>& colors, std::optional<std::string> selectedId,
                         std::function<void(const AvatarAppearance::HairColor&)> select);

struct OutfitPickerState {
  std::vector<OutfitTab> tabs;
  OutfitTab selectedTab = OutfitTab::outfit;
  AvatarAppearanceMockupCollection catalogue;
  std::optional<AvatarAppearance> current;
  bool isLoading = false;
};

struct OutfitPickerActions {
  std::function<void(OutfitTab)> selectTab;
  std::function<void(const AvatarAppearance::Outfit&)> selectOutfit;
  std::function<void(const AvatarAppearance::HairStyle&)> selectHairStyle;
  std::function<void(const AvatarAppearance::HairColor&)> selectHairColor;
  std::function<void(const AvatarAppearance::Background&)> selectBackground;
  // A tile tapped (before its select runs): the light haptic.
  std::function<void()> tileTapped;
};

// The companion call's part in the editor: its background generation is
// stopped as the editor opens, and its outfit game hears when the editor
// closes (before the appearance is committed). Either may be empty.
struct OutfitPickerHooks {
  std::function<void()> cancelEnvironmentGeneration;
  std::function<void()> outfitEditorClosed;
};

ui::Node AvatarOutfitPickerContent(const OutfitPickerState& state, OutfitPickerActions actions);

// A light haptic (with the general haptics setting on) plays on each tile
// tap and whenever the worn appearance changes.
ui::Node AvatarOutfitPicker(std::shared_ptr<AvatarOutfitPickerViewModel> model, runtime::MainLoop& loop,
                            OutfitPickerHooks hooks = {});

}  // namespace zorb::companions
