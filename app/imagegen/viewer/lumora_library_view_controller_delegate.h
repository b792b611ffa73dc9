// LumoraLibraryViewControllerDelegate: what the favourites library tells
// the screen that presented it: that it closes, and that it closed.
//
// Main loop only; the library holds its delegate weakly.
//
//   auto library = services.screens.makeLibrary(navigation);  // the delegate
#pragma once

namespace zorb::ui {
class ViewController;
}  // namespace zorb::ui

namespace zorb::imagegen {

class LumoraLibraryViewControllerDelegate {
 public:
  virtual ~LumoraLibraryViewControllerDelegate() = default;
  virtual void libraryWillClose(ui::ViewController& library) = 0;
  virtual void libraryDidClose(ui::ViewController& library) = 0;
};

}  // namespace zorb::imagegen
