/*
 * Builds the bar's node tree from the model and rebuilds it when the model reports a change.
 * `ImageModeInputView` returns either a thin strip that carries only the toasts, or the full bar:
 * toasts, transcript and tip in a column above a row of library button, field and speak button.
 * Closures hold the model weakly and send taps back to it, while the prompt field's delegate and
 * update step carry text and focus both ways. Parts that float above the row report their frames
 * to the toolbar through `allowToolbarHitTest`, each under its own key. The speak button and the
 * toasts keep their objects in tree state, so they outlast single builds.
 */
#include "app/imagegen/input/image_mode_input_view.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "app/imagegen/input/image_input_buttons.h"
#include "app/imagegen/input/press_tracker.h"
#include "app/imagegen/input/speak_button_background.h"
#include "app/ui/background_highlight_view.h"
#include "app/ui/button_view.h"
#include "app/ui/custom_blur_effect_view.h"
#include "app/ui/small_shared_views.h"
#include "app/ui/stroke_border.h"
#include "app/ui/touch_region.h"
#include "app/ui/view_utilities.h"
#include "app/voice/permissions/zorb_speech_permission_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/key_command.h"
#include "platform/ui/views/text_field.h"
#include "platform/ui/views/visual_effect_view.h"
#include "platform/ui/views/window.h"

namespace zorb::imagegen {

using namespace ui::nodes;

namespace {

// The shared height of the row's controls. The camera and send discs are drawn 8 points smaller,
// 40 across, inside a slot of this size.
constexpr double kInputButtonLength = 48;
constexpr double kHorizontalPadding = kImageInputHorizontalPadding;
constexpr double kUndoButtonLength = 36;

// Places its one child above its own top edge (the child's bottom on the
// top) at `alignment`'s horizontal position, sized to its ideal height and
// at most the given width; takes no space of its own beyond its proposal.
class PlacedAboveLayout : public ui::CustomLayout {
 public:
  explicit PlacedAboveLayout(ui::HorizontalAlignment alignment) : alignment_(alignment) {}
  ui::Size sizeThatFits(const ui::ProposedSize& proposal, std::vector<ui::LayoutSubview>&, std::any&) override {
    // Takes just what is proposed, with 0 for a missing dimension, so as an overlay it never
    // enlarges its host, however tall the child is.
    return {proposal.width.value_or(0), proposal.height.value_or(0)};
  }
  void placeSubviews(const ui::Rect& bounds, const ui::ProposedSize&, std::vector<ui::LayoutSubview>& subviews,
                     std::any&) override {
    // The child's bottom is pinned to `minY` and its height left open. With bounds starting at y =
    // 100, a child 30 high covers 70 to 100. Several children would land on the same spot, so
    // callers pass one.
    for (auto& s : subviews) {
      switch (alignment_) {
        case ui::HorizontalAlignment::leading:
          s.place({bounds.minX(), bounds.minY()}, ui::UnitPoint::bottomLeading(), {bounds.width(), std::nullopt});
          break;
        case ui::HorizontalAlignment::center:
          s.place({bounds.midX(), bounds.minY()}, ui::UnitPoint::bottom(), {bounds.width(), std::nullopt});
          break;
        case ui::HorizontalAlignment::trailing:
          s.place({bounds.maxX(), bounds.minY()}, ui::UnitPoint::bottomTrailing(), {bounds.width(), std::nullopt});
          break;
      }
    }
  }

 private:
  ui::HorizontalAlignment alignment_;
};

// The content is drawn outside the node's own bounds, so use it for things that need no touches or
// that have another way to receive them.
ui::Node placedAbove(ui::Node content, ui::HorizontalAlignment alignment) {
  return LayoutNode(std::make_shared<PlacedAboveLayout>(alignment), {std::move(content)});
}

// The label is captured by value because the button calls the closure again with the new pressed
// state, after this function has returned.
ui::Node pressable(std::function<void()> action, ui::Node label) {
  return appui::ButtonView(std::move(action), [label](bool pressed) { return appui::pressedEffect(label, pressed); });
}

// Both states of the bar show the toasts through this one helper, so they share a toolbar key;
// only one of the two is built at a time.
ui::Node toastsView(const ImageModeInputViewOptions& options) {
  return allowToolbarHitTest(ImageTabToastsView(options.library), options.toolbar, "ImageToolbarInputView-Toast");
}

// The prompt text view: focus and text both ways with the model; Return
// submits.
class PromptFieldDelegate : public ui::TextInputDelegate {
 public:
  // Weak, because the text view that owns this delegate can outlive the model; each callback then
  // does nothing.
  explicit PromptFieldDelegate(std::weak_ptr<ImageModeInputModel> model) : model_(std::move(model)) {}
  void didBeginEditing(ui::View&) override {
    if (auto m = model_.lock()) m->setFocus(true);
  }
  void didEndEditing(ui::View& view) override {
    // A field leaving the window (the row rebuilt) is no blur by the user.
    if (!view.window()) return;
    if (auto m = model_.lock()) m->setFocus(false);
  }
  void didChange(ui::View& view) override {
    auto m = model_.lock();
    if (!m) return;
    // The cast holds because this delegate is attached only to a `PromptTextView`.
    auto& field = static_cast<ui::TextView&>(view);
    m->setText(field.text());
    // The limit may have cut what was typed.
    if (field.text() != m->text()) field.setText(m->text());
  }
  // Returns false whether or not the prompt could be sent, so Return in a field that may not send
  // has no other effect here.
  bool shouldReturn(ui::View&) override {
    submit();
    return false;
  }
  void submit() {
    if (auto m = model_.lock()) m->submitIfAllowed();
  }

 private:
  std::weak_ptr<ImageModeInputModel> model_;
};

// A hardware Return submits the prompt, as the send button does, instead of
// breaking the line.
class PromptTextView : public ui::TextView {
 public:
  std::string className() const override { return "ImagePromptTextView"; }
  std::vector<ui::KeyCommand> keyCommands() const override {
    // The command refers to the delegate weakly, so a command list kept elsewhere does not keep
    // the delegate alive once the view is gone.
    std::weak_ptr<PromptFieldDelegate> weak = delegate;
    return {{"\r", 0, [weak] {
               if (auto d = weak.lock()) d->submit();
             }}};
  }
  // Held under its own type, beside `inputDelegate`, so that `keyCommands` can reach `submit`.
  std::shared_ptr<PromptFieldDelegate> delegate;
};

// `Hosted` gets three closures: one makes the text view, one brings an existing view in line with
// the model, and one measures it. Values that shape the field are read here, at build time; text
// and focus are read from the model when the update runs.
ui::Node promptField(const std::shared_ptr<ImageModeInputModel>& model) {
  const auto [placeholderText, placeholderOpacity] = model->placeholder();
  const int lineLimit = model->lineLimit();
  const bool enabled = model->isFieldEnabled();
  std::weak_ptr<ImageModeInputModel> weak = model;
  ui::Node field = Hosted(
      [weak] {
        auto view = std::make_shared<PromptTextView>();
        view->delegate = std::make_shared<PromptFieldDelegate>(weak);
        view->inputDelegate = view->delegate;
        view->font = ui::Font::preferred(ui::TextStyle::body);
        view->textContainerInset = {0, 0, 0, 0};
        view->setBackgroundColor(ui::Color::clear());
        view->setAccessibilityIdentifier("imageInput.field");
        return std::static_pointer_cast<ui::View>(view);
      },
      [weak, enabled](ui::View& view) {
        auto m = weak.lock();
        if (!m) return;
        auto& field = static_cast<PromptTextView&>(view);
        field.isEditable = enabled;
        // Written only when different, so a rebuild caused by typing leaves the field's own text
        // alone.
        if (field.text() != m->text()) field.setText(m->text());
        // A field outside a window cannot take focus, so that case waits for a later update.
        // Becoming first responder calls back `setFocus(true)`, which the model ignores as
        // unchanged.
        if (m->hasFocus() && !field.isFirstResponder() && field.window()) field.becomeFirstResponder();
        if (!m->hasFocus() && field.isFirstResponder()) field.resignFirstResponder();
      },
      [lineLimit](const ui::ProposedSize& proposal, ui::View& view) -> std::optional<ui::Size> {
        auto& field = static_cast<PromptTextView&>(view);
        // An absent or practically unbounded width falls back to 200, so the text is measured
        // against a real line length.
        const double width = proposal.width && *proposal.width < 1e6 ? *proposal.width : 200;
        const double line = field.font.pointSize() * 1.25;
        double height = field.text().empty() ? line : field.sizeThatFits({width, 1e6}).height;
        // The height grows with the text between one line and `lineLimit` lines. At 17 points a
        // line is 21.25, so a limit of 10 stops at 212.5 and the limit of 50 used in editing at
        // 1062.5. Empty text takes one line.
        height = std::clamp(height, line, line * lineLimit);
        return ui::Size{width, height};
      });
  // Drawn over the field, so it must let touches through or a tap on the words would not reach the
  // field.
  ui::Node placeholder = Text(placeholderText)
                             .foregroundColor(ui::Color::white().opacity(placeholderOpacity))
                             .lineLimit(1)
                             .accessibilityIdentifier("imageInput.placeholder")
                             .allowsHitTesting(false);
  // The field stays first in the stack in both cases; only the placeholder after it comes and
  // goes.
  ui::Node stacked = model->text().empty() ? ZStack(ui::Alignment::leading(), {field, placeholder})
                                           : ZStack(ui::Alignment::leading(), {field});
  // The 48 is a minimum height: one line of 21.25 with its 20 of padding makes 41.25, which would
  // otherwise be lower than the buttons beside it. The 1e300 lets the field take the width that is
  // left.
  return stacked.padding(ui::Edge::vertical, 10)
      .frame(std::nullopt, std::nullopt, 1e300, kInputButtonLength, std::nullopt, std::nullopt, ui::Alignment::leading())
      .padding(ui::Edge::trailing, 10);
}

ui::Color counterColor(PromptCounter::Tint tint) {
  switch (tint) {
    case PromptCounter::Tint::normal: return ui::Color::system(ui::SystemColor::label).opacity(0.5);
    case PromptCounter::Tint::yellow: return ui::Color::system(ui::SystemColor::systemYellow);
    case PromptCounter::Tint::red: return ui::Color::system(ui::SystemColor::systemRed);
  }
  return ui::Color::system(ui::SystemColor::label);
}

// The enabled state is sampled at build time and sets only looks and identifier. The tap goes to
// `submitIfAllowed`, which tests again, so pressing the dimmed button sends nothing.
ui::Node sendButton(const std::shared_ptr<ImageModeInputModel>& model) {
  const bool enabled = model->sendEnabled();
  const ui::ShapeSpec circle{ui::ShapeKind::circle};
  ui::Node arrow = ImageNode(ui::Image::systemNamed("arrow.up"))
                       .fontWeight(ui::FontWeight::semibold)
                       .foregroundColor(enabled ? ui::Color::system(ui::SystemColor::systemBackground) : primaryColor())
                       .frame(kInputButtonLength - 8, kInputButtonLength - 8)
                       .background(ShapeNode(circle).fill(enabled ? primaryColor() : primaryColor().opacity(0.1)))
                       .opacity(enabled ? 1 : 0.5);
  std::weak_ptr<ImageModeInputModel> weak = model;
  ui::Node button = pressable(
                        [weak] {
                          if (auto m = weak.lock()) m->submitIfAllowed();
                        },
                        arrow)
                        .padding(4)
                        .frame(kInputButtonLength, kInputButtonLength)
                        .accessibilityIdentifier(enabled ? "imageInput.send" : "imageInput.send.disabled");
  if (auto counter = model->limit().counter()) {
    // An invisible counter stays in the tree, blurred and transparent, instead of being removed;
    // only a missing counter leaves the overlay out.
    ui::Node text = Text(std::to_string(counter->remaining))
                        .font(ui::Font::monospacedSystemFont(ui::Font::preferred(ui::TextStyle::caption1).pointSize(),
                                                             ui::FontWeight::bold))
                        .foregroundColor(counterColor(counter->tint))
                        .blur(counter->visible ? 0 : 10)
                        .opacity(counter->visible ? 1 : 0)
                        .padding(ui::EdgeInsets{0, 0, 4, 4})
                        .fixedSize()
                        .accessibilityIdentifier("imageInput.counter");
    // Hangs above the button without changing its size, and takes no touches, so it cannot block
    // what it covers.
    button = button.overlay(placedAbove(text, ui::HorizontalAlignment::center).allowsHitTesting(false),
                            ui::Alignment::top());
  }
  return button.transition(ui::AnyTransition::scale(0.5).combined(ui::AnyTransition::opacity()));
}

ui::Node cameraButton(const std::shared_ptr<ImageModeInputModel>& model, const ImageModeInputViewOptions& options) {
  // Both flags are needed: if the popover is switched off while the engine still reports it as
  // presented, the button stays visible.
  const bool flying = model->camera().isPopoverEnabled && model->camera().isPresentingPopover;
  std::weak_ptr<ImageModeInputModel> weak = model;
  // The button is the disc it draws: a touch in the margin around it goes
  // to what lies under it (the field's background).
  ui::Node label = CircleIconDisc("zorb-make-image", kInputButtonLength - 8);
  ui::Node disc = pressable(
      [weak] {
        if (auto m = weak.lock()) m->camera().buttonTapped();
      },
      label);
  // A stack's empty space passes touches on, where a padding around the
  // button would keep them.
  ui::Node button = ZStack({disc}).frame(kInputButtonLength, kInputButtonLength).accessibilityIdentifier("imageInput.camera");
  // The frame callback holds the engine itself and not the model, since the engine is all it needs
  // to publish the frame.
  std::shared_ptr<ImageInputEngine> engine = model->engineShared();
  // The button flies into the popover inside a frame that stays put, so
  // the frame the popover anchors to does not move with it.
  ui::Node placed = button.scaleEffect(flying ? 2 : 1)
                        .blur(flying ? 15 : 0)
                        .opacity(flying ? 0 : 1)
                        .offset(flying ? 16 : 0, flying ? -64 : 0)
                        .animation(flying ? ui::Animation::easeIn(0.15) : ui::Animation::spring(0.35, 0.7),
                                   model->camera().isPresentingPopover)
                        .frame(kInputButtonLength, kInputButtonLength);
  // Reported in global coordinates, so a popover outside this tree can be placed against it.
  placed = appui::readFrame(placed, ui::CoordinateSpace::global(), [engine](ui::Rect frame) {
    if (engine) engine->cameraPopoverButtonFrame.send(frame);
  });
  // The trailing gap is added outside the reported region, so the toolbar's entry covers the 48
  // point slot and not the 4 points beside it.
  return allowToolbarHitTest(placed, options.toolbar, "ImageToolbarInputView-Input")
      .padding(ui::Edge::trailing, 4);
}

ui::Node clearVideoButton(const std::shared_ptr<ImageModeInputModel>& model, bool trailingInset) {
  std::weak_ptr<ImageModeInputModel> weak = model;
  // `destinationOut` erases what lies beneath the cross, so it appears as a hole in the
  // half-transparent disc. The black only supplies full opacity for the cut.
  ui::Node mark = ImageNode(ui::Image::systemNamed("xmark", 9))
                      .fontWeight(ui::FontWeight::semibold)
                      .foregroundColor(ui::Color::black())
                      .blendMode(ui::BlendMode::destinationOut)
                      .frame(16, 16)
                      .background(Circle().fill(ui::Color::system(ui::SystemColor::label).opacity(0.5)));
  // The padding and height widen the touch target around the 16 point mark to 28 by 48.
  ui::Node button = pressable(
                        [weak] {
                          if (auto m = weak.lock()) m->video().clear();
                        },
                        mark.padding(ui::Edge::horizontal, 6).frame(std::nullopt, kInputButtonLength))
                        .accessibilityIdentifier("imageInput.clearVideo");
  // The inset is wanted only when no send button follows; otherwise that button's own padding
  // makes the gap.
  return trailingInset ? button.padding(ui::Edge::trailing, 5) : button;
}

// Lays out camera button, optional video icon, pencil, field, clear button and send button from
// left to right. The explicit ids give the lasting parts a stable identity while their neighbours
// come and go, which matters most for the field, since it holds the keyboard focus.
ui::Node inputRow(const std::shared_ptr<ImageModeInputModel>& model, const ImageModeInputViewOptions& options) {
  std::vector<ui::Node> row;
  // Read once and used twice: for the button itself and for the leading inset of the field, 4
  // beside the button and 18 without it.
  const bool camera = model->camera().showsButton();
  if (camera) row.push_back(cameraButton(model, options).id("camera"));

  std::vector<ui::Node> group;
  if (auto icon = model->video().icon()) {
    group.push_back(ImageNode(ui::Image::named(*icon, {22, 22}))
                        .font(ui::Font::preferred(ui::TextStyle::title1).withWeight(ui::FontWeight::semibold))
                        .frame(std::nullopt, std::nullopt, std::nullopt, kInputButtonLength, std::nullopt, std::nullopt)
                        .accessibilityIdentifier("imageInput.videoIcon"));
  }
  std::vector<ui::Node> inner;
  if (model->lightbox().showsPencil()) {
    inner.push_back(ImageNode(ui::Image::systemNamed("pencil", 16))
                        .foregroundColor(ui::Color::white())
                        .frame(16, 16)
                        .padding(ui::Edge::trailing, 10)
                        .frame(std::nullopt, kInputButtonLength)
                        .accessibilityIdentifier("imageInput.pencil"));
  }
  inner.push_back(promptField(model).id("promptField"));
  // Decides both the trailing control and the clear button's inset, so the two cannot disagree
  // within one build.
  const bool send = model->showsSendButton();
  if (model->video().showsClearButton()) inner.push_back(clearVideoButton(model, !send));
  group.push_back(HStack({.alignment = ui::VerticalAlignment::bottom, .spacing = 0}, inner).id("promptGroup"));
  ui::Node fieldGroup = HStack({.alignment = ui::VerticalAlignment::bottom, .spacing = 10}, group)
                            .padding(ui::Edge::leading, camera ? 4 : 18);
  // With no send button a clear view of zero width and full height takes its place, so the row
  // keeps its second element and its height.
  ui::Node trailing =
      send ? sendButton(model).id("send") : ColorNode(ui::Color::clear()).frame(0, kInputButtonLength).id("sendSpace");
  std::weak_ptr<ImageModeInputModel> weak = model;
  // The clear background turns the row's empty space into a target that focuses the field. Being
  // behind the content, it leaves touches on the field and buttons to them; the content shape is
  // there because a clear colour has nothing visible to hit.
  ui::Node tappable = HStack({.alignment = ui::VerticalAlignment::bottom, .spacing = 0}, {fieldGroup, trailing})
                          .animation(ui::Animation::spring(0.3, 1), model->speech().transcriptionStatus)
                          .background(ColorNode(ui::Color::clear())
                                          .contentShape({ui::ShapeKind::rectangle})
                                          .onTapGesture([weak] {
                                            if (auto m = weak.lock()) m->setFocus(true);
                                          }))
                          .animation(ui::Animation::spring(0.4, 0.9), model->speech().transcriptionStatus);
  row.push_back(tappable.id("fieldGroup"));
  return HStack({.alignment = ui::VerticalAlignment::bottom, .spacing = 0}, row).accessibilityIdentifier("imageInput.row");
}

ui::Node fieldBackground(const std::shared_ptr<ImageModeInputModel>& model) {
  const ui::ShapeSpec rounded{ui::ShapeKind::roundedRectangle, 28, true};
  std::vector<ui::Node> layers{appui::BackgroundContrastView(0.04, 0.25)};
  // The thick material is there only until the first focus. It does not return on blur, because
  // `hasHadFirstFocus` stays set until the model sees the image go away.
  if (!model->hasFocus() && !model->lightbox().hasHadFirstFocus) {
    layers.push_back(Hosted([] {
                       return std::make_shared<ui::VisualEffectView>(
                           ui::VisualEffect{ui::BlurStyle::systemThickMaterial});
                     }).clipShape(rounded));
  }
  ui::Node fill = ZStack(layers).clipShape(rounded);
  // An upload gets a plain, stronger inner line; the other states use the standard border with its
  // colours and widths passed in through the environment.
  if (model->lightbox().isEditingUploadedImage()) {
    fill = fill.overlay(appui::StrokeBorder::strokeInside(rounded, primaryColor().opacity(0.25), 1));
  } else {
    appui::StrokeBorder border{primaryColor().opacity(0.1), primaryColor().opacity(0.1), 2.0, 0.75};
    fill = fill.overlay(appui::StrokeBorder::standard(rounded)
                            .environment(appui::StrokeBorder::standardStrokeBorder(), border));
  }
  // The arrival of the URL is also what makes an upload's field editable, so the background
  // animates on that change.
  const bool hasURL = model->lightbox().image && model->lightbox().image->imageURL;
  std::weak_ptr<ImageModeInputModel> weak = model;
  // A tap on the background focuses the field as well; with focus already held, `setFocus` returns
  // without effect.
  return fill.animation(ui::Animation::spring(0.5, 1), hasURL)
      .onTapGesture([weak] {
        if (auto m = weak.lock()) m->setFocus(true);
      })
      .accessibilityIdentifier(model->lightbox().isEditingUploadedImage() ? "imageInput.background.uploaded"
                                                               : "imageInput.background");
}

// Shown while `showSpeakTip` is set; the tap is left to the speech part, which gets no view of its
// own from here.
ui::Node speakTip(const std::shared_ptr<ImageModeInputModel>& model, const ImageModeInputViewOptions& options) {
  std::weak_ptr<ImageModeInputModel> weak = model;
  appui::SharedTip tip;
  tip.arrowAlignment = ui::Alignment::bottomTrailing();
  tip.image = "zorb-photo-library";
  tip.title = "Speak to create images";
  tip.iconColor = ui::Color::black().opacity(0.5);
  tip.foregroundColor = ui::Color::black();
  tip.backgroundColor = ui::Color::white();
  tip.action = [weak] {
    if (auto m = weak.lock()) m->speech().speakTipTapped();
  };
  ui::Node view = appui::SharedTipView(tip)
                      .font(ui::Font::preferred(ui::TextStyle::body).withWeight(ui::FontWeight::medium))
                      .accessibilityIdentifier("imageInput.speakTip");
  // The tip scales about its bottom trailing corner, the one its arrow is aligned to, so it seems
  // to grow from the speak button's side.
  return allowToolbarHitTest(view, options.toolbar, "ImageToolbarInputView-SpeakTip")
      .transition(ui::AnyTransition::scale(0.75, ui::UnitPoint::bottomTrailing()).combined(ui::AnyTransition::opacity()));
}

}  // namespace

// Records the content's frame in the toolbar's map under `key` for as long as the content is on
// screen. Two views alive under one key would overwrite each other's frame, and the first to
// disappear would erase the entry of the other. Without a toolbar the content comes back
// unchanged.
ui::Node allowToolbarHitTest(ui::Node content, std::shared_ptr<input::ToolbarViewModel> toolbar, std::string key) {
  if (!toolbar) return content;
  std::weak_ptr<input::ToolbarViewModel> weak = toolbar;
  return appui::readTouchRegion(content, [weak, key](ui::Rect frame) {
           if (auto t = weak.lock()) t->toolbarAllowHitTest[key] = frame;
         })
      .onDisappear([weak, key] {
        // Without this the map would keep a frame for a view that is no longer shown.
        if (auto t = weak.lock()) t->toolbarAllowHitTest.erase(key);
      });
}

// Shows the current utterance as up to two bubbles, the words heard and the derived prompt, with
// the undo button after them. With neither an utterance nor an undo target the row is empty, and
// the column above the bar still includes it.
ui::Node ImageModeTranscriptRow(std::shared_ptr<ImageModeInputModel> model, const ImageModeInputViewOptions& options) {
  std::vector<ui::Node> row;
  std::weak_ptr<ImageModeInputModel> weak = model;
  if (const auto& u = model->speech().utterance) {
    std::vector<ui::Node> bubbles;
    if (u->utterance) {
      // Cutting at the head keeps the latest words in view once the transcript passes three lines.
      ui::Node words = Text(*u->utterance)
                           .font(ui::Font::preferred(ui::TextStyle::body).italic())
                           .foregroundColor(primaryColor())
                           .lineLimit(3)
                           .truncationMode(ui::LineBreakMode::byTruncatingHead)
                           .opacity(0.5)
                           .padding(ui::EdgeInsets{8, 12, 8, 14})
                           .background(LumoraBackgroundView(true));
      // The action is empty on purpose of the press effect alone: the bubble reacts to touch but
      // changes nothing.
      bubbles.push_back(pressable([] {}, words).accessibilityIdentifier("imageInput.words"));
    }
    if (u->confirmation) {
      ui::Node prompt = Text(*u->confirmation)
                            .foregroundColor(primaryColor())
                            .lineLimit(3)
                            .truncationMode(ui::LineBreakMode::byTruncatingHead)
                            .padding(ui::EdgeInsets{8, 12, 8, 14})
                            .background(LumoraBackgroundView(false));
      // Unlike the words above, this bubble acts: a tap hands the derived prompt to the speech
      // part for editing.
      bubbles.push_back(pressable(
                            [weak] {
                              if (auto m = weak.lock()) m->speech().editConfirmedPrompt();
                            },
                            prompt)
                            .padding(ui::Edge::trailing, 16)
                            .transition(ui::AnyTransition::offset(-20, 10).combined(ui::AnyTransition::opacity()))
                            .accessibilityIdentifier("imageInput.derivedPrompt"));
    }
    // The shift cancels the prompt bubble's trailing padding of 16: the prompt ends where the
    // words alone would have ended, and the words move 16 further out. The request id is the
    // stack's identity, so a new request replaces the old stack, the new one entering from below
    // while the old one leaves upwards.
    ui::Node stack = VStack({.alignment = ui::HorizontalAlignment::trailing, .spacing = 12}, bubbles)
                         .offset(u->confirmation ? 16 : 0, 0)
                         .transition(ui::AnyTransition::asymmetric(ui::AnyTransition::offset(5, 40).combined(ui::AnyTransition::opacity()),
                                                               ui::AnyTransition::offset(0, -40).combined(ui::AnyTransition::opacity())))
                         .id(u->requestID)
                         .accessibilityIdentifier("imageInput.transcript");
    row.push_back(allowToolbarHitTest(stack, options.toolbar, "ImageToolbarInputView-Utterance"));
  }
  if (model->speech().showsUndoButton()) {
    const ui::ShapeSpec circle{ui::ShapeKind::circle};
    ui::Node label = ImageNode(ui::Image::systemNamed("arrow.uturn.backward"))
                         .foregroundColor(ui::Color::white())
                         .frame(kUndoButtonLength, kUndoButtonLength)
                         .background(ZStack({appui::CustomBlurEffectViewRepresentable(16, ui::Color::white(), 0.1),
                                             ColorNode(ui::Color::black().opacity(0.25))})
                                         .clipShape(circle)
                                         .overlay(appui::StrokeBorder::strokeInside(circle, ui::Color::white().opacity(0.25), 0.75)))
                         .padding(8);
    ui::Node undo = pressable(
                        [weak] {
                          if (auto m = weak.lock()) m->speech().undoLastPrompt();
                        },
                        label)
                        .accessibilityIdentifier("imageInput.undo");
    // The label is 36 plus 8 of padding on each side, 52 in all, but only 36 counts in the layout.
    // The overlay keeps its full size, so the touch area reaches 8 points past the disc while the
    // row's spacing is measured from the disc itself.
    row.push_back(ColorNode(ui::Color::clear())
                      .frame(kUndoButtonLength, kUndoButtonLength)
                      .overlay(allowToolbarHitTest(undo, options.toolbar, "ImageToolbarInputView-Undo").fixedSize()));
  }
  return HStack({.alignment = ui::VerticalAlignment::bottom, .spacing = 9}, row);
}

// The speak button with a model of its own, kept in tree state apart from the bar's model. The
// closures in `services` are its link back to the bar.
ui::Node ImageSpeakButton(ImageSpeakButtonServices services, ImageModeInputViewOptions options) {
  return Component([services, options](ui::BuildContext& ctx) {
    auto holder = ctx.state<std::shared_ptr<ImageSpeakButtonModel>>(nullptr);
    // Made and started on the first build only. The model therefore keeps the services of that
    // build, and those passed in later builds do not reach it, so they have to stay valid for its
    // whole life.
    if (!holder.get()) {
      auto made = std::make_shared<ImageSpeakButtonModel>(services);
      made->start();
      holder.set(made);
    }
    auto model = holder.get();
    // Observed separately, so a press or a change of the microphone can rebuild this button
    // without the whole bar.
    ctx.observe(model);
    const bool micOn = model->isMicOn();
    const ui::Color content = micOn ? ui::Color::white() : primaryColor();
    auto waveform = [&] {
      // The negative padding trims 3 points from each side, so the 23 point image takes up 17 in
      // the layout.
      return ImageNode(ui::Image::named("zorb-waveform", {23, 23})).padding(ui::Edge::horizontal, -3);
    };
    ui::Node label;
    // Speaking and listening share one layout and differ in the word alone; the spinner and the
    // stop square replace the waveform and the text entirely.
    switch (model->label()) {
      case ImageSpeakButtonModel::Label::speak:
      case ImageSpeakButtonModel::Label::listening: {
        const char* text = model->label() == ImageSpeakButtonModel::Label::speak ? "Speak" : "Listening";
        label = HStack({.alignment = ui::VerticalAlignment::center},
                       {waveform(), Text(text).font(ui::Font::systemFont(15, ui::FontWeight::semibold))});
        break;
      }
      case ImageSpeakButtonModel::Label::spinner:
        label = ProgressView().tint(ui::Color::white()).accessibilityIdentifier("imageInput.speak.spinner");
        break;
      case ImageSpeakButtonModel::Label::stop:
        label = ImageNode(ui::Image::systemNamed("square.fill"))
                    .fontWeight(ui::FontWeight::semibold)
                    .scaleEffect(0.75)
                    .accessibilityIdentifier("imageInput.speak.stop");
        break;
    }
    const ui::ShapeSpec capsule{ui::ShapeKind::capsule, 0, true};
    ui::Node background;
    // With the microphone on, the background is driven by the engine; otherwise it repeats the
    // contrast fill and border of the text field, in a capsule.
    if (micOn) {
      background = SpeakButtonBackground(services.engine, options.epochAtTimelineZero);
    } else {
      appui::StrokeBorder border{primaryColor().opacity(0.1), primaryColor().opacity(0.1), 2, 0.75};
      background = appui::BackgroundContrastView(0.04, 0.25)
                       .clipShape(capsule)
                       .overlay(appui::StrokeBorder::standard(capsule)
                                    .environment(appui::StrokeBorder::standardStrokeBorder(), border))
                       .overlay(appui::StrokeBorder::strokeInside(capsule, ui::Color::white().opacity(0.1), 0))
                       .accessibilityIdentifier("imageInput.speak.idle");
    }
    std::weak_ptr<ImageSpeakButtonModel> weak = model;
    // The press of a long-press recogniser of 1.5 s whose completion does
    // nothing: only its pressing changes count.
    ui::Node press = PressTracker(
        [weak](bool pressing) {
          if (auto m = weak.lock()) m->handlePressingChanged(pressing);
        },
        1.5, options.pressEndsAtMinimumDuration);
    // The order of the modifiers matters. The press tracker is laid over the button after the
    // scale and the leading padding, so the touch area includes the 7 point gap and does not
    // shrink when the pressed button is drawn at 0.96.
    ui::Node button = label.foregroundColor(content)
                          .padding(ui::Edge::horizontal, 14)
                          .frame(std::nullopt, kInputButtonLength)
                          .contentShape({ui::ShapeKind::rectangle})
                          .background(background)
                          .scaleEffect(model->isPressed() ? 0.96 : 1)
                          .padding(ui::Edge::leading, 7)
                          .contentShape({ui::ShapeKind::rectangle})
                          .animation(ui::Animation::spring(0.3, 1), model->isPressed())
                          .animation(ui::Animation::spring(0.3, 1), micOn)
                          .overlay(press)
                          .accessibilityIdentifier("imageInput.speak");
    // The sheet is attached only when the host supplies a permission model. The binding reads
    // false once the button's model is gone, and its setter reacts to closing alone, since opening
    // is decided by the model.
    if (auto permissions = options.permissionViewModel) {
      button = button.sheet(ui::Binding<bool>([weak] { auto m = weak.lock(); return m && m->micPermissionIsPresented(); },
                                              [weak](bool shown) {
                                                if (auto m = weak.lock(); m && !shown) m->permissionSheetDismissed();
                                              }),
                            [permissions] {
                              return voice::ZorbSpeechPermissionView(*permissions, {5, 54, 36, 20, 36});
                            });
    }
    return button;
  });
}

// Expects a started model: this view observes and draws it but never calls `start` or `stop`. The
// host keeps that duty.
ui::Node ImageModeInputView(std::shared_ptr<ImageModeInputModel> model, ImageModeInputViewOptions given) {
  return Component([model, given](ui::BuildContext& ctx) {
    ctx.observe(model);
    // The toasts and the library button keep their state across builds:
    // the host's, or one made the first time and kept in the tree. Theirs
    // are timed on the window's timeline, as the views' other animations
    // (the bump, the checkmark, a toast's time on screen). A bar in no
    // window (measured, say) gets ones on a clock that stands still, and
    // new ones once it is in a window.
    struct KeptLibrary {
      std::shared_ptr<ImageTabLibraryViews> views;
      bool onWindowTimeline = false;
    };
    // A library given by the host counts as being on the window's timeline from the outset, so it
    // is never replaced below.
    auto kept = ctx.state(std::make_shared<KeptLibrary>(KeptLibrary{given.library, given.library != nullptr}));
    KeptLibrary& library = *kept.get();
    // Traced for a bar measured first: the first build without a window makes views with no
    // timeline, further such builds keep them, and the first build in a window replaces them and
    // sets the flag. Later builds skip this block, so toasts in progress are not lost.
    if (!library.onWindowTimeline) {
      if (ui::Window* window = ctx.window()) {
        library.views = std::make_shared<ImageTabLibraryViews>(window->timeline(), model->engineShared());
        library.onWindowTimeline = true;
      } else if (!library.views) {
        library.views = std::make_shared<ImageTabLibraryViews>(nullptr, model->engineShared());
      }
    }
    // A copy, because the captured options belong to all builds; the parts below then find the
    // library in use here and not the possibly empty one that was given.
    ImageModeInputViewOptions options = given;
    options.library = library.views;
    if (!model->showsInputRow()) {
      // The strip is one point high and clear. It gives the toasts an edge to hang above, so
      // messages still appear while the row is hidden.
      return VStack({ColorNode(ui::Color::clear())
                         .frame(std::nullopt, 1)
                         .overlay(placedAbove(toastsView(options), ui::HorizontalAlignment::center),
                                  ui::Alignment::top())})
          .accessibilityIdentifier("imageInput.hidden");
    }
    std::vector<ui::Node> row;
    // The button enters and leaves from the leading side; focus, an upload edit or a video prompt
    // takes it away and leaves its width to the field.
    if (model->showsLibraryButton()) {
      ui::Node library = ImagePlaygroundLibraryButton(options.library);
      row.push_back(library.padding(ui::Edge::leading, 4)
                        .transition(ui::AnyTransition::of(ui::TransitionKind::moveLeading).combined(ui::AnyTransition::opacity()))
                        .accessibilityIdentifier("imageInput.library")
                        .id("library"));
    }
    // The background is attached to the whole row, camera and send buttons included, so they sit
    // inside the field's shape. The half opacity comes after it and dims everything together while
    // an upload has no URL.
    row.push_back(HStack({.alignment = ui::VerticalAlignment::bottom, .spacing = 0}, {inputRow(model, options)})
                      .animation(ui::Animation::spring(0.4, 0.9), model->speech().transcriptionStatus)
                      .background(fieldBackground(model))
                      .opacity(model->isFieldEnabled() ? 1 : 0.5)
                      .accessibilityIdentifier("imageInput.field.container")
                      .id("fieldContainer"));
    if (model->speech().showsSpeakButton()) {
      std::weak_ptr<ImageModeInputModel> weak = model;
      // The callbacks hold the bar's model weakly, because the button's model stays in the tree
      // and could otherwise keep the bar's model alive. Once that is gone the status reads as
      // dormant and the setters do nothing. The engine is shared, so it lives as long as the
      // button.
      ImageSpeakButtonServices speak{
          .loop = nullptr,
          .engine = model->engineShared(),
          .status = [weak] { auto m = weak.lock(); return m ? m->speech().transcriptionStatus : ImageModeTranscriptionStatus::dormant; },
          .setStatus = [weak](ImageModeTranscriptionStatus s) { if (auto m = weak.lock()) m->speech().setTranscriptionStatus(s); },
          .tempStartDelay = 0.3,
          .haptic = options.haptic,
          .unmuted = [weak] { if (auto m = weak.lock()) m->speech().speakButtonUnmuted(); },
          .muted = [] {},
          .settings = options.settings,
          .hideEducation = options.hideEducation,
          .event = options.event};
      speak.loop = model->loop();
      row.push_back(ImageSpeakButton(speak, options)
                        .transition(ui::AnyTransition::of(ui::TransitionKind::moveTrailing).combined(ui::AnyTransition::opacity()))
                        .id("speak"));
    }
    // The column above the row takes layout space: a view only gets the
    // touches inside its parent's bounds, and the bubbles, the undo button
    // and the tip take touches.
    std::vector<ui::Node> column{toastsView(options), ImageModeTranscriptRow(model, options)};
    // Last in the column, so the tip sits directly above the row that holds the speak button.
    if (model->speech().showSpeakTip) column.push_back(speakTip(model, options));
    // Filling the width with trailing alignment keeps the bubbles and the tip on the speak
    // button's side. The 8 points of bottom padding add to the section's 8 at the top, leaving 16
    // between the column and the row.
    ui::Node above = VStack({.alignment = ui::HorizontalAlignment::trailing, .spacing = 8}, column)
                         .padding(ui::Edge::horizontal, kHorizontalPadding)
                         .padding(ui::Edge::bottom, 8)
                         .maxWidth(1e300, ui::Alignment::trailing())
                         .accessibilityIdentifier("imageInput.column");
    // Each animation is tied to its own value. The saved posts are compared as "more than none",
    // so going from 0 to 1 animates the library button in, while going from 1 to 2 animates
    // nothing.
    ui::Node section = HStack({.alignment = ui::VerticalAlignment::bottom, .spacing = 0}, row)
                           .accessibilityIdentifier("imageInput.section")
                           .animation(ui::Animation::spring(0.5, 1), model->savedPostsCount > 0)
                           .animation(ui::Animation::spring(0.3, 1), model->connection)
                           .animation(ui::Animation::spring(0.4, 0.9), model->speech().transcriptionStatus)
                           .padding(ui::Edge::top, 8)
                           .padding(ui::Edge::horizontal, kHorizontalPadding);
    // Only the section gets the quick spring on focus and the move from the bottom; the column
    // above keeps its own transitions.
    return VStack({.alignment = ui::HorizontalAlignment::trailing, .spacing = 0},
                  {above, section
                              .animation(ui::Animation::spring(0.15, 1), model->hasFocus())
                              .animation(ui::Animation::spring(0.4, 0.9), model->speech().transcriptionStatus)
                              .transition(ui::AnyTransition::of(ui::TransitionKind::moveBottom)
                                              .combined(ui::AnyTransition::opacity()))})
        .accessibilityIdentifier("imageInput");
  });
}

}  // namespace zorb::imagegen
