#include "app/input/toolbar/typeahead_fetching.h"

#include <chrono>

#include "app/models/text_utils.h"
#include "platform/runtime/task_handle.h"

namespace zorb::input {

std::shared_ptr<TypeaheadFetching> TypeaheadFetching::create(Dependencies dependencies) {
  return std::shared_ptr<TypeaheadFetching>(new TypeaheadFetching(std::move(dependencies)));
}

void TypeaheadFetching::featureFlagsUpdated() {
  d_.loop.assertCurrent();
  if (!d_.checkGate) return;
  enabled_ = d_.checkGate("brave_autocomplete_enabled");
  firstMessageOnly_ = d_.checkGate("brave_autocomplete_enabled_for_first_message_only");
}

void TypeaheadFetching::appeared() {
  d_.loop.assertCurrent();
  const double seconds = d_.manager ? d_.manager->typeaheadsConfig().debounceTime : 0;
  const auto interval = std::chrono::duration_cast<runtime::Clock::Duration>(std::chrono::duration<double>(seconds));
  std::weak_ptr<TypeaheadFetching> weak = weak_from_this();
  // The pause is timed on a mark of each change, not a copy of the text;
  // the text is read once it has settled. No pause is timed where its end
  // would find nothing to do: while the gate is off, or for a field emptied
  // (the program does so after each send) while no suggestions show.
  subscription_ = d_.composer->resizableTextFieldModel()
                      .currentText
                      .filter([weak](const std::string& text) {
                        auto self = weak.lock();
                        return self && self->enabled_ && (!text.empty() || self->d_.composer->typeaheads().value());
                      })
                      .map([](const std::string&) { return true; })
                      .debounce(interval, d_.loop)
                      .sink([weak](bool) {
                        auto self = weak.lock();
                        if (self) self->textSettled(self->d_.composer->resizableTextFieldModel().currentText.text());
                      });
}

void TypeaheadFetching::textSettled(const std::string& text) {
  d_.loop.assertCurrent();
  if (!enabled_) return;
  const bool ask = (!firstMessageOnly_ || isConversationEmpty) && !text.empty() && !isTemporaryChat;
  if (!ask || !d_.manager) {
    d_.composer->setTypeaheads(std::nullopt);
    return;
  }
  // Every pause asks anew; older requests run on, and their answers are
  // dropped below when the text has moved on.
  runtime::spawnDetached(d_.loop, fetch(weak_from_this(), d_.manager, text));
}

runtime::Task<void> TypeaheadFetching::fetch(std::weak_ptr<TypeaheadFetching> weak,
                                             std::shared_ptr<TypeaheadsManager> manager, std::string text) {
  auto result = co_await manager->fetchTypeaheads(text);
  auto self = weak.lock();
  if (!self) co_return;
  if (!result) {
    // The typed text stays out of the log: it is the user's own writing.
    if (self->d_.log) {
      self->d_.log("Could not fetch typeaheads: " + result.error().describe(), telemetry::LogLevel::error);
    }
    co_return;
  }
  const std::string& now = self->d_.composer->resizableTextFieldModel().currentText.text();
  if (models::trimmedWhitespaceAndNewlines(text) != models::trimmedWhitespaceAndNewlines(now)) co_return;
  if (self->firstMessageOnly_ && !self->isConversationEmpty) co_return;
  self->d_.composer->setTypeaheads(std::move(*result));
}

}  // namespace zorb::input
