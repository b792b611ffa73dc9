// Readers that tell a view where it is and how big it is, for views that
// must report their layout to models: readFrame reports the frame in a
// coordinate space and readContentSize the size, each time the value
// changes (after the layout pass that changed it); instantSizeReader
// reports a new size on the next turn of the main loop. Each puts a
// hidden geometry reader behind the view and does not change its layout.
//
// Declarative nodes; built and run on the main loop.
//
//   Node item = readFrame(message, CoordinateSpace::named("ZorbScrollViewContent"),
//                         [&](Rect frame) { frames[id] = frame; });
#pragma once

#include <functional>

#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::appui {

// The frame preference a reader publishes; when several meet, the later wins.
const ui::PreferenceKey<ui::Rect>& contentFrameReaderPreferenceKey();
const ui::PreferenceKey<ui::Size>& contentSizeReaderPreferenceKey();

ui::Node readFrame(ui::Node content, ui::CoordinateSpace space, std::function<void(ui::Rect)> onChange);
ui::Node readContentSize(ui::Node content, std::function<void(ui::Size)> onChange);
ui::Node instantSizeReader(ui::Node content, std::function<void(ui::Size)> onChange);

}  // namespace zorb::appui
