/*
 * Draws one user message as a column that follows its state: no rows until the view model sends a
 * message, a shimmering placeholder while that message is not hydrated, then attachments, text
 * bubble and version switcher. UserMessageView holds the message and passes copies down, so an
 * update from the view model rebuilds the row. The placeholder reports its frame to the hydration
 * manager, and the loaded message comes back through the same view model subscription. Placeholder
 * and bubble share one outline, so the swap keeps the look.
 */
#include "app/conversation/message/user_message_view.h"

#include <cmath>

#include "app/chat/hydration_manager.h"
#include "app/conversation/message/lazy_state.h"
#include "app/conversation/message/message_animation_wrapper.h"
#include "app/conversation/message/message_services.h"
#include "app/conversation/message/message_sibling_switcher.h"
#include "app/conversation/message/select_view.h"
#include "app/conversation/message/user_message_attachments.h"
#include "app/conversation/message/zorb_message_view_model.h"
#include "app/models/tool_overrides.h"
#include "app/ui/background_highlight_view.h"
#include "app/ui/color_palette.h"
#include "app/ui/shimmer_view.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/markdown/attributed_markdown.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation::message {

using namespace ui::nodes;
using ui::Node;

namespace {

constexpr double kTopLeading = 24, kTopTrailing = 24, kBottomTrailing = 12, kBottomLeading = 24;

// Points of a quarter arc from `from` radians to `to`, centred at (cx, cy).
void addArc(std::vector<std::pair<double, double>>& points, double cx, double cy, double r, double from, double to) {
  // Both ends are included, so a quarter turn gives 9 points, 11.25 degrees apart. With a radius
  // of 0 all of them fall on one spot, which leaves a plain square corner.
  constexpr int kSteps = 8;
  for (int i = 0; i <= kSteps; ++i) {
    const double a = from + (to - from) * i / kSteps;
    points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
  }
}

}  // namespace

ui::ShapeSpec bubbleShape() {
  ui::ShapeSpec shape;
  shape.kind = ui::ShapeKind::custom;
  shape.continuous = true;
  shape.outline = [](double w, double h) {
    // No radius may exceed half the shorter side, or two arcs on the same edge would overlap. A
    // bubble of 200 by 40 has a limit of 20: the three radii of 24 become 20 and the 12 stays. The
    // max turns a negative size into a limit of 0.
    const double limit = std::max(0.0, std::min(w, h) / 2);
    const double tl = std::min(kTopLeading, limit), tr = std::min(kTopTrailing, limit);
    const double br = std::min(kBottomTrailing, limit), bl = std::min(kBottomLeading, limit);
    std::vector<std::pair<double, double>> points;
    constexpr double pi = 3.14159265358979323846;
    // With y growing downward the arcs run clockwise: this one goes from the left edge at (0, tl)
    // to the top edge at (tl, 0). The straight sides get no points of their own; they come from
    // joining the end of one arc to the start of the next, so the order of the four calls matters.
    addArc(points, tl, tl, tl, pi, 1.5 * pi);
    addArc(points, w - tr, tr, tr, 1.5 * pi, 2 * pi);
    addArc(points, w - br, h - br, br, 0, 0.5 * pi);
    addArc(points, bl, h - bl, bl, 0.5 * pi, pi);
    return points;
  };
  return shape;
}

// Strips ASCII white space alone; a UTF-8 non-breaking space stays. Text of nothing but white
// space gives an empty string, which UserMessageView takes to mean no bubble. With two spaces,
// "hi" and a newline, the first kept index is 2 and the last is 3, so substr(2, 2) returns "hi".
std::string trimmedMessageText(const std::string& text) {
  const char* space = " \t\n\r\v\f";
  const std::size_t first = text.find_first_not_of(space);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::vector<BubbleMenuEntry> bubbleMenuEntries(const models::Conversation& conversation, bool canEdit) {
  std::vector<BubbleMenuEntry> entries{BubbleMenuEntry::copy, BubbleMenuEntry::select};
  // Both conditions must hold: a shared conversation has no Edit whatever `canEdit` says, and
  // MessageTextView turns `canEdit` off during voice mode.
  if (!conversation.shareLinkID && canEdit) entries.push_back(BubbleMenuEntry::edit);
  return entries;
}

ui::Node PromptView(std::string string) {
  return Component([string = std::move(string)](ui::BuildContext& ctx) {
    const double lineSpacing = appui::scaledMetric(ctx, 2.75);
    // Prompts are shown as typed, formatted as inline markdown; they are
    // never looked up in the string table.
    ui::AttributedString text = markup::attributedStringFromInlineMarkdown(string);
    ui::ParagraphStyle paragraph;
    paragraph.lineSpacing = lineSpacing;
    ui::TextAttributes attributes;
    attributes.paragraphStyle = paragraph;
    // The range covers the whole text, so the line spacing applies across all markdown runs. It
    // has to be added before `text` is moved into the node below.
    text.addAttributes(attributes, {0, text.length()});
    return Text(std::move(text))
        .padding(ui::Edge::vertical, 12)
        .padding(ui::Edge::horizontal, 16)
        .foregroundColor(ui::Color::dynamic(ui::Color::fromRGB24(0x0A0A0A, 1, ui::ColorSpace::displayP3),
                                            ui::Color::white()))
        .accessibilityIdentifier("userMessage.prompt");
  });
}

ui::Node MessageTextView(models::Conversation conversation, models::Message message, std::string string) {
  return Component([conversation = std::move(conversation), message = std::move(message),
                    string = std::move(string)](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<MessageServices>();
    auto presentingSelect = ctx.state<bool>(false);
    // False until the first voice mode value arrives, so Edit is missing at first. Without a main
    // screen no value comes and it stays missing.
    auto canEdit = ctx.state<bool>(false);
    // Negative, to pull the prompt towards the icon. The prompt brings 16 points of leading
    // padding of its own, so before scaling the gap between them is 16 - 4 = 12.
    const double horizontalPadding = appui::scaledMetric(ctx, -4);
    std::weak_ptr<ui::View> window;
    if (ui::Window* w = ctx.window()) window = w->sharedSelf();

    const bool imageGen = message.properties && models::isImageGenerationOn(message.properties->toolOverrides);
    const ui::Color accent = appui::ColorPalette::linkBlue();
    const ui::ShapeSpec shape = bubbleShape();
    Node content = imageGen ? HStack({.alignment = ui::VerticalAlignment::center, .spacing = horizontalPadding},
                                     {ImageNode(ui::Image::systemNamed("wand.and.stars"))
                                          .fontWeight(ui::FontWeight::semibold)
                                          .padding(ui::Edge::leading, 16)
                                          .accessibilityIdentifier("userMessage.imageGenIcon"),
                                      PromptView(string)})
                                  .foregroundColor(accent)
                            : PromptView(string);
    Node background = imageGen ? ColorNode(accent.opacity(0.1)) : appui::BackgroundHighlightView(0.5, 0.1);

    // `canEdit` is read inside the closure, so a menu made after voice mode has changed lists the
    // entries that fit the new value.
    auto menu = [services, conversation, message, string, canEdit, presentingSelect, window] {
      auto m = std::make_shared<ui::Menu>();
      for (BubbleMenuEntry entry : bubbleMenuEntries(conversation, canEdit.get())) {
        ui::MenuAction action;
        switch (entry) {
          case BubbleMenuEntry::copy:
            action = ui::MenuAction::make("Copy", [window, string] {
              // `window` was filled from a ui::Window above, which is what makes the static cast
              // valid. Once the window is gone, Copy does nothing. It writes `string`, the text as
              // the bubble shows it, while Select opens the message as stored.
              if (auto w = std::static_pointer_cast<ui::Window>(window.lock())) w->system().pasteboard.setString(string);
            });
            action.imageName = "square.on.square";
            break;
          case BubbleMenuEntry::select:
            action = ui::MenuAction::make("Select", [presentingSelect] { presentingSelect.set(true); });
            action.imageName = "selection.pin.in.out";
            break;
          case BubbleMenuEntry::edit:
            action = ui::MenuAction::make("Edit", [services, message] {
              if (services && services->chat) services->chat->beginEditingMessage(message);
            });
            action.imageName = "pencil";
            break;
        }
        m->children.push_back(std::move(action));
      }
      return m;
    };

    // The order matters: the mask cuts the background to the bubble's outline, and the stroke is
    // laid on afterwards so that the mask cannot trim the line.
    Node bubble = content.background(background)
                      .mask(ShapeNode(shape).fill(ui::Color::black()))
                      .overlay(appui::StrokeBorder::standard(shape))
                      .accessibilityLabel(string)
                      .accessibilityIdentifier("userMessage.bubble")
                      .contextMenu(menu);
    if (services && services->mainScreen) {
      auto isVoicePresented = services->mainScreen->isVoicePresented;
      bubble = bubble.onReceive([isVoicePresented, canEdit]() -> std::function<void()> {
        // Editing is off while voice mode is presented, hence the negation. The returned closure
        // owns the subscription and ends it when called.
        auto sub = std::make_shared<runtime::Cancellable>(
            isVoicePresented->sink([canEdit](bool voice) { canEdit.set(!voice); }));
        return [sub] { sub->cancel(); };
      });
    }
    const std::string fullText = message.message;
    return bubble.sheet(presentingSelect.binding(), [fullText] { return SelectView(fullText); });
  });
}

ui::Node UserMessageActionsView(models::Conversation conversation, models::Message message) {
  return Component([conversation = std::move(conversation), message = std::move(message)](ui::BuildContext& ctx) {
    std::vector<std::string> level = messageLevel(conversation, message.localID);
    // A level with a single id is the message by itself, with no other version to switch to, so
    // the row stays empty.
    if (level.size() < 2) return EmptyNode();
    return MessageSiblingSwitcher(std::move(level), message.localID, appui::scaledMetric(ctx, 8),
                                  appui::scaledMetric(ctx, 2));
  });
}

namespace {

Node placeholderBubble(const std::shared_ptr<MessageServices>& services, const models::Message& message) {
  Node fill = appui::shimmering(ColorNode(ui::Color::system(ui::SystemColor::label).opacity(0.05)), true,
                                appui::ShimmerAnimation{}, appui::shimmerDefaultGradient(), 0.8,
                                appui::ShimmerMode::mask(), appui::Shimmer::Direction::horizontal);
  // The text is hidden but still laid out: its size plus the padding sets the bubble's size, and
  // `fill` behind it is the part that shows. The mask comes before the row insets, so the shimmer
  // stops at the bubble and does not reach into the margins.
  Node placeholder = Text(kPlaceholderText)
                         .font(ui::Font::preferred(ui::TextStyle::caption2))
                         .hidden()
                         .padding(ui::Edge::vertical, 10)
                         .padding(ui::Edge::horizontal, 16)
                         .background(fill)
                         .mask(ShapeNode(bubbleShape()).fill(ui::Color::black()))
                         .accessibilityIdentifier("userMessage.placeholder")
                         .padding(kRowInsets)
                         .padding(ui::Edge::top, 20);
  // Without a chat there is no manager to report to; the placeholder is still drawn.
  if (!services || !services->chat) return placeholder;
  std::weak_ptr<chat::HydrationManager> hydration = services->chat->hydrationManager();
  const std::string space = services->chat->zorbScrollViewModel()->options.contentCoordinateSpaceIdentifier;
  // The node measured already has its outer padding, so the frame includes the row insets and the
  // extra 20 points on top. The manager is held weakly, so this callback does not keep it alive,
  // and a new frame for the same id replaces the old one.
  return appui::readFrame(placeholder, ui::CoordinateSpace::named(space), [hydration, id = message.localID](ui::Rect r) {
    if (auto h = hydration.lock()) h->placeholderMessageIDToFrame[id] = r;
  });
}

}  // namespace

ui::Node UserMessageView(models::Conversation conversation) {
  return Component([conversation = std::move(conversation)](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<MessageServices>();
    auto viewModel = ctx.environmentObject<ZorbMessageViewModel>();
    auto message = ctx.state<std::optional<models::Message>>(std::nullopt);
    const double promptToActionsSpacing = appui::scaledMetric(ctx, 12);

    std::vector<Node> rows;
    // Before the first update the column has no rows, though its outer padding of 16 above and 10
    // below still takes up space.
    if (const auto& m = message.get()) {
      if (m->isHydrated) {
        if (!m->messageAttachments.empty()) {
          rows.push_back(AttachmentsView(conversation, *m, m->messageAttachments, appui::scaledMetric(ctx, 120))
                             .padding(ui::Edge::vertical, 12));
        }
        std::vector<Node> block;
        const std::string text = trimmedMessageText(m->message);
        // A message with attachments and no text gets no bubble, but the action row below is still
        // added, so its versions can be switched.
        if (!text.empty()) {
          // The builder may run after this build has ended, so it captures a copy of the message
          // and not the reference `m`. As `shown` turns true the bubble fades in and grows from 80
          // percent, anchored at its bottom trailing corner.
          block.push_back(MessageAnimationWrapper(m->shouldAnimateAppearance, 0.5, 0,
                                                  [conversation, msg = *m, text](bool shown) {
                                                    return MessageTextView(conversation, msg, text)
                                                        .scaleEffect(shown ? 1 : 0.8, ui::UnitPoint::bottomTrailing())
                                                        .opacity(shown ? 1 : 0);
                                                  })
                              .padding(kRowInsets));
        }
        block.push_back(UserMessageActionsView(conversation, *m).padding(kRowInsets));
        rows.push_back(VStack({.alignment = ui::HorizontalAlignment::trailing, .spacing = promptToActionsSpacing},
                              std::move(block)));
      } else {
        rows.push_back(placeholderBubble(services, *m));
      }
    }
    // The value the spring animation watches: absent before any message, then false or true.
    // Swapping the placeholder for the loaded content changes it, while a new text in a hydrated
    // message does not.
    std::optional<bool> hydrated;
    if (message.get()) hydrated = message.get()->isHydrated;
    Node row = VStack({.alignment = ui::HorizontalAlignment::trailing, .spacing = 0}, std::move(rows))
                   .animation(ui::Animation::spring(0.3, 1), hydrated)
                   .padding(ui::EdgeInsets{16, 0, 10, 0})
                   .maxWidth(1e300, ui::Alignment::trailing())
                   .accessibilityIdentifier("userMessage");
    // The subscription below is what sets `message`, so without a view model the row stays without
    // content.
    if (!viewModel) return row;
    return row.onReceive([viewModel, message]() -> std::function<void()> {
      auto sub = std::make_shared<runtime::Cancellable>(
          viewModel->messageUpdate.sink([message](const models::Message& m) { message.set(m); }));
      return [sub] { sub->cancel(); };
    });
  });
}

}  // namespace zorb::conversation::message
