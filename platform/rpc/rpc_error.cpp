#include "platform/rpc/rpc_error.h"

namespace zorb::rpc {

std::string RpcError::description() const {
  std::string out = "RpcError(code: ";
  out += codeName(code);
  if (message) out += ", message: " + *message;
  if (httpStatus) out += ", httpStatus: " + *httpStatus;
  if (cause) out += ", cause: " + *cause;
  if (!details.empty()) {
    out += ", details: [";
    for (std::size_t i = 0; i < details.size(); ++i) {
      if (i) out += ", ";
      out += details[i].typeUrl;
    }
    out += "]";
  }
  if (!metadata.empty()) {
    out += ", metadata: {";
    bool first = true;
    for (const auto& [name, values] : metadata) {
      if (!first) out += ", ";
      first = false;
      out += name + ": [";
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out += ", ";
        out += values[i];
      }
      out += "]";
    }
    out += "}";
  }
  out += ")";
  return out;
}

}  // namespace zorb::rpc
