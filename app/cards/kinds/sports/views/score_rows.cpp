/*
 * Draws one game between two teams, either as a wide row with the result in the middle or as a
 * compact list row with the result at the trailing side. Both take a ScoreItem and assemble small
 * team, score and result nodes, leaving out a score that is absent. Sizes pass through
 * scaledMetric inside a Component, because scaling needs the build context. Much of the code
 * settles which part gives way when width is short: team names shrink or are cut, while scores and
 * results hold their width longer.
 */
#include "app/cards/kinds/sports/views/score_rows.h"

#include <utility>
#include <vector>

#include "app/cards/kinds/sports/views/sports_card_style.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/unicode_text.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

using namespace ui::nodes;

namespace {

// Passed as a maximum width or height, this lets a node take whatever its parent offers; it is a
// large finite number, so arithmetic on it stays finite.
constexpr double kInfinity = 1e300;

// One team of the full row: the logo above the name.
ui::Node fullTeamView(std::optional<std::string> logo, const std::string& name, const char* id) {
  // The id is kept as a bare pointer and read when the row is built, so callers must pass string
  // literals or other text that lives as long as the node.
  return Component([logo = std::move(logo), name, id](ui::BuildContext& ctx) {
    const TeamNameLines lines = teamNameLines(name);
    return VStack({.alignment = ui::HorizontalAlignment::center, .spacing = appui::scaledMetric(ctx, 16)},
                  {SportsLogo(logo, 42).accessibilityIdentifier(std::string(id) + ".logo"),
                   Text(lines.text)
                       .fontWeight(ui::FontWeight::medium)
                       .lineLimit(lines.lineLimit)
                       .minimumScaleFactor(lines.minimumScaleFactor)
                       .multilineTextAlignment(ui::TextAlignment::center)
                       .accessibilityIdentifier(std::string(id) + ".name")});
  });
}

// One team of the compact row: the logo beside the name.
ui::Node compactTeamView(std::optional<std::string> logo, const std::string& name, const char* id) {
  return Component([logo = std::move(logo), name, id](ui::BuildContext& ctx) {
    // The name has one line here and no shrink limit of its own, unlike the full row, which goes
    // through teamNameLines.
    return HStack({.alignment = ui::VerticalAlignment::center, .spacing = appui::scaledMetric(ctx, 10)},
                  {SportsLogo(logo, 20).accessibilityIdentifier(std::string(id) + ".logo"),
                   Text(name).lineLimit(1).accessibilityIdentifier(std::string(id) + ".name")});
  });
}

ui::Node bigScore(std::int64_t score, double offset, const char* id) {
  return Text(std::to_string(score))
      .font(ui::Font::preferred(ui::TextStyle::title1))
      .fontWeight(ui::FontWeight::bold)
      .lineLimit(1)
      .minimumScaleFactor(0.5)
      .fixedSize(true, false)  // scores are never cut short
      .accessibilityIdentifier(id)
      .maxWidth(kInfinity)
      .offset(0, offset)
      // Offered space after the teams and the result: a score keeps its
      // width, and the row does not run past its width when a long result
      // leaves little room.
      .layoutPriority(-1);
}

}  // namespace

// Splits at single spaces, then joins all but the first word again with spaces. "Golden State
// Warriors" becomes "Golden", a line break and "State Warriors", with 2 lines and scale 0.3. An
// empty name still yields one empty word, so it takes the single-word path with 1 line.
TeamNameLines teamNameLines(std::string_view name) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (true) {
    const std::size_t space = name.find(' ', start);
    // The last word has no space after it, so it runs to the end of the text; the loop ends only
    // after that word is stored.
    words.push_back(name.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  if (words.size() >= 2) {
    std::string text(words[0]);
    text += '\n';
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (i > 1) text += ' ';
      text += words[i];
    }
    return {std::move(text), 2, 0.3};
  }
  // Counts user-visible characters, not bytes, so an accented letter counts once. "Nuggets" has 7
  // and stays on one line; a 12-character word already gets two lines and the milder 0.5 limit.
  if (foundation::graphemeCount(name) < 12) return {std::string(name), 1, 0.3};
  return {std::string(name), 2, 0.5};
}

ui::Node ScoreItemView(ScoreItem item, double horizontalSpacing, double offset) {
  return Component([item = std::move(item), horizontalSpacing, offset](ui::BuildContext& ctx) {
    const double spacing = appui::scaledMetric(ctx, horizontalSpacing);
    // The same shift is applied to both scores and the result, so they move together against the
    // logos and names.
    const double shift = appui::scaledMetric(ctx, offset);
    std::vector<ui::Node> parts;
    // The order of the pushes is the order on screen: team A, its score, the result, team B's
    // score, team B. The teams and the result each accept unlimited width, which spreads the row
    // across the card.
    parts.push_back(fullTeamView(item.teamALogo, item.teamAName, "score.teamA").maxWidth(kInfinity));
    if (item.teamAScore) parts.push_back(bigScore(*item.teamAScore, shift, "score.teamA.score"));
    parts.push_back(Text(item.result)
                        .fontWeight(ui::FontWeight::semibold)
                        .multilineTextAlignment(ui::TextAlignment::center)
                        .fixedSize(true, false)
                        .accessibilityIdentifier("score.result")
                        .maxWidth(kInfinity)
                        .offset(0, shift));
    if (item.teamBScore) parts.push_back(bigScore(*item.teamBScore, shift, "score.teamB.score"));
    parts.push_back(fullTeamView(item.teamBLogo, item.teamBName, "score.teamB").maxWidth(kInfinity));
    // Texts without a shrink limit of their own (the result) may shrink to
    // 0.8 of their size.
    return HStack({.alignment = ui::VerticalAlignment::center, .spacing = spacing}, std::move(parts))
        .minimumScaleFactor(0.8)
        .accessibilityIdentifier("score.row");
  });
}

ui::Node ScoreItemCompactView(ScoreItem item, double horizontalSpacing, double verticalSpacing, double minWidth,
                              double scoreMinWidth) {
  return Component([item = std::move(item), horizontalSpacing, verticalSpacing, minWidth,
                    scoreMinWidth](ui::BuildContext& ctx) {
    const double hSpacing = appui::scaledMetric(ctx, horizontalSpacing);
    const double vSpacing = appui::scaledMetric(ctx, verticalSpacing);
    const double scoreWidth = appui::scaledMetric(ctx, scoreMinWidth);
    ui::Node teams = VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = vSpacing},
                            {compactTeamView(item.teamALogo, item.teamAName, "compact.teamA"),
                             compactTeamView(item.teamBLogo, item.teamBName, "compact.teamB")})
                         .maxWidth(kInfinity, ui::Alignment::leading());
    std::vector<ui::Node> scoreTexts;
    // Scores get a minimum width, not a fixed one: with the default 14 a single digit is centred
    // in the column, while a three-digit score widens it. The lambda refers to locals and is used
    // only during this build.
    auto score = [&](std::int64_t value, const char* id) {
      return Text(std::to_string(value))
          .fontWeight(ui::FontWeight::bold)
          .accessibilityIdentifier(id)
          .frame(scoreWidth, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    };
    if (item.teamAScore) scoreTexts.push_back(score(*item.teamAScore, "compact.teamA.score"));
    if (item.teamBScore) scoreTexts.push_back(score(*item.teamBScore, "compact.teamB.score"));
    ui::Node scores = VStack({.alignment = ui::HorizontalAlignment::center, .spacing = vSpacing}, std::move(scoreTexts))
                          .accessibilityIdentifier("compact.scores");
    // The divider reaches 4 points past the column at both ends.
    ui::Node divider = GeometryReader([](const ui::GeometryProxy& proxy) {
      return Rectangle()
          .fill(ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.25))
          .frame(0.25, proxy.size.height + 8)
          .accessibilityIdentifier("compact.divider")
          .frame(0.25, proxy.size.height, ui::Alignment::center());
    });
    // The order of these modifiers matters. The minimum width applies to the text alone and the
    // padding is added outside it, so with the defaults at the standard text size the column is at
    // least 96 + 14 = 110 wide. The overlay comes after the padding, which puts the divider at the
    // outer edge of the gap and not against the text.
    ui::Node result = Text(item.result)
                          .multilineTextAlignment(ui::TextAlignment::right)
                          .fixedSize()
                          .accessibilityIdentifier("compact.result")
                          .frame(appui::scaledMetric(ctx, minWidth), std::nullopt, std::nullopt, std::nullopt,
                                 std::nullopt, std::nullopt, ui::Alignment::trailing())
                          .padding(ui::Edge::leading, hSpacing)
                          // The column is as wide as its text whatever the
                          // row offers it: the team names give way instead.
                          .fixedSize(true, false)
                          .accessibilityIdentifier("compact.resultColumn")
                          .overlay(divider.frame(0.25, std::nullopt, 0.25, std::nullopt, std::nullopt, kInfinity), ui::Alignment::leading());
    return HStack({.alignment = ui::VerticalAlignment::center, .spacing = hSpacing},
                  {std::move(teams), std::move(scores), std::move(result)})
        .accessibilityIdentifier("compact.row");
  });
}

}  // namespace zorb::cards
