#include "app/companions/screens/companion_container_gallery.h"

#include "app/companions/screens/character_share_button.h"
#include "app/companions/screens/companion_download_overlay.h"
#include "platform/ui/declarative/color_scheme_override.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::companions {

using namespace ui::nodes;

ui::Node companionDownloadOverlayGalleryScreen() {
  return ColorSchemeOverride(ui::UserInterfaceStyle::dark, CompanionDownloadOverlayView("mirel", 0.42));
}

ui::Node companionDownloadOverlayBlackGalleryScreen() {
  return ColorSchemeOverride(ui::UserInterfaceStyle::dark, CompanionDownloadOverlayView(std::nullopt, 0.999));
}

ui::Node companionBackgroundGalleryScreen() {
  return ColorSchemeOverride(ui::UserInterfaceStyle::dark, BackgroundView("mirel"));
}

ui::Node clipShareSaveButtonGalleryScreen() {
  std::vector<ui::Node> rows;
  for (const auto& [caption, state] :
       std::vector<std::pair<std::string, CharacterShareSaveState>>{
           {"Idle", {false, false, 0}}, {"Exporting", {true, false, 0.45}}, {"Ready", {true, true, 0}}}) {
    rows.push_back(VStack({.spacing = 6}, {Text(caption).font(ui::Font::preferred(ui::TextStyle::caption1)),
                                           CharacterShareSaveButton(state, [] {})}));
  }
  return ColorSchemeOverride(ui::UserInterfaceStyle::dark,
                             VStack({.spacing = 24}, std::move(rows))
                                 .padding(ui::Edge::horizontal, 20)
                                 .maxWidth()
                                 .frame(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1e300)
                                 .background(ColorNode(ui::Color::black()).ignoresSafeArea()));
}

}  // namespace zorb::companions
