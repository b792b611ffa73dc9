// ZorbBackend: the app's one door to the remote services. Owns one RPC
// protocol client and every service client built on it, keeps the session
// headers every call carries, and offers one operation per remote procedure
// (zorb_backend_protocol.h tells what each does).
//
// Threading: any method may be called from any thread; the header map is
// guarded by a lock and every call takes a copy when it starts, so a header
// change affects only calls that begin after it. Ownership: created and held
// by the session model; calls in flight keep the transport alive and finish
// on it after the backend is released. Keep the backend alive while awaiting
// the multi-step operations (getConversation, reconnectResponse,
// fetchWebSuggestions, createSystemPrompt), which read its state between
// their steps.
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
#include <vector>

#include "api/backend/backend_context.h"
#include "api/backend/streams/response_conversion.h"
#include "api/backend/tracked_call.h"
#include "api/backend/zorb_backend_protocol.h"
#include "platform/http/url_session.h"
#include "platform/rpc/protocol_client.h"
#include "platform/runtime/clock.h"

namespace auth_mgmt {
class CreateSessionV2Response;
}  // namespace auth_mgmt
namespace zorb_api {
class GetSuggestionsResponse;
class UserSettings;
}  // namespace zorb_api
namespace zorb_api_v2 {
class ListSystemPromptsResponse;
}  // namespace zorb_api_v2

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

// The settings as the app holds them, from the wire message.
UserSettings userSettingsFromWire(const zorb_api::UserSettings& settings);

// The session of a V2 sign-in reply: its session pair, the existing account's
// conflict (a non-empty method list and a data token), or `invalidResponse`.
CallOutcome<SignedInSession> sessionFromV2Response(const auth_mgmt::CreateSessionV2Response& response);

// The custom personality with the text of the newest saved prompt (by whole
// seconds of its creation; the earlier of equals), when its first content is
// a text; an empty prompt otherwise.
models::PersonalityPreset personalityFromSystemPrompts(const zorb_api_v2::ListSystemPromptsResponse& reply);

// Whether a media listing asks for adult content: the setting is on and the
// birth year is unknown or at least 18 years before `currentYear`; false
// without settings.
bool mediaAdultContentEnabled(const std::optional<MediaSettings>& settings, std::int64_t currentYear);

// The typeaheads of a suggestions reply: the query sent as the original, and
// each suggestion in order, an answer exactly when its type is "answer".
models::Typeaheads typeaheadsFromSuggestions(const std::string& sentQuery,
                                             const zorb_api::GetSuggestionsResponse& reply);

class ZorbBackend final : public ZorbBackendProtocol {
 public:
  ZorbBackend(ZorbBackendConfig config, std::shared_ptr<BackendContext> context);

  using ConversationPage = backend::ConversationPage;
  using ShareLinkPage = backend::ShareLinkPage;

  const std::string& host() const { return host_; }
  int port() const { return port_; }
  const std::shared_ptr<rpc::ProtocolClient>& protocolClient() const { return protocol_; }
  BackendContext& context() { return *context_; }

  // Runs `call(headers)` as a tracked call named `eventName` with fresh
  // request headers. `call` returns the task of the remote call.
  template <class T, class Call>
  runtime::Task<CallOutcome<T>> tracked(std::string eventName, Call call,
                                        std::shared_ptr<const foundation::Json> extra = nullptr) {
    rpc::Headers headers = headersWithRequestID();
    return performTrackedCall<T>(context_, std::move(eventName), headers, std::move(extra),
                                 [call = std::move(call), headers]() mutable { return call(headers); });
  }

  void setHeaders(const std::vector<std::pair<std::string, std::string>>& pairs) override;
  void removeHeaders(const std::map<std::string, std::string>& names) override;
  rpc::Headers headers() const override;
  rpc::Headers headersWithRequestID() const override;
  std::map<std::string, std::string> flatHeaders() const override;

  auth_frontend::AuthFrontendClient& authFrontendClient() override { return *authFrontend_; }
  zorb_api::ChatClient& appChatClient() override { return *chat_; }
  zorb_api::SettingsClient& settingsClient() override { return *settings_; }
  zorb_api_v2::SystemPromptRepositoryClient& systemPromptClient() override { return *systemPrompts_; }
  zorb_api_v2::ZorbTasksClientInterface& tasksClient() override { return *tasks_; }
  zorb_api::ModelsClientInterface& modelsClient() override { return *models_; }
  zorb_api::MediaClientInterface& mediaClient() override { return *media_; }
  zorb_api::AvatarsClientInterface& avatarsClient() override { return *avatars_; }

  runtime::Task<AuthStatus> getAuthStatus() override;
  runtime::Task<CallOutcome<std::string>> createAnonUser(std::string userPublicKey) override;
  runtime::Task<CallOutcome<std::string>> createAnonUserChallenge(std::string anonUserID) override;
  runtime::Task<CallOutcome<SignedInSession>> createSessionWithIdToken(std::optional<std::string> idToken,
                                                                       std::string userDescription) override;
  runtime::Task<CallOutcome<SignedInSession>> createSessionWithIdentityToken(AppleCredential credential) override;
  runtime::Task<CallOutcome<SignedInSession>> createSessionV2(std::string state, std::string code,
                                                              std::string oauth2Cookie,
                                                              bool promptOnDuplicateEmail,
                                                              std::optional<std::string> oauthDataToken) override;
  runtime::Task<CallOutcome<AuthRequest>> getAuthUrl(OAuthProvider provider) override;

  runtime::Task<CallOutcome<models::UserProfile>> getUser() override;
  runtime::Task<CallOutcome<Done>> editUser(std::optional<std::string> givenName,
                                            std::optional<std::string> familyName) override;
  runtime::Task<CallOutcome<Done>> setBirthDate(int year) override;
  runtime::Task<CallOutcome<std::string>> updateProfileImage(std::string imageBytes) override;
  runtime::Task<CallOutcome<Done>> softDeleteUser() override;
  runtime::Task<CallOutcome<Done>> restoreDeletedUser() override;
  runtime::Task<CallOutcome<std::vector<models::MfaDevice>>> listMfaDevices() override;
  runtime::Task<CallOutcome<std::string>> startMfaVerification(std::string multiFactorDeviceID,
                                                               std::string domain) override;
  runtime::Task<CallOutcome<Done>> finishMfaVerification(std::string otp, std::string publicKeyJson,
                                                         std::string domain) override;

  runtime::Task<CallOutcome<std::string>> createConversation(std::string systemPromptName, bool temporary) override;
  runtime::Task<CallOutcome<models::Conversation>> getConversation(std::string conversationID) override;
  runtime::Task<CallOutcome<ConversationPage>> listConversations(int pageSize,
                                                                 std::optional<std::string> pageToken,
                                                                 std::optional<bool> starred) override;
  runtime::Task<CallOutcome<std::vector<models::Conversation>>> searchConversations(std::string query) override;
  runtime::Task<CallOutcome<models::ConversationMetadata>> getConversationMetadata(
      std::string conversationID) override;
  runtime::Task<CallOutcome<std::vector<models::Message>>> loadResponses(
      std::string conversationID, std::vector<std::string> responseIDs) override;
  runtime::Task<CallOutcome<std::string>> generateTitle(std::string conversationID,
                                                        std::optional<std::string> leafResponseID) override;
  runtime::Task<CallOutcome<Done>> updateConversation(std::string conversationID,
                                                      std::optional<std::string> title) override;
  runtime::Task<CallOutcome<Done>> updateConversationFromStore(std::string conversationID, bool starred) override;
  runtime::Task<CallOutcome<Done>> stopConversationInflightResponses(std::string conversationID) override;
  runtime::Task<CallOutcome<models::Conversation>> cloneConversation(std::string shareLinkID) override;
  runtime::Task<CallOutcome<Done>> softDeleteConversation(std::string conversationID) override;
  runtime::Task<CallOutcome<Done>> deleteConversation(std::string conversationID) override;
  runtime::Task<CallOutcome<Done>> softDeleteAllConversations() override;
  runtime::Task<CallOutcome<std::vector<models::Conversation>>> listSoftDeletedConversations() override;
  runtime::Task<CallOutcome<Done>> restoreSoftDeletedConversation(std::string conversationID) override;
  runtime::Task<CallOutcome<std::map<std::string, std::string>>> getConversationsBatch(
      std::vector<std::string> conversationIDs) override;
  runtime::Task<CallOutcome<zorb_api::FileMetadata>> uploadFile(std::optional<std::string> fileName,
                                                                std::optional<std::string> mimeType,
                                                                std::string content, bool makePublic,
                                                                bool isLumora) override;

  runtime::Task<CallOutcome<std::string>> shareConversation(std::string conversationID,
                                                            std::string responseID) override;
  runtime::Task<CallOutcome<models::Conversation>> getSharedConversation(std::string shareLinkID) override;
  runtime::Task<CallOutcome<models::Conversation>> getShareLink(std::string shareLinkID) override;
  runtime::Task<CallOutcome<Done>> askToShareConversation(std::string conversationID) override;
  runtime::Task<CallOutcome<ShareLinkPage>> listShareLinks(std::int64_t pageSize,
                                                           std::optional<std::string> pageToken,
                                                           bool sharedWithMe) override;
  runtime::Task<CallOutcome<Done>> deleteShareLink(std::string shareLinkID) override;
  runtime::Task<CallOutcome<std::vector<models::MemoryReferenceRaw>>> getMemory(
      std::vector<std::string> conversationIDs) override;
  runtime::Task<CallOutcome<Done>> deleteMemory(std::string conversationID) override;

  runtime::Task<CallOutcome<UserSettings>> getUserSettings() override;
  runtime::Task<CallOutcome<Done>> setUserSettings(bool excludeFromTraining, bool allowVanePersonalization,
                                                   bool enableMemory) override;
  runtime::Task<CallOutcome<Done>> addMobileDeviceNotificationToken(std::string token) override;

  runtime::Task<CallOutcome<models::CodeRunResult>> runCode(models::CodeRunRequest request) override;
  runtime::Task<CallOutcome<Done>> createTask(models::TaskWithSchedule task) override;
  runtime::Task<CallOutcome<Done>> updateTask(models::TaskWithSchedule task) override;
  runtime::Task<CallOutcome<Done>> archiveTask(std::string taskID, bool archive) override;
  runtime::Task<CallOutcome<std::vector<models::TaskWithSchedule>>> getUserTasks() override;
  runtime::Task<CallOutcome<std::vector<models::TaskWithSchedule>>> getInactiveUserTasks() override;
  runtime::Task<CallOutcome<models::TaskUsage>> getTaskUsage() override;
  runtime::Task<models::PersonalityPreset> listSystemPrompts() override;
  runtime::Task<void> createSystemPrompt(std::string text) override;
  runtime::Task<CallOutcome<models::AvailableModels>> getModels() override;

  runtime::Task<CallOutcome<zorb_api::MediaPost>> getMediaPost(std::string postID) override;
  runtime::Task<CallOutcome<zorb_api::CreateMediaPostResponse>> createMediaPost(
      zorb_api::MediaPostType mediaType, std::string mediaURL) override;
  runtime::Task<CallOutcome<zorb_api::LikeMediaPostResponse>> likeMediaPost(std::string postID) override;
  runtime::Task<CallOutcome<zorb_api::UnlikeMediaPostResponse>> unlikeMediaPost(std::string postID) override;
  runtime::Task<CallOutcome<zorb_api::ListMediaPostsResponse>> listMediaPosts(
      std::int32_t limit, std::optional<std::string> cursor,
      std::optional<zorb_api::ListMediaPostsFilter> filter) override;
  runtime::Task<CallOutcome<std::string>> createPostLink(std::string postID) override;
  runtime::Task<CallOutcome<Done>> startAvatarsSession(std::string companionID,
                                                       std::optional<std::string> followupID) override;
  runtime::Task<CallOutcome<Done>> endAvatarsSession(std::string companionID, std::string companionPrompt,
                                                     std::vector<zorb_api::CompanionMessage> messages,
                                                     std::string conversationID) override;
  runtime::Task<CallOutcome<Done>> createVanePersonalisation() override;
  runtime::Task<CallOutcome<std::vector<models::FriendConversation>>> getCompanionConversations() override;

  runtime::Task<CallOutcome<Done>> userIssueReport(std::string text, models::IssueReportMetadata metadata) override;
  runtime::Task<CallOutcome<models::Typeaheads>> getSuggestions(std::string query, int count,
                                                                bool includeAnswers) override;
  runtime::Task<Result<models::Typeaheads>> fetchWebSuggestions(std::string query, std::string region,
                                                                std::string language) override;

  std::shared_ptr<AddResponseStream> consumeAddResponseStream(std::shared_ptr<AddResponseSequence> sequence,
                                                              std::string firstLabel,
                                                              std::string secondLabel) override;
  std::shared_ptr<ReplyChunks> replyChunks(std::shared_ptr<AddResponseStream> stream) override;
  CallOutcome<std::shared_ptr<ReplyChunks>> addResponse(models::ChatRequest request, std::string firstLabel,
                                                        std::string secondLabel) override;
  CallOutcome<CreateConversationStreams> createConversationAndRespond(models::ChatRequest request) override;
  CreateConversationStreams splitCreateConversationStream(
      std::shared_ptr<CreateConversationSequence> sequence) override;
  runtime::Task<CallOutcome<ReconnectResult>> reconnectResponse(std::string conversationID) override;
  CallOutcome<std::shared_ptr<ReadResponseStream>> readResponse(std::string responseID,
                                                                rpc::Headers headers) override;
  runtime::Task<CallOutcome<std::shared_ptr<ReadResponseStream>>> readResponseTracked(
      std::string responseID) override;

 private:
  std::string host_;
  ConversionHooks hooks_;
  std::string webAppBaseURL_;
  runtime::Clock* clock_ = nullptr;
  std::vector<DeclaredURLType> declaredURLTypes_;
  std::optional<std::string> appVersion_;
  std::optional<std::string> buildVersion_;
  std::string deviceSystemVersion_;
  http::UrlSession* urlSession_ = nullptr;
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
