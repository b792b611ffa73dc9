// TypeaheadsView: the typeahead suggestions above the composer, one row
// each: an icon by kind (completion or answer), the suggestion with the
// typed part emphasised, and a trailing button. Suggestions equal to the
// composer's text (ignoring case and its surrounding white space) are left
// out.
//
// A tap on a row sends the suggestion as the next message (keeping the
// composition's attachments) when the typeahead configuration says so, else
// puts it into the composer; the trailing arrow always puts it into the
// composer; an answer's trailing button copies it, with a checkmark for
// 1.5 s. Each tap on a row or arrow logs "typeahead_pressed" (and, with the
// improve-the-model setting on, "text_selection_changed" to the feature-flag
// service only); the row logs "typeaheads_shown_on_appear" when it shows.
//
// Built on the main loop.
//
//   Node row = TypeaheadsView({.typeaheads = *composer->typeaheads().value(), .composer = composer,
//                              .send = send, .config = manager->typeaheadsConfig(), .logEvent = log});
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/input/composition_manager.h"
#include "app/models/typeaheads.h"
#include "app/telemetry/analytics_value.h"
#include "app/telemetry/log_level.h"
#include "platform/ui/declarative/node.h"

namespace zorb::input {

struct TypeaheadsViewConfig {
  models::Typeaheads typeaheads;
  std::shared_ptr<CompositionManager> composer;
  // Sends a composition as the next message: the chat announces it on
  // `willSendComposition` and sends it with the typeahead row showing.
  // None: rows only fill the composer.
  std::function<void(models::Composition)> send;
  // The typeahead configuration; none: send on selection, provider "bing".
  std::optional<models::TypeaheadsConfig> config;
  std::function<void(const std::string& name, const telemetry::AnalyticsProperties& properties,
                     const telemetry::Trackers& trackers)>
      logEvent;
  // The user's "enableImproveModel" setting; none: off.
  std::function<bool()> enableImproveModel;
  // The app log; none: dropped suggestions are not reported.
  std::function<void(std::string_view line, telemetry::LogLevel level)> log;
};

struct TypeaheadsView {
  // The suggestions shown for the composer's `currentText`, in order. Blank
  // suggestions (nothing but white space) are dropped with a line to
  // `dropped`.
  static std::vector<models::Typeahead> shown(const models::Typeaheads& typeaheads, const std::string& currentText,
                                              const std::function<void(std::string_view line)>& dropped = {});
  // The byte range of the first case-insensitive occurrence of `original`
  // in `query`; none when it does not occur (or is empty).
  static std::optional<std::pair<std::size_t, std::size_t>> emphasis(const std::string& query,
                                                                     const std::string& original);
  // What a tap does: sends (`send` and the configuration both allow it) or
  // fills the composer, then logs.
  static void select(const TypeaheadsViewConfig& config, const models::Typeahead& typeahead, std::size_t rank,
                     bool send);
};

ui::Node TypeaheadsView(TypeaheadsViewConfig config);

}  // namespace zorb::input
