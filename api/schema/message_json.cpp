/*
 * Converts messages to and from JSON through the protobuf runtime and turns a failed status into
 * an error that names the message type. Reading fills a scratch message first and swaps it into
 * the target only after the whole text has parsed.
 */
#include "api/schema/message_json.h"

#include <memory>

#include <google/protobuf/util/json_util.h>

namespace zorb::api {

Result<std::string> toJson(const google::protobuf::Message& message) {
  google::protobuf::util::JsonPrintOptions options;
  options.preserve_proto_field_names = false;
  options.always_print_primitive_fields = false;
  std::string out;
  const auto status = google::protobuf::util::MessageToJsonString(message, &out, options);
  if (!status.ok()) {
    return Error(std::string(kJsonErrorDomain), "cannot write " + message.GetDescriptor()->full_name() +
                                                    " as JSON: " + std::string(status.message()));
  }
  return out;
}

Result<void> messageFromJson(std::string_view json, google::protobuf::Message& into,
                             JsonReadOptions options) {
  google::protobuf::util::JsonParseOptions parse;
  parse.ignore_unknown_fields = options.ignoreUnknownKeys;
  std::unique_ptr<google::protobuf::Message> fresh(into.New());
  // The length is passed explicitly because a string_view need not end in a zero byte.
  const auto status = google::protobuf::util::JsonStringToMessage(
      google::protobuf::StringPiece(json.data(), json.size()), fresh.get(), parse);
  if (!status.ok()) {
    return Error(std::string(kJsonErrorDomain), "cannot read " + into.GetDescriptor()->full_name() +
                                                    " from JSON: " + std::string(status.message()));
  }
  // Swap needs two messages of one type, which New() provides; the target's old content is freed
  // with the scratch message.
  into.GetReflection()->Swap(&into, fresh.get());
  return {};
}

}  // namespace zorb::api
