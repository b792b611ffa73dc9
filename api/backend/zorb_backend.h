// ZorbBackend: the app's one door to the remote services. Owns one RPC
// protocol client and the session headers every call carries (its
// `BackendChannel`), and the procedure groups built on them, which it hands
// out (zorb_backend_protocol.h tells what each group is for).
//
// Threading: any method may be called from any thread; a header change
// affects only calls that begin after it. Ownership: created and held by the
// session model; calls in flight keep the transport alive and finish on it
// after the backend is released. Keep the backend alive while awaiting the
// multi-step operations (getConversation, reconnectResponse,
// fetchWebSuggestions, createSystemPrompt), which read its state between
// their steps.
//
//   auto backend = std::make_shared<ZorbBackend>(
//       ZorbBackendConfig{.host = "https://api.example.com", .portText = "443"}, context);
//   backend->setHeaders({{"x-anonuserid", id}});
//   CallOutcome<std::string> id = co_await backend->signIn().createAnonUser(publicKey);
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/backend/backend_channel.h"
#include "api/backend/backend_context.h"
#include "api/backend/zorb_backend_protocol.h"
#include "platform/http/url_session.h"
#include "platform/runtime/clock.h"

namespace zorb::backend {

inline constexpr const char* kUserAgent = "ZorbApp/55 CFNetwork/1568.200.51 Darwin/24.1.0";

struct ZorbBackendConfig {
  // Base address of the backend ("https://host" or "http://host").
  std::string host;
  // Port as the environment writes it; 443 when it is not a number.
  std::string portText;
  // The app's short version; adds "ios-app-version" when present.
  std::optional<std::string> appVersion;
  // A certificate trusted besides the system's roots (development servers).
  std::optional<std::string> extraRootCertificatePem;
  // How replies become messages where the backend needs the app's help.
  ConversionHooks conversionHooks;
  // The web app's base URL, for share addresses.
  std::string webAppBaseURL;
  // The URL types the app declares, for the OAuth redirect address.
  std::vector<DeclaredURLType> declaredURLTypes;
  // The clock that dates shared conversations and tells the current year;
  // the real clock when null.
  runtime::Clock* clock = nullptr;
  // The app's build version and the device's system version, for issue
  // reports.
  std::optional<std::string> buildVersion;
  std::string deviceSystemVersion;
  // The session of plain HTTP requests; the shared one when null.
  http::UrlSession* urlSession = nullptr;
};

class ZorbBackend final : public ZorbBackendProtocol {
 public:
  ZorbBackend(ZorbBackendConfig config, std::shared_ptr<BackendContext> context);

  const std::string& host() const { return host_; }
  int port() const { return port_; }
  // The protocol client, headers and context the groups share.
  BackendChannel& channel() { return *channel_; }

  void setHeaders(const std::vector<std::pair<std::string, std::string>>& pairs) override;
  void removeHeaders(const std::map<std::string, std::string>& names) override;
  rpc::Headers headers() const override;
  rpc::Headers headersWithRequestID() const override;
  std::map<std::string, std::string> flatHeaders() const override;

  SignInProcedures& signIn() override { return signIn_; }
  AccountProcedures& account() override { return account_; }
  SettingsProcedures& settings() override { return settings_; }
  ConversationProcedures& conversations() override { return conversations_; }
  SharingProcedures& sharing() override { return sharing_; }
  ReplyProcedures& replies() override { return replies_; }
  TaskProcedures& tasks() override { return tasks_; }
  AssistantProcedures& assistant() override { return assistant_; }
  MediaProcedures& media() override { return media_; }
  CompanionProcedures& companions() override { return companions_; }
  FeedbackProcedures& feedback() override { return feedback_; }
  SuggestionProcedures& suggestions() override { return suggestions_; }

 private:
  std::string host_;
  int port_ = 443;
  std::shared_ptr<BackendChannel> channel_;
  SignInProcedures signIn_;
  AccountProcedures account_;
  SettingsProcedures settings_;
  ConversationProcedures conversations_;
  SharingProcedures sharing_;
  ReplyProcedures replies_;
  TaskProcedures tasks_;
  AssistantProcedures assistant_;
  MediaProcedures media_;
  CompanionProcedures companions_;
  FeedbackProcedures feedback_;
  SuggestionProcedures suggestions_;
};

}  // namespace zorb::backend
