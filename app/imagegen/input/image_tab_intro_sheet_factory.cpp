/*
 * Wraps the intro sheet view in a callable that moves the given content into it, one node per
 * call.
 */
#include "app/imagegen/input/image_tab_intro_sheet_factory.h"

#include <utility>

#include "app/imagegen/input/image_tab_intro_sheet_view.h"

namespace zorb::imagegen {

conversation::screen::ImageTabIntroSheetFactory imageTabIntroSheetFactory() {
  return [](conversation::screen::ImageTabIntroContent content) {
    return ImageTabIntroSheetView(std::move(content));
  };
}

}  // namespace zorb::imagegen
