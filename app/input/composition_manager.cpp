#include "app/input/composition_manager.h"

#include <algorithm>

#include "app/models/text_utils.h"
#include "platform/foundation/unicode_text.h"
#include "platform/ui/views/ui_thread.h"
#include "zorb_api/chat.pb.h"

namespace zorb::input {

std::shared_ptr<CompositionManager> CompositionManager::create(Dependencies dependencies) {
  auto keyboard = std::move(dependencies.keyboardPresented);
  std::shared_ptr<CompositionManager> manager(new CompositionManager(std::move(dependencies)));
  manager->subscribe(std::move(keyboard));
  return manager;
}

CompositionManager::CompositionManager(Dependencies dependencies)
    : textField_(dependencies.clock, typingTime_), assets_(std::move(dependencies.assets)) {}

void CompositionManager::subscribe(std::optional<runtime::Publisher<bool>> keyboardPresented) {
  std::weak_ptr<CompositionManager> weak = weak_from_this();
  // 1. The text view's text is the composition's text.
  textField_.currentText.dropFirst()
      .sink([weak](const std::string& text) {
        auto self = weak.lock();
        if (!self || self->composition_.text == text) return;
        self->takeFieldText(text);
      })
      .store(cancellables_);
  // 2. The composer is focused while its own keyboard is presented.
  if (keyboardPresented) {
    keyboardPresented->sink([weak](const bool& presented) {
      if (auto self = weak.lock()) self->setFocused(presented);
    }).store(cancellables_);
  }
  // 3. A failed asset marks its attachment.
  if (assets_) {
    assets_->assets()
        .sink([weak](const std::vector<models::Asset>& assets) {
          if (auto self = weak.lock()) self->markFailedAssets(assets);
        })
        .store(cancellables_);
  }
}

namespace {

std::size_t codePointCount(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char byte : text) n += (byte & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

}  // namespace

bool CompositionManager::exceedsMaxInputLength(std::string_view text) {
  if (text.size() <= kMaxInputLength) return false;
  if (codePointCount(text) <= kMaxInputLength) return false;
  return foundation::graphemeCount(text) > kMaxInputLength;
}

bool CompositionManager::textExceedsMaxInputLength() const {
  const std::string& text = composition_.text;
  if (text.size() <= kMaxInputLength) return false;
  if (!codePoints_) codePoints_ = codePointCount(text);
  if (*codePoints_ <= kMaxInputLength) return false;
  return foundation::graphemeCount(text) > kMaxInputLength;
}

void CompositionManager::takeFieldText(const std::string& text) {
  std::string& current = composition_.text;
  std::optional<std::size_t> codePoints = codePoints_;
  if (text.size() > current.size() && text.starts_with(current)) {
    const std::string_view added = std::string_view(text).substr(current.size());
    if (codePoints) *codePoints += codePointCount(added);
    current.append(added);
  } else if (text.size() < current.size() && current.starts_with(text)) {
    if (codePoints) *codePoints -= codePointCount(std::string_view(current).substr(text.size()));
    current.resize(text.size());
  } else {
    current = text;
    codePoints.reset();
  }
  codePoints_ = codePoints;
  objectWillChange();
}

void CompositionManager::setComposition(models::Composition composition) {
  ZORB_ASSERT_UI_THREAD();
  composition_ = std::move(composition);
  codePoints_.reset();
  objectWillChange();
}

void CompositionManager::setFocused(bool focused) {
  ZORB_ASSERT_UI_THREAD();
  if (isFocused_.value() == focused) return;
  isFocused_.send(focused);
  objectWillChange();
}

void CompositionManager::markFailedAssets(const std::vector<models::Asset>& assets) {
  models::Composition next = composition_;
  bool changed = false;
  for (const auto& asset : assets) {
    auto it = std::find_if(next.attachments.begin(), next.attachments.end(),
                           [&](const models::MessageAttachment& a) { return a.localID == asset.localID; });
    if (it == next.attachments.end()) continue;
    if (asset.error && !it->hasError) {
      it->hasError = true;
      changed = true;
    }
  }
  // An unchanged error list writes nothing, so observers see no change.
  if (changed) setComposition(std::move(next));
}

void CompositionManager::trimCompositionText() {
  ZORB_ASSERT_UI_THREAD();
  changeComposition([](models::Composition& c) { c.text = models::trimmedWhitespaceAndNewlines(c.text); });
  textField_.updateText.send(composition_.text);
}

void CompositionManager::resetComposition() {
  ZORB_ASSERT_UI_THREAD();
  changeComposition([](models::Composition& c) { c.reset(); });
  textField_.updateText.send(std::string());
  typeaheads_.send(std::nullopt);
}

void CompositionManager::addAttachment(const std::string& localID, std::optional<std::string> remoteKey,
                                       std::shared_ptr<const models::PlatformImage> image) {
  ZORB_ASSERT_UI_THREAD();
  auto attachment = models::MessageAttachment::pickedImage(localID, std::move(remoteKey), std::move(image));
  changeComposition([&](models::Composition& c) {
    c.attachments = {attachment};
    c.properties.isEditingImage = true;
  });
  if (assets_) assets_->addAttachments({attachment});
  textField_.becomeFirstResponder.send(true);
}

void CompositionManager::setPhotosPickerSelection(const std::vector<models::PhotosPickerItem>& items) {
  ZORB_ASSERT_UI_THREAD();
  std::vector<models::MessageAttachment> attachments = composition_.attachments;
  for (const auto& item : items) {
    if (item.itemIdentifier.empty()) continue;
    const bool attached = std::any_of(attachments.begin(), attachments.end(), [&](const models::MessageAttachment& a) {
      return a.localID == item.itemIdentifier;
    });
    if (attached) continue;
    models::MessageAttachment a;
    a.localID = item.itemIdentifier;
    a.mimeType = models::FileMimeType(models::FileMimeType::Kind::image_jpg);
    a.source = models::MessageAttachmentSource::photosPickerItem(item);
    attachments.push_back(std::move(a));
  }
  std::erase_if(attachments, [&](const models::MessageAttachment& a) {
    const auto* picked = a.source ? a.source->pickerItem() : nullptr;
    if (!picked) return false;
    return std::none_of(items.begin(), items.end(), [&](const models::PhotosPickerItem& item) {
      return !item.itemIdentifier.empty() && item.itemIdentifier == picked->itemIdentifier;
    });
  });
  changeComposition([&](models::Composition& c) { c.attachments = attachments; });
  if (assets_) assets_->addAttachments(attachments);
}

bool CompositionManager::imageGenRequested() const {
  const auto& overrides = composition_.properties.toolOverrides;
  return overrides->has_image_gen() && overrides->image_gen();
}

void CompositionManager::dismissModeBanner() {
  ZORB_ASSERT_UI_THREAD();
  if (composition_.properties.isEditingImage) {
    changeComposition([](models::Composition& c) { c.properties.isEditingImage = false; });
  }
  if (composition_.properties.isEditing) {
    editingMessageLocalID_.send(std::nullopt);
    changeComposition([](models::Composition& c) { c.text.clear(); });
    textField_.updateText.send(std::string());
    changeComposition([](models::Composition& c) { c.properties.isEditing = false; });
  } else {
    changeComposition([](models::Composition& c) { c.properties.toolOverrides = models::ToolOverrides(); });
  }
}

}  // namespace zorb::input
