// The texts of a backend failure as analytics properties: "message" (the
// readable description), "readableDescription" (the diagnostic one) and,
// for an RPC failure, the six properties of rpcErrorProperties as texts
// (none where the error has no value). Features that record a failed call
// with these texts share this one form.
//
//   record("lumora_media_posts_failed", backend::errorTextProperties(error));
#pragma once

#include <map>
#include <optional>
#include <string>

#include "api/backend/backend_error.h"

namespace zorb::backend {

std::map<std::string, std::optional<std::string>> errorTextProperties(const BackendError& error);

}  // namespace zorb::backend
