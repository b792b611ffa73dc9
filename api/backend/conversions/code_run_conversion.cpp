/*
 * Copies the code runner's request and reply field by field between the app's structs and the
 * protobuf messages, checking none of the values.
 */
#include "api/backend/conversions/code_run_conversion.h"

#include "zorb_api/chat_management.pb.h"

namespace zorb::backend {

zorb_api::RunCodeRequest runCodeRequest(const models::CodeRunRequest& request) {
  zorb_api::RunCodeRequest wire;
  wire.set_language(request.language);
  wire.set_code(request.code);
  return wire;
}

models::CodeRunResult codeRunResult(const zorb_api::RunCodeResponse& reply) {
  models::CodeRunResult result;
  result.success = reply.success();
  result.standardOutput = reply.stdout();
  result.standardError = reply.stderr();
  // Protobuf map iteration order is unspecified, so nothing here may depend on it.
  for (const auto& [name, address] : reply.output_files()) result.outputFiles[name] = address;
  return result;
}

}  // namespace zorb::backend
