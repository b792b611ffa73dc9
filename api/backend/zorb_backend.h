// ZorbBackend: the app's one door to the remote services. Owns one RPC
// protocol client and every service client built on it, keeps the session
// headers every call carries, and offers one operation per remote procedure.
//
// Every operation sends a copy of the session headers with a fresh
// "x-orda-request-id" and runs through `performTrackedCall`, so it records its
// start event and, on failure, its error event; the failure is handed back
// unchanged (errors are values, `CallOutcome<T>`).
//
// Threading: any method may be called from any thread; the header map is
// guarded by a lock and every call takes a copy when it starts, so a header
// change affects only calls that begin after it. Ownership: created and held
// by the session model; calls in flight keep the transport alive and finish
// on it after the backend is released. Keep the backend alive while awaiting
// the multi-step operations (getConversation, reconnectResponse), which read
// its headers between their calls.
//
//   auto backend = std::make_shared<ZorbBackend>(
//       ZorbBackendConfig{.host = "https://api.example.com", .portText = "443"}, context);
//   backend->setHeaders({{"x-anonuserid", id}});
//   CallOutcome<std::string> id = co_await backend->createAnonUser(publicKey);
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "api/backend/auth_status.h"
#include "api/backend/backend_context.h"
#include "api/backend/streams/response_conversion.h"
#include "api/backend/streams/response_stream.h"
#include "api/backend/sign_in_types.h"
#include "api/backend/tracked_call.h"
#include "api/backend/user_settings.h"
#include "app/models/conversation.h"
#include "app/models/conversation_metadata.h"
#include "app/models/inflight_message.h"
#include "app/models/memory_reference_raw.h"
#include "app/models/user_profile.h"
#include "auth_mgmt/account_user.pb.h"
#include "auth_mgmt/sign_in_requests.pb.h"
#include "platform/runtime/clock.h"
#include "auth_frontend/auth_frontend_service.zorb.h"
#include "platform/rpc/protocol_client.h"
#include "zorb_api/avatars_service.zorb.h"
#include "zorb_api/chat_service.zorb.h"
#include "zorb_api/media_service.zorb.h"
#include "zorb_api/models_service.zorb.h"
#include "zorb_api/settings_service.zorb.h"
#include "zorb_api_v2/system_prompt_repository_service.zorb.h"
#include "zorb_api_v2/zorb_tasks_service.zorb.h"

namespace zorb::backend {

inline constexpr const char* kUserAgent = "ZorbApp/55 CFNetwork/1568.200.51 Darwin/24.1.0";

using AddResponseStream = ResponseStream<zorb_api::AddResponseRequest, zorb_api::AddResponseResponse>;
using ReconnectStream = ResponseStream<zorb_api::ReconnectResponseRequest, zorb_api::AddResponseResponse>;
using ReadResponseStream = ResponseStream<zorb_api::ReadResponseRequest, zorb_api::ReadResponseResponse>;

struct ReconnectResult {
  // The newest reply still being generated; none when nothing qualifies.
  std::optional<models::InflightMessage> inflight;
  std::shared_ptr<ReconnectStream> stream;
};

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
  // The clock that dates shared conversations; the real clock when null.
  runtime::Clock* clock = nullptr;
};

// The value of an operation that returns nothing.
using Done = std::monostate;

// The settings as the app holds them, from the wire message.
UserSettings userSettingsFromWire(const zorb_api::UserSettings& settings);

// The session of a V2 sign-in reply: its session pair, the existing account's
// conflict (a non-empty method list and a data token), or `invalidResponse`.
CallOutcome<SignedInSession> sessionFromV2Response(const auth_mgmt::CreateSessionV2Response& response);

class ZorbBackend {
 public:
  ZorbBackend(ZorbBackendConfig config, std::shared_ptr<BackendContext> context);

  const std::string& host() const { return host_; }
  int port() const { return port_; }

  // Session headers. `setHeaders` sets each name to the one value of its last
  // pair; `removeHeaders` removes the given names (values ignored).
  void setHeaders(const std::vector<std::pair<std::string, std::string>>& pairs);
  void removeHeaders(const std::map<std::string, std::string>& names);
  rpc::Headers headers() const;
  // A copy of the headers with a fresh upper-case UUID as "x-orda-request-id".
  rpc::Headers headersWithRequestID() const;
  // Each header's values joined by ",".
  std::map<std::string, std::string> flatHeaders() const;

  const std::shared_ptr<rpc::ProtocolClient>& protocolClient() const { return protocol_; }
  auth_frontend::AuthFrontendClient& authFrontendClient() { return *authFrontend_; }
  zorb_api::ChatClient& appChatClient() { return *chat_; }
  zorb_api::SettingsClient& settingsClient() { return *settings_; }
  zorb_api_v2::SystemPromptRepositoryClient& systemPromptClient() { return *systemPrompts_; }
  zorb_api_v2::ZorbTasksClientInterface& tasksClient() { return *tasks_; }
  zorb_api::ModelsClientInterface& modelsClient() { return *models_; }
  zorb_api::MediaClientInterface& mediaClient() { return *media_; }
  zorb_api::AvatarsClientInterface& avatarsClient() { return *avatars_; }
  BackendContext& context() { return *context_; }

  // Runs `call(headers)` as a tracked call named `eventName` with fresh
  // request headers. `call` returns the task of the remote call.
  template <class T, class Call>
  runtime::Task<CallOutcome<T>> tracked(std::string eventName, Call call,
                                        std::optional<foundation::Json> extra = std::nullopt) {
    rpc::Headers headers = headersWithRequestID();
    return performTrackedCall<T>(context_, std::move(eventName), headers, std::move(extra),
                                 [call = std::move(call), headers]() mutable { return call(headers); });
  }

  // Sign-in and session.
  runtime::Task<AuthStatus> getAuthStatus();
  runtime::Task<CallOutcome<std::string>> createAnonUser(std::string userPublicKey);
  runtime::Task<CallOutcome<std::string>> createAnonUserChallenge(std::string anonUserID);

  // Signed-in sessions. A missing Google token, or an Apple token that is
  // absent or not UTF-8, fails with the matching sign-in error before anything
  // is sent; a reply without a session fails with `invalidResponse`.
  runtime::Task<CallOutcome<SignedInSession>> createSessionWithIdToken(std::optional<std::string> idToken,
                                                                       std::string userDescription);
  runtime::Task<CallOutcome<SignedInSession>> createSessionWithIdentityToken(AppleCredential credential);
  // A session from the social network's OAuth callback, or, when
  // `oauthDataToken` is given and not empty, from that token alone. An e-mail
  // address that belongs to an account of another method fails with
  // `AccountWithSameEmailExists`; a reply with neither a session nor a usable
  // conflict fails with `invalidResponse`.
  runtime::Task<CallOutcome<SignedInSession>> createSessionV2(std::string state, std::string code,
                                                              std::string oauth2Cookie, bool promptOnDuplicateEmail,
                                                              std::optional<std::string> oauthDataToken);
  runtime::Task<CallOutcome<AuthRequest>> getAuthUrl(OAuthProvider provider);

  // Account. `getUser` fails with "Could not fetch user profile" for a record
  // without a user id; the profile's sign-in method is the current
  // credentials' (`BackendContext::currentSignInMethod`). `editUser` changes
  // exactly the names given (an empty text counts as given).
  runtime::Task<CallOutcome<models::UserProfile>> getUser();
  runtime::Task<CallOutcome<Done>> editUser(std::optional<std::string> givenName,
                                            std::optional<std::string> familyName);
  // Stores the year as 2 January of that year, 00:00 local time.
  runtime::Task<CallOutcome<Done>> setBirthDate(int year);
  // A new profile picture; its asset key.
  runtime::Task<CallOutcome<std::string>> updateProfileImage(std::string imageBytes);
  runtime::Task<CallOutcome<Done>> softDeleteUser();
  runtime::Task<CallOutcome<Done>> restoreDeletedUser();

  // Second-factor verification: the user's devices in the server's order;
  // the security-key challenge (empty for a one-time-password device or none);
  // the answer, an OTP or the security key's JSON.
  runtime::Task<CallOutcome<std::vector<auth_mgmt::MfaDevice>>> listMfaDevices();
  runtime::Task<CallOutcome<std::string>> startMfaVerification(std::string multiFactorDeviceID, std::string domain);
  runtime::Task<CallOutcome<Done>> finishMfaVerification(std::string otp, std::string publicKeyJson,
                                                         std::string domain);

  // Conversations.
  runtime::Task<CallOutcome<std::string>> createConversation(std::string systemPromptName, bool temporary);
  runtime::Task<CallOutcome<models::Conversation>> getConversation(std::string conversationID);
  struct ConversationPage {
    std::vector<models::Conversation> conversations;
    std::optional<std::string> nextPageToken;
  };
  runtime::Task<CallOutcome<ConversationPage>> listConversations(int pageSize, std::optional<std::string> pageToken,
                                                                 std::optional<bool> starred);
  runtime::Task<CallOutcome<std::vector<models::Conversation>>> searchConversations(std::string query);
  runtime::Task<CallOutcome<models::ConversationMetadata>> getConversationMetadata(std::string conversationID);
  runtime::Task<CallOutcome<std::vector<models::Message>>> loadResponses(std::string conversationID,
                                                                         std::vector<std::string> responseIDs);
  runtime::Task<CallOutcome<std::string>> generateTitle(std::string conversationID,
                                                        std::optional<std::string> leafResponseID);
  runtime::Task<CallOutcome<Done>> updateConversation(std::string conversationID, std::optional<std::string> title);
  runtime::Task<CallOutcome<Done>> updateConversationFromStore(std::string conversationID, bool starred);
  runtime::Task<CallOutcome<Done>> stopConversationInflightResponses(std::string conversationID);
  runtime::Task<CallOutcome<models::Conversation>> cloneConversation(std::string shareLinkID);
  runtime::Task<CallOutcome<Done>> softDeleteConversation(std::string conversationID);
  runtime::Task<CallOutcome<Done>> deleteConversation(std::string conversationID);
  runtime::Task<CallOutcome<Done>> softDeleteAllConversations();
  runtime::Task<CallOutcome<std::vector<models::Conversation>>> listSoftDeletedConversations();
  runtime::Task<CallOutcome<Done>> restoreSoftDeletedConversation(std::string conversationID);
  runtime::Task<CallOutcome<std::map<std::string, std::string>>> getConversationsBatch(
      std::vector<std::string> conversationIDs);

  // Sharing and memory. The share address is the web app's base URL,
  // "/share/" and the link id.
  runtime::Task<CallOutcome<std::string>> shareConversation(std::string conversationID, std::string responseID);
  runtime::Task<CallOutcome<models::Conversation>> getSharedConversation(std::string shareLinkID);
  runtime::Task<CallOutcome<Done>> askToShareConversation(std::string conversationID);
  runtime::Task<CallOutcome<Done>> deleteShareLink(std::string shareLinkID);
  runtime::Task<CallOutcome<std::vector<models::MemoryReferenceRaw>>> getMemory(
      std::vector<std::string> conversationIDs);
  runtime::Task<CallOutcome<Done>> deleteMemory(std::string conversationID);

  // Settings and the push token.
  runtime::Task<CallOutcome<UserSettings>> getUserSettings();
  // Sends the three switches, each present even when false; the other
  // settings are left untouched.
  runtime::Task<CallOutcome<Done>> setUserSettings(bool excludeFromTraining, bool allowVanePersonalization,
                                                   bool enableMemory);
  runtime::Task<CallOutcome<Done>> addMobileDeviceNotificationToken(std::string token);

  // Response streams. `consumeAddResponseStream` wraps an add-response stream
  // the chat view model opened and sent; the labels name it in log lines.
  std::shared_ptr<AddResponseStream> consumeAddResponseStream(
      std::shared_ptr<rpc::ServerStreamSequence<zorb_api::AddResponseRequest, zorb_api::AddResponseResponse>> sequence,
      std::string firstLabel, std::string secondLabel);
  // Lists the conversation's replies, picks the newest in-flight one and
  // reattaches to it (the stream opens even when none qualifies).
  runtime::Task<CallOutcome<ReconnectResult>> reconnectResponse(std::string conversationID);
  // Opens the read-aloud stream of a reply with the given headers.
  CallOutcome<std::shared_ptr<ReadResponseStream>> readResponse(std::string responseID, rpc::Headers headers);
  // The tracked "read_response" procedure around `readResponse`.
  runtime::Task<CallOutcome<std::shared_ptr<ReadResponseStream>>> readResponseTracked(std::string responseID);

 private:
  std::string host_;
  ConversionHooks hooks_;
  std::string webAppBaseURL_;
  runtime::Clock* clock_ = nullptr;
  std::vector<DeclaredURLType> declaredURLTypes_;
  int port_ = 443;
  std::shared_ptr<BackendContext> context_;
  std::shared_ptr<rpc::ProtocolClient> protocol_;
  std::shared_ptr<auth_frontend::AuthFrontendClient> authFrontend_;
  std::shared_ptr<zorb_api::ChatClient> chat_;
  std::shared_ptr<zorb_api::SettingsClient> settings_;
  std::shared_ptr<zorb_api_v2::SystemPromptRepositoryClient> systemPrompts_;
  std::shared_ptr<zorb_api_v2::ZorbTasksClientInterface> tasks_;
  std::shared_ptr<zorb_api::ModelsClientInterface> models_;
  std::shared_ptr<zorb_api::MediaClientInterface> media_;
  std::shared_ptr<zorb_api::AvatarsClientInterface> avatars_;
  mutable std::mutex mutex_;
  rpc::Headers headers_;
};

}  // namespace zorb::backend
