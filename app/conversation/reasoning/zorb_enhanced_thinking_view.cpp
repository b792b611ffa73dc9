/*
 * Chooses one of three displays for a reply's thinking state and builds the agents display and the
 * normal one here. The outer view re-reads the wrapper's model on each new state, so the choice
 * can change while a reply runs. The normal view starts as a plain title over the raw trace, turns
 * into a bordered card once a delay has passed and a step header exists, and shrinks to a
 * "Thoughts" row when finished. The normal and agents displays report their measured size through
 * the wrapper.
 */
#include "app/conversation/reasoning/zorb_enhanced_thinking_view.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "app/conversation/artifacts/artifact_code_animation_model.h"
#include "app/conversation/artifacts/preview_decorations.h"
#include "app/conversation/reasoning/reasoning_colors.h"
#include "app/conversation/reasoning/zorb_brontal_agents_view.h"
#include "app/conversation/reasoning/zorb_card_preview_thinking_view.h"
#include "app/ui/button_view.h"
#include "app/ui/shimmer_view.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {

using namespace ui::nodes;
using ui::Node;

namespace {

using ui::hierarchical::primary;

// Re-evaluates the component on every new thinking state of `wrapper`.
Node observing(Node content, const std::shared_ptr<ZorbThinkingViewModelWrapper>& wrapper, ui::State<int> version) {
  // The version number carries no meaning of its own. Raising it triggers the evaluation, and the
  // component then reads the current model from the wrapper. The returned function ends the
  // subscription.
  return content.onReceive([wrapper, version]() -> std::function<void()> {
    auto first = std::make_shared<bool>(true);
    auto sub = std::make_shared<runtime::Cancellable>(
        wrapper->thinkingViewModel.sink([version, first](const ZorbThinkingViewModel&) {
          // The subject delivers its current value on subscribing. The component has already been
          // built from that value, so the first delivery is skipped to avoid a needless second
          // evaluation.
          if (std::exchange(*first, false)) return;
          version.set(version.get() + 1);
        }));
    return [sub] { sub->cancel(); };
  });
}

// Covers Unicode white space such as the no-break space U+00A0, but not the zero-width space
// U+200B, which trimming therefore leaves in place.
bool isSpace(UChar32 c) { return u_isUWhiteSpace(c) || c == 0x85; }

// Keeps a view's timer handle from one evaluation to the next. It is held by shared pointer so
// that a timer callback can check through a weak pointer whether the view's state still exists.
struct Pending {
  ui::TimerHandle next;
};

// The raw trace (with a space and fifty zero-width spaces, so an empty
// trace still takes one line) and, in card mode, the newest lines.
Node linesContent(bool isCard, std::string rawThinkingTrace, std::string thinkingTrace) {
  return Component([=](ui::BuildContext& ctx) -> Node {
    ui::Window* window = ctx.window();
    // Kept as state so that the animation's progress carries over when the component is evaluated
    // again. Without a window the model is given no timeline.
    auto model = ctx.state<std::shared_ptr<artifacts::ArtifactCodeAnimationViewModel>>(
                        artifacts::ArtifactCodeAnimationViewModel::make(window ? &window->timeline() : nullptr))
                     .get();
    auto displayed = ctx.state<std::vector<artifacts::ArtifactCodeDisplayedLine>>({});
    std::string padded = rawThinkingTrace + " ";
    for (int i = 0; i < 50; ++i) padded += "\u200B";
    // Fixed vertically but not horizontally: the text wraps to the width offered and takes its
    // full height, which lets the card crop it from the bottom.
    std::vector<Node> rows = {Text(padded).fixedSize(false, true).maxWidth(1e300, ui::Alignment::leading())};
    if (isCard) {
      for (const auto& line : displayed.get()) {
        // The stable id lets a line that stays be moved rather than replaced. A new line rises 14
        // points into place while fading in, and a dropped one leaves upwards.
        rows.push_back(Text(line.text)
                           .lineLimit(1)
                           .transition(ui::AnyTransition::asymmetric(
                               ui::AnyTransition::offset(0, 14).combined(ui::AnyTransition::opacity()),
                               ui::AnyTransition::offset(0, -14).combined(ui::AnyTransition::opacity())))
                           .id(line.id));
      }
    }
    const ui::Font font = ui::Font::preferred(ui::TextStyle::footnote).withDesign(ui::FontDesign::monospaced);
    return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(rows))
        .font(font)
        .foregroundColor(adaptiveSecondary())
        .opacity(0.75)
        .padding(ui::Edge::leading, 16)
        .overlay(Rectangle().fill(adaptiveSecondary().withAlphaComponent(0.1)).frame(2, std::nullopt).opacity(isCard ? 0 : 1),
                 ui::Alignment::leading())
        .accessibilityIdentifier("ThinkingLines")
        .onAppear([model, thinkingTrace] { model->loadCode(thinkingTrace); })
        .onChange<std::string>(thinkingTrace, [model](const auto&, const auto& now) { model->updateCode(now); })
        .onReceive([model, displayed]() -> std::function<void()> {
          auto sub = std::make_shared<runtime::Cancellable>(
              model->displayedLines.sink([displayed](const std::vector<artifacts::ArtifactCodeDisplayedLine>& lines) {
                // An unchanged list is ignored, so it starts no spring and causes no further
                // evaluation.
                if (lines == displayed.get()) return;
                ui::withAnimation(ui::Animation::spring(0.5, 1), [&] { displayed.set(lines); });
              }));
          return [sub] { sub->cancel(); };
        });
  });
}

}  // namespace

// The order matters when both flags are set: the agents display wins over the card preview.
EnhancedThinkingDisplay enhancedThinkingDisplay(const ZorbThinkingViewModel& model) {
  if (model.isBrontal) return EnhancedThinkingDisplay::brontal;
  if (model.useCardPreviewLayout) return EnhancedThinkingDisplay::cardPreview;
  return EnhancedThinkingDisplay::normal;
}

// Looks at the last item alone. If its header is still empty the result is nullopt, even when
// earlier items had headers.
std::optional<std::string> enhancedThinkingStepHeader(const ZorbThinkingViewModel& model) {
  if (model.plumbexItems.empty() || model.plumbexItems.back().header.empty()) return std::nullopt;
  return model.plumbexItems.back().header;
}

// Finished is tested first, so a leftover step header cannot replace "Thoughts". Before the view
// becomes a card the title stays "Thinking", even if a header exists.
std::string enhancedThinkingTitle(const ZorbThinkingViewModel& model, bool isCard) {
  if (model.isFinished) return "Thoughts";
  if (isCard) {
    if (auto header = enhancedThinkingStepHeader(model)) return *header;
  }
  return "Thinking";
}

// Trims white space at both ends by code point, not by byte, so multi-byte spaces go as a whole.
// For "\n a b \n" begin stops at 2 and end at 5, giving "a b". A trace of nothing but white space
// moves begin to the end, the second loop does not run, and the result is empty.
std::string frozenThinkingTrace(const std::string& raw) {
  const auto length = static_cast<int32_t>(raw.size());
  int32_t begin = 0;
  while (begin < length) {
    int32_t next = begin;
    UChar32 c;
    U8_NEXT(raw.data(), next, length, c);
    // A negative value marks malformed UTF-8. Trimming stops there and keeps those bytes; the
    // backward loop follows the same rule.
    if (c < 0 || !isSpace(c)) break;
    begin = next;
  }
  int32_t end = length;
  while (end > begin) {
    int32_t previous = end;
    UChar32 c;
    U8_PREV(raw.data(), 0, previous, c);
    if (c < 0 || !isSpace(c)) break;
    end = previous;
  }
  return raw.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

Node ZorbEnhancedThinkingNormalView(std::shared_ptr<ZorbThinkingViewModelWrapper> wrapper, std::function<void()> action,
                                    double delayUntilCard) {
  return Component([=](ui::BuildContext& ctx) -> Node {
    auto version = ctx.state<int>(0);
    auto isCard = ctx.state<bool>(false);
    auto waitForHeader = ctx.state<bool>(false);
    // Empty while the raw trace is live; holds the trimmed copy from the moment the view becomes a
    // card.
    auto paused = ctx.state<std::optional<std::string>>(std::nullopt);
    auto pending = ctx.state<std::shared_ptr<Pending>>(std::make_shared<Pending>()).get();
    ui::Window* window = ctx.window();
    // One snapshot serves the whole evaluation. Callbacks that run later read the wrapper again,
    // because this copy may be out of date by then.
    const ZorbThinkingViewModel vm = wrapper->thinkingViewModel.value();
    const bool finished = vm.isFinished;
    const bool card = isCard.get();
    const bool cardWhileThinking = !finished && card;

    // The change goes one way: nothing here sets isCard back to false. Freezing the raw trace at
    // the same moment stops it growing inside the card, where further text arrives as the animated
    // lines below it.
    auto becomeCard = [isCard, paused, wrapper] {
      isCard.set(true);
      paused.set(frozenThinkingTrace(wrapper->thinkingViewModel.value().rawThinkingTrace));
    };

    Node title = Text(enhancedThinkingTitle(vm, card));
    if (!finished) {
      // The colours act as a mask, so their opacity is what counts: a band at a quarter strength
      // sweeps across an otherwise fully visible title.
      title = appui::shimmering(std::move(title), true, {},
                                {ui::Color::black(), ui::Color::white().withAlphaComponent(0.25), ui::Color::black()},
                                0.75, appui::ShimmerMode::mask(), appui::Shimmer::Direction::horizontal);
    }
    std::vector<Node> inner;
    if (cardWhileThinking) inner.push_back(artifacts::CircleProgressView(2).frame(20, 20).accessibilityIdentifier("ThinkingRing"));
    inner.push_back(std::move(title));
    std::vector<Node> header = {HStack({.alignment = ui::VerticalAlignment::center, .spacing = 10}, std::move(inner))};
    if (finished || card) {
      // The spacer pushes the chevron to the far edge of the card. In the finished row it is left
      // out, so the chevron sits right after the title.
      if (cardWhileThinking) header.push_back(Spacer());
      header.push_back(ImageNode(ui::Image::systemNamed("chevron.forward",
                                                        ui::Font::preferred(ui::TextStyle::subheadline).pointSize()))
                           .font(ui::Font::preferred(ui::TextStyle::subheadline))
                           .opacity(0.5)
                           .accessibilityIdentifier("ThinkingChevron"));
    }
    // Finished comes first, so a view that had become a card also drops its insets and "Thoughts"
    // sits flush with its surroundings.
    const ui::EdgeInsets insets = finished ? ui::EdgeInsets{0, 0, 0, 0}
                                           : ui::EdgeInsets{card ? 16.0 : 0.0, card ? 16.0 : 0.0, card ? 10.0 : 12.0,
                                                            card ? 16.0 : 0.0};
    const std::string raw = paused.get().value_or(vm.rawThinkingTrace);
    const std::string trace = vm.thinkingTrace;
    const ui::ShapeSpec shape{.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 16, .continuous = true};

    Node button = appui::ButtonView(
        [action] {
          // Calling an empty std::function throws, so a view without an action ignores the tap.
          if (action) action();
        },
        [=](bool pressed) {
          // A press dims either the header row or, for a card that is still thinking, the whole
          // card further down. The two conditions exclude each other, so the effects never
          // multiply.
          const bool dimRow = pressed && !cardWhileThinking;
          Node row = HStack({.alignment = ui::VerticalAlignment::center, .spacing = 4}, header)
                         .opacity(dimRow ? 0.5 : 1)
                         .scaleEffect(dimRow ? 0.98 : 1)
                         .padding(insets)
                         .maxWidth(1e300, ui::Alignment::leading());
          std::vector<Node> stack = {VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 8}, {row})
                                         .animation(ui::Animation::spring(0.5, 1), card)};
          if (!finished) {
            Node lines = linesContent(card, raw, trace);
            if (card) {
              // The spacer draws nothing and so hides what lies above the gradient. Just the
              // lowest 36 points show, fading from clear at their top to solid at the bottom,
              // which makes older lines vanish gradually.
              lines = lines.mask(VStack({Spacer(), ui::nodes::LinearGradient({ui::Color::clear(), ui::Color::black()},
                                                                                ui::UnitPoint::top(),
                                                                                ui::UnitPoint::bottom())
                                                           .frame(std::nullopt, 36)}));
            }
            // As a card the lines are cropped to 60 points and aligned to the bottom, keeping the
            // newest text in view. Otherwise they take their natural height from the top.
            stack.push_back(lines.padding(ui::Edge::bottom, 4)
                                .frame(std::nullopt, card ? std::optional<double>(60) : std::nullopt,
                                       card ? ui::Alignment::bottom() : ui::Alignment::top())
                                .clipShape(card ? shape : ui::ShapeSpec{})
                                .transition(ui::AnyTransition::opacity().combined(ui::AnyTransition::offset(0, -15)))
                                .animation(ui::Animation::spring(1.2, 1), card));
          }
          // The border is part of the tree in all states and is hidden by opacity alone, so it can
          // fade with the springs instead of being inserted or removed.
          Node border = appui::StrokeBorder::standard(shape)
                            .padding(ui::Edge::bottom, cardWhileThinking ? 0 : -20)
                            .opacity(card && !finished ? 1 : 0)
                            .accessibilityIdentifier("ThinkingCardBorder");
          const bool dimAll = pressed && cardWhileThinking;
          return VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 0}, std::move(stack))
              .animation(ui::Animation::spring(0.5, 1), finished)
              .background(std::move(border))
              .foregroundColor(primary())
              .opacity(dimAll ? 0.5 : 1)
              .scaleEffect(dimAll ? 0.98 : 1);
        },
        {.downDuration = 0.1, .upDuration = 0.5});
    Node sized = appui::readContentSize(std::move(button), [wrapper](ui::Size size) {
      // Sends real changes only, so measuring the same size again does not wake the subscribers.
      if (wrapper->size.value() != size) wrapper->size.send(size);
    });
    // The clear colour fills whatever space is offered and the button hangs from its top. The size
    // reported is therefore the button's own, not that of the space around it.
    Node out = ColorNode(ui::Color::clear())
                   .overlay(std::move(sized), ui::Alignment::top())
                   .onAppear([=] {
                     // The timer needs the window's timeline; without one the delay never ends and
                     // the view keeps its plain form.
                     if (!window) return;
                     std::weak_ptr<Pending> weak = pending;
                     // With a delay of 1.8 s, a header that arrived at 1 s makes the card appear
                     // at 1.8 s. If there is none by then, waitForHeader is set and a header
                     // arriving at 3 s makes the card appear at 3 s.
                     pending->next = window->timeline().schedule(delayUntilCard, [weak, wrapper, waitForHeader, becomeCard] {
                       if (!weak.lock()) return;
                       if (enhancedThinkingStepHeader(wrapper->thinkingViewModel.value())) {
                         becomeCard();
                       } else {
                         waitForHeader.set(true);
                       }
                     });
                   })
                   .onChange<std::optional<std::string>>(
                       enhancedThinkingStepHeader(vm), [waitForHeader, isCard, becomeCard](const auto&, const auto& now) {
                         // Before the delay is over waitForHeader is false, so an early header is
                         // left to the timer. The isCard test keeps later headers from freezing
                         // the trace again.
                         if (now && waitForHeader.get() && !isCard.get()) becomeCard();
                       });
    return observing(out, wrapper, version);
  });
}

Node ZorbEnhancedThinkingView(std::shared_ptr<ZorbThinkingViewModelWrapper> wrapper, std::function<void()> action) {
  return Component([=](ui::BuildContext& ctx) -> Node {
    auto version = ctx.state<int>(0);
    auto shown = ctx.state<bool>(false);
    auto pending = ctx.state<std::shared_ptr<Pending>>(std::make_shared<Pending>()).get();
    ui::Window* window = ctx.window();
    const ZorbThinkingViewModel vm = wrapper->thinkingViewModel.value();
    Node content;
    switch (enhancedThinkingDisplay(vm)) {
      case EnhancedThinkingDisplay::brontal: {
        // Reads and writes go straight to the wrapper, so the record of agents whose animation has
        // started does not depend on this view's own state.
        ui::Binding<std::set<std::string>> ids([wrapper] { return wrapper->hasStartedAnimationAgentIDs.value(); },
                                               [wrapper](std::set<std::string> s) {
                                                 wrapper->hasStartedAnimationAgentIDs.send(std::move(s));
                                               });
        Node agents = appui::readContentSize(
            ZorbBrontalAgentsView(ids, vm.zorbBrontalAgentsState, vm.isFinished, vm.messageState)
                .opacity(shown.get() ? 1 : 0)
                .scaleEffect(shown.get() ? 1 : 0.96)
                .animation(ui::Animation::spring(0.6, 0.75), shown.get())
                .accessibilityIdentifier("ThinkingAgents"),
            [wrapper](ui::Size size) {
              if (wrapper->size.value() != size) wrapper->size.send(size);
            });
        content = ColorNode(ui::Color::clear()).overlay(std::move(agents), ui::Alignment::top());
        break;
      }
      case EnhancedThinkingDisplay::cardPreview:
        content = ZorbCardPreviewThinkingView(wrapper, action);
        break;
      case EnhancedThinkingDisplay::normal:
        // The delay is in seconds and gives a short reply time to finish without the card ever
        // appearing.
        content = ZorbEnhancedThinkingNormalView(wrapper, action, 1.8);
        break;
    }
    // Starts the agents' entrance 0.3 s after appearing. Without a window no timer could run, so
    // they are shown immediately instead of staying invisible.
    Node out = VStack({std::move(content)}).onAppear([pending, shown, window] {
      if (!window) {
        shown.set(true);
        return;
      }
      pending->next = window->timeline().schedule(0.3, [shown] { shown.set(true); });
    });
    // The normal view observes the wrapper as well, but this subscription is the one that lets the
    // choice of display itself change.
    return observing(out, wrapper, version);
  });
}

}  // namespace zorb::conversation
