#include "app/input/toolbar/toolbar_view.h"

#include "app/input/toolbar/follow_ups_view.h"
#include "app/input/toolbar/model_steering.h"
#include "app/input/toolbar/toolbar_allow_hit_test.h"
#include "app/ui/anchor_overlay_layout.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::input {

using namespace ui::nodes;

namespace {

constexpr double kHorizontalPadding = 11;

}  // namespace

ui::Node ToolbarView(ToolbarViewConfig config) {
  return Component([config = std::move(config)](ui::BuildContext& ctx) {
    auto revision = ctx.state<int>(0);
    ToolbarRowInputs in = config.inputs ? config.inputs() : ToolbarRowInputs{};
    in.inlineFollowUpsEnabled = config.gate && config.gate("ios_inline_follow_ups_enabled");
    if (config.content) in = config.content->rowInputs(in);

    const auto option = config.content ? config.content->steering().option() : std::nullopt;
    const auto steeringId = config.content ? config.content->steering().steeringModelId() : std::nullopt;
    ui::Node rows = EmptyNode();
    if (ToolbarRows::showSteeringRow(in) && option) {
      rows = ToolbarAllowHitTest(ModelSteeringView(config.chat, *option, steeringId), config.toolbar,
                                 "ModelSteeringView")
                 .padding(ui::Edge::horizontal, kHorizontalPadding);
    } else if (ToolbarRows::showFollowUps(in) && config.content) {
      rows = ToolbarAllowHitTest(FollowUpsView({.chat = config.chat,
                                                .composer = config.composer,
                                                .steeringModelOption = option,
                                                .steeringModelId = steeringId,
                                                .followUps = config.content->followUpSuggestions()}),
                                 config.toolbar, "FollowUp");
    }
    // A zero-height anchor on the toolbar's top edge carries the rows above it.
    ui::Node anchor = ColorNode(ui::Color::clear())
                          .frame(std::nullopt, 0)
                          .overlay(appui::anchoredOverlay(VStack({.spacing = 8}, {rows}).fixedSize(false, true),
                                                          ui::UnitPoint::top(), ui::UnitPoint::bottom()));
    const bool presets = ToolbarRows::showPresets(in);
    const bool typeaheads = ToolbarRows::showTypeaheads(in);
    ui::Node bar = config.makeInputBar ? config.makeInputBar(presets, typeaheads) : EmptyNode();
    ui::Node stack = VStack({.spacing = 0}, {anchor.accessibilityIdentifier("toolbarRowsAnchor"), bar});

    std::weak_ptr<ToolbarViewModel> toolbar = config.toolbar;
    ui::Node measured = appui::readContentSize(stack, [toolbar](ui::Size size) {
      auto t = toolbar.lock();
      if (!t || t->toolbarContentSize.value() == size) return;
      t->toolbarContentSize.send(size);
    });
    auto content = config.content;
    if (content) {
      measured = measured.onReceive([content, revision] {
        auto sub = std::make_shared<runtime::Cancellable>(
            content->changed.sink([revision](std::monostate) { revision.set(revision.get() + 1); }));
        return [sub] { sub->cancel(); };
      });
    }
    return measured.accessibilityIdentifier("toolbarView");
  });
}

}  // namespace zorb::input
