/*
 * Converts a finished call's metadata, status and error details into an RpcError. errorFromStatus
 * does the main work: it picks the code, looks for an HTTP status in gRPC's message, marks
 * failures to connect, and merges headers with trailers. The helpers never fail outright; input
 * they cannot read gives an empty or shorter result.
 */
#include "platform/rpc/grpc_status_mapping.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

namespace zorb::rpc {

using google::protobuf::internal::WireFormatLite;

// Repeated keys collect under one lower-case name. A string_ref has no terminating zero, so the
// lengths are passed along, and copying lets the result outlive the call's context.
Headers headersFromMetadata(const std::multimap<grpc::string_ref, grpc::string_ref>& metadata) {
  Headers out;
  for (const auto& [k, v] : metadata) {
    out[lowerCaseHeaderName(std::string_view(k.data(), k.size()))].emplace_back(v.data(), v.size());
  }
  return out;
}

std::optional<std::string> httpStatusFromMessage(const std::string& message) {
  static const std::string kMarker = "Received http2 header with status: ";
  auto pos = message.find(kMarker);
  if (pos == std::string::npos) return std::nullopt;
  pos += kMarker.size();
  auto end = pos;
  while (end < message.size() && message[end] >= '0' && message[end] <= '9') ++end;
  // The marker without digits after it counts as no status.
  if (end == pos) return std::nullopt;
  return message.substr(pos, end - pos);
}

// Walks the wire format by hand, so no generated message class is needed. Details are field 3,
// length-delimited, which is tag 3 * 8 + 2 = 26; within each, field 1 is the type URL and field 2
// the value. Other fields are skipped. The first malformed entry ends the walk, and the details
// read before it are kept.
std::vector<ErrorDetail> detailsFromStatusBytes(const std::string& bytes) {
  std::vector<ErrorDetail> details;
  if (bytes.empty()) return details;
  google::protobuf::io::CodedInputStream in(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            static_cast<int>(bytes.size()));
  // ReadTag gives 0 at the end of the input and on an unreadable tag, so both end the loop.
  while (std::uint32_t tag = in.ReadTag()) {
    if (WireFormatLite::GetTagFieldNumber(tag) == 3 &&
        WireFormatLite::GetTagWireType(tag) == WireFormatLite::WIRETYPE_LENGTH_DELIMITED) {
      std::string any;
      if (!WireFormatLite::ReadBytes(&in, &any)) break;
      google::protobuf::io::CodedInputStream anyIn(
          reinterpret_cast<const std::uint8_t*>(any.data()), static_cast<int>(any.size()));
      ErrorDetail d;
      bool ok = true;
      while (std::uint32_t t = anyIn.ReadTag()) {
        const int field = WireFormatLite::GetTagFieldNumber(t);
        if (field == 1 && WireFormatLite::GetTagWireType(t) == WireFormatLite::WIRETYPE_LENGTH_DELIMITED) {
          ok = WireFormatLite::ReadBytes(&anyIn, &d.typeUrl);
        } else if (field == 2 && WireFormatLite::GetTagWireType(t) == WireFormatLite::WIRETYPE_LENGTH_DELIMITED) {
          ok = WireFormatLite::ReadBytes(&anyIn, &d.value);
        } else {
          ok = WireFormatLite::SkipField(&anyIn, t);
        }
        if (!ok) break;
      }
      if (!ok) break;
      details.push_back(std::move(d));
    } else if (!WireFormatLite::SkipField(&in, tag)) {
      break;
    }
  }
  return details;
}

RpcError errorFromStatus(const grpc::Status& status, const FailureContext& context) {
  RpcError error(codeFromNumber(static_cast<int>(status.error_code())));
  std::string message = status.error_message();
  // An HTTP status shows that something answered, so it is tested before the "not connected" case.
  if (auto http = httpStatusFromMessage(message)) {
    error.httpStatus = std::move(http);
  } else if (error.code == Code::unavailable && !context.receivedHeaders &&
             !context.channelConnected) {
    // The cause keeps gRPC's bare text: "connect failed" stays there, while the message becomes
    // "not connected: connect failed".
    error.cause = message;
    message = "not connected: " + message;
  }
  if (!message.empty()) error.message = std::move(message);
  error.details = detailsFromStatusBytes(status.error_details());
  error.metadata = context.headers;
  for (const auto& [k, v] : context.trailers) {
    auto& target = error.metadata[k];
    // A key found in both keeps its header values first, then its trailer values.
    target.insert(target.end(), v.begin(), v.end());
  }
  return error;
}

}  // namespace zorb::rpc
