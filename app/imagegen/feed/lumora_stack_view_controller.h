// LumoraStackViewController: a screen stacked above the feed (the library
// and the lightbox). The feed offers it new prompts and image sections
// before it adds them itself, and asks it to open the library when one is
// requested while it is on top.
//
// Threading: main loop only.
#pragma once

#include "app/models/imagegen/lumora_image_section.h"
#include "app/models/imagegen/lumora_prompt.h"

namespace zorb::imagegen {

class LumoraStackViewController {
 public:
  virtual ~LumoraStackViewController() = default;
  // True when the screen handled the prompt; the feed then leaves it alone.
  virtual bool acceptPrompt(const LumoraPrompt& prompt) = 0;
  // True when the screen handled the image section.
  virtual bool acceptImageSection(const LumoraImageSection& section) = 0;
  // Pauses the screen's players and presents the library above it.
  virtual void openLibrary() = 0;
};

}  // namespace zorb::imagegen
