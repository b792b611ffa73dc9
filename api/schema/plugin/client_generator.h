// protoc plugin that writes the service clients of the wire schema.
//
// For every `x.proto` it writes `x.zorb.h`, `x.zorb.decl.h` and the sources
// `x.zorb.0.cc` ... `x.zorb.<N-1>.cc`, N given by the parameter "parts=N"
// (`--zorb_out=parts=N:<folder>`; one source without it), so the build can
// name its outputs up front. The headers of a file without a service, and
// sources left without procedures, hold a comment only; parts=0 is refused
// for a file with services. For a service `pkg.Svc` the
// headers declare `pkg::SvcClientInterface` and `pkg::SvcClient`: per
// procedure a callback form and an awaitable form (unary: completion /
// awaitable; server stream: result callback / sequence), both named after the
// procedure in lowerCamelCase, plus `SvcClient::Metadata::Methods` with one
// `zorb::api::MethodDescriptor` per procedure.
//
// `x.zorb.decl.h` declares the clients with the message types only forward
// declared; `x.zorb.h`, the header callers include, adds the messages' headers.
// The procedures are spread over the N sources in order, each source
// including only the message headers of its own procedures, so that the
// clients of a large service compile as several small units. The clients
// hand every call to `platform/rpc/typed_calls.h` with the literal path and
// `IDEMPOTENCY_UNKNOWN`; they add nothing else.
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
