/*
 * Keeps the composed message in step with the text field and marks attachments whose assets
 * failed. Edits typed in the field arrive through takeFieldChange, where revision numbers decide
 * between patching the text in place and copying it whole. Changes made elsewhere end in
 * compositionChanged, which notes whether the two texts still agree. Operations that alter the
 * text then send it to the field through updateText, since changing the composition alone does not
 * reach the field.
 */
#include "app/input/composition_manager.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "app/models/text_utils.h"
#include "app/models/tool_overrides.h"
#include "platform/foundation/unicode_text.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::input {

std::shared_ptr<CompositionManager> CompositionManager::create(Dependencies dependencies) {
  // Taken out first because the constructor consumes the rest of `dependencies`, and the keyboard
  // publisher is needed only by subscribe.
  auto keyboard = std::move(dependencies.keyboardPresented);
  std::shared_ptr<CompositionManager> manager(new CompositionManager(std::move(dependencies)));
  // Runs after a shared_ptr owns the object: inside the constructor weak_from_this would still be
  // empty, and no subscription would ever reach the manager.
  manager->subscribe(std::move(keyboard));
  return manager;
}

// typingTime_ is declared before textField_, so it already exists when the field is handed it and
// is destroyed after it. Keep that order in the class.
CompositionManager::CompositionManager(Dependencies dependencies)
    : textField_(dependencies.clock, typingTime_), assets_(std::move(dependencies.assets)) {}

void CompositionManager::subscribe(std::optional<runtime::Publisher<bool>> keyboardPresented) {
  std::weak_ptr<CompositionManager> weak = weak_from_this();
  // 1. The text field's text is the composition's text.
  fieldRevision_ = textField_.currentText.revision();
  // The revision and this comparison are recorded before subscribing, so takeFieldChange has a
  // starting point for the first change it receives.
  textIsField_ = composition_.text == textField_.currentText.text();
  textField_.currentText.changes()
      .sink([weak](const runtime::TextSubject::Change& change) {
        if (auto self = weak.lock()) self->takeFieldChange(change);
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

// The bytes that start a code point: all but the continuation bytes
// (10xxxxxx), counted eight at a time. Shifting a word left by one puts each
// byte's bit 6 under its bit 7, so a continuation byte keeps its high bit
// in `w & ~(w << 1)`.
std::size_t codePointCount(std::string_view text) {
  // Bit 7 of each byte. The mask also drops what the shift carries from one byte into the next.
  // For "é" (C3 A9), C3 has bit 6 set and is cleared, while A9 has it clear and is counted: 2
  // bytes less 1 continuation gives 1 code point. Byte order does not matter, as only the number
  // of bits is used.
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  std::size_t continuation = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    // memcpy reads the eight bytes whatever their alignment; a cast pointer would not be valid
    // here.
    std::memcpy(&w, text.data() + i, sizeof w);
    continuation += static_cast<std::size_t>(std::popcount(w & ~(w << 1) & kHighBits));
  }
  // The last bytes, at most seven, are tested one by one.
  for (; i < text.size(); ++i) continuation += (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80 ? 1 : 0;
  return text.size() - continuation;
}

}  // namespace

bool CompositionManager::exceedsMaxInputLength(std::string_view text) {
  if (text.size() <= kMaxInputLength) return false;
  // For example, 200000 two-byte letters are 400000 bytes, past the first test, but 200000 code
  // points, so the text is accepted here without segmentation.
  if (codePointCount(text) <= kMaxInputLength) return false;
  return foundation::graphemeCount(text) > kMaxInputLength;
}

bool CompositionManager::textExceedsMaxInputLength() const {
  const std::string& text = composition_.text;
  if (text.size() <= kMaxInputLength) return false;
  // The only place that fills the count. takeFieldChange then keeps it current, so a long text is
  // not recounted on each keystroke.
  if (!codePoints_) codePoints_ = codePointCount(text);
  if (*codePoints_ <= kMaxInputLength) return false;
  return foundation::graphemeCount(text) > kMaxInputLength;
}

void CompositionManager::takeFieldChange(const runtime::TextSubject::Change& change) {
  // Changes handed out after the field's whole text was taken are in it.
  if (change.revision <= fieldRevision_) return;
  std::string& current = composition_.text;
  const runtime::TextEdit& edit = change.edit;
  // An edit can be patched in only if the text it was made on is the one held here: same text, no
  // revision skipped, offsets within range. With revision 7 taken, change 8 is applied in place;
  // if 9 comes instead, the field's whole text is copied.
  if (textIsField_ && change.revision == fieldRevision_ + 1 && edit.fits(current)) {
    fieldRevision_ = change.revision;
    // The revision is recorded before this return, so an edit without effect still counts as taken
    // and the next one follows on directly.
    if (!edit.changes(current)) return;
    // Must come before applyTo, because the removed part is read from the old text. Replacing "é"
    // with "abc" takes away 1 and adds 3. The count stays exact for any byte range, since each
    // byte either starts a code point or does not.
    if (codePoints_) {
      *codePoints_ -= codePointCount(std::string_view(current).substr(edit.offset, edit.removed));
      *codePoints_ += codePointCount(edit.inserted);
    }
    edit.applyTo(current);
  } else {
    const runtime::TextSubject& field = textField_.currentText;
    fieldRevision_ = field.revision();
    textIsField_ = true;
    // Equal texts need no copy: the code point count remains valid and observers are not told.
    if (current == field.text()) return;
    current = field.text();
    codePoints_.reset();
  }
  objectWillChange();
}

void CompositionManager::compositionChanged() {
  codePoints_.reset();
  const runtime::TextSubject& field = textField_.currentText;
  // If the field has moved on to a revision not yet taken, the texts count as different even when
  // equal, and the next change taken copies the whole text. The revisions are compared first,
  // which can spare the string comparison.
  textIsField_ = fieldRevision_ == field.revision() && composition_.text == field.text();
  objectWillChange();
}

void CompositionManager::setComposition(models::Composition composition) {
  ZORB_ASSERT_UI_THREAD();
  composition_ = std::move(composition);
  compositionChanged();
}

void CompositionManager::setFocused(bool focused) {
  ZORB_ASSERT_UI_THREAD();
  // Repeated values stop here. As focus starts out true, a first report of true announces nothing.
  if (isFocused_.value() == focused) return;
  isFocused_.send(focused);
  objectWillChange();
}

// Works on a copy, so the live composition changes at most once per call, however many assets
// failed. The mark is only ever set here: an asset that later arrives without an error does not
// clear it. Assets without a matching attachment are skipped.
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
  // Sent after the composition is updated, so the field receives the trimmed text: "  hi \n"
  // becomes "hi" in both.
  textField_.updateText.send(composition_.text);
}

// Leaves the id of a message being edited alone; whoever ends the edit clears it, as
// dismissModeBanner does.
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
  // The store is told after the composition holds the attachment, because markFailedAssets looks
  // attachments up there and would skip a failure reported earlier.
  if (assets_) assets_->addAttachments({attachment});
  textField_.becomeFirstResponder.send(true);
}

// Adds first, then removes, on a copy that is written back as one update. With picked items A and
// B attached and a selection of B, C, C, the result is B, C.
void CompositionManager::setPhotosPickerSelection(const std::vector<models::PhotosPickerItem>& items) {
  ZORB_ASSERT_UI_THREAD();
  std::vector<models::MessageAttachment> attachments = composition_.attachments;
  for (const auto& item : items) {
    if (item.itemIdentifier.empty()) continue;
    const bool attached = std::any_of(attachments.begin(), attachments.end(), [&](const models::MessageAttachment& a) {
      return a.localID == item.itemIdentifier;
    });
    // `attachments` grows inside the loop, so this also catches an identifier that occurs twice in
    // the selection.
    if (attached) continue;
    models::MessageAttachment a;
    a.localID = item.itemIdentifier;
    a.mimeType = models::FileMimeType(models::FileMimeType::Kind::image_jpg);
    a.source = models::MessageAttachmentSource::photosPickerItem(item);
    attachments.push_back(std::move(a));
  }
  // Only attachments that came from the picker can be removed. An empty selection therefore
  // removes all of those and nothing else.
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
  return models::isImageGenerationOn(composition_.properties.toolOverrides);
}

void CompositionManager::dismissModeBanner() {
  ZORB_ASSERT_UI_THREAD();
  if (composition_.properties.isEditingImage) {
    changeComposition([](models::Composition& c) { c.properties.isEditingImage = false; });
  }
  // Tested after the image flag is cleared, not instead of it: closing the banner of an image edit
  // with no message edit running also resets the tool overrides below.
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
