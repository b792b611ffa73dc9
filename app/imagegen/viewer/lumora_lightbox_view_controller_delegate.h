// LumoraLightboxViewControllerDelegate: what a lightbox tells the screen
// that presented it: likes and unlikes of its item, and its closing.
//
// Main loop only; a lightbox holds its delegate weakly.
//
//   lightbox->delegate = feedAnswers;  // a LumoraLightboxViewControllerDelegate
#pragma once

#include "app/models/imagegen/lumora_image.h"

namespace zorb::imagegen {

class LumoraLightboxViewController;

class LumoraLightboxViewControllerDelegate {
 public:
  virtual ~LumoraLightboxViewControllerDelegate() = default;
  virtual void lightboxDidLike(const LumoraImage& item, bool isVideo) = 0;
  virtual void lightboxDidUnlike(const LumoraImage& item) = 0;
  virtual void lightboxWillClose() = 0;
  virtual void lightboxDidClose(LumoraLightboxViewController& lightbox) = 0;
};

}  // namespace zorb::imagegen
