/*
 * Turns the microphone on and off for the input bar and wires the bar's engine object to the image
 * generation manager. The link works in two directions: manager subjects are forwarded into the
 * input's subjects, and the input's requests go out through sinks or through hooks that call the
 * manager directly. micOn and micOff reach the manager's microphone through the startCapture and
 * stopCapture hooks, so without a link or other hooks they change the published state alone.
 */
#include "app/imagegen/input/image_input_engine.h"

#include "app/imagegen/engine/image_generation_manager.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::imagegen {

ImageInputEngine::ImageInputEngine() = default;
ImageInputEngine::~ImageInputEngine() = default;

void ImageInputEngine::micOn() {
  ZORB_ASSERT_UI_THREAD();
  // An unset permission hook counts as not granted, so this path is also taken before a host has
  // supplied one.
  if (!micPermissionGranted()) {
    isMicOn.send(false);
    presentPermissionSheet.send(true);
    return;
  }
  isMicOn.send(true);
  if (startCapture) startCapture();
}

void ImageInputEngine::micOff() {
  ZORB_ASSERT_UI_THREAD();
  isMicOn.send(false);
  // The test of the hook comes first because calling an empty std::function throws; with no hook
  // the result is false and no level is sent.
  const bool wasRunning = stopCapture && stopCapture();
  // The amplitude subject keeps its last value, so a level such as 0.8 would stay current after
  // listening ended without this 0.
  if (wasRunning) currentAmplitude.send(0);
}

// Call this once for a given input: a second call would replace the hooks but add a second set of
// sinks to the links, and each event would then be forwarded twice. The closures hold both objects
// by reference, so the manager has to outlive the input and its hooks.
void linkImageInputEngine(ImageInputEngine& input, ImageGenerationManager& engine) {
  auto& feed = engine.feed();
  auto& links = input.links;
  feed.isConnected.sink([&input](ImageGenerationConnectionState state) { input.isConnected.send(state); })
      .store(links);
  feed.receivedUtterance.sink([&input](const ImageInputEngine::TextAndRequest& u) { input.receivedUtterance.send(u); })
      .store(links);
  feed.rejectedUtterance.sink([&input](const ImageInputEngine::TextAndRequest& u) { input.rejectedUtterance.send(u); })
      .store(links);
  feed.acceptedConfirmation
      .sink([&input](const ImageInputEngine::TextAndRequest& u) { input.acceptedConfirmation.send(u); })
      .store(links);
  engine.signals().removeUtterance().sink([&input](std::monostate) { input.removeUtterance.send({}); }).store(links);
  engine.signals().currentLightboxDisplayedImage()
      .sink([&input](const std::optional<LumoraImage>& image) { input.currentLightboxDisplayedImage.send(image); })
      .store(links);
  // A viewer's video prompt ("Custom", "Speech") turns the bar into its
  // field; none turns it back.
  engine.signals().showVideoPrompt()
      .sink([&input](const std::optional<std::tuple<LumoraPrompt, LumoraImage, bool>>& request) {
        if (!request) return input.showVideoPrompt.send(std::nullopt);
        // The tuple's fields are carried over by position: prompt, image, then the flag that
        // becomes isSpeech.
        input.showVideoPrompt.send(
            VideoPromptRequest{std::get<0>(*request), std::get<1>(*request), std::get<2>(*request)});
      })
      .store(links);
  engine.posts().savedPostsUpdated
      .sink([&input](const std::vector<LumoraPost>& posts) { input.savedPostsUpdated.send(posts); })
      .store(links);
  engine.signals().updateVideoProgress()
      .sink([&input](const std::tuple<double, std::string, std::string>& p) { input.updateVideoProgress.send(p); })
      .store(links);
  // From here requests run the other way, out of the input and into the manager's signals.
  input.showGallery.sink([&engine](std::monostate) { engine.signals().showGallery().send({}); }).store(links);
  // The camera popover's rows reach the feed through the engine.
  input.showCamera.sink([&engine](std::monostate) { engine.signals().showCamera().send({}); }).store(links);
  input.showUploadImageGallery.sink([&engine](std::monostate) { engine.signals().showUploadImageGallery().send({}); })
      .store(links);
  // The input's toasts go to the engine's toast subject, which the toast
  // view of the tab shows.
  input.showErrorMessage
      .sink([&engine](const std::optional<LumoraToastMessage>& toast) {
        engine.signals().showErrorMessage().send(toast);
      })
      .store(links);
  // The prompt is fetched from the feed at each call, so the bar gets the current one and not a
  // copy from the time of linking.
  input.lastPrompt = [&engine] { return engine.feed().lastPrompt(); };
  input.loadImage = [&engine](const LumoraImage& image, std::function<void(std::optional<ui::Image>)> done) {
    engine.images().loadImage(image, std::move(done));
  };
  input.startConnectionIfNotConnected = [&engine] { engine.speechRecognizer().startConnectionIfNotConnected(); };
  input.sendTextPrompt = [&engine](const std::string& text, const std::string& requestID) {
    engine.sendTextPrompt(text, requestID);
  };
  input.makeVideo = [&engine](const LumoraImage& image, const std::string& prompt,
                              const std::optional<std::string>& mode, const std::string& source,
                              const std::optional<std::string>& speech) {
    engine.turns().makeVideo(image, prompt, mode, source, speech);
  };
  input.saveImage = [&engine](const LumoraImage& image, bool isVideo) { engine.posts().saveImage(image, isVideo); };
  input.editUploadedImage = [&engine](const std::string& assetID, const std::string& text) {
    engine.turns().editUploadedImage(assetID, text);
  };
  // The speak button's listening is the engine's microphone.
  input.startCapture = [&engine] { engine.micOn(); };
  input.stopCapture = [&engine] {
    // The flag is read before micOff so that the answer describes the state before the stop;
    // micOff on the input uses it to decide whether to send the 0 level.
    const bool running = engine.microphone().isMicOn.value();
    engine.micOff();
    return running;
  };
}

}  // namespace zorb::imagegen
