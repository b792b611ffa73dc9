// controlMenu: attaches a control menu to a source view. While the binding
// is true the menu is shown by the app's overlay (the ControlMenuHost in the
// environment, ControlMenuEnvironment::controlMenuHost) next to
// the source's frame in the window, and the source takes the anchor
// animation's look; any way the menu closes sets the binding to false.
// Views inside the source read `isControlMenuPresenting`.
//
// A declarative node; built and run on the main loop. The source's frame is
// read by an invisible view behind it; until it has been handed over (the
// next turn after the source first appears) the anchor is the zero rect.
//
//   Node add = controlMenu(Button(plusIcon, [isOpen] { isOpen.set(true); }), isOpen,
//                          ControlMenu::EdgePreference::automatic, ControlMenu::Blur::withFraction(0.08),
//                          ControlMenu::AnchorAnimation::scaleAndFade(1), [] { return attachMenu(); });
#pragma once

#include <functional>

#include "app/ui/control_menu.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"
#include "platform/ui/views/view.h"

namespace zorb::appui {

ui::Node controlMenu(ui::Node source, ui::Binding<bool> isPresented, ControlMenu::EdgePreference edgePreference,
                     ControlMenu::Blur blurStyle, ControlMenu::AnchorAnimation anchorAnimation,
                     std::function<ui::Node()> content);

// `view`'s bounds in its window, the horizontal origin counted from the
// leading edge (mirrored in right-to-left layouts); zero without a window.
ui::Rect frameInWindow(const ui::View& view);

}  // namespace zorb::appui
