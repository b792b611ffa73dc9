// UnfavoriteConfirmationSheetView: the small bottom sheet that confirms
// removing a media item from the favourites: a title, a warning that the
// content cannot be viewed again (two lines at most) and two full-width
// capsule buttons. Remove closes the sheet and then runs `onDelete`, once;
// Cancel (or dragging the sheet away) only closes it.
//
// `configureUnfavoriteSheet` gives the hosting controller its page-sheet
// presentation: a dark background, one 250-point detent, the grabber and
// 44-point corners.
//
// Declarative; built and run on the main loop. The sheet closes through the
// presentation's dismiss action in the environment.
//
//   auto sheet = std::make_shared<ui::HostingController>(UnfavoriteConfirmationSheetView([=] { unlike(); }));
//   configureUnfavoriteSheet(*sheet);
//   presenter->present(sheet, true);
#pragma once

#include <functional>

#include "platform/ui/declarative/node.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::imagegen {

ui::Node UnfavoriteConfirmationSheetView(std::function<void()> onDelete);

void configureUnfavoriteSheet(ui::ViewController& controller);

// Presents the sheet over `presenter` in its own hosting controller, which
// closes itself; `confirmed` runs once Remove was tapped. The library's
// confirmation of an unlike and the lightbox's both use it.
void presentUnfavoriteSheet(ui::ViewController& presenter, std::function<void()> confirmed);

}  // namespace zorb::imagegen
