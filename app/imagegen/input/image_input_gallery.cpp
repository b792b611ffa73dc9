/*
 * Builds sample screens that show the input bar, its popover and the intro sheet in fixed states,
 * with no manager linked. Most screens go through one path: a bar is created with its own engine,
 * configuration and started model, a callback puts it into a state, and its view is stacked at the
 * bottom of a dark page. States are reached by sending on the engine's subjects or by calling the
 * model, much as events would do. The list at the end pairs each builder with a name and a
 * description.
 */
#include "app/imagegen/input/image_input_gallery.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/imagegen/input/camera_popover.h"
#include "app/imagegen/input/image_mode_input_view.h"
#include "app/imagegen/input/image_tab_intro_sheet_view.h"
#include "platform/ui/declarative/color_scheme_override.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::imagegen {

using namespace ui::nodes;

namespace {

// A fixed date for the speak mesh, so renders repeat.
constexpr double kGalleryEpoch = 1.75e9;

// One bar in a state: its own engine and configuration, kept alive by the
// node.
struct GalleryBar {
  std::shared_ptr<ImageInputEngine> engine = std::make_shared<ImageInputEngine>();
  std::shared_ptr<ImageInputConfiguration> configuration = std::make_shared<ImageInputConfiguration>();
  std::shared_ptr<ImageModeInputModel> model;

  explicit GalleryBar(ImageGenerationConnectionState connection = ImageGenerationConnectionState::connected) {
    engine->isConnected.send(connection);
    // With this stub micPermissionGranted is true, so a bar does not fall into the permission
    // sheet path.
    engine->micPermissionStatus = [] { return voice::ZorbSpeechPermissionStatus::granted; };
    // The limits are sent before the model is created and started, so it finds values there and
    // not the absent state. They are the defaults that the configuration's load would use.
    configuration->ios_lumora_prompt_max_chars.send(350);
    configuration->ios_lumora_speech_prompt_max_chars.send(200);
    configuration->ios_lumora_user_uploaded_image_custom_options_enabled.send(true);
    model = std::make_shared<ImageModeInputModel>(
        ImageModeInputServices{.engine = engine, .configuration = configuration.get()});
    model->start();
  }

  ui::Node view() const {
    // The model's services receive the configuration as a raw pointer, so something else has to
    // own it. The empty onDisappear closure does this by carrying the shared pointer inside the
    // node; dropping the capture would leave the model with a dangling pointer once the GalleryBar
    // is gone.
    auto keep = configuration;
    return ImageModeInputView(model, {.epochAtTimelineZero = kGalleryEpoch}).onDisappear([keep] {});
  }
};

// The bars at the bottom of the image page, which always draws dark.
ui::Node atBottom(std::vector<ui::Node> bars, double spacing = 24) {
  // The outer stack's spacer pushes the inner stack of bars down, and the 34 points keep the
  // lowest bar off the bottom edge. The spacing applies between bars as well as between the spacer
  // and the group.
  return ColorSchemeOverride(
      ui::UserInterfaceStyle::dark,
      VStack({.alignment = ui::HorizontalAlignment::center, .spacing = spacing},
             {Spacer(), VStack({.alignment = ui::HorizontalAlignment::center, .spacing = spacing}, std::move(bars))})
          .padding(ui::Edge::bottom, 34)
          .background(ColorNode(ui::Color::system(ui::SystemColor::systemBackground)).ignoresSafeArea()))
      .ignoresSafeArea();
}

// The GalleryBar is a local that dies on return, so the callback must not keep its reference. It
// runs after the model has started and before the view is made, which means the node is built from
// the finished state.
ui::Node bar(const std::function<void(GalleryBar&)>& setUp,
             ImageGenerationConnectionState connection = ImageGenerationConnectionState::connected) {
  GalleryBar b(connection);
  setUp(b);
  return b.view();
}

// Gives two forms of an uploaded picture with the same ids: one with an uploads address, the other
// with no address and the override flag set in its place.
LumoraImage uploadedImage(bool withURL) {
  LumoraImage image;
  image.stableID = "upload";
  image.assetId = "asset-1";
  if (withURL) {
    image.imageURL = "https://uploads.zorb.dev/u/1.jpg";
  } else {
    image.overrideIsUserUploaded = true;
  }
  return image;
}

}  // namespace

ui::Node imageInputNewScreen() {
  // Two default posts are enough to make the saved list non-empty; their contents are left blank.
  return atBottom({bar([](GalleryBar& b) { b.engine->savedPostsUpdated.send({LumoraPost{}, LumoraPost{}}); })});
}

ui::Node imageInputPlaceholdersScreen() {
  using State = ImageGenerationConnectionState;
  std::vector<ui::Node> bars;
  // The bars stack from top to bottom in this order, so the connected one is lowest.
  for (State s : {State::disconnected, State::connecting, State::reconnecting, State::connected}) {
    bars.push_back(bar([](GalleryBar&) {}, s));
  }
  return atBottom(std::move(bars));
}

ui::Node imageInputCounterScreen() {
  // A long prompt as a person writes one; each length it is cut to ends on
  // a whole word.
  static const std::string kPrompt =
      "A lighthouse on the rocky island at dusk, waves breaking white against the cliffs, a small red sailing boat "
      "heading home under a sky of orange and pink clouds, gulls circling the lamp as it comes on, warm light in "
      "the keeper's cottage window, painted in thick oil strokes like an old harbour painting, with a mist rolling "
      "in from the open sea and all the stars showing above the horizon, calm and a little lonely.";
  std::vector<ui::Node> bars;
  // The bar's limit is 350, so these lengths leave 230, 50 and 0 characters.
  for (std::size_t length : {120u, 300u, 350u}) {
    bars.push_back(bar([length](GalleryBar& b) {
      b.model->setFocus(true);
      // The prompt is a static local, so the lambda can use it without capturing it; the length is
      // captured by value.
      b.model->setText(kPrompt.substr(0, length));
    }));
  }
  return atBottom(std::move(bars), 40);
}

ui::Node imageInputVideoScreen() {
  std::vector<ui::Node> bars;
  // The first bar asks for a motion prompt and the second, with the speech flag set, for words to
  // be spoken.
  for (bool speech : {false, true}) {
    bars.push_back(bar([speech](GalleryBar& b) {
      LumoraImage source;
      source.imageURL = "https://assets.zorb.app/a.png";
      b.model->video().show(VideoPromptRequest{LumoraPrompt{}, source, speech});
      b.model->setText(speech ? "Hello from the beach" : "Slow zoom out");
      // Focus is cleared last, so the bars are drawn with text in them but without the field being
      // active.
      b.model->setFocus(false);
    }));
  }
  return atBottom(std::move(bars));
}

ui::Node imageInputUploadedScreen() {
  // The three bars differ in one point each: a picture with an address before any focus, the same
  // picture after the first focus, and a picture known as an upload by its flag alone.
  return atBottom({bar([](GalleryBar& b) { b.engine->currentLightboxDisplayedImage.send(uploadedImage(true)); }),
                   bar([](GalleryBar& b) {
                     b.engine->currentLightboxDisplayedImage.send(uploadedImage(true));
                     b.model->lightbox().hasHadFirstFocus = true;
                   }),
                   bar([](GalleryBar& b) { b.engine->currentLightboxDisplayedImage.send(uploadedImage(false)); })});
}

ui::Node imageInputListeningScreen() {
  using Status = ImageModeTranscriptionStatus;
  std::vector<ui::Node> bars;
  for (Status status : {Status::transcriptionStartedTemp, Status::transcriptionStartedLock}) {
    // Two statuses times two levels give four bars: temporary at 0 and 0.8, then locked at 0 and
    // 0.8.
    for (double level : {0.0, 0.8}) {
      bars.push_back(bar([status, level](GalleryBar& b) {
        b.model->speech().setTranscriptionStatus(status);
        // The subject is set directly and micOn is not called, so the picture depends on the
        // published values and no capture hook is involved.
        b.engine->isMicOn.send(true);
        b.engine->currentAmplitude.send(level);
      }));
    }
  }
  return atBottom(std::move(bars), 32);
}

ui::Node imageInputTranscriptScreen() {
  // The four bars follow a transcript through its stages: heard, confirmed with new wording,
  // confirmed with the inner utterance removed, and confirmed with the whole record removed.
  std::vector<ui::Node> bars;
  bars.push_back(bar([](GalleryBar& b) { b.model->speech().receivedUtterance("a fox in the snow at dawn", "r1"); }));
  bars.push_back(bar([](GalleryBar& b) {
    b.model->speech().receivedUtterance("a fox in the snow at dawn", "r1");
    b.model->speech().acceptedConfirmation("A red fox in fresh snow at dawn", "r1");
  }));
  bars.push_back(bar([](GalleryBar& b) {
    b.model->speech().receivedUtterance("a fox in the snow at dawn", "r1");
    b.model->speech().acceptedConfirmation("A red fox in fresh snow at dawn", "r1");
    // This dereferences the outer record, so it relies on the two calls before it having left one
    // in place; just the inner part is cleared.
    b.model->speech().utterance->utterance.reset();
  }));
  bars.push_back(bar([](GalleryBar& b) {
    b.model->speech().receivedUtterance("a fox", "r1");
    b.model->speech().acceptedConfirmation("A red fox", "r1");
    // Here the outer record itself goes, unlike the bar above, which keeps it and loses the inner
    // utterance.
    b.model->speech().utterance.reset();
  }));
  return atBottom(std::move(bars), 96);
}

ui::Node imageInputSpeakTipScreen() {
  return atBottom({bar([](GalleryBar& b) { b.model->speech().showSpeakTip = true; })});
}

ui::Node imageCameraPopoverScreen() {
  GalleryBar b;
  // The gate is sent after the model has started, so the bar has to pick it up as a change.
  b.configuration->ios_lumora_enable_camera_popover.send(true);
  b.engine->isPresentingCameraPopover.send(true);
  // The popover is given the same engine as the bar, because it is placed from the button frame
  // sent there; with an engine of its own it would get no frame and draw nothing. The event
  // callback is left empty.
  ui::Node popover = ColorSchemeOverride(ui::UserInterfaceStyle::dark, CameraPopoverSupplementaryView(b.engine, {}));
  return ZStack({atBottom({b.view()}), popover.ignoresSafeArea()});
}

ui::Node imageTabIntroScreen() {
  // Both callbacks do nothing, so the sheet stays as drawn. Its height is fixed at 720 points
  // while the width is left open.
  ui::Node sheet = ImageTabIntroSheetView({.dismiss = [] {}, .action = [] {}})
                       .frame(std::nullopt, 720)
                       .clipShape({ui::ShapeKind::roundedRectangle, 36, true});
  return ColorSchemeOverride(ui::UserInterfaceStyle::dark,
                             VStack({Spacer(), sheet}).background(ColorNode(ui::Color::gray(0.2)).ignoresSafeArea()));
}

// The builders are listed as functions and not called, so asking for the list creates no engine or
// model.
std::vector<ui::SampleScreen> imageInputSampleScreens() {
  return {
      {"image-input-new", imagegen::imageInputNewScreen,
       "the image tab's bar alone, on an engine of its own"},
      {"image-input-placeholders", imagegen::imageInputPlaceholdersScreen,
       "the bar's placeholder for each connection state at once"},
      {"image-input-counter", imagegen::imageInputCounterScreen,
       "the bar's counter near its limit"},
      {"image-input-video", imagegen::imageInputVideoScreen,
       "the bar's video prompts"},
      {"image-input-uploaded", imagegen::imageInputUploadedScreen,
       "the bar editing an uploaded picture"},
      {"image-input-listening", imagegen::imageInputListeningScreen,
       "the bar while hold-to-speak listens, a moment of a held touch"},
      {"image-input-transcript", imagegen::imageInputTranscriptScreen,
       "the bar with a transcript and its undo"},
      {"image-input-speak-tip", imagegen::imageInputSpeakTipScreen,
       "the speak tip, shown once a device"},
      {"image-camera-popover", imagegen::imageCameraPopoverScreen,
       "the camera popover above its button"},
      {"image-tab-intro", imagegen::imageTabIntroScreen,
       "the chat page raises the intro on its gate's copy in the main view model, which the assembled app never sets"},
  };
}

}  // namespace zorb::imagegen
