// Utilities for views and controllers of the retained tree: pinning a view
// to its superview's edges, finding the first responder, the last step of
// swapping child controllers, and finding the top-most controller while the
// presentations are image-generation screens.
//
// Main loop only, like the views they touch.
//
//   content->setTranslatesAutoresizingMaskIntoConstraints(false);
//   pinToSuperviewEdges(*content);
//   ui::View* typing = findFirstResponder(*root);
#pragma once

#include "platform/ui/views/view.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::appui {

// Constrains the view's top, right, bottom and left to its superview's
// (left and right, not leading and trailing). Without a superview nothing
// changes, not even the autoresizing translation.
void pinToSuperviewEdges(ui::View& view);

// The first responder in the view's tree (the view itself first, then its
// subviews in order, depth first); null when there is none.
ui::View* findFirstResponder(ui::View& view);

// Completion of a child swap: when the transition finished, the outgoing
// child's view and the child itself leave the parent and the incoming child
// is told it moved there. An unfinished transition changes nothing.
void removeChildViewController(bool finished, ui::ViewController& from, ui::ViewController& to,
                               ui::ViewController& parent);

// Makes every scroll view the app creates from now on pass touches to the
// controls inside it at once (no delay while it decides whether a touch is
// a scroll). Called once at start-up, before any view is made.
void installAppScrollViewDefaults();

// The image-generation screens the top-most search descends into.
bool isLumoraScreen(const ui::ViewController& controller);

// From `controller`, follows presentations only while they are
// image-generation screens; the answer is never null.
ui::ViewController& topMostViewControllerInLumoraStack(ui::ViewController& controller);

}  // namespace zorb::appui
