// One OTLP trace export call to the collector, waited for on the calling
// thread: the configured headers go with every call (the API token's value
// is never logged), the call is limited to the smaller of the client's
// time-out and the caller's (no limit when that is 0 or less), and a failure
// says whether the same spans may be sent again (see span_export_retry.h).
//
// Threading: `exportSpans` blocks its caller; any thread, one call at a time
// per caller. `shutdown` may come from any thread.
// Ownership: shares the channel; shutdown lets it go, after which every
// export fails retryably (the spans stay buffered).
// Example:
//   SpanExporterClient client(makeCollectorChannel(config, {}), exportHeaders(config.collector), 10.0);
//   SpanExportOutcome outcome = client.exportSpans(batch, 10.0);
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/telemetry/queued_span_exporter.h"
#include "platform/rpc/protocol_client.h"
#include "platform/rpc/rpc_error.h"

namespace zorb::telemetry {

// Whether a failed export may be tried again.
bool isRetryableExportError(const rpc::RpcError& error);

class SpanExporterClient final : public SpanExporterClientProtocol {
 public:
  SpanExporterClient(std::shared_ptr<rpc::ProtocolClient> channel,
                     std::vector<std::pair<std::string, std::string>> headers, double exportTimeout);

  SpanExportOutcome exportSpans(const std::vector<SpanData>& spans, std::optional<double> timeoutSeconds) override;
  void shutdown(std::optional<double> timeoutSeconds) override;

  // The headers in order, the user agent last.
  const std::vector<std::pair<std::string, std::string>>& exportHeaders() const { return exportHeaders_; }
  double exportTimeout() const { return exportTimeout_; }

 private:
  double exportTimeout_;
  std::vector<std::pair<std::string, std::string>> exportHeaders_;
  std::mutex mutex_;
  std::shared_ptr<rpc::ProtocolClient> channel_;
};

}  // namespace zorb::telemetry
