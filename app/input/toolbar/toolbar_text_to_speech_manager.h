// TextToSpeechManager: the read-aloud manager of one chat screen as the
// toolbar sees it: the player of the reply being read aloud (none while
// nothing is) and the height the read-aloud bar asks for. The speech work
// makes the managers that own real players, through the factory the toolbar
// view model is given; the plain manager here never gets a player, so the
// read-aloud bar stays away.
//
// Lives on the main loop.
//
//   auto sub = manager->currentPlayer.sink([&](const auto& player) { showBar(player != nullptr); });
#pragma once

#include <functional>
#include <memory>

#include "app/input/toolbar/toolbar_text_to_speech_player.h"
#include "platform/runtime/current_value_subject.h"

namespace zorb::input {

class TextToSpeechManager {
 public:
  virtual ~TextToSpeechManager() = default;

  // The read-aloud bar's laid-out height plus its margin; 0 until it reports.
  runtime::CurrentValueSubject<double> textToSpeechBarHeight{0};
  runtime::CurrentValueSubject<std::shared_ptr<TextToSpeechPlayer>> currentPlayer{nullptr};
};

// Makes a chat screen's read-aloud manager.
using TextToSpeechManagerFactory = std::function<std::shared_ptr<TextToSpeechManager>()>;

}  // namespace zorb::input
