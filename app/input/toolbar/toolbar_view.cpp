/*
 * Builds the toolbar as one component: it completes the row inputs, hangs the rows on a
 * zero-height anchor above the input bars, measures the result and lets it stretch to the width it
 * is offered. State comes in through the content model, whose `changed` signal bumps a counter and
 * so brings a new build. Measurements go back out through subjects on the view model and on the
 * content model's neighbours, and are sent only after a change. Without a content model the chat
 * bar stands alone, with no rows, fades or swipe.
 */
#include "app/input/toolbar/toolbar_view.h"

#include "app/input/toolbar/follow_ups_view.h"
#include "app/input/toolbar/model_steering.h"
#include "app/input/toolbar/toolbar_allow_hit_test.h"
#include "app/ui/anchor_overlay_layout.h"
#include "app/ui/touch_region.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/color_scheme_override.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::input {

using namespace ui::nodes;

namespace {

constexpr double kHorizontalPadding = 11;
constexpr double kMaxContentWidth = 700;
// A maximum no window reaches, so a frame given it can grow to all the width it is offered.
constexpr double kUnboundedWidth = 1e300;

// The jump-to-bottom button by its rule: only on the chat page without a
// companion, invisible (and not taking touches) while at the bottom.
ui::Node jumpDown(const ToolbarViewConfig& config, const ToolbarContentModel& content, bool steeringLayout) {
  if (!config.makeJumpDownButton || !config.toolbar) return EmptyNode();
  if (ToolbarRows::pagerMoved(content.rightbarShownPercent()) || content.isCharacterPresented()) return EmptyNode();
  const bool atBottom = content.isAtBottom();
  // `active` is fixed at build time, so the region opens or closes with the build that sees the
  // at-bottom state change.
  auto touchRegion = [toolbar = config.toolbar, active = !atBottom](ui::Node button) {
    return ToolbarAllowHitTest(std::move(button), toolbar, "JumpDownWrapper", active);
  };
  // At the bottom the button turns transparent rather than leaving the tree, so the spring can
  // fade it both ways. Beside the steering chip it also shrinks to 0.95 and blurs.
  ui::Node button = config.makeJumpDownButton(touchRegion).opacity(atBottom ? 0 : 1);
  if (steeringLayout) button = button.scaleEffect(atBottom ? 0.95 : 1).blur(atBottom ? 10 : 0);
  return HStack({Spacer(), button.animation(ui::Animation::spring(0.3, 1), atBottom)});
}

// The follow-up row, which tells the chat screen that it is shown and how
// high it is.
ui::Node followUpRow(const ToolbarViewConfig& config, const ToolbarContentModel& content,
                     std::optional<ModelSteeringOption> option, const std::optional<std::string>& steeringId) {
  ui::Node row = ToolbarAllowHitTest(FollowUpsView({.chat = config.chat,
                                                    .composer = config.composer,
                                                    .steeringModelOption = option,
                                                    .steeringModelId = steeringId,
                                                    .followUps = content.followUpSuggestions(),
                                                    .scroll = config.scroll}),
                                     config.toolbar, "FollowUp");
  auto* shown = content.neighbours().isShowingFollowUpSuggestions;
  auto* height = content.neighbours().followUpSuggestionsHeight;
  // The height is optional, as not every screen has to listen. Comparing first means a layout pass
  // that leaves the row as high as it was sends nothing.
  if (height) {
    row = appui::readContentSize(row, [height](ui::Size s) {
      if (height->value() != s.height) height->send(s.height);
    });
  }
  // Leaving resets both values; without the 0, listeners would go on making room for a row that is
  // gone. The callbacks hold plain pointers from the neighbours, so those subjects must outlive
  // the row.
  return row
      .onAppear([shown] {
        if (shown) shown->send(true);
      })
      .onDisappear([shown, height] {
        if (shown) shown->send(false);
        if (height) height->send(0);
      });
}

// The rows that stand on the toolbar's top edge.
ui::Node rowsAbove(const ToolbarViewConfig& config, const ToolbarContentModel& content, const ToolbarRowInputs& in) {
  const auto option = content.steering().option();
  const auto steeringId = content.steering().steeringModelId();
  std::vector<ui::Node> items;
  // With the steering row, chip and jump button share one line by lying on one another, and the
  // follow-up row is not built even if its own rule holds. The line stays when there is no option,
  // since the button may still need it. Otherwise the button gets a line of its own above the
  // follow-ups.
  if (ToolbarRows::showSteeringRow(in)) {
    ui::Node steering = option ? ToolbarAllowHitTest(ModelSteeringView(config.chat, *option, steeringId), config.toolbar,
                                                     "ModelSteeringView")
                                     .transition(ui::TransitionKind::opacity)
                                     .animation(ui::Animation::spring(0.5, 1), option)
                               : EmptyNode();
    items.push_back(ZStack({steering, jumpDown(config, content, true)}).padding(ui::Edge::horizontal, kHorizontalPadding));
  } else {
    items.push_back(jumpDown(config, content, false).padding(ui::Edge::horizontal, kHorizontalPadding));
    if (ToolbarRows::showFollowUps(in)) items.push_back(followUpRow(config, content, option, steeringId));
  }
  // The fixed vertical size lets the rows keep their own height although the anchor they hang on
  // has none. The animated value is true only while follow-ups may show but none have arrived, so
  // the spring runs when the first suggestions come in or the last ones go.
  return VStack({.spacing = 8}, std::move(items))
      .fixedSize(false, true)
      .animation(ui::Animation::spring(0.5, 0.7), ToolbarRows::showFollowUps(in) && content.followUpSuggestions().empty());
}

// The three input bars, sliding with the pager by `r` page widths of `w`.
ui::Node inputBars(const ToolbarViewConfig& config, const ToolbarContentModel& content, bool presets, bool typeaheads,
                   double w) {
  // Each bar's offset is its page position less the pager's. With w = 400 and r = 0 the chat bar
  // is at 0, the image controls at 400 and the companion bar at 800; at r = 1 they are at -400, 0
  // and 400, and at r = 2 the companion bar reaches 0.
  const double r = content.rightbarShownPercent();
  ui::Node image = config.makeImageControls ? config.makeImageControls() : EmptyNode();
  auto* appSize = content.neighbours().appImageModeControlsContentSize;
  if (appSize) {
    image = appui::readContentSize(image, [appSize](ui::Size s) {
      if (appSize->value() != s) appSize->send(s);
    });
  }
  image = ColorSchemeOverrideSizedToContent(ui::UserInterfaceStyle::dark, image).offset(w - r * w, 0);
  ui::Node chatBar = (config.makeInputBar ? config.makeInputBar(presets, typeaheads) : EmptyNode()).offset(-r * w, 0);
  // Hidden, the companion bar takes no touches, nor do the regions of its
  // controls: on the companions page beside the open sidebar it lies over
  // the grid's bottom row, which keeps its touches.
  const bool companionVisible = content.companionBarVisible();
  ui::Node companion = (config.makeCompanionBar ? config.makeCompanionBar(typeaheads, companionVisible) : EmptyNode())
                           .opacity(companionVisible ? 1 : 0)
                           .disabled(!companionVisible);
  companion = appui::takesTouches(companion, companionVisible)
                  .animation(ui::Animation::easeInOut(), companionVisible)
                  .offset(2 * w - r * w, 0);
  // Bottom alignment keeps bars of different heights on one lower edge while they slide past one
  // another.
  return ZStack(ui::Alignment::bottom(), {image, chatBar, companion})
      .environmentObject(content.buttonPresses())
      .accessibilityIdentifier("toolbarInputBars");
}

// A drag that dismisses the keyboard, as the content model decides.
std::shared_ptr<const ui::Gesture> swipeGesture(const std::shared_ptr<ToolbarContentModel>& content,
                                                const std::shared_ptr<CompositionManager>& composer) {
  // The gesture is kept in the view's state, so it holds both models weakly and does not prolong
  // their lives. Once the content model is gone a drag does nothing.
  std::weak_ptr<ToolbarContentModel> weakContent = content;
  std::weak_ptr<CompositionManager> weakComposer = composer;
  auto swipe = [weakContent, weakComposer](const ui::DragValue& v) {
    auto c = weakContent.lock();
    if (!c) return;
    auto m = weakComposer.lock();
    // A bare caret has length 0 and does not count as a selection; neither does a missing
    // composer.
    const bool selecting = m && m->resizableTextFieldModel().selectedRange.value().length != 0;
    c->dragged(v.translation.x, v.translation.y, selecting);
  };
  // The same handler serves as both callbacks of the drag, so the content model has to cope with
  // several calls for one swipe.
  return std::make_shared<const ui::Gesture>(ui::Gesture::drag(10, swipe, swipe));
}

}  // namespace

ui::Node ToolbarView(ToolbarViewConfig config) {
  return Component([config = std::move(config)](ui::BuildContext& ctx) {
    auto revision = ctx.state<int>(0);
    // The order matters: the gate overwrites whatever `inputs` said about inline follow-ups, and
    // the content model comes last, so it receives the gate's answer. Without a gate function
    // inline follow-ups are off.
    ToolbarRowInputs in = config.inputs ? config.inputs() : ToolbarRowInputs{};
    in.inlineFollowUpsEnabled = config.gate && config.gate("ios_inline_follow_ups_enabled");
    if (config.content) in = config.content->rowInputs(in);
    const auto& content = config.content;

    ui::Node rows = content ? rowsAbove(config, *content, in) : EmptyNode();
    // A zero-height anchor on the toolbar's top edge carries the rows above it.
    ui::Node anchor = ColorNode(ui::Color::clear())
                          .frame(std::nullopt, 0)
                          .overlay(appui::anchoredOverlay(rows, ui::UnitPoint::top(), ui::UnitPoint::bottom()));
    const bool presets = ToolbarRows::showPresets(in);
    const bool typeaheads = ToolbarRows::showTypeaheads(in);
    // The hosting window's width; the bars lie on one another without one.
    const double width = ctx.window() ? ctx.window()->bounds().width() : 0;
    ui::Node bars = content ? inputBars(config, *content, presets, typeaheads, width)
                            : (config.makeInputBar ? config.makeInputBar(presets, typeaheads) : EmptyNode());
    ui::Node stack = VStack({.spacing = 0}, {anchor.accessibilityIdentifier("toolbarRowsAnchor"), bars});
    if (content) {
      const bool companions = content->currentTab() == chat::SidebarLayout::companions;
      if (companions) stack = ColorSchemeOverrideSizedToContent(ui::UserInterfaceStyle::dark, stack);
      const bool faded = content->isReasoningParagraphSelected();
      stack = stack.opacity(faded ? 0 : 1)
                  .animation(ui::Animation::spring(0.3, 1), faded)
                  .animation(ui::Animation::spring(0.3, 1), ToolbarRows::pagerMoved(content->rightbarShownPercent()));
    }

    std::weak_ptr<ToolbarViewModel> toolbar = config.toolbar;
    auto* appSize = content ? content->neighbours().appToolbarContentSize : nullptr;
    // The view model's value decides for both copies: if it already equals the new size, or the
    // view model is gone, the app's copy is not sent either. The view model is written first, so
    // listeners to the app's copy already find it up to date.
    ui::Node measured = appui::readContentSize(stack, [toolbar, appSize](ui::Size size) {
      auto t = toolbar.lock();
      if (!t || t->toolbarContentSize.value() == size) return;
      t->toolbarContentSize.send(size);
      if (appSize) appSize->send(size);
    });
    measured = appui::readFrame(measured, ui::CoordinateSpace::global(), [toolbar](ui::Rect frame) {
      auto t = toolbar.lock();
      if (t && t->toolbarContentFrame.value() != frame) t->toolbarContentFrame.send(frame);
    });
    // The inner frame caps the content at 700 points scaled with the text size, and the outer one
    // takes up the rest of a wider window. Size and frame are read inside both, so they describe
    // the toolbar's content and not the stretched area.
    const double maxWidth = appui::scaledMetric(ctx, kMaxContentWidth);
    measured = measured.frame(std::nullopt, std::nullopt, maxWidth, std::nullopt, std::nullopt, std::nullopt)
                   .frame(std::nullopt, std::nullopt, kUnboundedWidth, std::nullopt, std::nullopt, std::nullopt);
    if (content) {
      // The swipe is recognised on the regions that take the toolbar's
      // touches, where its window takes them too, and nowhere else: over
      // the rest of the toolbar's frame the touches belong to the page.
      auto swipe = ctx.state<std::shared_ptr<const ui::Gesture>>(swipeGesture(content, config.composer)).get();
      const bool fullscreen = content->isFullscreen();
      measured = measured.environment(appui::touchRegionDragKey(), swipe)
                     .opacity(fullscreen ? 0 : 1)
                     .animation(ui::Animation::easeInOut(), fullscreen)
                     .onReceive([content, revision] {
                       // Raising the counter is what triggers a rebuild; its value is not used for
                       // anything else. The subscription is shared with the returned closure,
                       // which keeps it alive until it is cancelled there.
                       auto sub = std::make_shared<runtime::Cancellable>(
                           content->changed.sink([revision](std::monostate) { revision.set(revision.get() + 1); }));
                       return [sub] { sub->cancel(); };
                     });
    }
    // The handler does nothing by design: its capture is what keeps `actions` alive as long as the
    // node holds the handler.
    auto actions = config.actions;
    return measured.onDisappear([actions] { (void)actions; }).accessibilityIdentifier("toolbarView");
  });
}

}  // namespace zorb::input
