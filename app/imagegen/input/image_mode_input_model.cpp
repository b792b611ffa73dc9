/*
 * Turns engine, configuration and sidebar signals into the state the bar draws, and sends what was
 * typed back out through the engine. `start` fills one subscription set that lasts until `stop`; a
 * second set follows whether the input row shows, which is why changes that can show or hide the
 * row are followed by `updateSectionSubscriptions`. Text and focus go through `setText` and
 * `setFocus`, which ignore a value equal to the stored one and so stop field, model and engine
 * from echoing each other. `submitPrompt` picks the road for the text and then resets the field.
 */
#include "app/imagegen/input/image_mode_input_model.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "app/chat/user/imagegen_settings.h"
#include "platform/foundation/unicode_text.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::imagegen {

namespace {

// Unicode White_Space, which includes the newlines.
bool isWhiteSpace(char32_t c) {
  // The ranges are inclusive: U+200A still counts, while the zero-width space U+200B just after it
  // does not and is never trimmed.
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes one UTF-8 sequence at `i`, moving `i` past it; malformed bytes
// read as U+FFFD.
char32_t decode(const std::string& s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The high bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes. A stray
  // continuation byte such as 0x80 matches no pattern and gives 0.
  int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  // A sequence cut off by the end of the string is treated like a bad lead byte. Moving on by one
  // byte keeps the callers' loop advancing and the reads inside the string.
  if (length == 0 || i + static_cast<std::size_t>(length) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask strips the length bits from the lead byte. For 0xC2 0xA0 it is 0x7F >> 2 = 0x1F,
  // leaving 2; the next byte adds 0x20, so (2 << 6) | 0x20 gives 0xA0, the no-break space.
  char32_t c = length == 1 ? b : b & (0x7F >> length);
  for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
  i += static_cast<std::size_t>(length);
  return c;
}

// One code point that is not white space makes the whole cluster count as text, so CR LF is blank
// but a space carrying a combining accent is kept.
bool isBlankCluster(const std::string& cluster) {
  std::size_t i = 0;
  while (i < cluster.size()) {
    if (!isWhiteSpace(decode(cluster, i))) return false;
  }
  return true;
}

}  // namespace

// Works on whole clusters so that no character is cut apart. For " a b \n" the kept range is
// clusters 1 to 3, giving "a b"; in blank text `begin` meets `end` and the result is empty.
std::string trimmingWhitespaceAndNewlines(const std::string& text) {
  auto clusters = foundation::graphemeClusters(text);
  std::size_t begin = 0;
  std::size_t end = clusters.size();
  while (begin < end && isBlankCluster(clusters[begin])) ++begin;
  while (end > begin && isBlankCluster(clusters[end - 1])) --end;
  std::string out;
  for (std::size_t k = begin; k < end; ++k) out += clusters[k];
  return out;
}

// A count past the end returns the whole text and 0 returns an empty string. Cutting by bytes
// instead could split an emoji or leave broken UTF-8.
std::string prefixGraphemes(const std::string& text, std::size_t count) {
  auto clusters = foundation::graphemeClusters(text);
  std::string out;
  for (std::size_t k = 0; k < clusters.size() && k < count; ++k) out += clusters[k];
  return out;
}

ImageModeInputModel::ImageModeInputModel(ImageModeInputServices services)
    : services_(std::move(services)), self_(std::make_shared<ImageModeInputModel*>(this)) {}

// The sinks capture a raw `this`, so they are dropped while the members still exist. `stop`
// asserts the UI thread, so the last owner has to let go of the model there.
ImageModeInputModel::~ImageModeInputModel() { stop(); }

void ImageModeInputModel::changed() { objectWillChange(); }

void ImageModeInputModel::event(const std::string& name, const foundation::Json& properties) const {
  if (services_.event) services_.event(name, properties);
}

void ImageModeInputModel::log(const std::string& line) const {
  if (services_.log) services_.log(line);
}

// ---- Subscriptions ----------------------------------------------------------

void ImageModeInputModel::start() {
  ZORB_ASSERT_UI_THREAD();
  if (started_) return;
  started_ = true;
  // The engine is required and is dereferenced without a check; configuration, sidebars and
  // settings may be null.
  auto& e = *services_.engine;
  auto& subs = subscriptions_;
  e.showInputView.sink([this](bool show) {
     showInputView = show;
     updateSectionSubscriptions();
     changed();
   }).store(subs);
  e.removeEditMode.sink([this](std::monostate) {
     isEditing = false;
     changed();
   }).store(subs);
  e.isEditingPrompt.sink([this](bool editing) {
     isEditingPrompt = editing;
     updateSectionSubscriptions();
     changed();
   }).store(subs);
  // Text goes in before focus, and `isEditing` raises the line limit from 10 to 50. Taking focus
  // also closes the camera popover through the focus handler.
  e.setInputTextEditMode.sink([this](const LumoraPrompt& p) {
     setText(p.prompt);
     isEditing = true;
     setFocus(true);
     prompt = p;
     changed();
     services_.engine->forceStopSpeaking.send({});
   }).store(subs);
  e.isPresentingCameraPopover.sink([this](bool presenting) {
     camera_.isPresentingPopover = presenting;
     changed();
   }).store(subs);
  e.setInputFocused.sink([this](bool focused) { setFocus(focused); }).store(subs);
  e.savedPostsUpdated.sink([this](const std::vector<LumoraPost>& posts) {
     savedPostsCount = static_cast<std::int64_t>(posts.size());
     changed();
   }).store(subs);
  e.setInputText.sink([this](const LumoraPrompt& p) {
     setText(p.prompt);
     prompt = p;
     changed();
   }).store(subs);
  // Losing the image forgets the first focus, so the next upload starts with its "Edit uploaded
  // image" placeholder again.
  e.currentLightboxDisplayedImage.sink([this](const std::optional<LumoraImage>& image) {
     lightbox_.image = image;
     if (!image) lightbox_.hasHadFirstFocus = false;
     if (image && image->assetId) lightbox_.updateAllowImageEditSend(*image->assetId);
     updateSectionSubscriptions();
     changed();
   }).store(subs);
  // Changes for another asset are ignored, and an image that has no asset id yet matches none.
  e.imageAssetIDToImageEditConversationChangedFor.sink([this](const std::string& assetID) {
     if (lightbox_.image && lightbox_.image->assetId == assetID) {
       lightbox_.updateAllowImageEditSend(assetID);
       changed();
     }
   }).store(subs);
  e.showVideoPrompt.sink([this](const std::optional<VideoPromptRequest>& r) { video_.show(r); }).store(subs);
  e.isConnected.sink([this](ImageGenerationConnectionState state) {
     connection = state;
     changed();
   }).store(subs);
  if (auto* config = services_.configuration) {
    // An unset value keeps the last known switch. The custom options below store the unset value
    // instead, and `showsInputRow` reads it as off.
    config->ios_lumora_enable_camera_popover.removeDuplicates()
        .sink([this](const std::optional<bool>& enabled) {
          if (!enabled) return;
          camera_.isPopoverEnabled = *enabled;
          changed();
        })
        .store(subs);
    config->ios_lumora_user_uploaded_image_custom_options_enabled
        .sink([this](const std::optional<bool>& enabled) {
          lightbox_.customOptionsEnabled = enabled;
          updateSectionSubscriptions();
          changed();
        })
        .store(subs);
    config->ios_lumora_speech_prompt_max_chars
        .sink([this](const std::optional<std::int64_t>& limit) {
          limit_.speechMaxChars = limit;
          changed();
        })
        .store(subs);
    config->ios_lumora_prompt_max_chars
        .sink([this](const std::optional<std::int64_t>& limit) {
          limit_.maxChars = limit;
          changed();
        })
        .store(subs);
  }
  // Opens the section when the row already shows by default, without waiting for a signal that
  // would trigger it.
  updateSectionSubscriptions();
}

void ImageModeInputModel::stop() {
  ZORB_ASSERT_UI_THREAD();
  started_ = false;
  subscriptions_.clear();
  sectionSubscriptions_.clear();
  // Without this reset a later `start` would find the section already marked live and return
  // before subscribing again.
  sectionLive_ = false;
}

// Acts only on a change of state, so repeated calls never subscribe twice. The flag is set before
// the sinks are made, so a sink that delivers at once and leads back here returns early.
void ImageModeInputModel::updateSectionSubscriptions() {
  const bool live = started_ && showsInputRow();
  if (live == sectionLive_) return;
  sectionLive_ = live;
  if (!live) {
    sectionSubscriptions_.clear();
    return;
  }
  auto& subs = sectionSubscriptions_;
  auto& e = *services_.engine;
  if (services_.sidebars) {
    services_.sidebars->leftbarShownPercent.sink([this](double p) { handleLeftbarShownPercent(p); }).store(subs);
  }
  e.receivedUtterance
      .sink([this](const ImageInputEngine::TextAndRequest& u) { speech_.receivedUtterance(u.first, u.second); })
      .store(subs);
  e.rejectedUtterance.sink([this](const ImageInputEngine::TextAndRequest& u) { speech_.rejectedUtterance(u.second); })
      .store(subs);
  e.acceptedConfirmation
      .sink([this](const ImageInputEngine::TextAndRequest& u) { speech_.acceptedConfirmation(u.first, u.second); })
      .store(subs);
  e.removeUtterance.sink([this](std::monostate) { speech_.removeUtterance(); }).store(subs);
  if (services_.sidebars) {
    services_.sidebars->isSidebarShown.sink([this](appui::SidebarLayout layout) { handleSidebarLayout(layout); })
        .store(subs);
  }
}

// ---- Derived conditions -------------------------------------------------------

bool ImageModeInputModel::showsInputRow() const {
  if (isEditingPrompt || !showInputView) return false;
  // An uploaded image hides the row unless its custom options are switched on or a video prompt is
  // set; other images leave it showing.
  return !lightbox_.image || !lightbox_.image->isUserUploaded() || lightbox_.customOptionsEnabled.value_or(false) ||
         video_.prompt.has_value();
}

bool ImageModeInputModel::isFieldEnabled() const {
  // The dereference relies on `isEditingUploadedImage` being true only with an image present. An
  // upload without a URL disables the field.
  return !(lightbox_.isEditingUploadedImage() && !lightbox_.image->imageURL);
}

bool ImageModeInputModel::showsLibraryButton() const {
  return savedPostsCount >= 1 && !hasFocus_ && !lightbox_.isEditingUploadedImage() && !video_.prompt;
}

// A focused empty field shows the button too, but `sendEnabled` is false then, so it is drawn
// disabled.
bool ImageModeInputModel::showsSendButton() const { return !trimmedText().empty() || hasFocus_; }

std::string ImageModeInputModel::trimmedText() const { return trimmingWhitespaceAndNewlines(text_); }

bool ImageModeInputModel::sendEnabled() const {
  return !trimmedText().empty() && lightbox_.canSendImageEdit() && limit_.isWithin();
}

// The first match wins: a video prompt outranks an upload, and an upload outranks the connection
// state.
std::pair<std::string, double> ImageModeInputModel::placeholder() const {
  if (video_.isSpeech) return {"Say something", 0.3};
  if (video_.prompt) return {"Type to generate video", 0.3};
  if (lightbox_.isEditingUploadedImage()) {
    if (hasFocus_ || lightbox_.hasHadFirstFocus) return {"Type to edit image", 0.3};
    return {"Edit uploaded image", 1.0};
  }
  switch (connection) {
    case ImageGenerationConnectionState::disconnected: return {"Tap to reconnect", 0.3};
    case ImageGenerationConnectionState::connecting: return {"Connecting...", 0.3};
    case ImageGenerationConnectionState::connected: return {"Type to lumora", 0.3};
    case ImageGenerationConnectionState::reconnecting: return {"Reconnecting...", 0.3};
  }
  return {"Type to lumora", 0.3};
}

// ---- Field ------------------------------------------------------------------

void ImageModeInputModel::setText(std::string text) {
  ZORB_ASSERT_UI_THREAD();
  if (text == text_) return;
  text_ = std::move(text);
  // The equality test above sees the text before the limit. The limit applies only while the
  // section is live; otherwise the text is stored whole.
  if (sectionLive_) text_ = limit_.enforced(text_);
  changed();
}

void ImageModeInputModel::setFocus(bool focused) {
  ZORB_ASSERT_UI_THREAD();
  if (focused == hasFocus_) return;
  const bool old = hasFocus_;
  // Stored before the handler runs, so a signal that comes back with the same value ends at the
  // test above.
  hasFocus_ = focused;
  handleFocusChange(old, focused);
  updateSectionSubscriptions();
  changed();
}

void ImageModeInputModel::handleFocusChange(bool oldValue, bool newValue) {
  if (oldValue == newValue) return;
  auto& e = *services_.engine;
  if (newValue) lightbox_.hasHadFirstFocus = true;
  e.inputHasFocusChanged.send(newValue);
  if (newValue) {
    if (services_.hideEducation) services_.hideEducation();
    if (e.startConnectionIfNotConnected) e.startConnectionIfNotConnected();
    e.isPresentingCameraPopover.send(false);
  } else if (trimmedText().empty()) {
    // Leaving the field with nothing but white space drops the video prompt; typed text keeps it.
    video_.reset();
  }
  speech_.showSpeakButton = !newValue;
}

// ---- Reactions ----------------------------------------------------------------

void ImageModeInputModel::handleLeftbarShownPercent(double percent) {
  ZORB_ASSERT_UI_THREAD();
  // At 0.5 a focused field loses focus and the popover closes; at 0.8 only the popover closes.
  if (hasFocus_ && percent < 0.66) setFocus(false);
  if (percent > 0) services_.engine->isPresentingCameraPopover.send(false);
}

void ImageModeInputModel::handleSidebarLayout(appui::SidebarLayout layout) {
  ZORB_ASSERT_UI_THREAD();
  auto* settings = services_.settings;
  const bool onImagePage = layout == appui::SidebarLayout::lumora;
  if (onImagePage && settings) {
    // Counted before the configuration is looked at, so openings add up even while the tip
    // settings are still missing.
    settings->set(chat::keys::lumoraOpenedFeedCount, settings->get(chat::keys::lumoraOpenedFeedCount) + 1);
  }
  auto* config = services_.configuration;
  if (!config) return;
  auto speakGate = config->ios_lumora_should_show_speak_tip.value();
  auto speakAfter = config->ios_lumora_should_show_speak_tip_after_feed_opened_n_times.value();
  auto uploadGate = config->ios_lumora_should_show_upload_tip.value();
  auto uploadAfter = config->ios_lumora_should_show_upload_tip_after_feed_opened_n_times.value();
  if (!speakGate || !speakAfter || !uploadGate || !uploadAfter) return;
  if (auto popover = config->ios_lumora_enable_camera_popover.value()) camera_.isPopoverEnabled = *popover;
  if (!settings || !onImagePage) {
    changed();
    return;
  }
  // Includes the opening just counted: with a threshold of 3 the tip can come on the third
  // opening.
  const std::int64_t opened = settings->get(chat::keys::lumoraOpenedFeedCount);
  if (*speakGate && opened >= *speakAfter && !settings->get(chat::keys::lumoraHasShownSpeakTip)) {
    settings->set(chat::keys::lumoraHasShownSpeakTip, true);
    speech_.showSpeakTip = true;
    changed();
    // Leaves the upload tip for a later layout signal, so one opening never raises both.
    return;
  }
  if (*uploadGate && opened >= *uploadAfter && !settings->get(chat::keys::lumoraHasShownUploadTip)) {
    settings->set(chat::keys::lumoraHasShownUploadTip, true);
    camera_.showUploadTip = true;
  }
  changed();
}

// ---- Actions ------------------------------------------------------------------

void ImageModeInputModel::submitIfAllowed() {
  ZORB_ASSERT_UI_THREAD();
  if (sendEnabled()) submitPrompt();
}

// Does not check `sendEnabled` itself; `submitIfAllowed` is the guarded way in. The text is sent
// as typed, untrimmed.
void ImageModeInputModel::submitPrompt() {
  ZORB_ASSERT_UI_THREAD();
  const std::string typed = text_;
  if (!video_.submit(typed)) {
    if (lightbox_.isEditingUploadedImage()) {
      const auto& assetID = lightbox_.image->assetId;
      if (!assetID || assetID->empty()) {
        // Nothing can be sent before the upload has an asset id: the text
        // and the focus stay for a later try.
        services_.engine->showErrorMessage.send(LumoraToastMessage{.message = kUploadNotFinished});
        return;
      }
      lightbox_.submitEdit(typed);
    } else if (services_.engine->sendTextPrompt) {
      const std::string requestID =
          services_.makeRequestID ? services_.makeRequestID() : foundation::Uuid::random().uuidString();
      services_.engine->sendTextPrompt(typed, requestID);
    }
  }
  isEditing = false;
  // Cleared before the focus goes, so the blur handler finds no text. The video reset below is
  // still needed when the field had no focus, because `setFocus` then returns at once.
  setText("");
  prompt.reset();
  setFocus(false);
  video_.reset();
  // Dropping the video prompt can hide the row over an uploaded image, so the section is checked
  // again.
  updateSectionSubscriptions();
  changed();
}

}  // namespace zorb::imagegen
