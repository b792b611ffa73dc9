#include "api/backend/zorb_backend.h"

#include <chrono>

#include "api/backend/zorb_stream_interceptor.h"
#include "auth_frontend/auth_frontend_service.zorb.h"
#include "platform/foundation/uuid.h"
#include "platform/rpc/grpc_protocol_client.h"
#include "zorb_api/avatars_service.zorb.h"
#include "zorb_api/chat_service.zorb.h"
#include "zorb_api/media_service.zorb.h"
#include "zorb_api/models_service.zorb.h"
#include "zorb_api/settings_service.zorb.h"
#include "zorb_api_v2/system_prompt_repository_service.zorb.h"
#include "zorb_api_v2/zorb_tasks_service.zorb.h"

namespace zorb::backend {

ZorbBackend::ZorbBackend(ZorbBackendConfig config, std::shared_ptr<BackendContext> context)
    : host_(config.host),
      hooks_(config.conversionHooks),
      webAppBaseURL_(config.webAppBaseURL),
      clock_(config.clock ? config.clock : &runtime::RealClock::shared()),
      declaredURLTypes_(config.declaredURLTypes),
      appVersion_(config.appVersion),
      buildVersion_(config.buildVersion),
      deviceSystemVersion_(config.deviceSystemVersion),
      urlSession_(config.urlSession ? config.urlSession : &http::UrlSession::shared()),
      port_(rpc::portFromText(config.portText)), context_(std::move(context)) {
  headers_["User-Agent"] = {kUserAgent};
  if (config.appVersion) {
    context_->logLine("version: " + *config.appVersion, foundation::LogLevel::info);
    headers_["ios-app-version"] = {*config.appVersion};
  }

  rpc::GrpcClientConfig grpc;
  grpc.host = host_;
  grpc.port = port_;
  grpc.requestTimeout = std::chrono::seconds(300);
  grpc.extraRootCertificatePem = config.extraRootCertificatePem;
  // gRPC sends its own user agent and drops the per-call one, so the fixed
  // text goes in front of it here.
  grpc.userAgent = kUserAgent;
  std::weak_ptr<BackendContext> weakContext = context_;
  grpc.interceptors.push_back(ZorbStreamInterceptor::factory(
      [weakContext](std::string_view line, foundation::LogLevel level) {
        if (auto c = weakContext.lock()) c->logLine(line, level);
      },
      [] { return std::chrono::system_clock::now(); }));
  protocol_ = std::make_shared<rpc::GrpcProtocolClient>(std::move(grpc));

  authFrontend_ = std::make_shared<auth_frontend::AuthFrontendClient>(protocol_);
  chat_ = std::make_shared<zorb_api::ChatClient>(protocol_);
  settings_ = std::make_shared<zorb_api::SettingsClient>(protocol_);
  systemPrompts_ = std::make_shared<zorb_api_v2::SystemPromptRepositoryClient>(protocol_);
  tasks_ = std::make_shared<zorb_api_v2::ZorbTasksClient>(protocol_);
  models_ = std::make_shared<zorb_api::ModelsClient>(protocol_);
  media_ = std::make_shared<zorb_api::MediaClient>(protocol_);
  avatars_ = std::make_shared<zorb_api::AvatarsClient>(protocol_);
}

void ZorbBackend::setHeaders(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::lock_guard lock(mutex_);
  for (const auto& [name, value] : pairs) headers_[name] = {value};
}

void ZorbBackend::removeHeaders(const std::map<std::string, std::string>& names) {
  std::lock_guard lock(mutex_);
  for (const auto& entry : names) headers_.erase(entry.first);
}

rpc::Headers ZorbBackend::headers() const {
  std::lock_guard lock(mutex_);
  return headers_;
}

rpc::Headers ZorbBackend::headersWithRequestID() const {
  rpc::Headers copy = headers();
  copy[kRequestIdHeader] = {foundation::Uuid::random().uuidString()};
  return copy;
}

std::map<std::string, std::string> ZorbBackend::flatHeaders() const {
  std::map<std::string, std::string> flat;
  for (const auto& [name, values] : headers()) {
    std::string joined;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i) joined += ",";
      joined += values[i];
    }
    flat[name] = std::move(joined);
  }
  return flat;
}

}  // namespace zorb::backend
