/*
 * Both typing rows are one component, textInputRow, whose text state is the source for the native
 * field, the placeholder and the send button. On an update the hosted view takes text and focus
 * from the bindings; when the user types or moves the focus, FieldDelegate writes back through the
 * same bindings. Return and the button end in one `send` closure, which gives up the focus, hands
 * the text to the voice session and clears the state.
 */
#include "app/voice/screen/voice_mode_text_input_view.h"

#include <algorithm>

#include "app/ui/blur_and_overlay.h"
#include "app/ui/button_view.h"
#include "app/ui/view_utilities.h"
#include "app/voice/screen/voice_bar_support.h"
#include "app/voice/session/voice_manager.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/text_field.h"
#include "platform/ui/views/text_measuring.h"

namespace zorb::voice {

using namespace ui::nodes;

namespace {

// Keeps the field's text and focus in step with the bindings and turns a
// typed line break into a submit.
class FieldDelegate : public ui::TextInputDelegate {
 public:
  // All three are assigned again on each update of the hosted view, so the delegate acts on the
  // latest bindings and submit closure.
  ui::Binding<std::string> text;
  ui::Binding<bool> focused;
  std::function<void()> submit;

  bool shouldChangeText(ui::View&, ui::TextRange, const std::string& replacement) override {
    // Only a replacement that is exactly one line break counts as Return; pasted text such as
    // "a\nb" goes in with its break. Returning false keeps the typed break out of the text, even
    // when no submit is set.
    if (replacement == "\n") {
      if (submit) submit();
      return false;
    }
    return true;
  }
  void didChange(ui::View& view) override { text.set(dynamic_cast<ui::TextInput&>(view).text()); }
  void didBeginEditing(ui::View&) override {
    // When the field took the keyboard because the binding was already true, there is nothing to
    // write back; the test avoids that echo. didEndEditing mirrors it.
    if (!focused.get()) focused.set(true);
  }
  void didEndEditing(ui::View&) override {
    if (focused.get()) focused.set(false);
  }
};

class GrowingTextView : public ui::TextView {
 public:
  // Kept with the view, so one delegate serves it across updates and only the delegate's members
  // change.
  std::shared_ptr<FieldDelegate> delegate = std::make_shared<FieldDelegate>();
};

// Without text the circle is a faint tint with a half-opacity arrow; with text it is solid, with
// the arrow in the background colour. Pressing dims and slightly shrinks either form.
ui::Node sendLabel(bool empty, bool pressed) {
  const ui::ShapeSpec circle{ui::ShapeKind::circle, 0, false};
  ui::Node arrow = ImageNode(ui::Image::systemNamed("arrow.up")).fontWeight(ui::FontWeight::semibold);
  ui::Node label;
  if (empty) {
    label = ShapeNode(circle).fill(contrastInk().opacity(0.1)).overlay(arrow.opacity(0.5));
  } else {
    label = appui::OverlayInLightCutHoleInDark(
        ShapeNode(circle).fill(ui::Color::system(ui::SystemColor::label)),
        arrow.foregroundColor(ui::Color::system(ui::SystemColor::systemBackground)));
  }
  return VStack({label}).opacity(pressed ? 0.5 : 1).scaleEffect(pressed ? 0.98 : 1);
}

// The two public rows differ only in `mirrorComposer`. The handlers inside hold the environment
// weakly and look it up when they run.
ui::Node textInputRow(bool mirrorComposer, ui::Binding<bool> focused, std::shared_ptr<VoiceScreenEnvironment> env,
                      double buttonLength, double padding) {
  return Component([mirrorComposer, focused, env, buttonLength, padding](ui::BuildContext& ctx) {
    auto text = ctx.state<std::string>(std::string());
    const double length = appui::scaledMetric(ctx, buttonLength);
    std::weak_ptr<VoiceScreenEnvironment> weak = env;
    auto send = [weak, text, focused] {
      focused.set(false);
      // The text must be read before the line below clears it, or the session would get an empty
      // string.
      if (auto e = weak.lock(); e && e->voiceManager) e->voiceManager->textMessages().sendTextMessage(text.get());
      text.set(std::string());
    };
    ui::Binding<std::string> textBinding([text] { return text.get(); }, [text](const std::string& t) { text.set(t); });
    ui::Node field = VoiceTextField("Ask Anything", textBinding, focused, send).padding(ui::Edge::leading, 12);
    // Drives the button's look. The button turns invisible only when the field has neither focus
    // nor text, and as opacity leaves its frame in place, the field keeps its width.
    const bool empty = text.get().empty();
    ui::Node button = appui::ButtonView(
                          [send, text] {
                            // Asks the live state at the moment of the tap, not `empty` from the
                            // last build. With nothing typed, a tap leaves the focus alone.
                            if (!text.get().empty()) send();
                          },
                          [empty](bool pressed) { return sendLabel(empty, pressed); },
                          {.downDuration = 0.1, .upDuration = 0.5})
                          .frame(length, length)
                          .accessibilityIdentifier("voiceText.send")
                          .opacity(focused.get() || !empty ? 1 : 0);
    ui::Node row = HStack({.alignment = ui::VerticalAlignment::center, .spacing = 8}, {field, button}).padding(padding);
    // A downward swipe gives up the keyboard, which this row's field holds
    // whenever it shows.
    auto swipe = [focused](const ui::DragValue& v) {
      // A drag of (3, 12) counts; (9, 12) strays too far sideways and (0, 10) is too short, as dy
      // must exceed 10. The focus test keeps later calls from the same drag from setting the
      // binding again.
      if (isDownwardSwipe(v.translation.x, v.translation.y) && focused.get()) focused.set(false);
    };
    row = row.simultaneousGesture(ui::Gesture::drag(10, swipe, swipe));
    if (mirrorComposer) {
      // Clearing the field after a send is a change too, so the composer's text is emptied along
      // with it.
      row = row.onChange<std::string>(text.get(), [weak](const std::string&, const std::string& now) {
        if (auto e = weak.lock(); e && e->composer.composerText) e->composer.composerText->send(now);
      });
    }
    return row;
  });
}

}  // namespace

ui::Node VoiceTextField(std::string placeholder, ui::Binding<std::string> text, ui::Binding<bool> focused,
                        std::function<void()> submit, int lineLimit) {
  // Hosted takes three closures here: the first makes the view, the second brings it in line with
  // the bindings, the third measures it.
  ui::Node field = Hosted(
      [] { return std::make_shared<GrowingTextView>(); },
      [text, focused, submit](ui::View& v) {
        auto& view = static_cast<GrowingTextView&>(v);
        view.font = ui::Font::preferred(ui::TextStyle::body);
        view.setBackgroundColor(ui::Color::clear());
        view.delegate->text = text;
        view.delegate->focused = focused;
        view.delegate->submit = submit;
        view.inputDelegate = view.delegate;
        // After a keystroke the delegate has already stored the view's text, so both are equal and
        // the view is left alone; setting it again could disturb the caret.
        if (view.text() != text.get()) view.setText(text.get());
        // Each call is made only when view and binding disagree, which keeps this from chasing the
        // delegate's own begin and end callbacks.
        if (focused.get() && !view.isFirstResponder()) view.becomeFirstResponder();
        if (!focused.get() && view.isFirstResponder()) view.resignFirstResponder();
      },
      [lineLimit](const ui::ProposedSize& p, ui::View& v) -> std::optional<ui::Size> {
        auto& view = static_cast<GrowingTextView&>(v);
        const double width = p.width.value_or(200);
        const double line = ui::measurerFor(&view).lineHeight(view.font);
        const double fit = view.sizeThatFits({width, 1e9}).height;
        // The height runs from one line to `lineLimit` lines, insets included. With a 20 point
        // line, 8 point insets and a limit of 10, a fit of 56 stays 56 and a fit of 300 becomes
        // 216. `lineLimit` must be at least 1, as std::clamp needs its lower bound not to exceed
        // the upper.
        const double limit = line * lineLimit + view.textContainerInset.top + view.textContainerInset.bottom;
        return ui::Size{width, std::clamp(fit, line + view.textContainerInset.top + view.textContainerInset.bottom, limit)};
      });
  // The placeholder lets touches through to the field beneath it.
  ui::Node hint = Text(placeholder).foregroundColor(ui::Color::system(ui::SystemColor::placeholderText)).padding(ui::Edge::leading, 5)
                      .allowsHitTesting(false);
  return ZStack(ui::Alignment::leading(), {field, text.get().empty() ? hint : EmptyNode()})
      .accessibilityIdentifier("voiceText.field");
}

ui::Node VoiceModeTextInputView(ui::Binding<bool> focused, std::shared_ptr<VoiceScreenEnvironment> env,
                                double inputVoiceButtonLength, double inputVoiceAllEdgesPadding) {
  return textInputRow(true, focused, std::move(env), inputVoiceButtonLength, inputVoiceAllEdgesPadding);
}

ui::Node CompanionCallTextInputView(ui::Binding<bool> focused, std::shared_ptr<VoiceScreenEnvironment> env,
                                    double inputVoiceButtonLength, double inputVoiceAllEdgesPadding) {
  return textInputRow(false, focused, std::move(env), inputVoiceButtonLength, inputVoiceAllEdgesPadding);
}

}  // namespace zorb::voice
