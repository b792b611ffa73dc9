#include "app/imagegen/viewer/lightbox_test_fixture.h"

#include <algorithm>

namespace zorb::imagegen {

void Presenter::lightboxDidLike(const LumoraImage& item, bool isVideo) {
  events.push_back("like " + item.imageURL.value_or("-") + (isVideo ? " video" : ""));
}
void Presenter::lightboxDidUnlike(const LumoraImage& item) { events.push_back("unlike " + item.imageURL.value_or("-")); }
void Presenter::lightboxWillClose() { events.push_back("will close"); }
void Presenter::lightboxDidClose(LumoraLightboxViewController&) { events.push_back("did close"); }

LumoraImage picture(const std::string& url) {
  LumoraImage item;
  item.stableID = "s1";
  item.gridIndex = 0;
  item.progress = 100;
  item.imageURL = url;
  item.aspectRatio = 1;
  item.prompt.prompt = "a fox in the snow";
  return item;
}

LightboxTest::LightboxTest() = default;
LightboxTest::~LightboxTest() = default;

LightboxServices LightboxTest::services() {
  LightboxServices s;
  s.loop = &loop_;
  s.timeline = &timeline_;
  s.checkGate = [this](std::string_view g) { return gates_.count(std::string(g)) > 0; };
  s.media.loadImage = [this](const LumoraImage& item, std::function<void(std::optional<ui::Image>)> done) {
    pictureRequests_.push_back({item, std::move(done)});
  };
  s.media.loadVideo = [this](const std::string& url, const std::optional<std::string>&,
                             std::function<void(std::optional<std::string>)> done) {
    videoRequests_.push_back(url);
    done(std::nullopt);
  };
  s.media.loadAudio = [this](const LumoraImage& item, std::function<void(std::vector<std::string>)> done) {
    audioRequests_.push_back(item.audioRemoteURLs);
    done(audioFiles_);
  };
  s.generation.makeVideo = [this](const LumoraImage& item, const std::optional<std::string>& mode,
                                  const std::string& source) {
    videos_.push_back(item.imageURL.value_or("-") + " " + mode.value_or("-") + " " + source);
  };
  s.generation.upload = [this](std::string jpeg) { return answer(std::move(jpeg)); };
  s.generation.assetsServer = [] { return std::string("https://assets.zorb.dev/"); };
  s.generation.uploadAssetsServer = [] { return std::string("https://uploads.zorb.dev/"); };
  s.generation.isConnected = [] { return true; };
  s.generation.imageURLToGeneratedAudioURLs = [this]() -> std::map<std::string, std::vector<std::string>>& {
    return audioCache_;
  };
  s.generation.photoAssetIDToLumoraImage = [this]() -> std::map<std::string, LumoraImage>& { return uploaded_; };
  s.screens.publishDisplayedImage = [this](const std::optional<LumoraImage>& item) { displayed_.push_back(item); };
  s.screens.showErrorMessage = [this](const LumoraToastMessage& toast) { toasts_.push_back(toast.message); };
  s.logs.record = [this](const std::string& name, const AnalyticsProperties& properties) {
    recorded_.push_back({name, properties});
  };
  s.logs.print = [this](std::string_view line) { printed_.emplace_back(line); };
  s.logs.log = [this](std::string_view line, bool) { logged_.emplace_back(line); };
  // The engine's prompt state and the screens' signals, as calls.
  s.prompts.lastPrompt = [this] { return lastPrompt_; };
  s.prompts.setLastPrompt = [this](const std::optional<LumoraPrompt>& p) {
    lastPrompt_ = p;
    calls_.push_back("lastPrompt " + (p ? p->prompt : std::string("none")));
  };
  s.prompts.sendSettingsUpdate = [this] { calls_.push_back("settings"); };
  s.prompts.requestImages = [this](const LumoraPrompt& p) { calls_.push_back("request " + p.prompt); };
  s.prompts.loadMoreImages = [this](const LumoraPrompt& p) { calls_.push_back("more " + p.prompt); };
  s.prompts.isLoading = [this] { return loading_; };
  s.prompts.setLoading = [this](bool l) {
    loading_ = l;
    calls_.push_back(std::string("loading ") + (l ? "on" : "off"));
  };
  s.prompts.requestIDToPrompt = [this] { return requestIDToPrompt_; };
  s.prompts.discardPromptRequest = [this](const std::string& id) { calls_.push_back("discard " + id); };
  s.prompts.isEditingPrompt = [this] { return editing_; };
  s.prompts.setEditingPrompt = [this](bool e) {
    editing_ = e;
    calls_.push_back(std::string("editing ") + (e ? "on" : "off"));
  };
  s.prompts.forceStopEditing = [this] { calls_.push_back("force stop editing"); };
  s.prompts.removeEditMode = [this] { calls_.push_back("remove edit mode"); };
  s.screens.setInputFocused = [this](bool f) { calls_.push_back(std::string("input focus ") + (f ? "on" : "off")); };
  s.screens.showVideoPrompt = [this](const std::optional<LightboxVideoPrompt>& r) {
    calls_.push_back(r ? "video prompt " + std::get<0>(*r).prompt : "video prompt none");
    if (r) videoPrompts_.push_back(*r);
  };
  s.screens.dismissToFeed = [this] { calls_.push_back("dismiss to feed"); };
  s.screens.showInputView = [this](bool v) { calls_.push_back(std::string("input view ") + (v ? "on" : "off")); };
  s.screens.setPresentingModal = [this](bool v) {
    calls_.push_back(std::string("presenting modal ") + (v ? "on" : "off"));
  };
  s.favorites.refreshSavedPosts = [this] { calls_.push_back("refresh saved posts"); };
  s.imageEdit.imageEditConversation = [this](const std::string& id) -> std::optional<LumoraImageEditConversation> {
    auto found = conversations_.find(id);
    if (found == conversations_.end()) return std::nullopt;
    return found->second;
  };
  s.favorites.savedPosts = [this] { return savedPosts_; };
  s.favorites.saveImage = [this](const LumoraImage& item, bool isVideo) {
    calls_.push_back("save " + item.imageURL.value_or("-") + (isVideo ? " video" : ""));
  };
  s.favorites.unsaveImage = [this](const LumoraImage& item) {
    calls_.push_back("unsave " + item.imageURL.value_or("-"));
  };
  return s;
}

runtime::Task<LumoraImageUpload::Outcome> LightboxTest::answer(std::string jpeg) {
  uploads_.push_back(jpeg);
  if (uploadFails_) {
    LumoraImageUpload::Failure failure;
    failure.description = uploadError_;
    co_return LumoraImageUpload::Outcome(failure);
  }
  co_return LumoraImageUpload::Outcome(
      LumoraImageUpload::UploadedFile{.fileMetadataID = "file-9", .fileURI = "u/9/photo.jpg"});
}

std::shared_ptr<LumoraLightboxViewController> LightboxTest::open(LumoraImage item, bool hasParent,
                                                                 DisplayLayout layout, ui::Size screen) {
  window_ = ui::Window::make(screen, {47, 0, 34, 0}, timeline_);
  auto lightbox = LumoraLightboxViewController::make(services(), std::move(item), false, hasParent);
  lightbox->displayLayout = layout;
  lightbox->delegate = presenter_;
  window_->setRootViewController(lightbox);
  window_->layoutIfNeeded();
  loop_.runUntilIdle();
  return lightbox;
}

void LightboxTest::deliverPicture(std::size_t index, ui::Size size) {
  pictureRequests_.at(index).second(ui::Image::fromPixels(ui::PixelBuffer(static_cast<int>(size.width), static_cast<int>(size.height))));
}

const AnalyticsProperties* LightboxTest::event(const std::string& name) const {
  for (const auto& [n, p] : recorded_) {
    if (n == name) return &p;
  }
  return nullptr;
}

// The first view under `root` (the window by default) with the id.
ui::View* LightboxTest::findId(const std::string& id, ui::View* root) const {
  if (!root) root = window_.get();
  if (root->accessibilityIdentifier() == id) return root;
  for (const auto& child : root->subviews()) {
    if (auto* found = findId(id, child.get())) return found;
  }
  return nullptr;
}

// A finger down and up at the middle of `view`.
void LightboxTest::tapView(ui::View& view) {
  window_->layoutIfNeeded();
  const ui::Rect f = view.convert(view.bounds(), nullptr);
  window_->touchDown(1, {f.midX(), f.midY()});
  window_->touchUp(1, {f.midX(), f.midY()});
  window_->layoutIfNeeded();
}

bool LightboxTest::has(const std::string& call) const { return std::find(calls_.begin(), calls_.end(), call) != calls_.end(); }

}  // namespace zorb::imagegen
