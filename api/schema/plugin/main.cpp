// Entry point of protoc-gen-zorb; see client_generator.h.
#include <google/protobuf/compiler/plugin.h>

#include "api/schema/plugin/client_generator.h"

int main(int argc, char* argv[]) {
  zorb::api::plugin::ClientGenerator generator;
  return google::protobuf::compiler::PluginMain(argc, argv, &generator);
}
