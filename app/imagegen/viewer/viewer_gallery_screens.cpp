/*
 * Builds still screens of the viewer's parts from made-up data, so each can be drawn without the
 * lightbox around it. The media screens lay an overlay on a gradient square; the others place a
 * hosted view or sheet directly on a plain backdrop. State is put into the models and views by
 * hand before they are drawn, and what has to outlive a single build, such as the loop, the
 * timeline and the share controller, is a function-local static. The list at the end hands some of
 * the builders on as named samples.
 */
#include "app/imagegen/viewer/viewer_gallery_screens.h"

#include <memory>
#include <vector>

#include "app/imagegen/viewer/lightbox_speech_editing_view.h"
#include "app/imagegen/viewer/loading_overlay_view.h"
#include "app/imagegen/viewer/lumora_prompt_break_view.h"
#include "app/imagegen/viewer/lumora_share_sheet_view_controller.h"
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
  // Made on first use and kept until the program ends, so the view models built on it never
  // outlive it.
  static runtime::MainLoop loop;
  return loop;
}

// A square picture in a dark screen, `overlay` laid over the picture.
ui::Node mediaScreen(ui::Node overlay) {
  // The ratio of 1 ties the height to the width: on a screen 390 points wide the picture is 390 by
  // 390 and, with the 60-point top padding added below, spans 60 to 450. The overlay is attached
  // before that padding, so it covers the picture alone.
  ui::Node picture = LinearGradient(std::vector<ui::Color>{ui::Color(0.93, 0.55, 0.32), ui::Color(0.35, 0.22, 0.62)},
                                    ui::UnitPoint::topLeading(), ui::UnitPoint::bottomTrailing())
                         .aspectRatio(1.0)
                         .overlay(overlay)
                         .accessibilityIdentifier("media");
  return ColorSchemeOverride(ui::UserInterfaceStyle::dark,
                                 ZStack(ui::Alignment::top(), {ColorNode(ui::Color::black()), picture.padding(ui::Edge::top, 60)}).ignoresSafeArea());
}

// With its own sound the model gets no tracks. Without it, three entries are sent: "0" and "1"
// have files and "2" has none yet, which is the awaited chip.
ui::Node videoScreen(bool ownSound) {
  auto model = LumoraLightboxVideoViewModel::make(galleryLoop());
  model->hasVideo.send(true);
  model->isShowingVideo.send(true);
  model->videoIncludesAudio.send(ownSound);
  if (!ownSound) {
    model->localAudioURLs.send({{"0", "/tmp/track-0.m4a"}, {"1", "/tmp/track-1.m4a"}, {"2", std::nullopt}});
    // The id and path repeat entry "1" of the list just sent; keep them equal, so that the
    // selection names a listed track.
    model->selectedAudioURL.send(LocalAudio{"1", "/tmp/track-1.m4a"});
  }
  return mediaScreen(LumoraLightboxVideoControlsView(model));
}

}  // namespace

ui::Node viewerVideoTracksGalleryScreen() { return videoScreen(false); }

ui::Node viewerVideoSpeakerGalleryScreen() { return videoScreen(true); }

ui::Node viewerUploadOverlayGalleryScreen() {
  // Static because the overlay is given the timeline from inside a factory closure that captures
  // nothing, and the timeline has to outlive the view. Nothing here advances it, so the overlay is
  // drawn in the state show() leaves it in.
  static ui::ManualTimeline timeline;
  return mediaScreen(Hosted([] {
    auto overlay = std::make_shared<LoadingOverlayView>(timeline);
    overlay->show(LoadingOverlayView::kDefaultText);
    return overlay;
  }).accessibilityIdentifier("overlay"));
}

ui::Node viewerSpeechEditorGalleryScreen() {
  ui::Node editor = Hosted([] {
                      // The 104-point height is given twice, here and in the node's frame below;
                      // change both together.
                      auto view = std::make_shared<LightboxSpeechEditingView>(ui::Rect{0, 0, 390, 104});
                      // The sample is made wholly of closed tags, a form TextTTSParser::parse
                      // would return unchanged, since no run of text lies outside the brackets.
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
  // No controller is presented here, so the height, background colour and corner radius repeat the
  // values set in configureUnfavoriteSheet and have to follow any change there. The callback is
  // empty, which the Remove button checks for before calling.
  ui::Node sheet = UnfavoriteConfirmationSheetView({})
                       .frame(std::nullopt, 250.0, ui::Alignment::top())
                       .background(ColorNode(ui::Color(0, 1 / 255.0, 17 / 255.0, 1)))
                       .clipShape({.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 44, .continuous = true})
                       .accessibilityIdentifier("sheet");
  return ColorSchemeOverride(ui::UserInterfaceStyle::dark,
                             ZStack(ui::Alignment::bottom(), {ColorNode(ui::Color::black().withAlphaComponent(0.6)), sheet})
                                 .ignoresSafeArea());
}

ui::Node viewerPromptHeadersGalleryScreen() {
  auto header = [](std::string text, bool editing, const char* id) {
    // Text and flag are captured by value, as the factory closure may run after this call has
    // returned.
    return Hosted([text, editing] {
             LumoraPrompt prompt;
             prompt.prompt = text;
             auto view = std::make_shared<LumoraPromptBreakView>(PromptHeaderEngine{}, prompt);
             view->isEditing = editing;
             // The open state is put together by hand: the flag, which of the label and the text
             // view is hidden, the button's cross and the send button are each set here. A new
             // element in the open header needs its own line to appear in this screen.
             if (editing) {
               view->editTextView()->setHidden(false);
               view->collapsedLabel()->setHidden(true);
               view->editButton()->setImage(ui::Image::systemNamed("xmark", 13));
               view->editButton()->setHidden(false);
               view->sendButton()->setHidden(false);
               // The draft differs from the stored prompt, "a fox in the snow at dawn" against "a
               // fox in the snow", so the header shows an edit under way. Send is enabled after
               // the text is set, so that this value is the last one written.
               view->editTextView()->setText(text + " at dawn");
               view->sendButton()->setEnabled(true);
             }
             return view;
           })
        .frame(std::nullopt, editing ? 108.0 : 44.0)
        .accessibilityIdentifier(id);
  };
  return ColorSchemeOverride(
      ui::UserInterfaceStyle::dark,
      ZStack(ui::Alignment::top(),
             {ColorNode(ui::Color::black()),
              VStack({.spacing = 16},
                     {Spacer(40), header("a fox in the snow", false, "short"),
                      header("a very long prompt about a red fox running through a snowy pine forest at sunrise",
                             false, "long"),
                      header("a fox in the snow", true, "editing"), Spacer()})})
          .ignoresSafeArea());
}

ui::Node viewerShareSheetGalleryScreen() {
  // Built once and shared by every later call, so rebuilding the screen hosts the same
  // controller's view again. Being static, it also stays alive for as long as that view is shown,
  // and the capture-free closure below can reach it.
  static std::shared_ptr<LumoraShareSheetViewController> controller = [] {
    LumoraImage item;
    item.imageURL = "https://assets.zorb.dev/u/1/pic.jpg";
    item.videoURL = "https://assets.zorb.dev/u/1/v.mp4";
    item.associatedPost = MediaPost{.id = "post-1"};
    ShareSheetServices services;
    // Answering true for every URL makes the Vane app count as installed. The item above carries a
    // picture, a video and a post id, one source for each kind of share.
    services.canOpenURL = [](std::string_view) { return true; };
    return std::make_shared<LumoraShareSheetViewController>(services, LumoraLightboxVideoViewModel::make(galleryLoop()),
                                                            item);
  }();
  ui::Node sheet = Hosted([] { return controller->viewShared(); })
                       .frame(std::nullopt, 160.0)
                       .clipShape({.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 44, .continuous = true})
                       .accessibilityIdentifier("sheet");
  return ColorSchemeOverride(ui::UserInterfaceStyle::dark,
                             ZStack(ui::Alignment::bottom(), {ColorNode(ui::Color(0.2, 0.2, 0.22)), sheet}).ignoresSafeArea());
}

// Lists three of the seven screens. Each entry holds the builder function itself, not a built
// node, so making the list builds no screen.
std::vector<ui::SampleScreen> viewerSampleScreens() {
  return {
      {"viewer-upload-overlay", imagegen::viewerUploadOverlayGalleryScreen,
       "the upload overlay, which passes as it shows on loopback (`zorb imagine --png-viewer` catches it)"},
      {"viewer-speech-editor", imagegen::viewerSpeechEditorGalleryScreen,
       "the viewer's speech button, which opens the editor, stays hidden in the assembled app: nothing of it shows the button"},
      {"viewer-prompt-headers", imagegen::viewerPromptHeadersGalleryScreen,
       "short, long and open prompt headers at once"},
  };
}

}  // namespace zorb::imagegen
