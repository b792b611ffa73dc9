// The code runner's request and result between the app's values and the
// wire messages.
//
// Pure functions; any thread.
//
//   zorb_api::RunCodeRequest request = runCodeRequest({.language = "latex", .code = source});
//   models::CodeRunResult result = codeRunResult(reply);
#pragma once

#include "app/models/code_run.h"

namespace zorb_api {
class RunCodeRequest;
class RunCodeResponse;
}  // namespace zorb_api

namespace zorb::backend {

zorb_api::RunCodeRequest runCodeRequest(const models::CodeRunRequest& request);

models::CodeRunResult codeRunResult(const zorb_api::RunCodeResponse& reply);

}  // namespace zorb::backend
