// The app program's answer-card job (`zorb cards DIR [PROMPT]`):
// starts the app (against a development backend in-process on loopback, or
// --backend), signs in as a person would, types the prompt into the
// composer and sends it, and once the reply has finished prints "card <id>
// <type>" for each card the reply carries and "card dropped: <what>" for
// each one the app could not read (from the app's log). Then it draws each
// card's view as the transcript shows it into DIR, in every gallery look
// (phone and tablet, light and dark: "<id>-phone-light.png", ...), printing
// "card <id>: nothing to draw" for cards the transcript shows nothing of.
//
// Variants are reached as a person reaches them, by taps on the card:
// weather cards in both units (the card's unit switch; the user's unit is
// switched back at the end), collapsed and expanded; finance cards as they
// come, with the second entity of a comparison toggled on, and scrubbed at
// the chart's middle; place cards as they come and with a pin selected.
// Once a card's pictures have come the job prints "card <id>: <n> pictures
// loaded" (the pictures its view shows). The app's log goes to
// "cards-app.log" in the home.
//
// Runs on the program's main loop; `done` receives the exit status.
#pragma once

#include "tools/zorb/app_run.h"

namespace zorb::tools {

// Asks the development backend for every kind of card it has.
inline constexpr const char* kCardsPrompt =
    "Show me weathercard weatheredge placescard imagescard financecard sportscards citations posts users badcard";

void startCardsJob(JobStart start, const CardsCommand& command);

}  // namespace zorb::tools
