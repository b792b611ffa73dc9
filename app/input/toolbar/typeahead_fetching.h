// TypeaheadFetching: asks for typeahead suggestions while the user types in
// the chat composer and publishes them on the composer's typeahead subject.
//
// Each pause in typing (the manager's configured debounce time) gives one
// text; a field emptied while no suggestions show has nothing to clear and
// times no pause. Nothing happens while the gate "brave_autocomplete_enabled"
// is off.
// An empty text, a temporary chat, or, while the gate
// "brave_autocomplete_enabled_for_first_message_only" is on, a conversation
// that already has messages clear the suggestions instead of asking.
// Otherwise the manager is asked; an answer is published only if the
// composer still holds that text (both trimmed of white space and line
// breaks) and, in first-message-only mode, the conversation is still empty:
// late answers for older text are dropped. A failed request logs one error
// line, without the typed text, and leaves the suggestions as they were.
//
// The gates are read when `featureFlagsUpdated` is called (off and on,
// respectively, until then). Lives on the main loop; made with `create`
// (its subscription and requests hold it weakly).
//
//   auto fetching = TypeaheadFetching::create({.loop = loop, .composer = composer, .manager = manager,
//                                              .checkGate = gates, .log = log});
//   fetching->featureFlagsUpdated();
//   fetching->appeared();   // follows the composer's text from now on
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/input/composition_manager.h"
#include "app/input/typeaheads_manager.h"
#include "app/telemetry/log_level.h"
#include "platform/runtime/main_loop.h"

namespace zorb::input {

class TypeaheadFetching : public std::enable_shared_from_this<TypeaheadFetching> {
 public:
  struct Dependencies {
    runtime::MainLoop& loop;
    std::shared_ptr<CompositionManager> composer;
    // The toolbar's manager; none: nothing is asked.
    std::shared_ptr<TypeaheadsManager> manager;
    std::function<bool(const std::string& gate)> checkGate;
    std::function<void(std::string_view line, telemetry::LogLevel level)> log;
  };

  static std::shared_ptr<TypeaheadFetching> create(Dependencies dependencies);

  // Re-reads both gates.
  void featureFlagsUpdated();
  // The toolbar's content came on screen: the composer's text is followed,
  // debounced by the manager's configured time.
  void appeared();
  void disappeared() { subscription_.cancel(); }

  // The selected conversation has no messages and no server id.
  bool isConversationEmpty = false;
  bool isTemporaryChat = false;

  bool autocompleteEnabled() const { return enabled_; }
  bool firstMessageOnly() const { return firstMessageOnly_; }

  // One debounced text (what the subscription delivers).
  void textSettled(const std::string& text);

 private:
  explicit TypeaheadFetching(Dependencies dependencies) : d_(std::move(dependencies)) {}
  static runtime::Task<void> fetch(std::weak_ptr<TypeaheadFetching> weak, std::shared_ptr<TypeaheadsManager> manager,
                                   std::string text);

  Dependencies d_;
  bool enabled_ = false;
  bool firstMessageOnly_ = true;
  runtime::Cancellable subscription_;
};

}  // namespace zorb::input
