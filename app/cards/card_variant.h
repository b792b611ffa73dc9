// CardVariant: one look of an answer card that a person reaches by tapping
// it, as a card kind lists them (card_kind.h): the weather card in both
// units, collapsed and expanded; a comparison's second entity turned on; a
// place's pin selected. A driver that draws every look of a card (`zorb
// cards`) takes them from the card's kind.
//
// A look is reached by first setting the kind's stored choice, when it has
// one (tapping `setting->toggle` until the stored Boolean holds
// `setting->value`), then tapping the views `taps` names inside the card
// in order; it is left by tapping those `back` names. A look with taps and
// no way back stays once reached, so it is drawn after all the others.
//
// Plain values; any thread.
//
//   const std::vector<std::string> chevron{"weather.chevron"};
//   CardVariant expanded{.suffix = "-celsius-expanded",
//                        .setting = CardSetting{"weatherIsFahrenheit", false, "weather.unit", "Fahrenheit"},
//                        .taps = chevron, .back = chevron};
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zorb::cards {

// A Boolean the card keeps in the app's key-value store, switched by
// tapping one of the card's views, which shows the choice: its
// accessibility label reads `onLabel` while the Boolean is true (and
// something else while it is false), so that a person reads it off the
// card.
struct CardSetting {
  std::string key;
  // The value this look wants.
  bool value = false;
  // The view in the card whose tap switches it.
  std::string toggle;
  std::string onLabel;
};

struct CardVariant {
  // Added to the card's id in the picture's name; empty for the card as it
  // first shows.
  std::string suffix;
  std::optional<CardSetting> setting;
  std::vector<std::string> taps;
  std::vector<std::string> back;

  bool lasts() const { return !taps.empty() && back.empty(); }
};

}  // namespace zorb::cards
