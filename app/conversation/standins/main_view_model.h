// MainViewModel: what the conversation screen reads of the main screen's
// model: whether the voice-mode screen is up and what it shows, whether
// companion avatars are on, the pager's position, whether the image page's
// camera popover is up, and the model the reply views reach. Stands in for
// the main screen shell's MainViewModel (with its sidebars, voice and image
// managers) until the chat screen is made from above with it; it then
// replaces this header.
//
// Main loop only.
#pragma once

#include <memory>

#include "app/markdown/content/main_view_model.h"
#include "platform/runtime/current_value_subject.h"

namespace zorb::conversation {

struct MainViewModel {
  runtime::CurrentValueSubject<bool> isVoicePresented{false};
  runtime::CurrentValueSubject<bool> enableAvatars{true};
  // The voice manager's: the camera's object highlighting and the camera.
  runtime::CurrentValueSubject<bool> objectHighlightingEnabled{false};
  runtime::CurrentValueSubject<bool> enableCamera{false};
  // The sidebars manager's pager position: 0 the chat, 1 the image feed,
  // 2 the companions.
  runtime::CurrentValueSubject<double> rightbarShownPercent{0};
  // The image generation manager's camera popover is up.
  runtime::CurrentValueSubject<bool> isPresentingCameraPopover{false};
  std::shared_ptr<markdown::MainViewModel> replyViews = std::make_shared<markdown::MainViewModel>();
};

}  // namespace zorb::conversation
