// The composer's growing text input: the text view itself, the model of its
// height, and the declarative field that places it.
//
//  - ResizableTextView is the text view, registered as
//    "ZorbApp._ResizableTextView" (the keyboard tracker compares that name).
//    On a hardware keyboard Return asks the composer to send and
//    Shift-Return breaks the line; pasting images makes them attachments of
//    the message being composed instead of text.
//  - ResizableTextViewInternalModel computes the view's height: the fitting
//    height of the text, at most ten lines of the font, never measured for
//    texts over 8000 UTF-16 units; it publishes each height on a later turn.
//  - ResizableTextField places the view at that height, vertically centred
//    in at least `minHeight`, and recomputes the height when its width
//    changes.
//
// Lives on the main loop. The composer owns the shared model; the text view
// refers to it weakly. The field's state owns the internal model and the
// subscriptions, which hold the text view weakly.
//
//   Node input = ResizableTextField(model, {.minHeight = 44});
//   model->updateText.send("");   // clears the field
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/models/composition.h"
#include "app/models/message_attachment.h"
#include "app/telemetry/analytics_value.h"
#include "app/ui/resizable_text_field_model.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"
#include "platform/ui/views/text_field.h"

namespace zorb::appui {

// Where pasted images go: the message being composed (the shared chat view
// model's composition) and the app's asset manager, which starts uploads.
struct ImagePasteTarget {
  std::function<models::Composition()> composition;
  std::function<void(models::Composition)> setComposition;
  // Null when there is no asset manager: the attachments stay without upload.
  std::function<void(const std::vector<models::MessageAttachment>&)> addAttachments;
};

// What the text input reaches outside itself; every member may be empty.
struct ComposerTextServices {
  // The target of an image paste; empty when there is no chat view model.
  std::function<std::optional<ImagePasteTarget>()> pasteTarget;
  // The user's "enableImproveModel" setting; empty when there is no user manager.
  std::function<bool()> enableImproveModel;
  // The user manager's autocorrection switch; null when there is none.
  std::optional<runtime::Publisher<bool>> didChangeAutocorrect;
  std::function<void(const std::string& event, const telemetry::AnalyticsProperties&, const telemetry::Trackers&)> logEvent;
  // New attachment ids (random UUID texts by default).
  std::function<std::string()> makeID;
};

class ResizableTextView : public ui::TextView {
 public:
  static constexpr const char* kClassName = "ZorbApp._ResizableTextView";
  ResizableTextView() = default;
  std::string className() const override { return kClassName; }

  std::weak_ptr<ResizableTextFieldModel> resizableTextFieldModel;
  ComposerTextServices services;
  bool autocorrection = true;
  bool spellChecking = true;

  // Shift-Return sends createNewline, Return hardwareKeyboardReturned.
  std::vector<ui::KeyCommand> keyCommands() const override;
  // Paste is offered whenever the pasteboard holds images.
  bool canPaste() const;
  // Images become attachments; without images, text is pasted.
  void paste();

 private:
  std::vector<ui::Image> pasteboardImages() const;
};

class ResizableTextViewInternalModel : public std::enable_shared_from_this<ResizableTextViewInternalModel> {
 public:
  runtime::CurrentValueSubject<std::optional<double>> currentFieldHeight{std::nullopt};
  std::optional<double> previousWidth;
  // The height posted for the next turn and not yet published.
  std::optional<double> pendingHeight;
  runtime::CancellableSet cancellables;

  // The view's height for its text (see the header); sets the view's frame
  // height and publishes it on the next turn of the window's timeline.
  double updateHeight(ResizableTextView& view);
};

struct ResizableTextFieldOptions {
  ui::Color foregroundColor = ui::Color::system(ui::SystemColor::label);
  ui::EdgeInsets textContainerInset{8, 0, 8, 0};
  std::optional<double> minHeight;
  bool showsVerticalScrollIndicator = false;
  // False: the owner can take the focus away but never give it.
  bool isObservingBecomeFirstResponder = true;
  // This field's own focus, for an owner that focuses it alone (the
  // model's requests reach every field of the model): true gives it the
  // keyboard once it is in a window, and its editing beginning and ending
  // set it. None: the model's requests alone.
  ui::Binding<bool> focused;
};

ui::Node ResizableTextField(std::shared_ptr<ResizableTextFieldModel> model, ResizableTextFieldOptions options,
                            ComposerTextServices services = {});

}  // namespace zorb::appui
