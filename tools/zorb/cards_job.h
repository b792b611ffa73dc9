// The app program's answer-card job (`zorb --cards-png DIR [PROMPT]`): signs
// in through the session job (a development backend in-process on loopback,
// or --backend), sends one prompt through the conversation store with the
// answer-card gates on, prints "card <id> <type>" for each card the reply
// carries and "card dropped: <error>" for each one the app could not read,
// then draws each card through the card dispatcher into DIR, light and dark,
// phone and tablet ("<id>-phone-light.png", ...), printing "card <id>:
// nothing to draw" for kinds that show nothing.
//
// Pictures load through the app's image loader before a card is drawn; the
// job prints "card <id>: <n> pictures loaded" and "card <id>: picture <url>
// failed: <error>". Without --backend the job starts a development web
// server beside the backend: it serves the cards' pictures and stands in for
// the asset server, also for the origin the app's shipped logo tables name.
//
// Runs on the program's main loop; `done` receives the exit status.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/app_home.h"
#include "platform/runtime/main_loop.h"
#include "tools/zorb/command_line.h"

namespace zorb::ui {
class FreeTypeTextMeasurer;
}

namespace zorb::tools {

// Asks the development backend for every kind of card it has.
inline constexpr const char* kCardsPrompt =
    "Show me weathercard weatheredge placescard imagescard financecard sportscards citations posts users badcard";

struct CardsJobOptions {
  std::optional<BackendOrigin> backend;
  std::string prompt = kCardsPrompt;
  std::filesystem::path directory;
  const ui::FreeTypeTextMeasurer* fonts = nullptr;
};

void startCardsJob(runtime::MainLoop& loop, const foundation::AppHome& home, CardsJobOptions options,
                   std::function<void(int status)> done);

}  // namespace zorb::tools
