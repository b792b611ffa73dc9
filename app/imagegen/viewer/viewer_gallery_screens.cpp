#include "app/imagegen/viewer/viewer_gallery_screens.h"

#include <memory>

#include "app/imagegen/viewer/lightbox_speech_editing_view.h"
#include "app/imagegen/viewer/loading_overlay_view.h"
#include "app/imagegen/viewer/unfavorite_confirmation_sheet_view.h"
#include "app/imagegen/viewer/lumora_lightbox_video_controls_view.h"
#include "platform/ui/declarative/color_scheme_override.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/timeline.h"

namespace zorb::imagegen {

using namespace ui::nodes;

namespace {

// The loop the sample models run on: the review renders on one thread.
runtime::MainLoop& galleryLoop() {
  static runtime::MainLoop loop;
  return loop;
}

// A square picture in a dark screen, `overlay` laid over the picture.
ui::Node mediaScreen(ui::Node overlay) {
  ui::Node picture = LinearGradient(std::vector<ui::Color>{ui::Color(0.93, 0.55, 0.32), ui::Color(0.35, 0.22, 0.62)},
                                    ui::UnitPoint::topLeading(), ui::UnitPoint::bottomTrailing())
                         .aspectRatio(1.0)
                         .overlay(overlay)
                         .accessibilityIdentifier("media");
  return ColorSchemeOverride(ui::UserInterfaceStyle::dark,
                                 ZStack(ui::Alignment::top(), {ColorNode(ui::Color::black()), picture.padding(ui::Edge::top, 60)}).ignoresSafeArea());
}

ui::Node videoScreen(bool ownSound) {
  auto model = LumoraLightboxVideoViewModel::make(galleryLoop());
  model->hasVideo.send(true);
  model->isShowingVideo.send(true);
  model->videoIncludesAudio.send(ownSound);
  if (!ownSound) {
    model->localAudioURLs.send({{"0", "/tmp/track-0.m4a"}, {"1", "/tmp/track-1.m4a"}, {"2", std::nullopt}});
    model->selectedAudioURL.send(LocalAudio{"1", "/tmp/track-1.m4a"});
  }
  return mediaScreen(LumoraLightboxVideoControlsView(model));
}

}  // namespace

ui::Node viewerVideoTracksGalleryScreen() { return videoScreen(false); }

ui::Node viewerVideoSpeakerGalleryScreen() { return videoScreen(true); }

ui::Node viewerUploadOverlayGalleryScreen() {
  static ui::ManualTimeline timeline;
  return mediaScreen(Hosted([] {
    auto overlay = std::make_shared<LoadingOverlayView>(timeline);
    overlay->show(LoadingOverlayView::kDefaultText);
    return overlay;
  }).accessibilityIdentifier("overlay"));
}

ui::Node viewerSpeechEditorGalleryScreen() {
  ui::Node editor = Hosted([] {
                      auto view = std::make_shared<LightboxSpeechEditingView>(ui::Rect{0, 0, 390, 104});
                      view->textField()->setText("[Ivra: Once upon a time][Pause: 1.0][Kadro: the end]");
                      return view;
                    })
                        .frame(std::nullopt, 104.0)
                        .accessibilityIdentifier("speech-editor");
  return ColorSchemeOverride(ui::UserInterfaceStyle::dark,
                             ZStack(ui::Alignment::top(), {ColorNode(ui::Color::black()),
                                                           VStack({.spacing = 0}, {Spacer(60), editor, Spacer()})})
                                 .ignoresSafeArea());
}

ui::Node viewerUnfavoriteSheetGalleryScreen() {
  ui::Node sheet = UnfavoriteConfirmationSheetView({})
                       .frame(std::nullopt, 250.0, ui::Alignment::top())
                       .background(ColorNode(ui::Color(0, 1 / 255.0, 17 / 255.0, 1)))
                       .clipShape({.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 44, .continuous = true})
                       .accessibilityIdentifier("sheet");
  return ColorSchemeOverride(ui::UserInterfaceStyle::dark,
                             ZStack(ui::Alignment::bottom(), {ColorNode(ui::Color::black().withAlphaComponent(0.6)), sheet})
                                 .ignoresSafeArea());
}

}  // namespace zorb::imagegen
