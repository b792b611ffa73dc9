// LightboxPromptServices: what a lightbox's prompt sections use of the
// image feed: the engine of each section, the feed's last prompt and its
// requests for images, the loading and editing flags, and the tiles of the
// sections' rows. The prompt sections, their scrolling and the back and
// close buttons (which end the editing) use it.
//
// An absent function does nothing; queries answer empty or false.
//
// Values only, held in `LightboxServices`; the functions are called on the
// main loop.
//
//   services.prompts.requestImages = [feed](const LumoraPrompt& prompt) { feed.requestImages(prompt); };
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/imagegen/viewer/lumora_prompt_section.h"

namespace zorb::imagegen {

struct LightboxPromptServices {
  PromptSectionEngine promptSection;
  std::function<std::optional<LumoraPrompt>()> lastPrompt;
  std::function<void(const std::optional<LumoraPrompt>&)> setLastPrompt;
  std::function<void()> sendSettingsUpdate;
  std::function<void(const LumoraPrompt&)> requestImages;
  std::function<void(const LumoraPrompt&)> loadMoreImages;
  std::function<bool()> isLoading;
  std::function<void(bool)> setLoading;
  // The prompt of each request id, in the table's order.
  std::function<std::vector<std::pair<std::string, LumoraPrompt>>()> requestIDToPrompt;
  std::function<void(const std::string& requestID)> discardPromptRequest;
  std::function<bool()> isEditingPrompt;
  std::function<void(bool)> setEditingPrompt;
  std::function<void()> forceStopEditing;
  std::function<void()> removeEditMode;
  // The prompt view (or speech editor) and the keyboard's end frame: every
  // lightbox scrolls the view above the keyboard.
  std::function<void(ui::View& view, const ui::Rect& keyboardEndFrame)> scrollPromptToAboveKeyboardIfNeeded;
  // A new tile for the prompt sections' rows; none leaves the rows empty.
  std::function<std::shared_ptr<LumoraImageView>()> makeTile;
};

}  // namespace zorb::imagegen
