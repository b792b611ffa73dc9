#include "app/imagegen/viewer/lightbox_navigation.h"

#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/declarative/system_version.h"

namespace zorb::imagegen {

LightboxNavigation::LightboxNavigation(LumoraLightboxViewController& lightbox) : lightbox_(lightbox) {}

std::shared_ptr<LightboxNavigation> LightboxNavigation::shared() {
  return std::shared_ptr<LightboxNavigation>(lightbox_.strongSelf(), this);
}

std::shared_ptr<LumoraLightboxViewController> LightboxNavigation::makeChild(const LumoraImage& item, bool hasParent) {
  const LightboxServices& services = lightbox_.services_;
  auto child = LumoraLightboxViewController::make(services, item, lightbox_.actions_.isImageSaved(item), hasParent);
  const bool fullScreen = services.checkGate && services.checkGate(LightboxMetrics::kModalPresentationGate);
  child->modalPresentationStyle =
      fullScreen ? ui::ModalPresentationStyle::fullScreen : ui::ModalPresentationStyle::overFullScreen;
  child->delegate = shared();
  return child;
}

std::shared_ptr<LumoraLightboxViewController> LightboxNavigation::openNestedLightbox(const LumoraImage& item) {
  const LightboxServices& services = lightbox_.services_;
  if (services.prompts.isEditingPrompt && services.prompts.isEditingPrompt()) {
    // A tap while a prompt is edited only ends the editing.
    if (services.prompts.forceStopEditing) services.prompts.forceStopEditing();
    if (services.prompts.setEditingPrompt) services.prompts.setEditingPrompt(false);
    return nullptr;
  }
  if (item.isModerated) {
    LumoraToastMessage toast;
    toast.message = "Image is moderated";
    toast.moderatedPrompt = item.prompt.prompt;
    if (services.screens.showErrorMessage) services.screens.showErrorMessage(toast);
    return nullptr;
  }
  if (item.progress <= LightboxMetrics::kOpenProgress || lightbox_.presentedViewController()) return nullptr;
  if (services.screens.setInputFocused) services.screens.setInputFocused(false);
  lightbox_.playback_.applyToAllPlayers(false);
  if (services.generation.startConnectionIfNotConnected) services.generation.startConnectionIfNotConnected();
  auto nested = makeChild(item, /*hasParent=*/true);
  if (ui::SystemVersion::current().isAtLeast(18)) {
    // The transition holds this lightbox for its own life.
    auto self = lightbox_.strongSelf();
    nested->preferredTransition = {ui::ViewController::PreferredTransition::Kind::zoom,
                                   [self, item] { return self->prompts().tileViewForImage(item); }};
  }
  AnalyticsProperties properties{{"source", "rabbithole"}};
  for (auto& [key, value] : item.analyticsProperties()) properties.try_emplace(key, value);
  if (services.logs.record) services.logs.record("image_feed_image_selected", properties);
  if (services.screens.publishDisplayedImage) services.screens.publishDisplayedImage(item);
  auto setLoading = services.prompts.setLoading;
  lightbox_.present(nested, true, [setLoading] {
    if (setLoading) setLoading(false);
  });
  return nested;
}

std::string LightboxNavigation::resolveGeneratedImageURL(const std::string& text) const {
  const auto scheme = text.find("://");
  if (scheme != std::string::npos && scheme > 0 && scheme + 3 < text.size() && text[scheme + 3] != '/') return text;
  return lightbox_.assetURL(text);
}

std::optional<std::string> LightboxNavigation::openGeneratedImage(const models::GeneratedImage& generated,
                                                                  std::optional<ui::Image> picture,
                                                                  double aspectRatio) {
  if (!generated.url) return std::string("No URL");
  const std::string url = resolveGeneratedImageURL(*generated.url);
  const std::string id = generated.id;
  const LightboxServices& services = lightbox_.services_;
  auto& cache = services.generation.photoAssetIDToLumoraImage;
  if (cache && cache().count(id)) {
    // A second tap opens the item built the first time; this branch holds
    // the lightbox until it ran.
    auto self = lightbox_.strongSelf();
    services.loop->async([self, id, picture] {
      const LightboxServices& services = self->services_;
      const auto& table = services.generation.photoAssetIDToLumoraImage();
      auto found = table.find(id);
      if (found == table.end()) return;
      const LumoraImage item = found->second;
      self->print("Presenting from cache: " + item.imageURL.value_or("nil"));
      auto opened = self->navigation().presentLightbox(item);
      if (services.screens.publishDisplayedImage) services.screens.publishDisplayedImage(item);
      if (picture && opened) opened->picture().imageScrollViewController()->setImage(*picture);
    });
    return std::nullopt;
  }
  LumoraImage item;
  item.stableID = id;
  // A real grid place: the picture loader answers nothing for -1.
  item.sectionId = 0;
  item.gridIndex = 0;
  item.order = 0;
  item.progress = 100;
  item.prompt.localID = foundation::Uuid::random().uuidString();
  item.aspectRatio = aspectRatio;
  item.imageURL = url;
  item.assetId = id;
  item.overrideIsUserUploaded = true;
  std::weak_ptr<LumoraLightboxViewController> weak = lightbox_.weakSelf();
  services.loop->async([weak, id, item, picture] {
    auto self = weak.lock();
    if (!self) return;
    const LightboxServices& services = self->services_;
    self->playback().pauseAllPlayers();
    if (self->presentedViewController()) return;
    self->print("OPENING LIGHTBOX, sending: Optional(\"" + *item.imageURL + "\")");
    auto opened = self->navigation().presentLightbox(item);
    if (services.screens.publishDisplayedImage) services.screens.publishDisplayedImage(item);
    if (picture && opened) opened->picture().imageScrollViewController()->setImage(*picture);
    if (services.generation.photoAssetIDToLumoraImage) services.generation.photoAssetIDToLumoraImage()[id] = item;
  });
  return std::nullopt;
}

std::shared_ptr<LumoraLightboxViewController> LightboxNavigation::presentLightbox(const LumoraImage& item) {
  const LightboxServices& services = lightbox_.services_;
  if (!services.screens.mainViewModelExists || !services.screens.mainViewModelExists()) return nullptr;
  if (services.screens.setInputFocused) services.screens.setInputFocused(false);
  lightbox_.playback_.pauseAllPlayers();
  auto opened = makeChild(item, /*hasParent=*/false);
  if (item.isUserUploaded()) opened->displayLayout = DisplayLayout::fullScreenWithInputBarSpace;
  if (ui::SystemVersion::current().isAtLeast(18)) {
    std::weak_ptr<LumoraLightboxViewController> weak = lightbox_.weakSelf();
    opened->preferredTransition = {ui::ViewController::PreferredTransition::Kind::zoom,
                                   [weak, item]() -> std::shared_ptr<ui::View> {
                                     auto self = weak.lock();
                                     return self ? self->prompts().tileViewForImage(item) : ui::View::make();
                                   }};
  }
  if (services.screens.showUploadImageButton) services.screens.showUploadImageButton(false);
  if (services.screens.disableHorizontalPaging) services.screens.disableHorizontalPaging(true);
  if (services.screens.showNavigationBar) services.screens.showNavigationBar(false);
  AnalyticsProperties properties{{"source", "lightbox"}, {"is_generated_image", "true"}};
  for (auto& [key, value] : item.analyticsProperties()) properties.try_emplace(key, value);
  if (services.logs.record) services.logs.record("image_feed_image_selected", properties);
  auto setLoading = services.prompts.setLoading;
  lightbox_.present(opened, true, [setLoading] {
    if (setLoading) setLoading(false);
  });
  return opened;
}

void LightboxNavigation::openLibrary() {
  if (auto* stacked = dynamic_cast<LumoraStackViewController*>(lightbox_.presentedViewController())) {
    stacked->openLibrary();
    return;
  }
  const LightboxServices& services = lightbox_.services_;
  lightbox_.record("image_feed_gallery_opened", {});
  lightbox_.playback_.applyToAllPlayers(false);
  if (!services.screens.makeLibrary) return;
  std::weak_ptr<LumoraLibraryViewControllerDelegate> weak = shared();
  auto library = services.screens.makeLibrary(weak);
  if (!library) return;
  const bool fullScreen = services.checkGate && services.checkGate(LightboxMetrics::kModalPresentationGate);
  library->modalPresentationStyle =
      fullScreen ? ui::ModalPresentationStyle::fullScreen : ui::ModalPresentationStyle::overFullScreen;
  if (ui::SystemVersion::current().isAtLeast(18)) {
    library->preferredTransition = {ui::ViewController::PreferredTransition::Kind::zoom,
                                    [source = lightbox_.views_.librarySourceView] { return source; }};
  }
  auto setLoading = services.prompts.setLoading;
  lightbox_.present(library, true, [setLoading] {
    if (setLoading) setLoading(false);
  });
}

// ---- Back and close ----

void LightboxNavigation::tappedBack() {
  const LightboxPromptServices& prompts = lightbox_.services_.prompts;
  if (prompts.removeEditMode) prompts.removeEditMode();
  if (prompts.setEditingPrompt) prompts.setEditingPrompt(false);
  lightbox_.playback_.videoViewModel()->isPlayingControl.send(false);
  if (auto d = lightbox_.delegate.lock()) d->lightboxWillClose();
  lightbox_.dismiss(true);
}

void LightboxNavigation::tappedDismiss() {
  const LightboxServices& services = lightbox_.services_;
  if (services.prompts.removeEditMode) services.prompts.removeEditMode();
  if (services.prompts.setEditingPrompt) services.prompts.setEditingPrompt(false);
  lightbox_.playback_.videoViewModel()->isPlayingControl.send(false);
  // The feed dismisses everything it presented.
  if (services.screens.dismissToFeed) services.screens.dismissToFeed();
}

void LightboxNavigation::restoreAsCurrentLightbox() {
  const LightboxPromptServices& prompts = lightbox_.services_.prompts;
  const auto& sections = lightbox_.prompts_.sections();
  if (prompts.setLastPrompt) {
    prompts.setLastPrompt(sections.empty() ? std::nullopt : std::optional<LumoraPrompt>(sections.back()->prompt));
  }
  if (prompts.sendSettingsUpdate) prompts.sendSettingsUpdate();
  if (prompts.setLoading) prompts.setLoading(false);
}

// ---- The lightboxes and the library this one presents ----

void LightboxNavigation::lightboxDidLike(const LumoraImage& item, bool isVideo) {
  const auto& save = lightbox_.services_.favorites.saveImage;
  if (save) save(item, isVideo);
}

void LightboxNavigation::lightboxDidUnlike(const LumoraImage& item) {
  const auto& unsave = lightbox_.services_.favorites.unsaveImage;
  if (unsave) unsave(item);
}

void LightboxNavigation::lightboxWillClose() {
  restoreAsCurrentLightbox();
  const auto& publish = lightbox_.services_.screens.publishDisplayedImage;
  if (publish) publish(lightbox_.image_);
}

void LightboxNavigation::lightboxDidClose(LumoraLightboxViewController&) {
  const LightboxServices& services = lightbox_.services_;
  restoreAsCurrentLightbox();
  if (services.prompts.setEditingPrompt) services.prompts.setEditingPrompt(false);
  if (services.screens.publishDisplayedImage) services.screens.publishDisplayedImage(lightbox_.image_);
  lightbox_.playback_.applyToAllPlayers(true);
}

void LightboxNavigation::resumeAfterLibrary() {
  const LightboxServices& services = lightbox_.services_;
  if (services.screens.setPresentingModal) services.screens.setPresentingModal(false);
  lightbox_.playback_.applyToAllPlayers(true);
  if (services.screens.publishDisplayedImage) services.screens.publishDisplayedImage(lightbox_.image_);
  if (services.screens.showInputView) services.screens.showInputView(true);
}

}  // namespace zorb::imagegen
