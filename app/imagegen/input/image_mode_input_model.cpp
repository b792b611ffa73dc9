#include "app/imagegen/input/image_mode_input_model.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>

#include "app/chat/user/imagegen_settings.h"
#include "platform/foundation/unicode_text.h"
#include "platform/foundation/uuid.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::imagegen {

namespace {

// Unicode White_Space, which includes the newlines.
bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes one UTF-8 sequence at `i`, moving `i` past it; malformed bytes
// read as U+FFFD.
char32_t decode(const std::string& s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || i + static_cast<std::size_t>(length) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t c = length == 1 ? b : b & (0x7F >> length);
  for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
  i += static_cast<std::size_t>(length);
  return c;
}

bool isBlankCluster(const std::string& cluster) {
  std::size_t i = 0;
  while (i < cluster.size()) {
    if (!isWhiteSpace(decode(cluster, i))) return false;
  }
  return true;
}

}  // namespace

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

std::string prefixGraphemes(const std::string& text, std::size_t count) {
  auto clusters = foundation::graphemeClusters(text);
  std::string out;
  for (std::size_t k = 0; k < clusters.size() && k < count; ++k) out += clusters[k];
  return out;
}

ImageModeInputModel::ImageModeInputModel(ImageModeInputServices services)
    : services_(std::move(services)), self_(std::make_shared<ImageModeInputModel*>(this)) {}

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
  e.setInputTextEditMode.sink([this](const LumoraPrompt& p) {
     setText(p.prompt);
     isEditing = true;
     setFocus(true);
     prompt = p;
     changed();
     services_.engine->forceStopSpeaking.send({});
   }).store(subs);
  e.isPresentingCameraPopover.sink([this](bool presenting) {
     isPresentingCameraPopover = presenting;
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
  e.currentLightboxDisplayedImage.sink([this](const std::optional<LumoraImage>& image) {
     currentLightboxDisplayedImage = image;
     if (!image) hasHadFirstFocus = false;
     if (image && image->assetId) updateAllowImageEditSend(*image->assetId);
     updateSectionSubscriptions();
     changed();
   }).store(subs);
  e.imageAssetIDToImageEditConversationChangedFor.sink([this](const std::string& assetID) {
     if (currentLightboxDisplayedImage && currentLightboxDisplayedImage->assetId == assetID) {
       updateAllowImageEditSend(assetID);
       changed();
     }
   }).store(subs);
  e.showVideoPrompt.sink([this](const std::optional<VideoPromptRequest>& r) { handleVideoPrompt(r); }).store(subs);
  e.isConnected.sink([this](ImageGenerationConnectionState state) {
     connection = state;
     changed();
   }).store(subs);
  if (auto* config = services_.configuration) {
    config->ios_lumora_enable_camera_popover.removeDuplicates()
        .sink([this](const std::optional<bool>& enabled) {
          if (!enabled) return;
          isCameraPopoverEnabled = *enabled;
          changed();
        })
        .store(subs);
    config->ios_lumora_user_uploaded_image_custom_options_enabled
        .sink([this](const std::optional<bool>& enabled) {
          customOptionsEnabled = enabled;
          updateSectionSubscriptions();
          changed();
        })
        .store(subs);
    config->ios_lumora_speech_prompt_max_chars
        .sink([this](const std::optional<std::int64_t>& limit) {
          speechPromptMaxChars = limit;
          changed();
        })
        .store(subs);
    config->ios_lumora_prompt_max_chars
        .sink([this](const std::optional<std::int64_t>& limit) {
          promptMaxChars = limit;
          changed();
        })
        .store(subs);
  }
  updateSectionSubscriptions();
}

void ImageModeInputModel::stop() {
  ZORB_ASSERT_UI_THREAD();
  started_ = false;
  subscriptions_.clear();
  sectionSubscriptions_.clear();
  sectionLive_ = false;
}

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
  e.receivedUtterance.sink([this](const ImageInputEngine::TextAndRequest& u) { receivedUtterance(u.first, u.second); })
      .store(subs);
  e.rejectedUtterance.sink([this](const ImageInputEngine::TextAndRequest& u) { rejectedUtterance(u.second); })
      .store(subs);
  e.acceptedConfirmation
      .sink([this](const ImageInputEngine::TextAndRequest& u) { acceptedConfirmation(u.first, u.second); })
      .store(subs);
  e.removeUtterance.sink([this](std::monostate) { removeUtterance(); }).store(subs);
  if (services_.sidebars) {
    services_.sidebars->isSidebarShown.sink([this](appui::SidebarLayout layout) { handleSidebarLayout(layout); })
        .store(subs);
  }
}

// ---- Derived conditions -------------------------------------------------------

bool ImageModeInputModel::isEditingUploadedImage() const {
  return currentLightboxDisplayedImage && currentLightboxDisplayedImage->isUserUploaded() &&
         customOptionsEnabled.value_or(false);
}

bool ImageModeInputModel::showsInputRow() const {
  if (isEditingPrompt || !showInputView) return false;
  return !currentLightboxDisplayedImage || !currentLightboxDisplayedImage->isUserUploaded() ||
         customOptionsEnabled.value_or(false) || videoPrompt.has_value();
}

bool ImageModeInputModel::isFieldEnabled() const {
  return !(isEditingUploadedImage() && !currentLightboxDisplayedImage->imageURL);
}

bool ImageModeInputModel::showsLibraryButton() const {
  return savedPostsCount >= 1 && !hasFocus_ && !isEditingUploadedImage() && !videoPrompt;
}

bool ImageModeInputModel::showsSpeakButton() const {
  return !isEditing && !isEditingUploadedImage() &&
         !(!showSpeakButton && transcriptionStatus == ImageModeTranscriptionStatus::dormant);
}

bool ImageModeInputModel::showsUndoButton() const { return latestRequestID.has_value() && !hasFocus_; }

bool ImageModeInputModel::showsCameraButton() const {
  return !hasFocus_ && !isEditingUploadedImage() && !videoPrompt;
}

bool ImageModeInputModel::showsSendButton() const { return !trimmedText().empty() || hasFocus_; }

bool ImageModeInputModel::showsClearVideoPromptButton() const { return videoPrompt.has_value() && !hasFocus_; }

bool ImageModeInputModel::showsPencil() const { return isEditingUploadedImage() && !hasFocus_ && !hasHadFirstFocus; }

bool ImageModeInputModel::canSendImageEdit() const { return isEditingUploadedImage() ? allowImageEditSend : true; }

namespace {
// A limit of zero or less would refuse every prompt and cut away whatever
// is typed; it counts as no limit.
std::optional<std::int64_t> usable(const std::optional<std::int64_t>& limit) {
  if (limit && *limit > 0) return limit;
  return std::nullopt;
}
}  // namespace

std::optional<std::int64_t> ImageModeInputModel::activeLimit() const {
  return usable(videoIsSpeech ? speechPromptMaxChars : promptMaxChars);
}

std::string ImageModeInputModel::trimmedText() const { return trimmingWhitespaceAndNewlines(text_); }

bool ImageModeInputModel::isWithinCharacterLimit() const {
  const auto count = static_cast<std::int64_t>(foundation::graphemeCount(trimmedText()));
  if (videoIsSpeech && usable(speechPromptMaxChars)) return *usable(speechPromptMaxChars) >= count;
  if (!usable(promptMaxChars)) return true;
  return *usable(promptMaxChars) >= count;
}

bool ImageModeInputModel::sendEnabled() const {
  return !trimmedText().empty() && canSendImageEdit() && isWithinCharacterLimit();
}

std::optional<PromptCounter> ImageModeInputModel::counter() const {
  auto limit = activeLimit();
  if (!limit) return std::nullopt;
  const auto count = static_cast<std::int64_t>(foundation::graphemeCount(trimmedText()));
  const auto yellowFrom = static_cast<std::int64_t>(std::floor(0.8 * static_cast<double>(*limit)));
  const auto visibleFrom = static_cast<std::int64_t>(std::floor(0.7 * static_cast<double>(*limit)));
  PromptCounter c;
  c.remaining = *limit - count;
  c.tint = count >= *limit     ? PromptCounter::Tint::red
           : count >= yellowFrom ? PromptCounter::Tint::yellow
                                 : PromptCounter::Tint::normal;
  c.visible = count >= visibleFrom;
  return c;
}

std::pair<std::string, double> ImageModeInputModel::placeholder() const {
  if (videoIsSpeech) return {"Say something", 0.3};
  if (videoPrompt) return {"Type to generate video", 0.3};
  if (isEditingUploadedImage()) {
    if (hasFocus_ || hasHadFirstFocus) return {"Type to edit image", 0.3};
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

std::optional<std::string> ImageModeInputModel::videoIcon() const {
  if (!videoPrompt) return std::nullopt;
  return std::string(videoIsSpeech ? "zorb-waveform" : "zorb-video");
}

// ---- Field ------------------------------------------------------------------

void ImageModeInputModel::setText(std::string text) {
  ZORB_ASSERT_UI_THREAD();
  if (text == text_) return;
  text_ = std::move(text);
  if (sectionLive_) enforceCharacterLimit(text_);
  changed();
}

void ImageModeInputModel::enforceCharacterLimit(const std::string& value) {
  auto limit = activeLimit();
  if (!limit) return;
  const auto count = static_cast<std::int64_t>(foundation::graphemeCount(trimmingWhitespaceAndNewlines(value)));
  if (count > *limit) text_ = prefixGraphemes(value, static_cast<std::size_t>(*limit));
}

void ImageModeInputModel::setFocus(bool focused) {
  ZORB_ASSERT_UI_THREAD();
  if (focused == hasFocus_) return;
  const bool old = hasFocus_;
  hasFocus_ = focused;
  handleFocusChange(old, focused);
  updateSectionSubscriptions();
  changed();
}

void ImageModeInputModel::setTranscriptionStatus(ImageModeTranscriptionStatus status) {
  ZORB_ASSERT_UI_THREAD();
  if (status == transcriptionStatus) return;
  transcriptionStatus = status;
  changed();
}

void ImageModeInputModel::handleFocusChange(bool oldValue, bool newValue) {
  if (oldValue == newValue) return;
  auto& e = *services_.engine;
  if (newValue) hasHadFirstFocus = true;
  e.inputHasFocusChanged.send(newValue);
  if (newValue) {
    if (services_.hideEducation) services_.hideEducation();
    if (e.startConnectionIfNotConnected) e.startConnectionIfNotConnected();
    e.isPresentingCameraPopover.send(false);
  } else if (trimmedText().empty()) {
    videoPrompt.reset();
    videoIsSpeech = false;
  }
  showSpeakButton = !newValue;
}

// ---- Reactions ----------------------------------------------------------------

void ImageModeInputModel::handleVideoPrompt(const std::optional<VideoPromptRequest>& request) {
  ZORB_ASSERT_UI_THREAD();
  if (!request) {
    videoPrompt.reset();
    videoPromptSourceImage.reset();
    videoIsSpeech = false;
    setText("");
    setFocus(false);
    updateSectionSubscriptions();
    changed();
    return;
  }
  videoPrompt = request->prompt;
  videoPromptSourceImage = request->image;
  videoIsSpeech = request->isSpeech;
  setText(request->image.originalPrompt ? trimmingWhitespaceAndNewlines(*request->image.originalPrompt) : "");
  updateSectionSubscriptions();
  setFocus(true);
  changed();
}

void ImageModeInputModel::updateAllowImageEditSend(const std::string& assetID) {
  ZORB_ASSERT_UI_THREAD();
  std::optional<LumoraImageEditConversation> conversation;
  if (services_.engine->imageEditConversation) conversation = services_.engine->imageEditConversation(assetID);
  if (conversation && !conversation->messages.empty()) {
    allowImageEditSend = conversation->messages.back().isFinished;
  } else {
    allowImageEditSend = true;
  }
}

void ImageModeInputModel::handleLeftbarShownPercent(double percent) {
  ZORB_ASSERT_UI_THREAD();
  if (hasFocus_ && percent < 0.66) setFocus(false);
  if (percent > 0) services_.engine->isPresentingCameraPopover.send(false);
}

void ImageModeInputModel::handleSidebarLayout(appui::SidebarLayout layout) {
  ZORB_ASSERT_UI_THREAD();
  auto* settings = services_.settings;
  const bool onImagePage = layout == appui::SidebarLayout::lumora;
  if (onImagePage && settings) {
    settings->set(chat::settings::lumoraOpenedFeedCount, settings->get(chat::settings::lumoraOpenedFeedCount) + 1);
  }
  auto* config = services_.configuration;
  if (!config) return;
  auto speakGate = config->ios_lumora_should_show_speak_tip.value();
  auto speakAfter = config->ios_lumora_should_show_speak_tip_after_feed_opened_n_times.value();
  auto uploadGate = config->ios_lumora_should_show_upload_tip.value();
  auto uploadAfter = config->ios_lumora_should_show_upload_tip_after_feed_opened_n_times.value();
  if (!speakGate || !speakAfter || !uploadGate || !uploadAfter) return;
  if (auto popover = config->ios_lumora_enable_camera_popover.value()) isCameraPopoverEnabled = *popover;
  if (!settings || !onImagePage) {
    changed();
    return;
  }
  const std::int64_t opened = settings->get(chat::settings::lumoraOpenedFeedCount);
  if (*speakGate && opened >= *speakAfter && !settings->get(chat::settings::lumoraHasShownSpeakTip)) {
    settings->set(chat::settings::lumoraHasShownSpeakTip, true);
    showSpeakTip = true;
    changed();
    return;
  }
  if (*uploadGate && opened >= *uploadAfter && !settings->get(chat::settings::lumoraHasShownUploadTip)) {
    settings->set(chat::settings::lumoraHasShownUploadTip, true);
    showUploadTip = true;
  }
  changed();
}

// ---- Transcript ---------------------------------------------------------------

void ImageModeInputModel::afterTranscriptDuration(std::function<void(ImageModeInputModel&)> check) {
  if (!services_.loop) return;
  std::weak_ptr<ImageModeInputModel*> weak = self_;
  services_.loop->asyncAfter(
      std::chrono::duration_cast<runtime::MainLoop::Duration>(std::chrono::duration<double>(kShowTranscriptDuration)),
      [weak, check = std::move(check)] {
        if (auto self = weak.lock()) check(**self);
      });
}

void ImageModeInputModel::receivedUtterance(const std::string& text, const std::string& requestID) {
  ZORB_ASSERT_UI_THREAD();
  utterance = ImageModeUtterance{requestID, text, std::nullopt};
  changed();
}

void ImageModeInputModel::rejectedUtterance(const std::string& requestID) {
  ZORB_ASSERT_UI_THREAD();
  afterTranscriptDuration([requestID](ImageModeInputModel& m) {
    if (m.utterance && m.utterance->requestID == requestID && !m.utterance->confirmation) {
      m.utterance.reset();
      m.changed();
    }
  });
}

void ImageModeInputModel::acceptedConfirmation(const std::string& confirmation, const std::string& requestID) {
  ZORB_ASSERT_UI_THREAD();
  if (utterance) utterance->confirmation = confirmation;
  latestRequestID = requestID;
  changed();
  afterTranscriptDuration([requestID](ImageModeInputModel& m) {
    if (m.utterance && m.utterance->requestID == requestID) {
      m.utterance->utterance.reset();
      m.changed();
    }
  });
}

void ImageModeInputModel::removeUtterance() {
  ZORB_ASSERT_UI_THREAD();
  latestRequestID.reset();
  utterance.reset();
  changed();
}

void ImageModeInputModel::editConfirmedPrompt() {
  ZORB_ASSERT_UI_THREAD();
  auto& e = *services_.engine;
  std::optional<LumoraPrompt> last = e.lastPrompt ? e.lastPrompt() : std::nullopt;
  if (!last) return;
  setText(last->prompt);
  setFocus(true);
  utterance.reset();
  changed();
  e.forceStopSpeaking.send({});
}

void ImageModeInputModel::undoLastPrompt() {
  ZORB_ASSERT_UI_THREAD();
  if (!latestRequestID) return;
  const std::string requestID = *latestRequestID;
  latestRequestID.reset();
  services_.engine->deleteRequestIDSection.send(requestID);
  utterance.reset();
  changed();
}

// ---- Actions ------------------------------------------------------------------

void ImageModeInputModel::speakTipTapped() {
  ZORB_ASSERT_UI_THREAD();
  showSpeakTip = false;
  changed();
  services_.engine->forceStartSpeaking.send({});
}

void ImageModeInputModel::speakButtonUnmuted() {
  ZORB_ASSERT_UI_THREAD();
  if (!showSpeakTip) return;
  showSpeakTip = false;
  changed();
}

void ImageModeInputModel::cameraButtonTapped() {
  ZORB_ASSERT_UI_THREAD();
  showUploadTip = false;
  changed();
  auto& e = *services_.engine;
  if (isCameraPopoverEnabled) {
    const bool shown = !e.isPresentingCameraPopover.value();
    event("image_feed_camera_popover_toggled", {{"shown", shown}});
    e.isPresentingCameraPopover.send(shown);
  } else {
    e.showUploadImageGallery.send({});
  }
}

void ImageModeInputModel::clearVideoPrompt() {
  ZORB_ASSERT_UI_THREAD();
  setText("");
  videoPrompt.reset();
  videoIsSpeech = false;
  updateSectionSubscriptions();
  changed();
}

void ImageModeInputModel::submitIfAllowed() {
  ZORB_ASSERT_UI_THREAD();
  if (sendEnabled()) submitPrompt();
}

bool ImageModeInputModel::submitVideoPrompt(const std::string& text) {
  if (!videoPrompt || !videoPromptSourceImage || !videoPromptSourceImage->imageURL) return false;
  auto& e = *services_.engine;
  const LumoraImage source = *videoPromptSourceImage;
  const std::string imageURL = *source.imageURL;
  // Cancels the earlier video conversation of this image once this
  // submission has returned.
  if (services_.loop) {
    std::weak_ptr<ImageModeInputModel*> weak = self_;
    services_.loop->async([weak, imageURL] {
      auto self = weak.lock();
      if (!self) return;
      ImageModeInputModel& m = **self;
      auto& engine = *m.services_.engine;
      auto map = engine.imageURLToVideoGenConversationID ? engine.imageURLToVideoGenConversationID()
                                                         : std::map<std::string, std::string>{};
      auto it = map.find(imageURL);
      if (it == map.end()) return;
      m.log("Canceling existing video generation conversation from input: " + it->second);
      if (m.services_.cancelInflightMessage) {
        runtime::spawnDetached(*m.services_.loop, m.services_.cancelInflightMessage(it->second));
      }
    });
  }
  const std::string promptText = videoIsSpeech ? std::string() : text;
  const std::optional<std::string> speech = videoIsSpeech ? std::optional<std::string>(text) : std::nullopt;
  log("Starting video generation from input - prompt: " + promptText + ", speech: " + speech.value_or("none"));
  // The analytics events carry no text the user wrote.
  event("image_feed_animate_with_text_submitted", foundation::Json::object());
  if (services_.loop && services_.videoProgressUpdated) {
    const std::string key = source.assetId.value_or(imageURL);
    std::optional<std::string> postID;
    if (source.associatedPost) postID = *source.associatedPostID();
    auto progress = services_.videoProgressUpdated;
    services_.loop->async([progress, key, postID] { progress(key, postID, 0.5); });
  }
  if (e.saveImage) e.saveImage(source, false);
  e.setLightboxLiked.send({imageURL, true});
  event("lumora_video_gen_start", {{"mode", speech ? "speech" : "custom"},
                                   {"image_url", imageURL},
                                   {"websocket_connected", connection == ImageGenerationConnectionState::connected}});
  if (e.makeVideo) e.makeVideo(source, promptText, std::string("normal"), "video_prompt", speech);
  return true;
}

void ImageModeInputModel::submitImageEdit(const std::string& text) {
  const std::string assetID = *currentLightboxDisplayedImage->assetId;
  std::weak_ptr<ImageInputEngine> weak = services_.engine;
  auto edit = [weak, assetID, text] {
    if (auto engine = weak.lock(); engine && engine->editUploadedImage) engine->editUploadedImage(assetID, text);
  };
  if (services_.loop) {
    services_.loop->async(std::move(edit));
  } else {
    edit();
  }
}

void ImageModeInputModel::submitPrompt() {
  ZORB_ASSERT_UI_THREAD();
  const std::string typed = text_;
  if (!submitVideoPrompt(typed)) {
    if (isEditingUploadedImage()) {
      const auto& assetID = currentLightboxDisplayedImage->assetId;
      if (!assetID || assetID->empty()) {
        // Nothing can be sent before the upload has an asset id: the text
        // and the focus stay for a later try.
        services_.engine->showErrorMessage.send(LumoraToastMessage{.message = kUploadNotFinished});
        return;
      }
      submitImageEdit(typed);
    } else if (services_.engine->sendTextPrompt) {
      const std::string requestID =
          services_.makeRequestID ? services_.makeRequestID() : foundation::Uuid::random().uuidString();
      services_.engine->sendTextPrompt(typed, requestID);
    }
  }
  isEditing = false;
  setText("");
  prompt.reset();
  setFocus(false);
  videoPrompt.reset();
  videoIsSpeech = false;
  updateSectionSubscriptions();
  changed();
}

}  // namespace zorb::imagegen
