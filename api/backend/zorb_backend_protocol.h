// ZorbBackendProtocol: every operation of the app's one backend, as the
// session model holds it (and hands it to the rest of the app), so a restart
// can put a new backend in its place. `ZorbBackend` is the implementation.
//
// Every remote operation sends a copy of the session headers with a fresh
// "x-orda-request-id" (web suggestions excepted: they send the flat headers)
// and, unless said otherwise, runs through the tracked call: its
// "<event>_start" event before the call, its "<event>_error" or
// "<event>_client_error" report on failure, and the failure handed back
// unchanged as a `CallOutcome` (errors are values).
//
// Threading: every method may be called from any thread and several calls
// may run at once; the tasks run on their callers' executors.
//
//   std::shared_ptr<ZorbBackendProtocol> backend = std::make_shared<ZorbBackend>(config, context);
//   CallOutcome<models::UserProfile> profile = co_await backend->getUser();
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "api/backend/auth_status.h"
#include "api/backend/call_outcome.h"
#include "api/backend/sign_in_types.h"
#include "api/backend/streams/response_stream.h"
#include "api/backend/streams/response_stream_names.h"
#include "api/backend/user_settings.h"
#include "app/models/analytics_config.h"
#include "app/models/chat_request.h"
#include "app/models/code_run.h"
#include "app/models/conversation.h"
#include "app/models/conversation_metadata.h"
#include "app/models/friend_conversation.h"
#include "app/models/inflight_message.h"
#include "app/models/issue_report_metadata.h"
#include "app/models/memory_reference_raw.h"
#include "app/models/mfa_device.h"
#include "app/models/presets.h"
#include "app/models/response_chunk.h"
#include "app/models/share_link.h"
#include "app/models/task_usage.h"
#include "app/models/task_with_schedule.h"
#include "app/models/typeaheads.h"
#include "app/models/user_profile.h"
#include "platform/runtime/async_stream.h"

// The wire messages and service clients named below are only declared here;
// code that builds, reads or calls them includes their generated headers.
namespace auth_frontend {
class AuthFrontendClient;
}  // namespace auth_frontend
namespace zorb_api {
class AddResponseRequest;
class AddResponseResponse;
class AvatarsClientInterface;
class ChatClient;
class CompanionMessage;
class Conversation;
class CreateConversationAndRespondRequest;
class CreateConversationAndRespondResponseChunk;
class CreateMediaPostResponse;
class FileMetadata;
class GenerateTitleResponse;
class LikeMediaPostResponse;
class ListMediaPostsFilter;
class ListMediaPostsResponse;
class MediaClientInterface;
class MediaPost;
enum MediaPostType : int;
class ModelsClientInterface;
class ReadResponseRequest;
class ReadResponseResponse;
class ReconnectResponseRequest;
class SettingsClient;
class UnlikeMediaPostResponse;
}  // namespace zorb_api
namespace zorb_api_v2 {
class SystemPromptRepositoryClient;
class ZorbTasksClientInterface;
}  // namespace zorb_api_v2

namespace zorb::backend {

// The value of an operation that returns nothing.
using Done = std::monostate;

using ReadResponseStream = ResponseStream<zorb_api::ReadResponseRequest, zorb_api::ReadResponseResponse>;
using AddResponseSequence = rpc::ServerStreamSequence<zorb_api::AddResponseRequest, zorb_api::AddResponseResponse>;
using CreateConversationSequence =
    rpc::ServerStreamSequence<zorb_api::CreateConversationAndRespondRequest,
                              zorb_api::CreateConversationAndRespondResponseChunk>;

class ReplyChunks;

struct ReconnectResult {
  // The newest reply still being generated; none when nothing qualifies.
  std::optional<models::InflightMessage> inflight;
  // Its chunks, converted.
  std::shared_ptr<ReplyChunks> stream;
};

struct ConversationPage {
  std::vector<models::Conversation> conversations;
  std::optional<std::string> nextPageToken;
};

struct ShareLinkPage {
  std::vector<models::ShareLink> shareLinks;
  // None on the last page.
  std::optional<std::string> nextPageToken;
};

// The three streams a new conversation's first answer splits into: the
// answer's chunks (converted as `ReplyChunks` converts them), the ids of the
// conversation records and the generated titles. Each ends
// when the call ends; a failed call gives each stream the failure as its last
// element. `split` reads the call and feeds them: the opener spawns it on an
// executor of its own and reads the streams from other tasks (they buffer
// without limit). Cancelling `split` cancels the call and ends the streams.
struct CreateConversationStreams {
  runtime::AsyncStream<CallOutcome<models::ResponseChunk>> answers;
  runtime::AsyncStream<CallOutcome<std::string>> conversations;
  runtime::AsyncStream<CallOutcome<std::string>> titles;
  runtime::Task<void> split;
};

class ZorbBackendProtocol {
 public:
  virtual ~ZorbBackendProtocol() = default;

  // Session headers. `setHeaders` sets each name to the one value of its last
  // pair; `removeHeaders` removes the given names (values ignored). Calls
  // started before a change keep the headers they started with.
  virtual void setHeaders(const std::vector<std::pair<std::string, std::string>>& pairs) = 0;
  virtual void removeHeaders(const std::map<std::string, std::string>& names) = 0;
  virtual rpc::Headers headers() const = 0;
  // A copy of the headers with a fresh upper-case UUID as "x-orda-request-id".
  virtual rpc::Headers headersWithRequestID() const = 0;
  // Each header's values joined by ",".
  virtual std::map<std::string, std::string> flatHeaders() const = 0;

  // The service clients, all on the backend's one RPC client.
  virtual auth_frontend::AuthFrontendClient& authFrontendClient() = 0;
  virtual zorb_api::ChatClient& appChatClient() = 0;
  virtual zorb_api::SettingsClient& settingsClient() = 0;
  virtual zorb_api_v2::SystemPromptRepositoryClient& systemPromptClient() = 0;
  virtual zorb_api_v2::ZorbTasksClientInterface& tasksClient() = 0;
  virtual zorb_api::ModelsClientInterface& modelsClient() = 0;
  virtual zorb_api::MediaClientInterface& mediaClient() = 0;
  virtual zorb_api::AvatarsClientInterface& avatarsClient() = 0;

  // Sign-in and session. The status check never fails: a failure becomes
  // recoverable (second factor, unconfirmed e-mail, deleted account, lost
  // connection) or rejected.
  virtual runtime::Task<AuthStatus> getAuthStatus() = 0;
  virtual runtime::Task<CallOutcome<std::string>> createAnonUser(std::string userPublicKey) = 0;
  virtual runtime::Task<CallOutcome<std::string>> createAnonUserChallenge(std::string anonUserID) = 0;
  // Signed-in sessions. A missing Google token, or an Apple token that is
  // absent or not UTF-8, fails with the matching sign-in error before anything
  // is sent; a reply without a session fails with `invalidResponse`.
  virtual runtime::Task<CallOutcome<SignedInSession>> createSessionWithIdToken(std::optional<std::string> idToken,
                                                                               std::string userDescription) = 0;
  virtual runtime::Task<CallOutcome<SignedInSession>> createSessionWithIdentityToken(AppleCredential credential) = 0;
  // A session from the social network's OAuth callback, or, when
  // `oauthDataToken` is given and not empty, from that token alone. An e-mail
  // address that belongs to an account of another method fails with
  // `AccountWithSameEmailExists`; a reply with neither a session nor a usable
  // conflict fails with `invalidResponse`.
  virtual runtime::Task<CallOutcome<SignedInSession>> createSessionV2(std::string state, std::string code,
                                                                      std::string oauth2Cookie,
                                                                      bool promptOnDuplicateEmail,
                                                                      std::optional<std::string> oauthDataToken) = 0;
  virtual runtime::Task<CallOutcome<AuthRequest>> getAuthUrl(OAuthProvider provider) = 0;

  // Account. `getUser` fails with "Could not fetch user profile" for a record
  // without a user id; the profile's sign-in method is the current
  // credentials' (`BackendContext::currentSignInMethod`). `editUser` changes
  // exactly the names given (an empty text counts as given). `setBirthDate`
  // stores the year as 2 January of that year, 00:00 local time.
  // `updateProfileImage` gives the new picture's asset key.
  virtual runtime::Task<CallOutcome<models::UserProfile>> getUser() = 0;
  virtual runtime::Task<CallOutcome<Done>> editUser(std::optional<std::string> givenName,
                                                    std::optional<std::string> familyName) = 0;
  virtual runtime::Task<CallOutcome<Done>> setBirthDate(int year) = 0;
  virtual runtime::Task<CallOutcome<std::string>> updateProfileImage(std::string imageBytes) = 0;
  virtual runtime::Task<CallOutcome<Done>> softDeleteUser() = 0;
  virtual runtime::Task<CallOutcome<Done>> restoreDeletedUser() = 0;
  // Second-factor verification: the user's devices in the server's order;
  // the security-key challenge (empty for a one-time-password device or none);
  // the answer, an OTP or the security key's JSON.
  virtual runtime::Task<CallOutcome<std::vector<models::MfaDevice>>> listMfaDevices() = 0;
  virtual runtime::Task<CallOutcome<std::string>> startMfaVerification(std::string multiFactorDeviceID,
                                                                       std::string domain) = 0;
  virtual runtime::Task<CallOutcome<Done>> finishMfaVerification(std::string otp, std::string publicKeyJson,
                                                                 std::string domain) = 0;

  // Conversations. Loaded conversations carry their current trail; list
  // titles lose their asterisks.
  virtual runtime::Task<CallOutcome<std::string>> createConversation(std::string systemPromptName, bool temporary) = 0;
  virtual runtime::Task<CallOutcome<models::Conversation>> getConversation(std::string conversationID) = 0;
  virtual runtime::Task<CallOutcome<ConversationPage>> listConversations(int pageSize,
                                                                         std::optional<std::string> pageToken,
                                                                         std::optional<bool> starred) = 0;
  virtual runtime::Task<CallOutcome<std::vector<models::Conversation>>> searchConversations(std::string query) = 0;
  virtual runtime::Task<CallOutcome<models::ConversationMetadata>> getConversationMetadata(
      std::string conversationID) = 0;
  virtual runtime::Task<CallOutcome<std::vector<models::Message>>> loadResponses(
      std::string conversationID, std::vector<std::string> responseIDs) = 0;
  virtual runtime::Task<CallOutcome<std::string>> generateTitle(std::string conversationID,
                                                                std::optional<std::string> leafResponseID) = 0;
  virtual runtime::Task<CallOutcome<Done>> updateConversation(std::string conversationID,
                                                              std::optional<std::string> title) = 0;
  virtual runtime::Task<CallOutcome<Done>> updateConversationFromStore(std::string conversationID, bool starred) = 0;
  virtual runtime::Task<CallOutcome<Done>> stopConversationInflightResponses(std::string conversationID) = 0;
  virtual runtime::Task<CallOutcome<models::Conversation>> cloneConversation(std::string shareLinkID) = 0;
  virtual runtime::Task<CallOutcome<Done>> softDeleteConversation(std::string conversationID) = 0;
  virtual runtime::Task<CallOutcome<Done>> deleteConversation(std::string conversationID) = 0;
  virtual runtime::Task<CallOutcome<Done>> softDeleteAllConversations() = 0;
  virtual runtime::Task<CallOutcome<std::vector<models::Conversation>>> listSoftDeletedConversations() = 0;
  virtual runtime::Task<CallOutcome<Done>> restoreSoftDeletedConversation(std::string conversationID) = 0;
  virtual runtime::Task<CallOutcome<std::map<std::string, std::string>>> getConversationsBatch(
      std::vector<std::string> conversationIDs) = 0;
  // An attachment upload, or one of the image feature's when `isLumora`.
  virtual runtime::Task<CallOutcome<zorb_api::FileMetadata>> uploadFile(std::optional<std::string> fileName,
                                                                        std::optional<std::string> mimeType,
                                                                        std::string content, bool makePublic,
                                                                        bool isLumora) = 0;

  // Sharing and memory. The share address is the web app's base URL,
  // "/share/" and the link id. An empty page token is not sent.
  virtual runtime::Task<CallOutcome<std::string>> shareConversation(std::string conversationID,
                                                                    std::string responseID) = 0;
  virtual runtime::Task<CallOutcome<models::Conversation>> getSharedConversation(std::string shareLinkID) = 0;
  // The same conversation through the plain share-link procedure, which
  // does not count a view (the app's shared conversation screen).
  virtual runtime::Task<CallOutcome<models::Conversation>> getShareLink(std::string shareLinkID) = 0;
  virtual runtime::Task<CallOutcome<Done>> askToShareConversation(std::string conversationID) = 0;
  virtual runtime::Task<CallOutcome<ShareLinkPage>> listShareLinks(std::int64_t pageSize,
                                                                   std::optional<std::string> pageToken,
                                                                   bool sharedWithMe) = 0;
  virtual runtime::Task<CallOutcome<Done>> deleteShareLink(std::string shareLinkID) = 0;
  virtual runtime::Task<CallOutcome<std::vector<models::MemoryReferenceRaw>>> getMemory(
      std::vector<std::string> conversationIDs) = 0;
  virtual runtime::Task<CallOutcome<Done>> deleteMemory(std::string conversationID) = 0;

  // Settings and the push token. `setUserSettings` sends the three switches,
  // each present even when false; the other settings are left untouched.
  virtual runtime::Task<CallOutcome<UserSettings>> getUserSettings() = 0;
  virtual runtime::Task<CallOutcome<Done>> setUserSettings(bool excludeFromTraining, bool allowVanePersonalization,
                                                           bool enableMemory) = 0;
  virtual runtime::Task<CallOutcome<Done>> addMobileDeviceNotificationToken(std::string token) = 0;

  // Scheduled tasks, code runs, saved system prompts and the model list.
  // `archiveTask` with `archive` false brings a task back. The prompt lookup
  // never fails (a failure reads as no saved prompt, recorded as a success);
  // saving a prompt records nothing and drops a failure.
  virtual runtime::Task<CallOutcome<models::CodeRunResult>> runCode(models::CodeRunRequest request) = 0;
  virtual runtime::Task<CallOutcome<Done>> createTask(models::TaskWithSchedule task) = 0;
  virtual runtime::Task<CallOutcome<Done>> updateTask(models::TaskWithSchedule task) = 0;
  virtual runtime::Task<CallOutcome<Done>> archiveTask(std::string taskID, bool archive) = 0;
  virtual runtime::Task<CallOutcome<std::vector<models::TaskWithSchedule>>> getUserTasks() = 0;
  virtual runtime::Task<CallOutcome<std::vector<models::TaskWithSchedule>>> getInactiveUserTasks() = 0;
  virtual runtime::Task<CallOutcome<models::TaskUsage>> getTaskUsage() = 0;
  virtual runtime::Task<models::PersonalityPreset> listSystemPrompts() = 0;
  virtual runtime::Task<void> createSystemPrompt(std::string text) = 0;
  virtual runtime::Task<CallOutcome<models::AvailableModels>> getModels() = 0;

  // The image feed's posts and the companion sessions. A post reply without
  // a post gives an empty post. Listing reads the user's kids-mode and
  // adult-content settings (`BackendContext::mediaSettings`).
  virtual runtime::Task<CallOutcome<zorb_api::MediaPost>> getMediaPost(std::string postID) = 0;
  virtual runtime::Task<CallOutcome<zorb_api::CreateMediaPostResponse>> createMediaPost(
      zorb_api::MediaPostType mediaType, std::string mediaURL) = 0;
  virtual runtime::Task<CallOutcome<zorb_api::LikeMediaPostResponse>> likeMediaPost(std::string postID) = 0;
  virtual runtime::Task<CallOutcome<zorb_api::UnlikeMediaPostResponse>> unlikeMediaPost(std::string postID) = 0;
  virtual runtime::Task<CallOutcome<zorb_api::ListMediaPostsResponse>> listMediaPosts(
      std::int32_t limit, std::optional<std::string> cursor, std::optional<zorb_api::ListMediaPostsFilter> filter) = 0;
  virtual runtime::Task<CallOutcome<std::string>> createPostLink(std::string postID) = 0;
  virtual runtime::Task<CallOutcome<Done>> startAvatarsSession(std::string companionID,
                                                               std::optional<std::string> followupID) = 0;
  virtual runtime::Task<CallOutcome<Done>> endAvatarsSession(std::string companionID, std::string companionPrompt,
                                                             std::vector<zorb_api::CompanionMessage> messages,
                                                             std::string conversationID) = 0;
  virtual runtime::Task<CallOutcome<Done>> createVanePersonalisation() = 0;
  virtual runtime::Task<CallOutcome<std::vector<models::FriendConversation>>> getCompanionConversations() = 0;

  // Issue reports and typeahead suggestions. The web suggestions are a plain
  // HTTP request to the web app (no events); they fail with URL errors
  // (a non-2xx reply is a bad server response) or the JSON decoder's error.
  virtual runtime::Task<CallOutcome<Done>> userIssueReport(std::string text, models::IssueReportMetadata metadata) = 0;
  virtual runtime::Task<CallOutcome<models::Typeaheads>> getSuggestions(std::string query, int count,
                                                                        bool includeAnswers) = 0;
  virtual runtime::Task<Result<models::Typeaheads>> fetchWebSuggestions(std::string query, std::string region,
                                                                        std::string language) = 0;

  // Chat turns. `addResponse` sends the turn's request
  // (`addResponseRequestOf`) on a new add-response call with fresh request
  // headers and gives its converted chunks, the stream's failures reported
  // under the labels as `consumeAddResponseStream` reports them; a request
  // that cannot be sent gives that failure. `createConversationAndRespond`
  // sends a companion's first message (`createConversationRequestOf`) and
  // splits the call as `splitCreateConversationStream` does; the opener
  // spawns `split`.
  virtual CallOutcome<std::shared_ptr<ReplyChunks>> addResponse(models::ChatRequest request, std::string firstLabel,
                                                                std::string secondLabel) = 0;
  virtual CallOutcome<CreateConversationStreams> createConversationAndRespond(models::ChatRequest request) = 0;

  // Response streams. `consumeAddResponseStream` wraps an add-response call
  // the opener made and sent; the labels name it in log lines.
  virtual std::shared_ptr<AddResponseStream> consumeAddResponseStream(std::shared_ptr<AddResponseSequence> sequence,
                                                                      std::string firstLabel,
                                                                      std::string secondLabel) = 0;
  // The chunks of an add-response stream, converted for the app.
  virtual std::shared_ptr<ReplyChunks> replyChunks(std::shared_ptr<AddResponseStream> stream) = 0;
  // Splits a create-conversation-and-respond call the opener made and sent.
  virtual CreateConversationStreams splitCreateConversationStream(
      std::shared_ptr<CreateConversationSequence> sequence) = 0;
  // Lists the conversation's replies, picks the newest in-flight one and
  // reattaches to it (the stream opens even when none qualifies).
  virtual runtime::Task<CallOutcome<ReconnectResult>> reconnectResponse(std::string conversationID) = 0;
  // Opens the read-aloud stream of a reply with the given headers.
  virtual CallOutcome<std::shared_ptr<ReadResponseStream>> readResponse(std::string responseID,
                                                                        rpc::Headers headers) = 0;
  // The tracked "read_response" procedure around `readResponse`.
  virtual runtime::Task<CallOutcome<std::shared_ptr<ReadResponseStream>>> readResponseTracked(
      std::string responseID) = 0;
};

}  // namespace zorb::backend
