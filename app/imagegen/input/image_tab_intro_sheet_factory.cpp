#include "app/imagegen/input/image_tab_intro_sheet_factory.h"

#include <utility>

#include "app/imagegen/input/image_tab_intro_sheet_view.h"

namespace zorb::imagegen {

conversation::screen::ImageTabIntroSheetFactory imageTabIntroSheetFactory() {
  return [](conversation::screen::ImageTabIntroContent content) {
    return ImageTabIntroSheetView({.dismiss = std::move(content.dismiss),
                                   .imageName = std::move(content.imageName),
                                   .earlyAccessHeader = std::move(content.earlyAccessHeader),
                                   .title = std::move(content.title),
                                   .description = std::move(content.description),
                                   .continueText = std::move(content.continueText),
                                   .darkTheme = content.darkTheme,
                                   .action = std::move(content.action)});
  };
}

}  // namespace zorb::imagegen
