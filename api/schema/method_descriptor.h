// Description of one remote procedure of a generated service client.
//
// Every generated client `FooClient` has `FooClient::Metadata::Methods` with one
// constant descriptor per procedure, in the order of the service definition.
// The clients' own calls carry their paths as literals and never read these;
// they are for tools and tests that list what a service offers.
//
// Plain constant data: usable from any thread.
//
//   constexpr auto& m = zorb_api::ChatClient::Metadata::Methods::addResponse;
//   m.path();   // "/zorb_api.Chat/AddResponse"
#pragma once

#include <string>
#include <string_view>

namespace zorb::api {

enum class MethodKind {
  unary,
  clientStream,
  serverStream,
  bidirectionalStream,
};

struct MethodDescriptor {
  std::string_view name;     // the procedure's name as in the schema ("GetConversation_V2")
  std::string_view service;  // package and service joined by a dot ("zorb_api.Chat")
  MethodKind kind = MethodKind::unary;

  // "/" + service + "/" + name: the path the client's calls use.
  std::string path() const {
    std::string p;
    p.reserve(service.size() + name.size() + 2);
    p.append("/").append(service).append("/").append(name);
    return p;
  }
};

}  // namespace zorb::api
