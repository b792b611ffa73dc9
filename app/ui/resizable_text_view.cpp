/*
 * Connects a hosted text view to the shared field model through a delegate and a set of
 * subscriptions. A keystroke passes shouldChangeText, where the model announces the coming text,
 * then didChange, which asks for a new height and forwards the edit. The measured height goes
 * through currentFieldHeight into the component's state, and the next evaluation places the view
 * at it. Requests from the owner run the other way, from the model's subjects into the view. The
 * model is held weakly by the view, its delegate and the subscriptions, so those callbacks check
 * that it still exists.
 */
#include "app/ui/resizable_text_view.h"

#include <algorithm>
#include <limits>

#include "app/ui/ui_platform_image.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/text/utf16.h"
#include "platform/ui/views/text_measuring.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {

using namespace ui::nodes;

namespace {

// In order of preference: pasteboardImages takes the first of these that an item offers.
const char* const kImageTypes[] = {"public.png", "public.jpeg", "public.webp", "public.heic", "public.image"};

// The text view's delegate: announces edits, editing and selection.
class Coordinator : public ui::TextInputDelegate {
 public:
  Coordinator(std::weak_ptr<ResizableTextFieldModel> model, ComposerTextServices services)
      : model_(std::move(model)), services_(std::move(services)) {}

  bool shouldBeginEditing(ui::View&) override {
    if (auto m = model_.lock()) m->isFirstResponder = true;
    return true;
  }
  void didBeginEditing(ui::View& v) override {
    auto& view = static_cast<ResizableTextView&>(v);
    // Written only on a change, so focus that came from the binding is not written back to it.
    if (focused && !focused.get()) focused.set(true);
    auto m = model_.lock();
    if (!m) return;
    m->didBeginEditing.send(view.text());
    view.setTintColor(ui::Color::system(ui::SystemColor::systemBlue));
    ui::TextRange stored = m->selectedRange.value();
    // Restores the selection kept in the model, unless it starts beyond the end of the present
    // text.
    if (view.utf16Length() >= stored.location) view.setSelectedRange(stored);
  }
  void didEndEditing(ui::View& v) override {
    if (focused && focused.get()) focused.set(false);
    auto m = model_.lock();
    if (!m) return;
    m->isFirstResponder = false;
    m->didEndEditing.send(static_cast<ResizableTextView&>(v).text());
  }
  // Runs while the view still holds the old text, which the offsets below rely on. The edit is
  // allowed whatever the outcome; only autocorrection and spell checking depend on it.
  bool shouldChangeText(ui::View& v, ui::TextRange range, const std::string& replacement) override {
    auto& view = static_cast<ResizableTextView&>(v);
    auto m = model_.lock();
    if (!m) return true;
    // Both ends are converted from UTF-16 units to UTF-8 bytes. In "aé", with é as one code point,
    // removing unit 1 spans bytes 1 to 3, so removedBytes is 2 while the unit length is 1.
    const std::size_t start = view.byteOffset(range.location);
    const std::size_t end = view.byteOffset(range.location + range.length);
    auto outcome = m->willChangePlacedText(view.text(),
                                           {.units = range,
                                            .byteOffset = start,
                                            .removedBytes = end - start,
                                            .oldUnits = view.utf16Length(),
                                            .insertedUnits = ui::toUtf16(replacement).size()},
                                           replacement);
    view.autocorrection = outcome.autocorrect;
    view.spellChecking = outcome.autocorrect;
    return true;
  }
  void didChange(ui::View& v) override {
    auto& view = static_cast<ResizableTextView&>(v);
    auto m = model_.lock();
    if (!m) return;
    // Can go out before the model has the new text, because the height is measured from the view.
    m->updateTextViewHeight.send(0);
    // While the model's text is the one this view last handed it, the
    // keystroke goes as its edit; otherwise the whole text goes.
    const auto& replaced = view.lastReplacement();
    // The revision is compared before the edit is tried: byte offsets taken from this view's text
    // would land in the wrong place in a text that something else has since replaced. If edit
    // returns false, the whole text is sent as well.
    const bool sent = replaced && syncedRevision_ == m->currentText.revision() &&
                      m->currentText.edit({.offset = replaced->byteOffset,
                                           .removed = replaced->removedBytes,
                                           .inserted = view.text().substr(replaced->byteOffset, replaced->insertedBytes)});
    if (!sent) m->currentText.send(view.text());
    // Recorded after either route, so that the next keystroke can go as an edit again.
    syncedRevision_ = m->currentText.revision();
  }
  void didChangeSelection(ui::View& v) override {
    auto& view = static_cast<ResizableTextView&>(v);
    auto m = model_.lock();
    if (!m) return;
    ui::TextRange range = view.selectedRange();
    // The event carries the field's full text, so both conditions matter: the user's setting must
    // be present and on, and the text at most 49 units long. The selection below is published
    // either way.
    if (services_.enableImproveModel && services_.enableImproveModel() && services_.logEvent) {
      const std::size_t length = view.utf16Length();
      if (length <= 49) {
        telemetry::AnalyticsProperties properties{
            {"rangeLowerBound", telemetry::AnalyticsValue(static_cast<std::int64_t>(range.location))},
            {"rangeUpperBound", telemetry::AnalyticsValue(static_cast<std::int64_t>(range.location + range.length))},
            {"textLength", telemetry::AnalyticsValue(static_cast<std::int64_t>(length))},
            {"updatedText", telemetry::AnalyticsValue(view.text())},
        };
        services_.logEvent("text_selection_changed", properties, {telemetry::AllowedTracker::statsig});
      }
    }
    m->selectedRange.send(range);
  }

  // The field's own focus, when its owner gives one.
  ui::Binding<bool> focused;

 private:
  std::weak_ptr<ResizableTextFieldModel> model_;
  ComposerTextServices services_;
  // The model's text revision that this view's text last matched.
  std::optional<std::uint64_t> syncedRevision_;
};

// The field's state: the height model and the delegate, kept per identity.
struct FieldState {
  std::shared_ptr<ResizableTextViewInternalModel> internal = std::make_shared<ResizableTextViewInternalModel>();
  std::shared_ptr<Coordinator> coordinator;
};

void insertNewline(ResizableTextView& view) { view.insertText("\n"); }

}  // namespace

std::vector<ui::KeyCommand> ResizableTextView::keyCommands() const {
  // Captured weakly, so the commands do not keep the model alive; once it is gone the keys do
  // nothing here.
  std::weak_ptr<ResizableTextFieldModel> model = resizableTextFieldModel;
  return {{"\r", ui::KeyModifier::shift,
           [model] {
             if (auto m = model.lock()) m->createNewline.send(0);
           }},
          {"\r", 0, [model] {
             if (auto m = model.lock()) m->hardwareKeyboardReturned.send(0);
           }}};
}

std::vector<ui::Image> ResizableTextView::pasteboardImages() const {
  std::vector<ui::Image> images;
  // Without a window there is no pasteboard to reach, and the result is empty.
  const ui::Window* w = window();
  if (!w) return images;
  for (const auto& item : const_cast<ui::Window*>(w)->system().pasteboard.items()) {
    for (const char* type : kImageTypes) {
      auto it = item.find(type);
      if (it == item.end()) continue;
      auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(it->second.data()), it->second.size());
      if (auto image = ui::decodeImage(bytes); image.ok()) images.push_back(image.value());
      // Stops at the first listed type present, whether or not it decoded. An item offering one
      // picture as both PNG and JPEG therefore yields one image, not two.
      break;
    }
  }
  return images;
}

bool ResizableTextView::canPaste() const {
  if (!pasteboardImages().empty()) return true;
  const ui::Window* w = window();
  return w && const_cast<ui::Window*>(w)->system().pasteboard.string().has_value();
}

void ResizableTextView::paste() {
  // Images win over text: the pasteboard's string is inserted only when no image could be decoded.
  std::vector<ui::Image> images = pasteboardImages();
  if (images.empty()) {
    if (ui::Window* w = window()) {
      if (auto text = w->system().pasteboard.string()) insertText(*text);
    }
    return;
  }
  std::optional<ImagePasteTarget> target = services.pasteTarget ? services.pasteTarget() : std::nullopt;
  // With images but no complete target the paste does nothing; it does not fall back to text.
  if (!target || !target->composition || !target->setComposition) return;
  // Changed locally and handed back through setComposition; the attachments are in place there
  // before addAttachments is called.
  models::Composition composition = target->composition();
  for (auto& image : images) {
    models::MessageAttachment attachment;
    attachment.localID = services.makeID ? services.makeID() : foundation::Uuid::random().uuidString();
    attachment.source = models::MessageAttachmentSource::platformImage(std::make_shared<UIPlatformImage>(image));
    composition.attachments.push_back(std::move(attachment));
  }
  target->setComposition(composition);
  // Gets the whole list, including attachments that were there before this paste.
  if (target->addAttachments) target->addAttachments(composition.attachments);
}

// Measures at the view's current width, publishes the height if it is new, then resizes the frame.
// With a line height of 20 the cap is 200: a fitting height of 76 stays 76, and 260 becomes 200.
double ResizableTextViewInternalModel::updateHeight(ResizableTextView& view) {
  const ui::TextMeasurer& measurer = ui::measurerFor(&view);
  const double lineHeight = measurer.lineHeight(view.font);
  const double fitWidth = view.bounds().width();
  const double height = ResizableTextFieldModel::textHeight(view.utf16Length(), lineHeight, [&] {
    return view.sizeThatFits({fitWidth, std::numeric_limits<double>::max()}).height;
  });
  // Published on a later turn, never inside the layout pass that computed
  // it, and only when it differs from the height last published or on its
  // way: the host's configure pass measures again on every evaluation of
  // the toolbar, and an unchanged height must not cost a turn.
  const std::optional<double> announced = pendingHeight ? pendingHeight : currentFieldHeight.value();
  if (announced != height) {
    if (const ui::Window* w = view.window()) {
      // Read before pendingHeight is overwritten, so at most one post is outstanding. If 40 is
      // published and 60 then 80 are measured in one turn, the second only replaces the value and
      // the single post sends 80.
      const bool posted = pendingHeight.has_value();
      pendingHeight = height;
      if (!posted) w->timeline().post(0, [weak = weak_from_this()] {
        // The field may be gone by the time the post runs.
        auto self = weak.lock();
        if (!self || !self->pendingHeight) return;
        const double latest = *self->pendingHeight;
        self->pendingHeight.reset();
        // The height can return to the published value before the post runs, and then nothing is
        // sent.
        if (self->currentFieldHeight.value() != latest) self->currentFieldHeight.send(latest);
      });
    } else {
      // Without a window there is no timeline to post on, so the height goes out at once.
      currentFieldHeight.send(height);
    }
  }
  ui::Rect frame = view.frame();
  // An unchanged height leaves the frame untouched.
  if (frame.height() != height) view.setFrame({frame.minX(), frame.minY(), frame.width(), height});
  return height;
}

ui::Node ResizableTextField(std::shared_ptr<ResizableTextFieldModel> model, ResizableTextFieldOptions options,
                            ComposerTextServices services) {
  return Component([model, options, services](ui::BuildContext& ctx) {
    auto state = ctx.state<std::shared_ptr<FieldState>>(std::make_shared<FieldState>()).get();
    auto height = ctx.state<std::optional<double>>(std::nullopt);
    auto internal = state->internal;
    ui::Node view = Hosted(
        [model, options, services, state, internal] {
          auto view = std::make_shared<ResizableTextView>();
          view->resizableTextFieldModel = model;
          view->services = services;
          view->setBackgroundColor(ui::Color::clear());
          view->setClipsToBounds(false);
          view->setText(model->currentText.value());
          model->currentText.send(model->currentText.value());
          ui::TextRange selection = model->selectedRange.value();
          const std::size_t count = view->utf16Length();
          // The stored selection may belong to a longer text: with 5 units left, a location of 12
          // becomes a caret at 5.
          if (selection.location > count) selection = {count, 0};
          view->font = ui::Font::preferred(ui::TextStyle::body);
          view->textColor = options.foregroundColor;
          view->textContainerInset = options.textContainerInset;
          view->lineFragmentPadding = 0;
          view->setContentCompressionResistancePriority(250, ui::LayoutAxis::horizontal);
          view->setContentHuggingPriority(750, ui::LayoutAxis::vertical);
          view->isScrollEnabled = true;
          view->showsVerticalScrollIndicator = options.showsVerticalScrollIndicator;
          state->coordinator = std::make_shared<Coordinator>(model, services);
          state->coordinator->focused = options.focused;
          view->inputDelegate = state->coordinator;
          view->setAccessibilityLabel("New Message");
          view->autocorrection = true;
          view->spellChecking = true;
          view->setTintColor(ui::Color::system(ui::SystemColor::systemBlue));
          view->setSelectedRange(selection);

          // The field's model outlives its views: the receivers hold it and
          // the view's own state weakly, so that a view gone from the screen
          // lets go of both (its state's cancellables end the subscriptions).
          std::weak_ptr<ResizableTextView> weak = view;
          std::weak_ptr<ResizableTextFieldModel> weakModel = model;
          std::weak_ptr<ResizableTextViewInternalModel> weakInternal = internal;
          // Replaces the text on the owner's behalf. The view is set first because updateHeight
          // measures the view, not the model.
          model->updateText.sink([weak, weakModel, weakInternal](const std::string& text) {
            auto v = weak.lock();
            auto m = weakModel.lock();
            if (!v || !m) return;
            v->setText(text);
            m->currentText.send(text);
            if (auto i = weakInternal.lock()) i->updateHeight(*v);
          }).store(internal->cancellables);
          const bool observing = options.isObservingBecomeFirstResponder;
          model->becomeFirstResponder.sink([weak, weakModel, observing](bool become) {
            auto v = weak.lock();
            auto m = weakModel.lock();
            if (!v || !m) return;
            // When not observing, a request to take focus is dropped but a request to give it up
            // still goes through.
            if (become && !observing) return;
            m->isFirstResponder = become;
            if (become) {
              v->becomeFirstResponder();
            } else {
              v->resignFirstResponder();
            }
          }).store(internal->cancellables);
          // End of the Shift-Return route: the key command sends createNewline, and the break is
          // inserted here.
          model->createNewline.sink([weak, weakInternal](int) {
            auto v = weak.lock();
            if (!v) return;
            insertNewline(*v);
            if (auto i = weakInternal.lock()) i->updateHeight(*v);
          }).store(internal->cancellables);
          // Serves both didChange, after each edit, and the width check at the end of the
          // component.
          model->updateTextViewHeight.sink([weak, weakInternal](int) {
            auto v = weak.lock();
            auto i = weakInternal.lock();
            if (v && i) i->updateHeight(*v);
          }).store(internal->cancellables);
          // The switch changes autocorrection alone; spell checking keeps its value. The next edit
          // sets both again from the text's length.
          if (services.didChangeAutocorrect) {
            services.didChangeAutocorrect->sink([weak](bool on) {
              if (auto v = weak.lock()) v->autocorrection = on;
            }).store(internal->cancellables);
          }
          return view;
        },
        [options, internal](ui::View& v) {
          auto& view = static_cast<ResizableTextView&>(v);
          view.textColor = options.foregroundColor;
          internal->updateHeight(view);
          // The configure pass repeats, so the first-responder check keeps it from asking again
          // for focus the view has. Before the view is in a window the request waits for a later
          // pass.
          if (options.focused && options.focused.get() && view.window() && !view.isFirstResponder()) {
            view.becomeFirstResponder();
          }
        });
    // Zero until the first height is published; the outer frame still reserves minHeight.
    const double shown = height.get().value_or(0);
    const double field = ResizableTextFieldModel::fieldHeight(options.minHeight, height.get());
    // The inner frame is the text's height, the outer one the field's. With minHeight 44 and a
    // text of 36, the 8 left over is split into 4 above and 4 below.
    ui::Node placed = view.frame(std::nullopt, shown).frame(std::nullopt, field);
    return readContentSize(placed,
                           [internal, model](ui::Size size) {
                             // Only a new width can rewrap the text. Height changes are ignored,
                             // since they result from the measuring itself and would ask for
                             // another round.
                             if (internal->previousWidth && *internal->previousWidth == size.width) return;
                             internal->previousWidth = size.width;
                             model->updateTextViewHeight.send(0);
                           })
        .onReceive([internal, height] {
          auto sub = std::make_shared<runtime::Cancellable>(
              internal->currentFieldHeight.sink([height](const std::optional<double>& h) {
                // Writes the state only when the height differs, so a repeated value causes no
                // state change.
                if (height.get() != h) height.set(h);
              }));
          return [sub] { sub->cancel(); };
        });
  });
}

}  // namespace zorb::appui
