#include "tools/devbackend/web_suggestions.h"

#include "platform/foundation/json_document.h"

namespace zorb::devbackend {

DevWebServer::Response webSuggestions(const DevWebServer::Request& request) {
  std::string typed;
  for (const auto& [name, value] : request.query) {
    if (name == "q" && value) {
      typed = *value;
      break;
    }
  }
  // Markers in the typed text choose a failure: no suggestions, a server
  // error, or a body that is not JSON.
  if (typed.find("[suggest:fail]") != std::string::npos) return {500, "text/plain", "suggestions are down"};
  if (typed.find("[suggest:garbled]") != std::string::npos) return {200, "application/json", "{\"suggestionGroups\": [tru"};
  const bool empty = typed.find("[suggest:empty]") != std::string::npos;
  foundation::Json items = foundation::Json::array();
  for (const char* ending : {" weather", " news", " recipes"}) {
    if (empty) break;
    const std::string query = typed + ending;
    items.push_back({{"url", "https://search.dev.invalid/?q=" + query},
                     {"displayText", query},
                     {"query", query},
                     {"searchKind", "WebSearch"}});
  }
  foundation::Json body = {{"queryContext", {{"originalQuery", typed}}},
                           {"suggestionGroups", foundation::Json::array({{{"name", "Web"}, {"searchSuggestions", items}}})}};
  return {200, "application/json", body.dump()};
}

}  // namespace zorb::devbackend
