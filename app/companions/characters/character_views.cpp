/*
 * Builds the declarative node trees of the companion's call screen from plain model values. The
 * main content stacks the engine view, an optional relationship meter, a top shade and the control
 * column, in that order from back to front. The column is the one part here with state of its own:
 * flags for being open, for showing titles, for the badge and for the settings sheet, plus one
 * timer handle that closes it. User actions leave through the callbacks in the models, and most
 * controls also close the column after their callback has run.
 */
#include "app/companions/characters/character_views.h"

#include <map>
#include <memory>

#include "app/companions/characters/relationship_meter.h"
#include "app/ui/dynamic_colors.h"
#include "app/ui/view_utilities.h"
#include "app/voice/screen/follow_publisher.h"
#include "platform/ui/declarative/color_scheme_override.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/window.h"

namespace zorb::companions {

using namespace ui::nodes;

namespace {

// In the dark scheme, or in whatever the surroundings use.
ui::Color scheme(std::uint32_t light, std::uint32_t dark, bool forceDark) {
  // Forcing dark passes the dark value for both appearances, so the result no longer depends on
  // the surroundings. For example, selectionFill(true) is white in either look, while
  // selectionFill(false) is 0xFF6308 in light and white in dark.
  return forceDark ? appui::dynamicColor(dark, dark) : appui::dynamicColor(light, dark);
}
// This fill lies directly behind `selectedIcon`, so the two must change together to stay readable:
// a white icon on 0xFF6308 in light, a 0xFF4400 icon on white in dark.
ui::Color selectionFill(bool dark) { return scheme(0xFF6308, 0xFFFFFF, dark); }
ui::Color selectedIcon(bool dark) { return scheme(0xFFFFFF, 0xFF4400, dark); }
ui::Color primary(bool dark) { return scheme(0x000000, 0xFFFFFF, dark); }
// The same colour as the light selection fill (0x63 is 99, 0x08 is 8), but fixed: it does not
// switch with the colour scheme.
const ui::Color kBadge{1.0, 99.0 / 255, 8.0 / 255};

// The size of the app's control icons in the asset catalogue (as the voice
// buttons draw the same assets).
constexpr double kAssetIconSide = 24;
// The appearance editor sheet's height on compact and on regular widths.
constexpr double kEditorSheetCompactHeight = 320;
constexpr double kEditorSheetRegularHeight = 390;

// The controls' icons, drawn with the system symbols that stand for them,
// or the named asset at its own size, as a template in the foreground
// colour, centred in the `side` square.
ui::Node icon(const std::string& name, double side) {
  // Built once, on the first call. A name that is not a key here is taken as an asset name, so a
  // new control needs either an entry in this table or an asset of that name.
  static const std::map<std::string, std::string> symbols{
      {"capture", "camera"},         {"outfit", "sparkles"}, {"speaker", "speaker.wave.2"},
      {"speaker-muted", "speaker.slash"}, {"settings", "gearshape"}, {"open", "ellipsis"},
      {"close", "xmark"}};
  auto it = symbols.find(name);
  // Symbols scale with the button and assets do not: in a 40-point control a symbol is drawn at 40
  // * 0.45 = 18 points, while a named asset stays at 24.
  ui::Image image = it == symbols.end() ? ui::Image::named(name, {kAssetIconSide, kAssetIconSide})
                                        : ui::Image::systemNamed(it->second, side * 0.45);
  return ImageNode(image.withRenderingMode(ui::ImageRenderingMode::alwaysTemplate)).frame(side, side);
}

}  // namespace

ui::Node UnityEngineView(bool isReady, std::optional<ui::Node> engineView) {
  // The engine's picture covers the whole screen, under the bars, and is
  // cut to it: a picture that fills by its aspect ratio asks for more than
  // the space it is offered, which would push the views laid out beside it
  // (the control column among them) off their places.
  std::vector<ui::Node> layers;
  // Pushed before the cover, so the cover is drawn over it. While not ready the engine's view is
  // left out altogether, not just hidden.
  if (isReady && engineView) layers.push_back(engineView->accessibilityIdentifier("engineView.content"));
  // The cover stays in the tree even when the engine is ready, at opacity 0. That gives the
  // animation keyed on `isReady` a value to move between; adding and removing the rectangle
  // instead would lose this fade.
  layers.push_back(Rectangle()
                       .fill(ui::Color::black())
                       .accessibilityIdentifier("engineView.cover")
                       .opacity(isReady ? 0 : 1)
                       .animation(ui::Animation::easeInOut(0.35), isReady));
  return ColorNode(ui::Color::clear())
      .overlay(ZStack(layers))
      .clipped()
      .ignoresSafeArea()
      .accessibilityIdentifier("engineView");
}

// Lays out the title before the icon, so in a trailing-aligned column the round icon keeps its
// place at the right while the title comes and goes on its left. The accessibility identifiers are
// derived from `icon`, so changing an icon name also renames them; the speaker control's
// identifiers therefore differ between its muted and its normal state.
ui::Node CharacterVoiceControlButton(CharacterVoiceControl control) {
  const double d = control.diameter;
  const bool dark = control.darkScheme;
  std::vector<ui::Node> items;
  if (control.isExpanded) {
    items.push_back(Text(control.title)
                        .font(ui::Font::systemFont(15, ui::FontWeight::medium))
                        .lineLimit(1)
                        .foregroundColor(primary(dark))
                        .transition(ui::TransitionKind::opacity)
                        .accessibilityIdentifier("control." + control.icon + ".title"));
  }
  const ui::Color highlight = dark ? ui::Color::white().opacity(0.1)
                                   : appui::dynamicColor(ui::Color::white().opacity(0.5), ui::Color::white().opacity(0.1));
  // Both capsules are always present and selection only changes the upper one's opacity, so it can
  // fade. The icon's frame is d by d, which makes these capsules circles.
  ui::Node background = ZStack({Capsule().fill(highlight),
                                Capsule().fill(selectionFill(dark)).opacity(control.isSelected ? 1 : 0)})
                            .clipShape(ui::ShapeSpec{ui::ShapeKind::capsule})
                            .overlay(Capsule().stroke(primary(dark).opacity(0.15), 0.5));
  items.push_back(icon(control.icon, d)
                      .foregroundColor(control.isSelected ? selectedIcon(dark) : primary(dark))
                      .frame(d, d)
                      .background(background)
                      .animation(ui::Animation::easeOut(0.05), control.isSelected)
                      .accessibilityIdentifier("control." + control.icon + ".icon"));
  ui::Node label = HStack(HStackOptions{ui::VerticalAlignment::center, 12}, items);
  // The badge is an overlay, not another stack item, so it takes no room and the icon does not
  // move when the count appears. The icon is the last item of the label, so the top trailing
  // corner is the icon's corner. The ring's radius of 9.5 is half of its 19-point frame, which
  // makes it a circle.
  if (control.badge) {
    ui::Node badge = Text(*control.badge)
                         .font(ui::Font::preferred(ui::TextStyle::caption2).withWeight(ui::FontWeight::semibold))
                         .foregroundColor(primary(dark))
                         .frame(16, 16)
                         .background(Circle().fill(kBadge))
                         .overlay(RoundedRectangle(9.5).stroke(kBadge.opacity(0.5), 3).frame(19, 19))
                         .accessibilityIdentifier("control." + control.icon + ".badge");
    label = label.overlay(badge, ui::Alignment::topTrailing());
  }
  // An unset action becomes an empty lambda, because calling an empty std::function throws. The
  // speaker control relies on this: it hands over `toggleSpeaker` without checking it.
  ui::Node button = Button(label, control.action ? control.action : [] {})
                        .animation(ui::Animation::easeInOut(0.25), control.isExpanded)
                        .accessibilityIdentifier("control." + control.icon);
  if (!control.accessibilityLabel.empty()) button = button.accessibilityLabel(control.accessibilityLabel);
  return button.disabled(!control.isEnabled).opacity(control.isEnabled ? 1 : 0.3);
}

// The model is captured by value, so the component and its callbacks do not depend on the caller's
// copy. The sheets are attached to the finished toolbar node, outside the column, so closing the
// column does not take them away.
ui::Node CharacterVoiceControlsToolbar(CharacterToolbarModel model) {
  return Component([model](ui::BuildContext& ctx) {
    auto isExpanded = ctx.state<bool>(model.startsExpanded);
    auto areButtonsExpanded = ctx.state<bool>(model.startsExpanded);
    // The count alone cannot tell whether the user has already tapped the control, so this flag
    // records it separately.
    auto showOutfitsBadge = ctx.state<bool>(model.newItemsCount > 0);
    auto isShowingVoiceSettings = ctx.state<bool>(false);
    // Held through a shared pointer so that the "Close" text's appear and disappear callbacks work
    // on one handle: the first stores the timer in it, the second cancels that timer.
    auto closer = ctx.state<std::shared_ptr<ui::TimerHandle>>(std::make_shared<ui::TimerHandle>()).get();
    // Without a window there is no timeline, and the column then has no automatic close.
    ui::Timeline* timeline = ctx.window() ? &ctx.window()->timeline() : nullptr;
    // These are snapshots for this build and decide which nodes it contains. Code that runs later,
    // such as the timer, has to read the state again.
    const bool open = isExpanded.get();
    const bool titles = areButtonsExpanded.get();
    // The two flags settle to the same value: opening shows the titles, hiding the titles closes.
    auto close = [areButtonsExpanded, isExpanded] {
      areButtonsExpanded.set(false);
      isExpanded.set(false);
    };

    std::vector<ui::Node> controls;
    // The initialiser is positional: after the title come badge, isExpanded, isSelected, diameter,
    // action and label, then isEnabled and darkScheme. Several neighbours are bools, so reordering
    // the struct's fields would swap meanings here without a compile error.
    controls.push_back(CharacterVoiceControlButton({"capture", "Capture", std::nullopt, titles, false,
                                                    kCharacterControlDiameter,
                                                    [model, close] {
                                                      if (model.capture) model.capture();
                                                      close();
                                                    },
                                                    "Capture moment", true, true}));
    if (model.hasOutfits) {
      std::optional<std::string> badge;
      // Both conditions are needed: the flag may still be true from an earlier count, and a count
      // that has since dropped to 0 must not show as a "0" badge.
      if (showOutfitsBadge.get() && model.newItemsCount > 0) badge = std::to_string(model.newItemsCount);
      controls.push_back(CharacterVoiceControlButton({"outfit", "Outfit", badge, titles, false, kCharacterControlDiameter,
                                                      [model, close, showOutfitsBadge] {
                                                        if (model.openOutfits) model.openOutfits();
                                                        showOutfitsBadge.set(false);
                                                        close();
                                                      },
                                                      "Outfit", true, true})
                             // The count shows again whenever the control comes
                             // on screen with items not seen yet (the catalogues
                             // may arrive after the column first showed).
                             .onAppear([showOutfitsBadge, count = model.newItemsCount] { showOutfitsBadge.set(count > 0); }));
    }
    if (open) {
      // Unlike the other controls this one leaves the column open, so the sound can be switched
      // back at once. It is drawn as selected while the sound is off.
      controls.push_back(CharacterVoiceControlButton({model.isDeafened ? "speaker-muted" : "speaker", "Speaker",
                                                      std::nullopt, titles, model.isDeafened,
                                                      kCharacterControlDiameter, model.toggleSpeaker,
                                                      model.isDeafened ? "Sound off" : "Sound on", true, true}));
      controls.push_back(CharacterVoiceControlButton({"settings", "Settings", std::nullopt, titles, false,
                                                      kCharacterControlDiameter,
                                                      [model, close, isShowingVoiceSettings] {
                                                        if (model.openSettings) model.openSettings();
                                                        // This flag presents the settings sheet attached
                                                        // further down; with no `voiceSettings` in the model
                                                        // nothing is presented and just the callback has an
                                                        // effect.
                                                        isShowingVoiceSettings.set(true);
                                                        close();
                                                      },
                                                      "Settings", true, true}));
    }
    std::vector<ui::Node> toggle;
    // The text's presence carries the automatic close: appearing starts the five seconds and
    // disappearing cancels them. Whichever way the titles go away, the timer ends with them.
    if (titles) {
      toggle.push_back(Text("Close")
                           .font(ui::Font::systemFont(15, ui::FontWeight::medium))
                           .lineLimit(1)
                           .accessibilityIdentifier("toolbar.closeText")
                           .onAppear([timeline, closer, isExpanded, close] {
                             if (!timeline) return;
                             // Cancels before the handle is overwritten; otherwise a second
                             // appearance could leave an earlier timer running that closes the
                             // column too soon.
                             closer->cancel();
                             *closer = timeline->schedule(5.0, [isExpanded, close] {
                               // Reads the live flag rather than the captured `open`, which is up
                               // to five seconds old by now.
                               if (isExpanded.get()) close();
                             });
                           })
                           .onDisappear([closer] { closer->cancel(); }));
    }
    toggle.push_back(icon(open ? "close" : "open", kCharacterControlDiameter));
    controls.push_back(Button(HStack(HStackOptions{ui::VerticalAlignment::center, 12}, toggle),
                              [open, close, isExpanded, areButtonsExpanded] {
                                if (open) {
                                  close();
                                } else {
                                  isExpanded.set(true);
                                  areButtonsExpanded.set(true);
                                }
                              })
                           .accessibilityIdentifier("toolbar.toggle"));

    std::vector<ui::Node> layers;
    // Exists only while the column is open, so a closed toolbar puts no full-screen tap target
    // over the character. It is pushed first and so lies under the controls. With the 0.4 opacity
    // the gradient's black comes to 0, then 0.75 * 0.4 = 0.3, then 0.4 at the trailing edge.
    if (open) {
      layers.push_back(LinearGradient(std::vector<ui::Color>{ui::Color::black().opacity(0), ui::Color::black().opacity(0.75),
                                                             ui::Color::black()},
                                      ui::UnitPoint::leading(), ui::UnitPoint::trailing())
                           .opacity(0.4)
                           .ignoresSafeArea()
                           .onTapGesture(close)
                           .transition(ui::TransitionKind::opacity)
                           .accessibilityIdentifier("toolbar.backdrop"));
    }
    // The white is for the toggle's icon and the "Close" text, which set no colour themselves; the
    // other controls choose their own.
    layers.push_back(VStack(VStackOptions{ui::HorizontalAlignment::trailing, 12}, controls)
                         .foregroundColor(ui::Color::white())
                         .padding(ui::Edge::top, kCharacterToolbarTop)
                         .padding(ui::Edge::trailing, kCharacterToolbarTrailing)
                         .accessibilityIdentifier("toolbar.column"));
    ui::Node toolbar = ZStack(ui::Alignment::topTrailing(), layers)
                           .animation(ui::Animation::easeInOut(0.25), open)
                           .accessibilityIdentifier("toolbar");
    if (model.isFittingModeEnabled) {
      // The editor rests low enough for the character to show above it, at
      // two heights 0.01 points apart, in the dark look; the character and
      // the controls around it keep their touches, and only the chat
      // screen's Cancel and Done close it.
      const bool compact = ctx.traits().horizontalSizeClass == ui::SizeClass::compact;
      const double height = compact ? kEditorSheetCompactHeight : kEditorSheetRegularHeight;
      toolbar = toolbar.sheet(
          model.isFittingModeEnabled,
          [model] {
            // Checked as the sheet's content is built, since calling an unset editor function
            // would throw.
            if (!model.appearanceEditor) return EmptyNode().accessibilityIdentifier("toolbar.emptyEditor");
            return ColorSchemeOverride(ui::UserInterfaceStyle::dark, model.appearanceEditor())
                .onAppear([model] {
                  if (model.editorAppeared) model.editorAppeared();
                });
          },
          ui::Node::FixedSheet{.heights = {height, height + 0.01},
                               .style = ui::UserInterfaceStyle::dark,
                               .presenterInteractive = true,
                               .interactivelyDismissible = false});
    }
    if (model.voiceSettings) {
      if (model.voiceSettingsPresented) {
        // Feeds the same flag that the Settings control sets, so the sheet has a single source of
        // truth whichever side opens it.
        toolbar = toolbar.onReceive(voice::mirrorInto<bool>(*model.voiceSettingsPresented, isShowingVoiceSettings));
      }
      toolbar = toolbar.sheet(
          isShowingVoiceSettings.binding(),
          [model] {
            // The sheet is dark whatever the system's look: its background
            // too, not only its content.
            return ColorSchemeOverride(ui::UserInterfaceStyle::dark,
                                       model.voiceSettings().background(
                                           ColorNode(ui::Color::system(ui::SystemColor::systemBackground)).ignoresSafeArea()));
          },
          {0.5, 1.0});
    }
    return toolbar;
  });
}

ui::Node CharactersMainContentView(CharactersContent content) {
  // A multiplier for what full-screen mode hides: the shade goes from 0.32 to 0 and the toolbar
  // from 1 to 0. The engine and the meter do not use it and stay visible.
  const double chrome = content.isFullscreenModeEnabled ? 0 : 1;
  std::vector<ui::Node> layers;
  // The callbacks keep this borrowed pointer, so the timer must outlive the engine view's
  // disappearance, which is when the idle timer is handed back.
  device::IdleTimer* idleTimer = content.idleTimer;
  layers.push_back(content.engine
                       .onAppear([idleTimer] {
                         if (idleTimer) idleTimer->setDisabled(true);
                       })
                       .onDisappear([idleTimer] {
                         if (idleTimer) idleTimer->setDisabled(false);
                       }));
  // The huge maximum size makes the frame fill the screen, so the meter sits at the trailing edge,
  // centred vertically. The bottom padding counts as part of the centred content: 100 points of it
  // raise the meter by 50.
  if (content.relationshipScore) {
    layers.push_back(RelationshipMeter(*content.relationshipScore)
                         .padding(ui::Edge::trailing, 5)
                         .padding(ui::Edge::bottom, 100)
                         .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300,
                                ui::Alignment::trailing()));
  }
  // The shade runs under the status bar: its layer fills the whole screen.
  ui::Node shade = LinearGradient(std::vector<ui::Color>{ui::Color::black(), ui::Color::clear()}, ui::UnitPoint::top(),
                                  ui::UnitPoint::bottom())
                       .frame(std::nullopt, kCharacterShadeHeight)
                       .accessibilityIdentifier("characters.shade")
                       .opacity(0.32 * chrome)
                       .animation(ui::Animation::spring(0.5, 0.7), chrome);
  // The clear colour stretches this layer over the whole screen and so pins the 160-point shade to
  // the top. As the layer also covers the engine, hit testing has to be off or it could take the
  // touches meant for the character.
  layers.push_back(ZStack(ui::Alignment::top(), {ColorNode(ui::Color::clear()), shade})
                       .ignoresSafeArea()
                       .allowsHitTesting(false));
  // Hidden by opacity rather than left out, so the toolbar node remains in the tree through
  // full-screen mode and can fade both ways.
  layers.push_back(CharacterVoiceControlsToolbar(content.toolbar)
                       .opacity(chrome)
                       .animation(ui::Animation::spring(0.5, 0.7), chrome));
  ui::Node stack = ZStack(ui::Alignment::topTrailing(), layers);
  if (content.overlayFrame) {
    // Behind everything: the pager keeps its pans off the character.
    auto report = content.overlayFrame;
    ui::Node reader = appui::readFrame(ColorNode(ui::Color::clear()), ui::CoordinateSpace::global(), [report](ui::Rect frame) {
                        // Only the origin moves and the size is kept: a content frame at (0, 0) of
                        // 390 by 844 is reported as (50, -200) with the same 390 by 844.
                        report(ui::Rect{frame.origin.x + 50, frame.origin.y - 200, frame.size.width, frame.size.height});
                      }).onDisappear([report] { report(std::nullopt); });
    // As a background the reader takes the stack's own size, so it measures the content without
    // affecting its layout.
    stack = stack.background(reader);
  }
  return stack.accessibilityIdentifier("characters");
}

}  // namespace zorb::companions
