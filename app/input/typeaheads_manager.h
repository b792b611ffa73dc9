// TypeaheadsManager: decides whether a typed text is worth completing,
// answers repeated texts (in any letter case) from memory, remembers texts
// that produced nothing (and every text starting with one), and asks one of
// two providers, chosen by the remote configuration: the backend's
// suggestions procedure or the web host's "/suggestions" endpoint. At most
// three suggestions per text; every result's `original` is the lowercased
// text.
//
// Filters run before the cache and the network: the recorded dead ends, the
// length bounds (in user-perceived characters, both included) and the
// character entropy (more than 4 bits is taken for noise). A failed request
// records nothing, so the same text is asked again next time.
//
// Lives on the main loop; a call suspends while its request runs, so calls
// may overlap and the later answer for one text wins. It has no timer and
// does not compare against the composer's text: debouncing and dropping
// stale answers are the caller's.
//
//   TypeaheadsManager manager(services);
//   auto result = co_await manager.fetchTypeaheads("hello wor");
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "api/backend/backend_error.h"
#include "app/models/model_logger.h"
#include "app/models/typeaheads.h"
#include "app/telemetry/analytics_event.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::backend {
class ZorbBackendProtocol;
}

namespace zorb::input {

class TypeaheadsManager {
 public:
  struct Services {
    // The value of the dynamic config "ios_typeaheads_config"; none when the
    // service has no such config.
    std::shared_ptr<const foundation::Json> config;
    models::ModelLogger log;
    // Counts an analytics event (queued, not awaited).
    std::function<void(telemetry::AnalyticsEvent)> countEvent;
    // The session's backend; none fails the fetch.
    std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
    // The locale's region identifier ("US" when it has none) and the user's
    // preferred languages, most preferred first.
    std::string region = "US";
    std::vector<std::string> preferredLanguages;
  };

  explicit TypeaheadsManager(Services services);

  const models::TypeaheadsConfig& typeaheadsConfig() const { return config_; }

  // Up to three suggestions for `text` as typed; an empty list when a filter
  // declines it; the provider's error when its request fails.
  runtime::Task<Result<models::Typeaheads>> fetchTypeaheads(std::string text);

  // The character entropy of `text` in bits, over grapheme clusters
  // (case-sensitive); 0 for the empty text.
  static double characterEntropy(std::string_view text);

 private:
  runtime::Task<Result<std::vector<models::Typeahead>>> askProvider(std::string text);
  std::string languageCode() const;

  Services services_;
  models::TypeaheadsConfig config_;
  std::map<std::string, models::Typeaheads> cache_;
  std::set<std::string> deadEnds_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::input
