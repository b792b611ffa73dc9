// What the image tab's intro sheet shows and what its two buttons do: the
// intro fills it, the image tab draws it.
#pragma once

#include <functional>
#include <string>

namespace zorb::conversation::screen {

// What the intro sheet shows and what its two buttons do.
struct ImageTabIntroContent {
  // The close button (and any other way the sheet goes).
  std::function<void()> dismiss;
  // An image asset of the app, not a symbol.
  std::string imageName{"ImageTabPreview"};
  std::string earlyAccessHeader = "Early Access Beta";
  std::string title = "Lumora Anything";
  std::string description = "Introducing the fastest image and video generation experience.";
  std::string continueText = "Try it out";
  bool darkTheme = false;
  // "Try it out".
  std::function<void()> action;
};

}  // namespace zorb::conversation::screen
