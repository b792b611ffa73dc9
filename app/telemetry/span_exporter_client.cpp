/*
 * Makes a callback-based export call blocking. exportSpans takes its own reference to the channel,
 * starts the call and waits on a shared record that the callback fills. The outcome holds success
 * first, then whether a retry is allowed. After shutdown new exports return at once, while one
 * already running keeps the channel alive through its reference.
 */
#include "app/telemetry/span_exporter_client.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>

#include "app/telemetry/collector_channel.h"
#include "app/telemetry/otlp_conversion.h"
#include "app/telemetry/span_export_retry.h"
#include "opentelemetry.proto.collector.trace.v1/trace_service.zorb.h"

namespace zorb::telemetry {

namespace trace_collector = opentelemetry::proto::collector::trace::v1;

bool isRetryableExportError(const rpc::RpcError& error) {
  // An HTTP status, when present, decides alone; the gRPC code counts only without one.
  if (error.httpStatus) return isRetryableHttpStatusText(std::string_view(*error.httpStatus));
  return isRetryableGrpcStatus(rpc::codeNumber(error.code));
}

SpanExporterClient::SpanExporterClient(std::shared_ptr<rpc::ProtocolClient> channel,
                                       std::vector<std::pair<std::string, std::string>> headers,
                                       double exportTimeout)
    : exportTimeout_(exportTimeout), exportHeaders_(std::move(headers)), channel_(std::move(channel)) {
  exportHeaders_.emplace_back("User-Agent", kExporterUserAgent);
}

SpanExportOutcome SpanExporterClient::exportSpans(const std::vector<SpanData>& spans,
                                                  std::optional<double> timeoutSeconds) {
  std::shared_ptr<rpc::ProtocolClient> channel;
  {
    // The lock covers just the copy, so shutdown need not wait for a running call.
    std::lock_guard lock(mutex_);
    channel = channel_;
  }
  if (!channel) return {false, true};
  // A client limit of 10 and a caller limit of 5 give 5; with no caller limit, 10 stays.
  const double limit = std::min(exportTimeout_, timeoutSeconds.value_or(std::numeric_limits<double>::max()));
  rpc::Headers headers;
  for (const auto& [name, value] : exportHeaders_) {
    // The user agent travels in the channel's own header.
    if (rpc::lowerCaseHeaderName(name) != "user-agent") headers[name].push_back(value);
  }

  struct Wait {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<rpc::UnaryResult<trace_collector::ExportTraceServiceResponse>> result;
  };
  // Shared with the callback, which may still write here after a timed-out export has returned.
  auto wait = std::make_shared<Wait>();
  trace_collector::TraceServiceClient client(channel);
  rpc::Cancelable call = client.export_(otlpTraceRequest(spans), std::move(headers), [wait](auto result) {
    std::lock_guard lock(wait->mutex);
    wait->result = std::move(result);
    wait->done.notify_all();
  });
  std::unique_lock lock(wait->mutex);
  if (limit > 0) {
    // The cap of 1e9 seconds keeps the conversion to clock ticks from overflowing. The predicate
    // also catches a result that arrived before the wait began.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(std::min(limit, 1e9)));
    if (!wait->done.wait_until(lock, deadline, [&] { return wait->result.has_value(); })) {
      // The callback takes this same mutex, so holding it during cancel could deadlock if the
      // completion runs inside that call.
      lock.unlock();
      call.cancel();  // the call's completion still runs, into `wait`
      return {false, isRetryableGrpcStatus(rpc::codeNumber(rpc::Code::deadlineExceeded))};
    }
  } else {
    wait->done.wait(lock, [&] { return wait->result.has_value(); });
  }
  // A response, whatever it says of rejected spans, is a success.
  if (wait->result->ok()) return {true, false};
  return {false, isRetryableExportError(wait->result->error())};
}

void SpanExporterClient::shutdown(std::optional<double>) {
  std::lock_guard lock(mutex_);
  channel_.reset();
}

}  // namespace zorb::telemetry
