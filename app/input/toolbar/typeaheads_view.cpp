/*
 * Turns a set of suggestions into tappable rows and carries out what a tap means. On each build
 * the suggestions are filtered against the composer's current text, and every surviving row gets
 * its position in that filtered list as its rank. A row reports a tap with one flag, true for its
 * main part and false for the arrow, and the selection code combines that flag with the
 * configuration to send or to fill the composer. Copying an answer stays inside the row and never
 * reaches the selection code.
 */
#include "app/input/toolbar/typeaheads_view.h"

#include <algorithm>
#include <cctype>

#include "app/models/text_utils.h"
#include "app/ui/button_view.h"
#include "platform/foundation/unicode_text.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/window.h"

namespace zorb::input {

using namespace ui::nodes;
using models::Typeahead;

namespace {

using ui::hierarchical::primary;

// Byte offset of `needle` in `haystack`, ASCII letters compared without case.
std::optional<std::size_t> findFolded(const std::string& haystack, const std::string& needle) {
  // The casts matter because std::tolower is undefined for negative values, which bytes of
  // non-ASCII text can be where char is signed. An empty needle would match at offset 0; the
  // caller rules that out beforehand.
  auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
  if (it == haystack.end()) return std::nullopt;
  return static_cast<std::size_t>(it - haystack.begin());
}

ui::AttributedString emphasised(const std::string& query, const std::string& original) {
  ui::TextAttributes faded;
  faded.foregroundColor = primary().withAlphaComponent(0.45);
  ui::TextAttributes strong;
  strong.foregroundColor = primary();
  ui::AttributedStringBuilder b;
  // The range cuts the query into faded, strong and faded runs. For "Weather today" with "day"
  // typed it is 10 to 13: "Weather to" is faded, "day" is strong and the last run is empty.
  // Without a match the whole query is faded.
  if (auto range = TypeaheadsView::emphasis(query, original)) {
    b.append(std::string_view(query).substr(0, range->first), faded);
    b.append(std::string_view(query).substr(range->first, range->second - range->first), strong);
    b.append(std::string_view(query).substr(range->second), faded);
  } else {
    b.append(query, faded);
  }
  return std::move(b).build();
}

// The row's pressable look: dimmed and a little smaller while pressed.
ui::Node pressable(ui::Node label, std::function<void()> action, const std::string& id) {
  return Button(label.background(ColorNode(ui::Color::black().withAlphaComponent(0.0001))), std::move(action))
      .buttonStyle(appui::PlainButtonStyle())
      .accessibilityIdentifier(id);
}

ui::Node suggestion(const std::string& original, const Typeahead& t, double inset, double verticalPadding,
                    std::function<void(bool send)> action, std::size_t rank) {
  return Component([original, t, inset, verticalPadding, action, rank](ui::BuildContext& ctx) {
    auto copied = ctx.state<bool>(false);
    ui::Window* window = ctx.window();
    const bool answer = t.type == Typeahead::ResultType::answer;
    const auto body = ui::Font::preferred(ui::TextStyle::body);
    ui::Node main = pressable(
        HStack({.spacing = 0},
               {ImageNode(ui::Image::named(answer ? "zorb-bolt" : "loupe", {17, 17})
                              .withRenderingMode(ui::ImageRenderingMode::alwaysTemplate))
                    .font(body)
                    .opacity(0.32)
                    .padding(ui::Edge::trailing, 16),
                Text(emphasised(t.query, original))
                    .fontWeight(ui::FontWeight::medium)
                    .lineLimit(2)
                    .padding(ui::Edge::vertical, verticalPadding)
                    .maxWidth(1e300, ui::Alignment::leading())}),
        [action] { action(true); }, "typeahead:" + std::to_string(rank));
    ui::Node trailing;
    // While the checkmark shows, the trailing part is a plain image with no action, so a second
    // tap cannot copy again or post a second reset timer. The main part of the row stays
    // pressable.
    if (copied.get()) {
      trailing = ImageNode(ui::Image::named("zorb-checkmark", {17, 17})
                               .withRenderingMode(ui::ImageRenderingMode::alwaysTemplate))
                     .font(body)
                     .padding(4)
                     .padding(ui::Edge::trailing, inset)
                     .accessibilityIdentifier("typeaheadCopied:" + std::to_string(rank));
    } else {
      ui::Image icon = answer ? ui::Image::named("zorb-copy", {17, 17}).withRenderingMode(ui::ImageRenderingMode::alwaysTemplate)
                              : ui::Image::systemNamed("arrow.down.backward");
      trailing = pressable(ImageNode(icon).font(body).opacity(0.32).padding(4).padding(ui::Edge::trailing, inset),
                           [answer, action, copied, window, query = t.query] {
                             // For a completion this is the arrow: it passes false, so the text
                             // goes into the composer even when the configuration sends on
                             // selection.
                             if (!answer) return action(false);
                             // An answer is copied, not selected: nothing is logged.
                             ui::withAnimation(ui::Animation::easeInOut(0.35), [&] { copied.set(true); });
                             if (!window) return;
                             window->system().pasteboard.setString(query);
                             window->timeline().post(1.5, [copied] {
                               ui::withAnimation(ui::Animation::easeInOut(0.35), [&] { copied.set(false); });
                             });
                           },
                           "typeaheadTrailing:" + std::to_string(rank));
    }
    return HStack({.alignment = ui::VerticalAlignment::center, .spacing = 0}, {main, trailing})
        .padding(ui::Edge::leading, inset - 4);
  });
}

}  // namespace

std::vector<Typeahead> TypeaheadsView::shown(const models::Typeaheads& typeaheads, const std::string& currentText,
                                             const std::function<void(std::string_view)>& dropped) {
  // Only the composer's text is trimmed; suggestions are just lowercased before the comparison.
  // Typing " Weather " gives "weather", which removes the suggestion "Weather" but keeps "weather
  // today". Empty text removes nothing here, since blank suggestions are skipped before they are
  // compared.
  const std::string typed = foundation::lowercased(models::trimmedWhitespaceAndNewlines(currentText));
  std::vector<Typeahead> out;
  for (const auto& t : typeaheads.typeaheads) {
    if (models::trimmedWhitespaceAndNewlines(t.query).empty()) {
      if (dropped) dropped("Dropped a blank typeahead suggestion");
      continue;
    }
    if (foundation::lowercased(t.query) != typed) out.push_back(t);
  }
  return out;
}

std::optional<std::pair<std::size_t, std::size_t>> TypeaheadsView::emphasis(const std::string& query,
                                                                            const std::string& original) {
  if (original.empty()) return std::nullopt;
  // Lowercasing keeps byte offsets only where it keeps every length;
  // otherwise ASCII letters alone are folded.
  const std::string q = foundation::lowercased(query);
  const std::string o = foundation::lowercased(original);
  std::optional<std::size_t> at;
  if (q.size() == query.size() && o.size() == original.size()) {
    const auto found = q.find(o);
    if (found != std::string::npos) at = found;
  } else {
    at = findFolded(query, original);
  }
  if (!at) return std::nullopt;
  // The pair is a half-open byte range into the query as given, not into its lowercased copy.
  // "Best pizza" with "PIZZA" gives 5 and 10. Adding the typed length is right on both paths,
  // because each matches exactly that many bytes. The typed text is not trimmed, so "pizza " with
  // a trailing space finds nothing in "Best pizza".
  return std::pair{*at, *at + original.size()};
}

void TypeaheadsView::select(const TypeaheadsViewConfig& c, const Typeahead& t, std::size_t rank, bool send) {
  auto composition = c.composer->composition();
  const bool sendsOnSelection = c.config ? c.config->sendMessageOnSelection : true;
  // Sending needs all three: the configuration, the tap's flag and a send callback. If one is
  // missing, the tap fills the composer instead, so a row still does something without a callback.
  if (sendsOnSelection && send && c.send) {
    // The composition was copied above, before this reset empties the composer. Reading it
    // afterwards would lose the attachments that are meant to go out with the suggestion. Only its
    // text is replaced.
    c.composer->resetComposition();
    composition.text = t.query;
    c.send(std::move(composition));
    c.composer->becomeFirstResponder(false);
  } else {
    c.composer->updateText(t.query);
  }
  if (!c.logEvent) return;
  const auto provider = c.config ? c.config->provider : models::TypeaheadsConfig::Provider::bing;
  // Both branches end up here, so filling the composer is logged like sending. The prefix comes
  // from the suggestion set, because the composer's own text has already been reset or overwritten
  // by now.
  c.logEvent("typeahead_pressed",
             {{"rank", static_cast<std::int64_t>(rank)},
              {"prefix", c.typeaheads.original},
              {"typeahead", t.query},
              {"type", std::string(t.type == Typeahead::ResultType::answer ? "answer" : "typeahead")},
              {"provider", std::string(provider == models::TypeaheadsConfig::Provider::zorb ? "zorb" : "bing")}},
             telemetry::allTrackers());
  if (c.enableImproveModel && c.enableImproveModel()) {
    // The length counts graphemes, not bytes, so an accented letter adds one. Both bounds get the
    // same number, an empty range at the end of the text: "hello" reports 5 and 5.
    const auto length = static_cast<std::int64_t>(foundation::graphemeCount(t.query));
    c.logEvent("text_selection_changed",
               {{"rangeLowerBound", length}, {"rangeUpperBound", length}, {"updatedText", t.query}, {"isTypeahead", true}},
               {telemetry::AllowedTracker::statsig});
  }
}

ui::Node TypeaheadsView(TypeaheadsViewConfig config) {
  return Component([config = std::move(config)](ui::BuildContext& ctx) {
    ctx.observe(config.composer);
    const auto category = std::min(ctx.traits().preferredContentSizeCategory,
                                   ui::ContentSizeCategory::extraExtraExtraLarge);
    // The scale is 1 at the default body size and stops growing at the category cap above. The
    // side inset follows it only downwards: 0.9 gives 14.4, while 1.2 would give 19.2 and is held
    // at 16. Vertical padding has no such limit, so 1.2 gives 16.8.
    const double scale = ui::pointSize(ui::TextStyle::body, category) / ui::defaultPointSize(ui::TextStyle::body);
    const double inset = std::min(16 * scale, 16.0);
    // One filtered list per build: views and ranks both come from it.
    auto log = config.log;
    const auto list = TypeaheadsView::shown(config.typeaheads, config.composer->currentText(), [log](std::string_view line) {
      if (log) log(line, telemetry::LogLevel::warning);
    });
    std::vector<ui::Node> rows;
    // Ranks count the rows shown, from zero. If the first suggestion was filtered out, the second
    // one is logged with rank 0.
    for (std::size_t i = 0; i < list.size(); ++i) {
      // The handler owns copies of the configuration and the suggestion, since the filtered list
      // is gone once this build returns.
      rows.push_back(suggestion(config.typeaheads.original, list[i], inset, 14 * scale,
                                [config, t = list[i], i](bool send) { TypeaheadsView::select(config, t, i, send); },
                                i)
                         .id(std::to_string(i)));
    }
    return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 2 * scale}, std::move(rows))
        .padding(ui::Edge::horizontal, 11)
        .padding(ui::Edge::top, 12 * scale)
        .padding(ui::Edge::bottom, 12 * scale)
        .onAppear([log = config.logEvent] {
          if (log) log("typeaheads_shown_on_appear", {}, telemetry::allTrackers());
        })
        .accessibilityIdentifier("typeaheadsView");
  });
}

}  // namespace zorb::input
