#include "api/backend/zorb_backend.h"

#include <chrono>

#include "api/backend/zorb_stream_interceptor.h"
#include "platform/rpc/grpc_protocol_client.h"

namespace zorb::backend {

namespace {

// The channel of a new backend: the fixed session headers and the gRPC
// client on `host` and `port` with the stream-logging interceptor.
std::shared_ptr<BackendChannel> makeChannel(const ZorbBackendConfig& config, const std::string& host, int port,
                                            const std::shared_ptr<BackendContext>& context) {
  rpc::Headers headers;
  headers["User-Agent"] = {kUserAgent};
  if (config.appVersion) {
    context->logLine("version: " + *config.appVersion, foundation::LogLevel::info);
    headers["ios-app-version"] = {*config.appVersion};
  }

  rpc::GrpcClientConfig grpc;
  grpc.host = host;
  grpc.port = port;
  grpc.requestTimeout = std::chrono::seconds(300);
  grpc.extraRootCertificatePem = config.extraRootCertificatePem;
  // gRPC sends its own user agent and drops the per-call one, so the fixed
  // text goes in front of it here.
  grpc.userAgent = kUserAgent;
  std::weak_ptr<BackendContext> weakContext = context;
  grpc.interceptors.push_back(ZorbStreamInterceptor::factory(
      [weakContext](std::string_view line, foundation::LogLevel level) {
        if (auto c = weakContext.lock()) c->logLine(line, level);
      },
      [] { return std::chrono::system_clock::now(); }));
  return std::make_shared<BackendChannel>(std::make_shared<rpc::GrpcProtocolClient>(std::move(grpc)), context,
                                          std::move(headers));
}

// The clock the groups read; the real clock when the config has none.
runtime::Clock* clockOf(const ZorbBackendConfig& config) {
  return config.clock ? config.clock : &runtime::RealClock::shared();
}

}  // namespace

ZorbBackend::ZorbBackend(ZorbBackendConfig config, std::shared_ptr<BackendContext> context)
    : host_(config.host),
      port_(rpc::portFromText(config.portText)),
      channel_(makeChannel(config, host_, port_, context)),
      signIn_(channel_, config.declaredURLTypes),
      account_(channel_),
      settings_(channel_),
      conversations_(channel_, config.conversionHooks),
      sharing_(channel_, config.conversionHooks, config.webAppBaseURL, clockOf(config)),
      replies_(channel_, config.conversionHooks),
      tasks_(channel_),
      assistant_(channel_),
      media_(channel_, clockOf(config)),
      companions_(channel_),
      feedback_(channel_, ReportingApp{config.appVersion, config.buildVersion, config.deviceSystemVersion}),
      suggestions_(channel_, config.webAppBaseURL,
                   config.urlSession ? config.urlSession : &http::UrlSession::shared()) {}

void ZorbBackend::setHeaders(const std::vector<std::pair<std::string, std::string>>& pairs) {
  channel_->setHeaders(pairs);
}

void ZorbBackend::removeHeaders(const std::map<std::string, std::string>& names) { channel_->removeHeaders(names); }

rpc::Headers ZorbBackend::headers() const { return channel_->headers(); }

rpc::Headers ZorbBackend::headersWithRequestID() const { return channel_->headersWithRequestID(); }

std::map<std::string, std::string> ZorbBackend::flatHeaders() const { return channel_->flatHeaders(); }

}  // namespace zorb::backend
