// protoc plugin that writes the service clients of the wire schema.
//
// For every `x.proto` it writes `x.zorb.h` and `x.zorb.cc` (empty apart from a
// comment when the file declares no service, so the build can name its outputs
// up front). For a service `pkg.Svc` it declares `pkg::SvcClientInterface` and
// `pkg::SvcClient`: per procedure a callback form and an awaitable form
// (unary: completion / awaitable; server stream: result callback / sequence),
// both named after the procedure in lowerCamelCase, plus
// `SvcClient::Metadata::Methods` with one `zorb::api::MethodDescriptor` per
// procedure. The clients hand every call to `platform/rpc/typed_calls.h` with
// the literal path and `IDEMPOTENCY_UNKNOWN`; they add nothing else.
#pragma once

#include <string>

#include <google/protobuf/compiler/code_generator.h>

namespace zorb::api::plugin {

class ClientGenerator final : public google::protobuf::compiler::CodeGenerator {
 public:
  bool Generate(const google::protobuf::FileDescriptor* file, const std::string& parameter,
                google::protobuf::compiler::GeneratorContext* context,
                std::string* error) const override;

  uint64_t GetSupportedFeatures() const override { return FEATURE_PROTO3_OPTIONAL; }
};

// "GetConversation_V2" -> "getConversationV2": the operation name of a procedure.
std::string operationName(const std::string& procedure);

}  // namespace zorb::api::plugin
