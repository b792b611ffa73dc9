// MainViewModel: what the conversation screen reads of the main screen's
// model: whether the voice-mode screen is up, and the model the reply views
// reach. Stands in for the main screen shell's MainViewModel until that
// exists; it then replaces this header.
//
// Main loop only.
#pragma once

#include <memory>

#include "app/markdown/content/main_view_model.h"
#include "platform/runtime/current_value_subject.h"

namespace zorb::conversation {

struct MainViewModel {
  runtime::CurrentValueSubject<bool> isVoicePresented{false};
  std::shared_ptr<markdown::MainViewModel> replyViews = std::make_shared<markdown::MainViewModel>();
};

}  // namespace zorb::conversation
