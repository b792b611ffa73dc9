/*
 * Draws the companions page and its parts from fixed inputs in place of a live call, download or
 * stored companion. The small screens wrap one view, or a column of buttons, in a forced dark
 * scheme. The page screens go through companionsPageScreen, which makes a container model, brings
 * it to the wanted state and hands it to the container view with fixed layers.
 * companionSampleScreens lists these builders together with those of the neighbouring screens.
 */
#include <vector>

#include "app/companions/screens/companion_container_gallery.h"

#include "app/companions/screens/character_share_button.h"
#include "app/companions/screens/caption_gallery.h"
#include "app/companions/screens/companion_download_overlay.h"
#include "app/companions/screens/companions_container_view.h"
#include "platform/ui/declarative/color_scheme_override.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::companions {

using namespace ui::nodes;

// The ring is filled to 0.42 of its circle and the text reads "42% downloaded". The overlay gives
// that text no colour of its own, so the scheme is fixed to suit the dark backdrop.
ui::Node companionDownloadOverlayGalleryScreen() {
  return ColorSchemeOverride(ui::UserInterfaceStyle::dark, CompanionDownloadOverlayView("mirel", 0.42));
}

// No picture name selects the plain black backdrop and leaves the ring empty inside. 0.999 shows
// the truncation: 99.9 becomes "99% downloaded" beside a ring that is almost closed.
ui::Node companionDownloadOverlayBlackGalleryScreen() {
  return ColorSchemeOverride(ui::UserInterfaceStyle::dark, CompanionDownloadOverlayView(std::nullopt, 0.999));
}

// BackgroundView adds its own suffix, so this name draws the picture "mirel_bg".
ui::Node companionBackgroundGalleryScreen() {
  return ColorSchemeOverride(ui::UserInterfaceStyle::dark, BackgroundView("mirel"));
}

ui::Node clipShareSaveButtonGalleryScreen() {
  std::vector<ui::Node> rows;
  // The states are filled by position. The first two values are both flags, so swapping those
  // fields in CharacterShareSaveState would still compile and would change the Exporting row,
  // where only the first is set.
  for (const auto& [caption, state] :
       std::vector<std::pair<std::string, CharacterShareSaveState>>{
           {"Idle", {false, false, 0}}, {"Exporting", {true, false, 0.45}}, {"Ready", {true, true, 0}}}) {
    // The tap handler is empty: the button is here to be looked at, and its state comes from the
    // table alone.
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

// Each state is reached by its own input: the grid through the model's presented flag, the
// conversation through the selected companion service, and the download through the layers'
// loading flag. The inputs of the other two states are left at their defaults, so a new state
// needs an input of its own here.
ui::Node companionsPageScreen(CompanionsPageState state, AvatarCharacter companion, std::function<ui::Node()> grid,
                              double downloadProgress) {
  CompanionsContainerServices services;
  // The service below captures this copy by value, because the model can call it after this
  // function and its parameter are gone.
  const AvatarCharacter mirel = companion;
  // Set before the model is made, since the services are handed over in its constructor and a
  // later change to this local would come too late.
  if (state == CompanionsPageState::conversation) services.selectedCompanion = [mirel] { return std::optional(mirel); };
  auto model = std::make_shared<CompanionsContainerModel>(services);
  // Goes through the model's own handler, so the page opens the grid by the model's path and not
  // by a layer setting.
  if (state == CompanionsPageState::grid) model->handleCharactersGridPresented(true);
  model->syncSelectedCompanion();
  CompanionsContainerLayers layers;
  layers.conversation = VStack({Spacer(), Text("Hi! I was hoping you'd come back.")
                                              .padding(12)
                                              .background(ColorNode(ui::Color::white().opacity(0.12)))
                                              .clipShape({ui::ShapeKind::roundedRectangle, 18, true})
                                              .padding(16),
                                Text("Message " + companion.name).foregroundColor(ui::Color::white().opacity(0.5)).padding(24)})
                            .maxWidth();
  layers.grid = std::move(grid);
  // The character layer is an empty node, so the conversation is drawn without a live character
  // behind it.
  layers.character = [] { return EmptyNode(); };
  layers.lastCompanionImage = companion.imageName;
  layers.loadingImage = companion.imageName;
  // Only this flag tells the downloading page apart. The progress on the next line is passed in
  // all three states.
  layers.isLoadingAssetBundles = state == CompanionsPageState::downloading;
  layers.downloadProgress = downloadProgress;
  return CompanionsContainerView(model, std::move(layers));
}

namespace {

ui::Node page(CompanionsPageState state) {
  AvatarCharacter mirel;
  mirel.id = "mirel";
  mirel.name = "Mirel";
  mirel.imageName = mirel.id;  // the portrait asset is named after the companion
  return companionsPageScreen(state, mirel, [] { return companionGridGalleryScreen(); }, 0.64);
}

}  // namespace

ui::Node companionsPageGridGalleryScreen() { return page(CompanionsPageState::grid); }
ui::Node companionsPageDownloadingGalleryScreen() { return page(CompanionsPageState::downloading); }
ui::Node companionsPageConversationGalleryScreen() { return page(CompanionsPageState::conversation); }

std::vector<ui::SampleScreen> companionSampleScreens() {
  // Each entry is an id, a builder and a note on the sample, such as why the live screen is hard
  // to catch or which command draws it from the app. The builders are stored as functions, so
  // making the list draws nothing. The ids are distinct and the position is the review order, so a
  // new entry needs an unused id and a considered place.
  return {
      {"companion-clip-captions", companions::clipCaptionsGalleryScreen,
       "drawn from a real call by `zorb companion-screens`; the gallery holds no call with a recorded clip"},
      {"companion-clip-share-review", companions::clipShareReviewGalleryScreen,
       "the clip share sheet after a recorded call: `zorb companion-screens` draws it from the app"},
      {"companion-clip-share-exporting", companions::clipShareExportingGalleryScreen,
       "a moment of the clip's export, which passes as it shows"},
      {"companion-clip-export-saving", companions::clipExportSavingGalleryScreen,
       "a moment of the saving, which passes as it shows"},
      {"companion-clip-export-saved", companions::clipExportSavedGalleryScreen,
       "the export sheet of a saved clip, after a recorded call (`zorb companion-screens`)"},
      {"companion-clip-export-denied", companions::clipExportDeniedGalleryScreen,
       "the photo library refused, which the device here never does"},
      {"companion-clip-export-paused", companions::clipExportPausedGalleryScreen,
       "the export sheet's clip paused, after a recorded call (`zorb companion-screens`)"},
      {"companion-editor-outfit", companions::appearanceEditorOutfitGalleryScreen,
       "the appearance editor over a companion call; `zorb companion-screens` draws it from the app's call"},
      {"companion-editor-hair", companions::appearanceEditorHairGalleryScreen,
       "the editor's Hair tab over a companion call (`zorb companion-screens` draws it from the app)"},
      {"companion-editor-stage", companions::appearanceEditorStageGalleryScreen,
       "the editor's Stage tab over a companion call (`zorb companion-screens` draws it from the app)"},
      {"companion-grid", companions::companionGridGalleryScreen,
       "the grid over a fixed catalogue with sample pictures, the same every run"},
      {"companion-tile-downloading", companions::companionTileDownloadingGalleryScreen,
       "a tile part-way through its download, which passes on loopback"},
      {"companion-download-overlay", companions::companionDownloadOverlayGalleryScreen,
       "the download overlay, which passes as it shows on loopback"},
      {"companion-download-overlay-black", companions::companionDownloadOverlayBlackGalleryScreen,
       "the download overlay while a companion opens, which passes as it shows"},
      {"companion-background", companions::companionBackgroundGalleryScreen,
       "the last companion's blurred background alone, without the page over it"},
      {"companion-clip-save-button", companions::clipShareSaveButtonGalleryScreen,
       "the Save button idle, exporting and ready at once"},
      {"companions-page-grid", companions::companionsPageGridGalleryScreen,
       "the companions page over a fixed catalogue; `zorb companion-screens` draws it from the app"},
      {"companions-page-downloading", companions::companionsPageDownloadingGalleryScreen,
       "a companion's assets part-way through their download, which passes on loopback"},
      {"companions-page-conversation", companions::companionsPageConversationGalleryScreen,
       "a companion conversation over fixed pictures; `zorb companion-screens` draws it from the app"},
  };
}

}  // namespace zorb::companions
