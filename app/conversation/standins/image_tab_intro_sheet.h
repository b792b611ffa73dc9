// ImageTabIntroSheetView: the Lumora intro sheet's content: a preview
// picture, the early-access header, the title, the description and the
// continue button that runs `action`. Stands in for the image tab's own
// intro sheet until the image-generation input screens exist; those
// replace this header.
//
// Declarative node; main loop. The host presents it (dark, corner radius
// 36, one detent of 720 points).
#pragma once

#include <functional>
#include <string>

#include "platform/ui/declarative/node.h"

namespace zorb::conversation {

struct ImageTabIntro {
  // An image asset of the app, not a symbol.
  std::string imageName{"ImageTabPreview"};
  std::string earlyAccessHeader = "Early Access Beta";
  std::string title = "Lumora Anything";
  std::string description = "Introducing the fastest image and video generation experience.";
  std::string continueText = "Try it out";
  bool darkTheme = false;
  std::function<void()> action;
};

ui::Node ImageTabIntroSheetView(ImageTabIntro intro);

}  // namespace zorb::conversation
