// The development backend's weather answer cards, made around the current
// time so that their hour strips and day rows are under way whenever a reply
// is asked for.
//
// Keywords (any letter case): "weathercard" gives cards for a clear day, a
// clear night, thunderstorms, a blizzard, snow and haze; "weatheredge" gives
// the awkward ones: an unknown time zone, an invalid coordinate, days out of
// order, hourly entries on day boundaries and an empty daily forecast;
// "badcard" adds malformed weather cards (a missing forecast, a latitude as
// text, a day without its sunrise), each of which the app drops alone.
//
// Pure apart from reading the system clock; any thread.
//
//   for (std::string& card : weatherCardsFor(prompt, std::chrono::system_clock::now())) attach(card);
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace zorb::devbackend {

std::vector<std::string> weatherCardsFor(const std::string& prompt, std::chrono::system_clock::time_point now);

}  // namespace zorb::devbackend
