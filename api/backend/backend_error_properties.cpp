/*
 * Flattens a failure into named texts, walking whatever keys rpcErrorProperties returns, so a
 * property added there appears here without a change. Other failures give just the two
 * descriptions.
 */
#include "api/backend/backend_error_properties.h"

#include "platform/foundation/json_document.h"

namespace zorb::backend {

std::map<std::string, std::optional<std::string>> errorTextProperties(const BackendError& error) {
  std::map<std::string, std::optional<std::string>> out{{"message", readableDescription(error)},
                                                        {"readableDescription", diagnosticDescription(error)}};
  if (const auto* rpc = std::get_if<rpc::RpcError>(&error)) {
    const foundation::Json properties = rpcErrorProperties(*rpc);
    for (auto it = properties.begin(); it != properties.end(); ++it) {
      if (it.value().is_null()) {
        out[it.key()] = std::nullopt;
      } else if (it.value().is_string()) {
        // Taken with get because dump would put quotation marks around the text.
        out[it.key()] = it.value().get<std::string>();
      } else {
        // Numbers and booleans become their JSON text: 14 gives "14" and true gives "true".
        out[it.key()] = it.value().dump();
      }
    }
  }
  return out;
}

}  // namespace zorb::backend
