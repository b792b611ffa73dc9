/*
 * Turns one toast message into a node and wraps the current one in a draggable overlay. The
 * message's kind picks one of four layouts, and all of them pass through the same glass helper,
 * which adds the background and border. The overlay reads the message and offset from
 * ImageTabToasts when it is built and sends drags back to it, so a change shows only after the
 * overlay is built again.
 */
#include "app/imagegen/library/image_tab_toast_view.h"

#include "app/conversation/artifacts/preview_decorations.h"
#include "app/ui/background_highlight_view.h"
#include "app/ui/button_view.h"
#include "app/ui/custom_blur_effect_view.h"
#include "app/ui/stroke_border.h"
#include "platform/ui/core/font.h"

namespace zorb::imagegen {

using namespace ui::nodes;
using Kind = LumoraToastMessage::Kind;

namespace {

ui::Color white(double alpha) { return ui::Color::white().withAlphaComponent(alpha); }
ui::Color toastLabel(double alpha = 1) { return ui::Color::system(ui::SystemColor::label).withAlphaComponent(alpha); }

ui::ShapeSpec roundedRect() { return {.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 16, .continuous = true}; }
ui::ShapeSpec capsule() { return {.kind = ui::ShapeKind::capsule, .continuous = true}; }

// The dark glass under every notice, clipped to `shape`, with its border.
ui::Node glass(ui::Node row, const ui::ShapeSpec& shape, ui::Node border) {
  // The blur comes first and the black layer over it, so the black darkens the blurred content.
  // Both are clipped together, which keeps square corners from showing behind the rounded border.
  ui::Node background = ZStack({appui::CustomBlurEffectViewRepresentable(16, ui::Color::white(), 0.1),
                                ColorNode(ui::Color::black().withAlphaComponent(0.25))})
                            .clipShape(shape);
  // The border is an overlay on the whole row, outside the background's clip, so it is neither cut
  // by the clip nor hidden by the glass.
  return row.background(background).overlay(std::move(border));
}

ui::Node thinBorder(const ui::ShapeSpec& shape) { return appui::StrokeBorder::strokeInside(shape, white(0.25), 0.75); }

ui::Node retryButton(std::function<void()> retry) {
  // The label is built from the pressed state it is given, so the highlight, capsule clip and
  // border all change together under the pressed effect.
  return appui::ButtonView(std::move(retry), [](bool pressed) {
    ui::Node label = Text("Retry")
                         .font(ui::Font::preferred(ui::TextStyle::subheadline).withWeight(ui::FontWeight::medium))
                         .padding(ui::EdgeInsets{7, 14, 7, 14})
                         .background(ZStack({appui::BackgroundHighlightView(0.5, 0.1), ColorNode(toastLabel(0.1))}))
                         .clipShape(capsule())
                         .overlay(appui::StrokeBorder::standard(capsule()));
    return appui::pressedEffect(std::move(label), pressed);
  });
}

}  // namespace

// The tests run from the most particular kinds to the general error layout, and each branch
// returns its own finished node. A new kind without a branch here would be shown as an error with
// the warning triangle.
ui::Node ImageTabToastView(const LumoraToastMessage& message, bool showModeratedPrompt,
                           std::function<void(const std::string& prompt)> copyPrompt) {
  // Takes the message's own optional kind; a missing kind gets 9 points, the same as a quick
  // failure, and only the loading notice gets 8.
  const double spacing = ImageTabToasts::baseSpacing(message.kind);
  // A message without a kind is treated as a quick failure, so it reaches the error layout at the
  // end.
  const Kind kind = message.kind.value_or(Kind::quickFailure);
  if (message.kind && (kind == Kind::rateLimitImage || kind == Kind::rateLimitVideo)) {
    // The huge maximum width lets the text column take all the width on offer, so the rate-limit
    // notice stretches while the other notices have no such demand. Leading alignment keeps a
    // short text beside its icon.
    ui::Node row = HStack({.spacing = spacing},
                          {ImageNode(ui::Image::systemNamed("exclamationmark.triangle", 20))
                               .font(ui::Font::preferred(ui::TextStyle::title3)),
                           VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 4},
                                  {Text(message.message).fontWeight(ui::FontWeight::medium)})
                               .maxWidth(1e300, ui::Alignment::leading())})
                       .padding(ui::EdgeInsets{12, 14, 12, 14});
    return glass(std::move(row), roundedRect(), appui::StrokeBorder::standard(roundedRect()))
        .accessibilityIdentifier("toast-rate-limit");
  }
  // The one notice in a capsule; its clip and its border must be given the same shape, as in the
  // other branches.
  if (kind == Kind::loadingMediaPost) {
    ui::Node row = HStack({.spacing = spacing},
                          {conversation::artifacts::CircleProgressView(1.8).frame(22, 22), Text(message.message)})
                       .padding(ui::EdgeInsets{8, 8, 8, 11});
    return glass(std::move(row), capsule(), thinBorder(capsule())).accessibilityIdentifier("toast-loading");
  }
  if (kind == Kind::success) {
    ui::Node row = HStack({.spacing = spacing},
                          {ImageNode(ui::Image::named("zorb-checkmark", {20, 20})),
                           VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 3}, {Text(message.message)})})
                       .padding(ui::EdgeInsets{8, 12, 8, 12});
    return glass(std::move(row), roundedRect(), thinBorder(roundedRect())).accessibilityIdentifier("toast-success");
  }
  // Quick failures and messages without a kind end here. The column grows downwards: the text,
  // then the error details, then the moderated prompt, each of the last two only when the message
  // carries it.
  std::vector<ui::Node> column = {Text(message.message).multilineTextAlignment(ui::TextAlignment::left)};
  if (message.videoGenerationErrorDetails) {
    column.push_back(Text(*message.videoGenerationErrorDetails)
                         .font(ui::Font::preferred(ui::TextStyle::footnote))
                         .opacity(0.5)
                         .accessibilityIdentifier("toast-details"));
  }
  // Both conditions are needed: the caller's permission and a prompt in the message. Without the
  // permission the prompt is left out of the tree altogether, not merely hidden.
  if (showModeratedPrompt && message.moderatedPrompt) {
    // A copy of its own, since the button's closure can be called after the message reference is
    // no longer valid.
    const std::string prompt = *message.moderatedPrompt;
    column.push_back(Button(Text(prompt).font(ui::Font::preferred(ui::TextStyle::callout).italic()),
                            [copyPrompt, prompt] {
                              // An empty callback leaves the prompt visible, and tapping it does
                              // nothing.
                              if (copyPrompt) copyPrompt(prompt);
                            })
                         .accessibilityIdentifier("toast-moderated-prompt"));
  }
  std::vector<ui::Node> row = {ImageNode(ui::Image::systemNamed("exclamationmark.triangle", 17)),
                               VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 3}, std::move(column))};
  // The button appears only when a handler is set, so it is never drawn with nothing to call.
  if (message.retryHandler) {
    row.push_back(retryButton(message.retryHandler).padding(ui::EdgeInsets{0, 8, 0, 0}).accessibilityIdentifier("toast-retry"));
  }
  return glass(HStack({.spacing = spacing}, std::move(row)).padding(ui::EdgeInsets{8, 12, 8, 12}), roundedRect(),
               thinBorder(roundedRect()))
      .accessibilityIdentifier("toast-error");
}

// The drag callbacks hold toasts by reference, so it must outlive the returned node and its
// gestures.
ui::Node ImageTabToastsView(ImageTabToasts& toasts, bool showModeratedPrompt,
                            std::function<void(const std::string& prompt)> copyPrompt) {
  std::vector<ui::Node> children;
  // With no message the stack is returned empty, with no gesture attached.
  if (const auto& message = toasts.errorMessage()) {
    // A minimum distance of 0 lets the toast follow the finger from the first movement. The drag
    // is marked simultaneous because it could otherwise claim touches meant for the retry and
    // prompt buttons inside the toast.
    ui::Gesture drag{.kind = ui::Gesture::Kind::drag, .minimumDistance = 0};
    drag.onDragChanged = [&toasts](const ui::DragValue& v) { toasts.dragChanged(v.translation.y); };
    drag.onDragEnded = [&toasts](const ui::DragValue& v) { toasts.dragEnded(v.translation.y); };
    drag.simultaneous = true;
    children.push_back(VStack({ImageTabToastView(*message, showModeratedPrompt, std::move(copyPrompt))})
                           .offset(0, toasts.dragOffset())
                           .gesture(drag));
  }
  return VStack(std::move(children));
}

}  // namespace zorb::imagegen
