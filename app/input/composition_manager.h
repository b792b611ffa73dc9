// CompositionManager: the message being composed in one chat (text,
// attachments, properties), whether the composer's text view has the
// keyboard, which sent message is being edited and the typeahead suggestions
// for the current text. Every part of the composer, and the chat view model
// through the narrow interface it knows, changes the composition only here.
//
// It follows three sources: the text field's edits (each one is applied to
// the composition's text, which is copied whole only when it no longer
// matches the field's), the keyboard of the composer's own text view (when
// the app has a keyboard tracker; otherwise it stays focused), and the
// attachment store's assets (a failed asset marks its attachment once).
//
// Lives on the main loop. Made with `create`; its subscriptions hold it
// weakly. The clock must outlive it.
//
//   auto manager = CompositionManager::create({.clock = clock, .assets = store});
//   manager->resizableTextFieldModel().currentText.send("Hello");
//   manager->composition().text;          // "Hello"
//   manager->resetComposition();          // new id, empty text field
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/chat/chat_composition_manager.h"
#include "app/models/typeaheads.h"
#include "app/ui/attachment_asset_store.h"
#include "app/ui/attachment_composer.h"
#include "app/ui/resizable_text_field_model.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/publisher.h"
#include "platform/runtime/text_subject.h"
#include "platform/ui/declarative/state.h"

namespace zorb::input {

class CompositionManager final : public chat::CompositionManager,
                                 public appui::AttachmentComposer,
                                 public ui::ObservableObject,
                                 public std::enable_shared_from_this<CompositionManager> {
 public:
  // Longest text, in user-perceived characters, that may be sent.
  static constexpr std::size_t kMaxInputLength = 390000;
  // Whether `text` has more than kMaxInputLength user-perceived characters.
  // Cheap bounds first (bytes, then code points, each at least the number of
  // characters); only a text with more code points than the limit is
  // segmented into characters.
  static bool exceedsMaxInputLength(std::string_view text);
  // The same for the composition's text. Its code points are counted in full
  // once, the first time it is past the limit in bytes; after that each edit
  // from the text field only adds or takes away those of the edited part.
  bool textExceedsMaxInputLength() const;

  struct Dependencies {
    const runtime::Clock& clock;
    // The app-wide attachment store; none: attachments are kept but neither
    // loaded nor marked.
    std::shared_ptr<appui::AttachmentAssetStore> assets;
    // Whether the keyboard of the composer's own text view is presented;
    // none when the app has no keyboard tracker (focus is then not followed).
    std::optional<runtime::Publisher<bool>> keyboardPresented;
  };

  static std::shared_ptr<CompositionManager> create(Dependencies dependencies);

  // ---- The composition ----
  const models::Composition& composition() const override { return composition_; }
  void setComposition(models::Composition composition) override;
  // Changes the composition in place as one update.
  template <class F>
  void changeComposition(F&& change) {
    change(composition_);
    compositionChanged();
  }

  bool isFocused() const { return isFocused_.value(); }
  const runtime::CurrentValueSubject<bool>& isFocusedPublisher() const { return isFocused_; }
  void setFocused(bool focused);

  const runtime::CurrentValueSubject<std::optional<std::string>>& editingMessageLocalID() const override {
    return editingMessageLocalID_;
  }
  const runtime::CurrentValueSubject<std::optional<models::Typeaheads>>& typeaheads() const { return typeaheads_; }
  // The suggestions for the current text; none clears them. The same
  // suggestions again (each settled text asks anew) announce nothing.
  void setTypeaheads(std::optional<models::Typeaheads> typeaheads) {
    if (typeaheads_.value() != typeaheads) typeaheads_.send(std::move(typeaheads));
  }

  // Whether the add button takes taps; nothing in the composer turns it off.
  bool isAttachmentsEnabled = true;

  // ---- Operations ----
  void trimCompositionText() override;
  void resetComposition() override;
  // Starts editing an image: it becomes the only attachment (a PNG picture),
  // the composition edits an image, the store loads and uploads it and the
  // text field takes the keyboard for the instruction.
  void addAttachment(const std::string& localID, std::optional<std::string> remoteKey,
                     std::shared_ptr<const models::PlatformImage> image);
  // The photo-library selection: adds an attachment for each new item (keyed
  // by its identifier; items without one are ignored), removes those of items
  // no longer selected, keeps every other attachment, and hands the whole list
  // to the store (which starts only what it does not know).
  void setPhotosPickerSelection(const std::vector<models::PhotosPickerItem>& items);
  // Whether the tool overrides ask for an image ("Create image").
  bool imageGenRequested() const;
  // Closes the mode banner: ends image editing; then ends a message edit
  // (no editing id, empty text) or, when none runs, clears the tool
  // overrides (which ends "Create image"). An attached image stays.
  void dismissModeBanner();

  // ---- The text field ----
  appui::ResizableTextFieldModel& resizableTextFieldModel() override { return textField_; }
  std::string currentText() const override { return textField_.currentText.value(); }
  bool isFirstResponder() const override { return textField_.isFirstResponder; }
  void becomeFirstResponder(bool focus) override { textField_.becomeFirstResponder.send(focus); }
  void updateText(const std::string& text) override { textField_.updateText.send(text); }
  // The typing time the text field measures for the sent-message analytics.
  appui::TypingTime& typingTime() { return typingTime_; }

  const std::shared_ptr<appui::AttachmentAssetStore>& assetStore() const { return assets_; }
  std::shared_ptr<appui::AttachmentAssetStore> attachmentAssetStore() const override { return assets_; }

 private:
  explicit CompositionManager(Dependencies dependencies);
  void subscribe(std::optional<runtime::Publisher<bool>> keyboardPresented);
  void markFailedAssets(const std::vector<models::Asset>& assets);
  // Takes one edit of the text field into the composition's text as one
  // update: applied in place (keeping the code point count current) while
  // the composition's text is the field's; otherwise the field's whole text
  // is taken.
  void takeFieldChange(const runtime::TextSubject::Change& change);
  // After a change from elsewhere: forgets the code point count, notes
  // whether the text is still the field's and tells the observers.
  void compositionChanged();

  models::Composition composition_;
  runtime::CurrentValueSubject<bool> isFocused_{true};
  runtime::CurrentValueSubject<std::optional<std::string>> editingMessageLocalID_{std::nullopt};
  runtime::CurrentValueSubject<std::optional<models::Typeaheads>> typeaheads_{std::nullopt};
  appui::TypingTime typingTime_;
  appui::ResizableTextFieldModel textField_;
  std::shared_ptr<appui::AttachmentAssetStore> assets_;
  runtime::CancellableSet cancellables_;
  // The number of code points of the composition's text; none until it is
  // needed, and after any change other than the text field's edits.
  mutable std::optional<std::size_t> codePoints_;
  // The field's revision the composition's text has taken, and whether the
  // text is still the field's text of that revision (a change from
  // elsewhere may set another).
  std::uint64_t fieldRevision_ = 0;
  bool textIsField_ = true;
};

}  // namespace zorb::input
