/*
 * Answers a typed text with a short list of completions while sending as few requests as it can.
 * fetchTypeaheads passes the text through cheap local checks, then the cache, and only then
 * askProvider, which picks the provider named by the configuration. Answers that arrive update the
 * cache and the dead ends, which later calls consult first.
 */
#include "app/input/typeaheads_manager.h"

#include <cmath>
#include <unordered_map>

#include "api/backend/zorb_backend_protocol.h"
#include "app/models/companion_models.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/unicode_text.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::input {

namespace {

// Serves as the count requested from the backend and as the cap on the answer, because the web
// request carries no count.
constexpr std::size_t kMaxSuggestions = 3;
// Sixteen different characters used equally often give exactly 4 bits and still pass; seventeen
// give about 4.09 and are declined.
constexpr double kMaxEntropyBits = 4.0;

models::Typeaheads emptyFor(const std::string& key) { return models::Typeaheads{key, {}}; }

}  // namespace

TypeaheadsManager::TypeaheadsManager(Services services) : services_(std::move(services)) {
  std::optional<models::TypeaheadsConfig> decoded;
  if (services_.config) decoded = models::TypeaheadsConfig::fromDynamicConfig(*services_.config, services_.log);
  if (decoded) {
    config_ = *decoded;
  } else {
    if (services_.log) services_.log(models::kLogWarning, "FALLING BACK to empty typeaheads config");
    config_ = models::TypeaheadsConfig();
  }
}

double TypeaheadsManager::characterEntropy(std::string_view text) {
  const auto clusters = foundation::graphemeClusters(text);
  if (clusters.empty()) return 0;
  std::unordered_map<std::string, std::size_t> counts;
  // Normalizing first makes an accented letter count as one character whether it is stored
  // composed or decomposed. "aabb" has two characters at one half each, which gives 1 bit.
  for (const auto& c : clusters) ++counts[foundation::toNfc(c)];
  double entropy = 0;
  const double n = static_cast<double>(clusters.size());
  for (const auto& [cluster, count] : counts) {
    const double p = static_cast<double>(count) / n;
    entropy -= p * std::log2(p);
  }
  return entropy;
}

std::string TypeaheadsManager::languageCode() const {
  // "pt-BR" becomes "pt" before the lookup, and an empty preference list counts as "en".
  std::string first = services_.preferredLanguages.empty() ? "en" : services_.preferredLanguages.front();
  // The first two UTF-8 bytes are the first two characters of a language tag.
  return std::string(models::BraveLanguage::code(first.substr(0, 2)));
}

runtime::Task<Result<models::Typeaheads>> TypeaheadsManager::fetchTypeaheads(std::string text) {
  ZORB_ASSERT_UI_THREAD();
  const std::string key = foundation::lowercased(text);
  for (const auto& dead : deadEnds_) {
    // Once "xqz" has produced nothing, "XQZt" is declined too, without a request.
    if (key.starts_with(dead)) co_return emptyFor(key);
  }
  const auto length = static_cast<std::int64_t>(foundation::graphemeCount(text));
  if (length < config_.minCharacters || length > config_.maxCharacters) co_return emptyFor(key);
  if (characterEntropy(text) > kMaxEntropyBits) co_return emptyFor(key);
  if (auto it = cache_.find(key); it != cache_.end()) co_return it->second;

  // Counted just before asking, so failed requests are included, while declined and cached texts
  // are not.
  if (services_.countEvent) {
    services_.countEvent(telemetry::AnalyticsEvent::typeaheads_fetched);
    services_.countEvent(config_.provider == models::TypeaheadsConfig::Provider::zorb
                             ? telemetry::AnalyticsEvent::typeaheadsFetchedZorb
                             : telemetry::AnalyticsEvent::typeaheadsFetchedBing);
  }
  // The manager may go away while the request runs; its state is then left
  // alone.
  const std::weak_ptr<bool> alive = alive_;
  auto answer = co_await askProvider(text);
  if (!answer) co_return answer.error();
  if (alive.expired()) co_return models::Typeaheads{key, {}};
  auto list = std::move(answer).value();
  // An empty answer is recorded here and cached below; a failed request has already returned and
  // leaves no trace.
  if (list.empty()) deadEnds_.insert(key);
  if (list.size() > kMaxSuggestions) list.resize(kMaxSuggestions);
  models::Typeaheads result{key, std::move(list)};
  cache_[key] = result;
  co_return result;
}

runtime::Task<Result<std::vector<models::Typeahead>>> TypeaheadsManager::askProvider(std::string text) {
  // The local pointer keeps the backend alive during the request. Members are read before each
  // co_await and not after it, because the manager may be gone by then.
  auto backend = services_.backend ? services_.backend() : nullptr;
  if (!backend) co_return Error("TypeaheadsManager", "No backend for typeaheads");
  if (config_.provider == models::TypeaheadsConfig::Provider::zorb) {
    auto outcome = co_await backend->suggestions().getSuggestions(text, static_cast<int>(kMaxSuggestions), config_.includeAnswers);
    if (!outcome) co_return Error("BackendError", backend::readableDescription(outcome.error()));
    co_return std::move(outcome).value().typeaheads;
  }
  auto web = co_await backend->suggestions().fetchWebSuggestions(text, services_.region, languageCode());
  if (!web) co_return web.error();
  co_return std::move(web).value().typeaheads;
}

}  // namespace zorb::input
