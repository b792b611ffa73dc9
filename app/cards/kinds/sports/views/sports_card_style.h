// What the sports card views share: the card's colours read from its
// primary colour text, the team logo square, the answer text (server
// markdown drawn inline, never looked up in the string table), and the
// team reference table the views search (the shipped one unless a screen
// or test sets its own in the environment).
//
// Colours: the text reads as a hexadecimal number (hexColorValue); only its
// low 24 bits count (RRGGBB); a negative number, which names no colour,
// draws black like any unreadable text. The strip and selection colour is
// that colour in Display P3 in both appearances; the accent colour is the
// same colour lifted in the dark appearance when its luma is below 0.5.
//
// Declarative nodes and pure functions; built on the main loop.
//
//   SportsColorSet colors = sportsColors(card.visuals.colors);
//   Node body = ZorbCardContent({...}).tint(colors.accent);
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/cards/kinds/sports/data/sports_card_blocks.h"
#include "app/cards/stats_muse_team_data.h"
#include "platform/foundation/date.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/text/attributed_string.h"

namespace zorb::cards {

struct SportsColorSet {
  std::uint32_t rgb = 0;  // 0xRRGGBB
  ui::Color primary;      // the plain colour, both appearances
  ui::Color accent;       // lifted in the dark appearance when dark
};

// The 24-bit colour of a colour text: 0 for empty, unreadable or negative.
std::uint32_t sportsColorValue(std::string_view text);
SportsColorSet sportsColors(const SportsColors& colors);

// The team table the views search; null means the shipped table.
const ui::EnvironmentKey<const StatsMuseTeamData*>& sportsTeamDataKey();
const StatsMuseTeamData& sportsTeamData(const ui::BuildContext& ctx);

// The moment the day labels count from; the wall clock unless a screen or
// test sets its own.
const ui::EnvironmentKey<std::function<foundation::Date()>>& sportsNowKey();
foundation::Date sportsNow(const ui::BuildContext& ctx);

// Inline markdown (emphasis, strong emphasis, code, links, line breaks) as
// styled text in `base`; other blocks give their plain text.
ui::AttributedString inlineMarkdown(std::string_view markdown, const ui::Font& base);
// `answer.markdown` drawn as inline markdown when present (even empty),
// else `answer.text` verbatim; wraps without a line limit.
ui::Node SportsAnswerText(const SportsAnswers& answer);

// The logo at `address` fitted into a `length` square (scaled); an empty
// square while loading, without an address and after a failure, which is
// logged as "Error loading LazyImageView: <error>" at warning level.
ui::Node SportsLogo(std::optional<std::string> address, double length);

// The thin strip in the card colour across the top of a card.
ui::Node SportsColorStrip(const ui::Color& color);

}  // namespace zorb::cards
