// ToolbarViewModel: the one shared state object of a chat screen's input
// toolbar. It holds the read-aloud manager and the typeahead manager, the
// two published flags (supplementary row shown, toolbar disabled), the
// measured sizes and frames of the toolbar's pieces, the regions of the
// toolbar window that take touches, the one-shot signals that start the
// composer's creation and attachment actions, and the model picker's
// presentation state.
//
// It has no behaviour beyond routing a composition action to its signal and
// subscribes to nothing: the parts that use a field write and read it. The
// action signals keep nothing: a signal sent while nobody listens is lost.
// The size subjects hand their latest value (none until measured) to each
// new subscriber.
//
// Lives on the main loop. Made once per chat view model (handed to it as its
// toolbar state) and kept as long as it is.
//
//   auto toolbar = std::make_shared<ToolbarViewModel>(ttsManager, typeaheadsManager);
//   auto sub = toolbar->presentCamera.sink([&](std::monostate) { openCamera(); });
//   toolbar->perform(models::CompositionAction::camera);
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/chat/chat_toolbar_view_model.h"
#include "app/input/toolbar/toolbar_text_to_speech_manager.h"
#include "app/input/typeaheads_manager.h"
#include "app/models/composition.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/core/rect.h"
#include "platform/ui/core/size.h"
#include "platform/ui/declarative/state.h"

namespace zorb::input {

class ToolbarViewModel final : public chat::ToolbarViewModel, public ui::ObservableObject {
 public:
  using Signal = runtime::PassthroughSubject<std::monostate>;

  // A null manager is replaced by a plain read-aloud manager without player.
  ToolbarViewModel(std::shared_ptr<TextToSpeechManager> textToSpeechManager,
                   std::shared_ptr<TypeaheadsManager> typeaheadsManager);
  ToolbarViewModel(const ToolbarViewModel&) = delete;
  ToolbarViewModel& operator=(const ToolbarViewModel&) = delete;

  const std::shared_ptr<TextToSpeechManager> textToSpeechManager;
  // None when the screen offers no typeaheads.
  const std::shared_ptr<TypeaheadsManager> typeaheadsManager;

  // ---- Published flags: every write notifies observers and the subject ----
  bool isPresentingSupplementary() const { return isPresentingSupplementary_.value(); }
  void setPresentingSupplementary(bool presenting);
  const runtime::CurrentValueSubject<bool>& isPresentingSupplementaryPublisher() const {
    return isPresentingSupplementary_;
  }
  // While true the toolbar window lets every touch through.
  bool isDisabled() const { return isDisabled_.value(); }
  void setDisabled(bool disabled);
  const runtime::CurrentValueSubject<bool>& isDisabledPublisher() const { return isDisabled_; }

  // ---- Measured sizes and frames, in points; none until measured ----
  runtime::CurrentValueSubject<std::optional<ui::Size>> toolbarContentSize{std::nullopt};
  runtime::CurrentValueSubject<std::optional<ui::Rect>> toolbarContentFrame{std::nullopt};
  // Window-coordinate frames of the views that take touches, by view key.
  std::map<std::string, ui::Rect> toolbarAllowHitTest;

  // ---- One-shot signals ----
  Signal editMessage;
  Signal makeImage;
  Signal editImage;
  Signal makeApp;
  Signal presentCamera;
  Signal presentPhotosPicker;
  Signal presentFiles;

  // ---- The model picker ----
  std::optional<std::string> modelSelectorNamespaceID() const override { return modelSelectorNamespaceID_; }
  void setModelSelectorNamespaceID(std::optional<std::string> id) override { modelSelectorNamespaceID_ = std::move(id); }
  runtime::CurrentValueSubject<bool> isModelSelectorPresented{false};
  // The frame in the window, as it is now, of the model button whose
  // namespace is `namespaceID` (the popover's source while the control
  // menu's gate is off); none before that button shows or once it is gone.
  std::optional<ui::Rect> modelSelectorSourceFrame(const std::string& namespaceID) const;
  void setModelSelectorSource(const std::string& namespaceID, std::function<std::optional<ui::Rect>()> frame);

  double toolbarCornerRadius = 24;
  runtime::CurrentValueSubject<std::optional<ui::Size>> toolbarTopViewsSize{std::nullopt};
  runtime::CurrentValueSubject<std::optional<ui::Size>> toolbarVoiceChatInputSize{std::nullopt};
  runtime::CurrentValueSubject<std::optional<ui::Size>> toolbarImageControlsSize{std::nullopt};

  // Sends one signal on the action's subject: makeImage, editImage and
  // makeApp on their namesakes, camera on presentCamera, photos on
  // presentPhotosPicker, files on presentFiles.
  void perform(models::CompositionAction action) const;

 private:
  runtime::CurrentValueSubject<bool> isPresentingSupplementary_{false};
  runtime::CurrentValueSubject<bool> isDisabled_{false};
  std::optional<std::string> modelSelectorNamespaceID_;
  std::map<std::string, std::function<std::optional<ui::Rect>()>> modelSelectorSources_;
};

}  // namespace zorb::input
