/*
 * Decodes and encodes protobuf messages and derives their printable type names from descriptors.
 * Decoding parses into a scratch message and swaps it into the target only on success, so a parse
 * that fails midway leaves no half-filled target. Naming cuts the package off the full name,
 * recases it and joins the two again.
 */
#include "api/schema/message_coding.h"

#include <cctype>
#include <cstdint>
#include <memory>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/stubs/logging.h>

namespace zorb::api {
namespace {

// "zorb_api_v2" -> "ZorbApiV2"; "google.protobuf" -> "Google_Protobuf".
std::string packagePrefix(const std::string& package) {
  std::string out;
  bool upper = true;
  for (char c : package) {
    if (c == '_') {
      upper = true;
    } else if (c == '.') {
      out += '_';
      upper = true;
    } else {
      out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      upper = false;
    }
  }
  return out;
}

}  // namespace

Result<void> decodeMessage(std::string_view bytes, google::protobuf::Message& into) {
  std::unique_ptr<google::protobuf::Message> fresh(into.New());
  // The runtime would also log bad UTF-8 to stderr; the error returned here
  // says it, and input from the network must not flood the log.
  google::protobuf::LogSilencer quiet;
  // ParseFromArray takes an int length, so a larger input is refused before the cast could change
  // its value.
  if (bytes.size() > static_cast<size_t>(INT32_MAX) ||
      !fresh->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    return Error(std::string(kWireErrorDomain),
                 "cannot decode " + into.GetDescriptor()->full_name() +
                     ": the input is truncated, malformed or holds text that is not UTF-8");
  }
  into.GetReflection()->Swap(&into, fresh.get());
  return {};
}

std::string encodeMessage(const google::protobuf::Message& message) {
  std::string out;
  message.SerializeToString(&out);
  return out;
}

std::string generatedTypeName(const google::protobuf::Descriptor& descriptor) {
  const std::string& package = descriptor.file()->package();
  std::string local = descriptor.full_name();
  // The extra 1 skips the dot after the package: "zorb_api.UiLayout" with its 8-character package
  // is cut at 9, which leaves "UiLayout".
  if (!package.empty()) local = local.substr(package.size() + 1);
  const std::string prefix = packagePrefix(package);
  return prefix.empty() ? local : prefix + "_" + local;
}

std::string debugDescription(const google::protobuf::Message& message) {
  return "ZorbApp." + generatedTypeName(*message.GetDescriptor());
}

}  // namespace zorb::api
