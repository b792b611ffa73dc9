// LightboxScreenServices: what a lightbox tells the screens around it and
// asks of them: the displayed item, toasts, the input bar and its video
// prompt, the feed's paging and navigation bar, the heights of the input
// controls, and the favourites library it presents. Navigation, layout,
// the keyboard and the actions of the lightbox use it.
//
// An absent function does nothing; heights absent count as none shown.
//
// Values only, held in `LightboxServices`; the functions are called on the
// main loop.
//
//   services.screens.dismissToFeed = [signals] { signals.dismissToFeed().send({}); };
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

#include "app/models/imagegen/lumora_image.h"
#include "app/models/imagegen/lumora_prompt.h"
#include "app/models/imagegen/lumora_toast_message.h"

namespace zorb::ui {
class ViewController;
}  // namespace zorb::ui

namespace zorb::imagegen {

class LumoraLibraryViewControllerDelegate;

// (prompt, item, is speech) for the custom video prompt of the input bar.
using LightboxVideoPrompt = std::tuple<LumoraPrompt, LumoraImage, bool>;

struct LightboxScreenServices {
  std::function<void(const std::optional<LumoraImage>&)> publishDisplayedImage;
  std::function<void(const LumoraToastMessage&)> showErrorMessage;
  std::function<void(bool)> setInputFocused;
  std::function<void(const std::optional<LightboxVideoPrompt>&)> showVideoPrompt;
  std::function<void()> dismissToFeed;
  std::function<void(bool)> showInputView;
  std::function<void(bool)> showUploadImageButton;
  std::function<void(bool)> setPresentingModal;
  // Whether the app's main view model exists; lightboxes of generated
  // images open only while it does.
  std::function<bool()> mainViewModelExists;
  std::function<void(bool)> disableHorizontalPaging;
  std::function<void(bool)> showNavigationBar;
  // Height of the image-mode input controls, when shown.
  std::function<std::optional<double>()> imageModeControlsHeight;
  // Height of the toolbar's image controls, when shown.
  std::function<std::optional<double>()> toolbarImageControlsHeight;
  // The favourites library, presented by the lightbox; none: no library.
  std::function<std::shared_ptr<ui::ViewController>(std::weak_ptr<LumoraLibraryViewControllerDelegate>)> makeLibrary;
};

}  // namespace zorb::imagegen
