// Review screens of the shared controls for the app program's gallery:
// the palette, cards and buttons, the control menu's rows, the attachment
// tiles, the animated background, the banners, every symbol and
// named-asset placeholder, and text in several scripts, directions and
// alignments; and the titled sections and scrolling page the review
// screens of every subsystem are laid out in.
//
// Built on the main loop.
//
//   Node page = reviewPage({reviewSection("Buttons", StyledButton(...))});
#pragma once

#include <string>
#include <vector>

#include "platform/ui/declarative/node.h"
#include "platform/ui/testing/sample_screen.h"

namespace zorb::appui {

// A section of a review screen under its headline.
ui::Node reviewSection(const std::string& title, ui::Node content);
// A scrolling page of sections, leading-aligned, with padding.
ui::Node reviewPage(std::vector<ui::Node> sections);

ui::Node controlsScreen();
ui::Node menuScreen();
ui::Node attachmentsScreen();
ui::Node backgroundScreen();
ui::Node bannersScreen();
ui::Node symbolsScreen();
ui::Node assetsScreen();
ui::Node textScreen();

// This folder's review samples, in the order the review shows them.
std::vector<ui::SampleScreen> uiSampleScreens();

}  // namespace zorb::appui
