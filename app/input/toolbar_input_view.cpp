/*
 * Builds the message bar as a tree of declarative nodes. inputBarState flattens the composer,
 * sending and microphone objects into plain values, InputBarLayout turns those into decisions such
 * as which trailing items appear and whether the bar is expanded, and ToolbarInputView assembles
 * nodes to match. User actions travel the other way: the buttons call into the shared models, and
 * the bar is evaluated again when the observed composer changes. Two scales run through the sizes,
 * one following the user's text setting in full and one capped except on full-width pads. The
 * composer must not be null, while the sending object and the toolbar may be.
 */
#include "app/input/toolbar_input_view.h"

#include <algorithm>

#include "app/input/add_menu.h"
#include "app/input/attachment_chips.h"
#include "app/input/attachments_view.h"
#include "app/ui/blur_and_overlay.h"
#include "app/ui/button_view.h"
#include "app/ui/control_menu_modifier.h"
#include "app/ui/dynamic_colors.h"
#include "app/ui/resizable_text_view.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::input {

using namespace ui::nodes;

namespace {

// Besides rounding the input's corners, this is the distance the mode banner's background runs
// down behind the input, so changing it moves both together.
constexpr double kInputRadius = 28;
constexpr double kOpticalPadding = 1;

using ui::hierarchical::primary;
ui::Color systemBackground() { return ui::Color::system(ui::SystemColor::systemBackground); }

// The result is a plain multiplier for lengths: a body size of 34 points against a default of 17
// gives 2, which turns a 36-point button into a 72-point one.
double scaleFor(ui::ContentSizeCategory category) {
  return ui::pointSize(ui::TextStyle::body, category) / ui::defaultPointSize(ui::TextStyle::body);
}

// The user's text scale, and the scale of the rows limited to the small
// text size on phones and in compact width.
struct Scales {
  double text = 1;
  double limited = 1;
};

Scales scales(ui::BuildContext& ctx) {
  const auto& traits = ctx.traits();
  const auto category = traits.preferredContentSizeCategory;
  Scales s{scaleFor(category), scaleFor(category)};
  const bool fullWidthPad =
      traits.userInterfaceIdiom == ui::UserInterfaceIdiom::pad && traits.horizontalSizeClass != ui::SizeClass::compact;
  // std::min relies on the categories being ordered from smallest to largest: a setting above
  // small is scaled as small, and one below it keeps its own scale. A pad in compact width is
  // capped like a phone.
  if (!fullWidthPad) s.limited = scaleFor(std::min(category, ui::ContentSizeCategory::small));
  return s;
}

ui::Node symbol(const char* name, double size, ui::FontWeight weight = ui::FontWeight::semibold) {
  return ImageNode(ui::Image::systemNamed(name, size)).fontWeight(weight);
}

// The inner bottom padding makes the background 28 points taller than the text row, and the equal
// negative padding outside takes that height out of the layout again. The tint thus continues
// behind whatever follows and shows in the input's rounded top corners. The two paddings must stay
// equal, or everything below the banner shifts. The huge maximum width lets the text take all free
// width, which puts the close button at the trailing edge.
ui::Node modeBanner(const std::string& title, const std::shared_ptr<CompositionManager>& composer) {
  const ui::Color text = appui::dynamicColor(0x3C4653, 0xD6DAE3);
  const ui::Color tint = appui::dynamicColor(0xF0F0F0, 0x0D0D0D);
  return HStack({.spacing = 8},
                {Text(title).font(ui::Font::preferred(ui::TextStyle::callout)).padding(ui::Edge::vertical, 8).maxWidth(
                     1e300, ui::Alignment::leading()),
                 Button(symbol("xmark", 15), [composer] { composer->dismissModeBanner(); })
                     .buttonStyle(appui::PlainButtonStyle())
                     .accessibilityIdentifier("bannerClose")})
      .foregroundColor(text)
      .padding(ui::Edge::horizontal, 16)
      .padding(ui::Edge::bottom, kInputRadius)
      .background(RoundedRectangle(20, true).fill(tint.withAlphaComponent(0.5)))
      .padding(ui::Edge::bottom, -kInputRadius)
      .accessibilityIdentifier("modeBanner");
}

// The add button: `extraPadding` more touch area on every side that takes
// no room; faded while attachments are off.
ui::Node addButton(double length, double extraPadding, bool enabled, const std::function<void()>& pressed) {
  auto action = pressed;
  // The glyph keeps the proportion of 17 points to a 36-point circle, so a length of 18 gives a
  // glyph of 8.5. The rectangular content shape comes after the padding so that the padded margin
  // takes touches too.
  ui::Node button = Button(Circle()
                               .fill(ui::Color::system(ui::SystemColor::systemFill))
                               .overlay(symbol("plus", 17 * length / 36))
                               .frame(length, length)
                               .padding(extraPadding)
                               .contentShape({ui::ShapeKind::rectangle}),
                           [action] {
                             if (action) action();
                           })
                        .buttonStyle(appui::PlainButtonStyle())
                        // The button, touch area included, is the element a
                        // person finds; the padding only keeps its place.
                        .accessibilityLabel("Attach")
                        .accessibilityIdentifier("addButton")
                        .padding(-extraPadding);
  // The clear square alone sets the size in the row; the larger button lies over it as an overlay.
  // `enabled` changes only the opacity, so a tap still reaches `pressed` and the handler decides
  // what it does while attachments are off.
  return ColorNode(ui::Color::clear()).frame(length, length).overlay(button).opacity(enabled ? 1 : 0.3);
}

// The add button of a bar over a toolbar: with the chat control menu gate
// on its tap opens the add menu anchored to it, otherwise it asks the
// toolbar for the supplementary row; nothing while attachments are off.
ui::Node toolbarAddButton(const ToolbarInputViewConfig& config, double length, double extraPadding) {
  auto composer = config.composer;
  auto toolbar = config.toolbar;
  auto gate = config.gate;
  const bool companion = config.variant == InputBarVariant::companion;
  return Component([composer, toolbar, gate, companion, length, extraPadding](ui::BuildContext& ctx) {
    // The state belongs to this component and lasts across its evaluations. Three places write it:
    // the tap, the binding given to the menu, and the close callback passed to the menu's content.
    auto menuShown = ctx.state<bool>(false);
    const bool menuGate = gate && gate("ios_enable_chat_control_menu");
    // The tap handler holds both models weakly and does nothing once either is gone. It also
    // captures the gate's answer from this evaluation, so the tap and the choice below to attach a
    // menu use the same value.
    std::weak_ptr<CompositionManager> weakComposer = composer;
    std::weak_ptr<ToolbarViewModel> weakToolbar = toolbar;
    ui::Node button = addButton(length, extraPadding, composer->isAttachmentsEnabled, [weakComposer, weakToolbar, menuGate, menuShown] {
      auto c = weakComposer.lock();
      auto t = weakToolbar.lock();
      if (!c || !t) return;
      if (AddMenu::tap(*c, menuGate, *t) == AddMenu::TapOutcome::openMenu) menuShown.set(true);
    });
    if (!menuGate) return button;
    ui::Binding<bool> shown([menuShown] { return menuShown.get(); },
                            [menuShown](bool on) {
                              // Writes only on a change, so a menu reporting the value already
                              // held does not set the state again.
                              if (menuShown.get() != on) menuShown.set(on);
                            });
    return appui::controlMenu(button, shown, appui::ControlMenu::EdgePreference::automatic,
                              appui::ControlMenu::Blur::withFraction(0.08),
                              appui::ControlMenu::AnchorAnimation::scaleAndFade(1), [companion, toolbar, menuShown] {
                                return AddMenu::content(companion, toolbar, [menuShown] { menuShown.set(false); });
                              });
  });
}

// The height matches the trailing buttons because the caller passes the same limited scale to
// both. Only the chevron and the height follow `scale`; the title's size comes from its text
// style.
ui::Node modelButton(const std::string& title, double scale, const std::function<void()>& pressed) {
  auto action = pressed;
  return Button(HStack({.spacing = 4}, {Text(title).font(ui::Font::preferred(ui::TextStyle::subheadline)),
                                        symbol("chevron.down", 12 * scale)})
                    .padding(ui::Edge::horizontal, 12)
                    .frame(std::nullopt, 36 * scale)
                    .background(Capsule().fill(ui::Color::system(ui::SystemColor::systemFill))),
                [action] {
                  if (action) action();
                })
      .buttonStyle(appui::PlainButtonStyle())
      .accessibilityIdentifier("modelButton");
}

// The button feeds the model along two paths: its action calls released, and its press callback
// passes each press change to pressChanged. `mic` must not be null, since its state is read at
// once to choose the icon; the handlers then hold it weakly.
ui::Node micButton(const std::shared_ptr<SpeechButtonModel>& mic, double length) {
  const bool on = mic->isTranscribing();
  ui::Node label = on ? appui::OverlayInLightCutHoleInDark(Circle().fill(primary()),
                                                           symbol("square.fill", 15).scaleEffect(0.75).foregroundColor(
                                                               systemBackground()))
                      : symbol("mic", 17).foregroundColor(primary().withAlphaComponent(0.5));
  std::weak_ptr<SpeechButtonModel> weak = mic;
  return Button(label.frame(length, length), [weak] {
           if (auto m = weak.lock()) m->released();
         }, [weak](bool pressed) {
           if (auto m = weak.lock()) m->pressChanged(pressed);
         })
      .buttonStyle(appui::PlainButtonStyle())
      .accessibilityHidden()
      .accessibilityIdentifier("micButton");
}

}  // namespace

// The icon, label and identifier follow `mode`, but the action is attached in every mode, so what
// a press means is left to the caller. With a length of 36 and an extra padding of 10, the touch
// content is 56 points wide before the 0.96 scale, while the clear square underneath keeps the
// place in the row at 36.
ui::Node SendButton(SendButtonMode mode, double length, double extraPadding, std::function<void()> action) {
  ui::Node icon;
  switch (mode) {
    case SendButtonMode::send:
      icon = appui::OverlayInLightCutHoleInDark(Circle().fill(primary()),
                                                symbol("arrow.up", 17).foregroundColor(systemBackground()));
      break;
    case SendButtonMode::stop:
      icon = appui::OverlayInLightCutHoleInDark(
          Circle().fill(primary()), symbol("square.fill", 17).scaleEffect(0.75).foregroundColor(systemBackground()));
      break;
    case SendButtonMode::loadingCredentials:
      icon = Circle().fill(primary()).overlay(ProgressView().tint(systemBackground()).scaleEffect(0.8));
      break;
    case SendButtonMode::empty:
      icon = Circle()
                 .fill(appui::dynamicColor(ui::Color::black().withAlphaComponent(0.05),
                                           ui::Color::white().withAlphaComponent(0.1)))
                 .overlay(symbol("arrow.up", 17).foregroundColor(
                     appui::dynamicColor(ui::Color::black().withAlphaComponent(0.5),
                                         ui::Color::white().withAlphaComponent(0.5))));
      break;
    // Nothing is drawn, but the square keeps its size, so the row does not move when this mode
    // begins or ends.
    case SendButtonMode::transcribing:
      icon = ColorNode(ui::Color::clear());
      break;
  }
  const char* label = mode == SendButtonMode::send   ? "Send"
                      : mode == SendButtonMode::stop ? "Stop"
                      : mode == SendButtonMode::loadingCredentials ? "Loading"
                                                                   : "";
  auto run = std::move(action);
  ui::Node button = Button(icon.frame(length, length).padding(extraPadding).contentShape({ui::ShapeKind::rectangle}),
                           [run] {
                             if (run) run();
                           })
                        .buttonStyle(appui::PlainButtonStyle())
                        .scaleEffect(0.96)
                        .accessibilityLabel(label)
                        .accessibilityIdentifier(std::string("sendButton:") + std::string(rawValue(mode)))
                        .padding(-extraPadding);
  // These two modes have an empty label, so they are hidden from accessibility instead of
  // appearing as a button without a name.
  if (mode == SendButtonMode::empty || mode == SendButtonMode::transcribing) button = button.accessibilityHidden();
  return ColorNode(ui::Color::clear()).frame(length, length).overlay(button);
}

// Without a sending object the bar counts as empty, able to send and not in a companion
// conversation, so it can still be laid out.
InputBarState inputBarState(const ToolbarInputViewConfig& c) {
  const auto& composition = c.composer->composition();
  InputBarState s;
  s.variant = c.variant;
  s.credentials = c.credentials;
  s.mode = c.sending ? c.sending->sendButtonMode() : SendButtonMode::empty;
  s.canSend = c.sending ? c.sending->canSend() : true;
  s.isTemporaryChat = c.isTemporaryChat;
  s.isTranscribing = c.mic && c.mic->isTranscribing();
  s.isCompanionConversation = c.sending && c.sending->isCompanionConversation();
  s.isEditing = composition.properties.isEditing;
  s.isEditingImage = composition.properties.isEditingImage;
  s.imageGenOn = c.composer->imageGenRequested();
  // Dictation needs the configuration flag, a microphone model and that model being visible. The
  // null check matters beyond this line, because micButton reads the model without one.
  s.enableDictation = c.enableDictation && c.mic && c.mic->isVisible();
  s.voiceModeEntryEnabled = c.voiceModeEntryEnabled;
  s.companionName = c.companionName;
  return s;
}

ui::Node ToolbarInputView(ToolbarInputViewConfig config) {
  return Component([config = std::move(config)](ui::BuildContext& ctx) {
    // This subscription brings the bar up to date when the composer changes. The sending and
    // microphone state is read afresh in each evaluation.
    ctx.observe(config.composer);
    const auto scale = scales(ctx);
    const auto layout = InputBarLayout::make(inputBarState(config), config.gate);
    const auto mode = config.sending ? config.sending->sendButtonMode() : SendButtonMode::empty;
    const double spacing = 6 * scale.text;
    const double pad = layout.outerPadding;
    // This is both the side of the trailing buttons and the text field's minimum height, so a
    // one-line field and its buttons share one height.
    const double button = 36 * scale.limited;
    // The main bar's add button takes touches 6 points past its circle.
    const double addExtra = config.variant == InputBarVariant::main ? 6 : 0;
    auto add = [&] {
      const double length = layout.addButtonLength * scale.limited;
      if (config.toolbar) return toolbarAddButton(config, length, addExtra);
      return addButton(length, addExtra, config.composer->isAttachmentsEnabled, config.addPressed);
    };

    // The trailing slot.
    std::vector<ui::Node> trailing;
    for (auto item : layout.trailing) {
      switch (item) {
        case TrailingItem::dictation:
          trailing.push_back(micButton(config.mic, button));
          break;
        case TrailingItem::voicePlaceholder:
          // Reserves a clear area 96 points wide, before scaling, at the height of the other
          // buttons; no control is drawn here.
          trailing.push_back(ColorNode(ui::Color::clear()).frame(96 * scale.limited, button).accessibilityIdentifier(
              "voicePlaceholder"));
          break;
        case TrailingItem::emptyButton:
          trailing.push_back(ColorNode(ui::Color::clear()).frame(button, button).accessibilityIdentifier("emptyButton"));
          break;
        case TrailingItem::sendButton: {
          // Held weakly so that the button does not keep the sending object alive; a press after
          // it is gone, or with none configured, does nothing.
          std::weak_ptr<InputBarSending> weak = config.sending;
          trailing.push_back(SendButton(mode, button, 10, [weak] {
                               if (auto s = weak.lock()) s->buttonPressed();
                             }).opacity(layout.sendButtonOpacity));
          break;
        }
      }
    }
    ui::Node slot = HStack({.spacing = spacing}, std::move(trailing)).accessibilityIdentifier("trailingSlot");

    // This aliasing pointer refers to the field model inside the composer but shares the
    // composer's ownership, so the model stays valid for as long as the field holds the pointer. A
    // separate owner would try to delete a member of the composer.
    auto fieldModel = std::shared_ptr<appui::ResizableTextFieldModel>(config.composer,
                                                                      &config.composer->resizableTextFieldModel());
    // The placeholder follows the text field's own text, so text set by
    // dictation or any other sender hides it too.
    const bool showPlaceholder = config.composer->resizableTextFieldModel().currentText.text().empty();
    // White text in a temporary chat, else the label colour.
    const ui::Color textColor = config.isTemporaryChat ? ui::Color::white() : primary();
    // The placeholder stays in the tree at zero opacity once there is text, and it ignores hits so
    // that a tap on it reaches the field underneath.
    auto field = [&](bool expanded) {
      // The expanded field has its own line and follows the full text scale, while the one-row
      // field follows the limited scale like the buttons beside it. With a text scale of 1.5 and a
      // limited scale of 1, the insets are 19.5 and 2 points.
      const double vertical = (expanded ? 13 : 2) * (expanded ? scale.text : scale.limited);
      ui::Node f = appui::ResizableTextField(
          fieldModel, {.foregroundColor = textColor,
                       .textContainerInset = {vertical, 16 * scale.text, vertical, 16 * scale.text},
                       .minHeight = button,
                       .showsVerticalScrollIndicator = layout.textFieldShowsScrollIndicator,
                       .isObservingBecomeFirstResponder = layout.textFieldFollowsFocusRequests,
                       .focused = config.focused});
      // The placeholder's side padding stops at 16 points while the text's
      // inset keeps growing with the text size.
      f = f.overlay(Text(layout.placeholder)
                        .foregroundColor(textColor.withAlphaComponent(0.5))
                        .padding(ui::Edge::vertical, vertical)
                        .padding(ui::Edge::leading, std::min(16 * scale.text, 16.0))
                        .opacity(showPlaceholder ? 1 : 0)
                        .allowsHitTesting(false)
                        .accessibilityHidden()
                        .accessibilityIdentifier("placeholder"),
                    ui::Alignment::leading());
      return f.accessibilityIdentifier("textField");
    };
    const auto rowAlignment = layout.rowCentred ? ui::VerticalAlignment::center : ui::VerticalAlignment::bottom;

    ui::Node input;
    // Expanded, the field lies above a row of controls, and only this form has a model button.
    // Otherwise everything shares one row.
    if (layout.expanded) {
      std::vector<ui::Node> lower;
      if (layout.showAddButton) lower.push_back(add());
      lower.push_back(config.modelSelector ? ModelSelectorPopoverButton(*config.modelSelector, scale.limited)
                                           : modelButton(config.modelTitle, scale.limited, config.modelPressed));
      // The negative side padding cancels the `pad` added around the whole input further down, so
      // the field reaches the bar's edges while the controls below it stay inset. The spacer keeps
      // the trailing slot at the far end.
      input = VStack({.spacing = spacing},
                     {field(true).padding(ui::Edge::horizontal, -pad).offset(0, layout.rowCentred ? -3 : 0),
                      HStack({.alignment = rowAlignment, .spacing = spacing},
                             {HStack({.spacing = spacing}, std::move(lower)), Spacer(), slot})});
    } else {
      std::vector<ui::Node> row;
      if (layout.showAddButton) row.push_back(add());
      // Here the negative padding also lets the field reach `pad` points towards its neighbours: a
      // spacing of 6 with a pad of 4 leaves 2 points between the frames.
      row.push_back(field(false).padding(ui::Edge::horizontal, -pad).offset(0, layout.textFieldOffsetY));
      row.push_back(slot);
      input = HStack({.alignment = rowAlignment, .spacing = spacing}, std::move(row)).padding(ui::Edge::top, pad);
    }
    // The padding must come before the background and the border, so that both are drawn around
    // the padded area and not tight against the controls.
    input = input.padding(ui::Edge::horizontal, pad)
                .padding(ui::Edge::bottom, pad - 2)
                .background(RoundedRectangle(kInputRadius, true).fill(systemBackground()))
                .overlay(RoundedRectangle(kInputRadius, true).stroke(appui::dynamicColor(0xE5E5E5, 0x2A2A2A), 1))
                .accessibilityIdentifier("inputSection");

    // The order is also the drawing order: the banner's background reaches below its own row, so
    // the chips and the input must come after it to be painted on top.
    std::vector<ui::Node> top;
    if (layout.bannerTitle) top.push_back(modeBanner(*layout.bannerTitle, config.composer).padding(ui::Edge::bottom, kOpticalPadding));
    if (!config.composer->composition().attachments.empty()) {
      // Above the banner's background, which reaches down behind the chips.
      top.push_back(AttachmentsView(config.composer, {.scale = scale.text}));
    }
    top.push_back(input);
    return VStack({.spacing = 0}, std::move(top)).accessibilityIdentifier("toolbarInputView");
  });
}

}  // namespace zorb::input
