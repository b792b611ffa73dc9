#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string_view>

#include "api/backend/backend_fixture.h"
#include "api/backend/recorded_event.h"
#include "auth_mgmt/sign_in_requests.pb.h"
#include "zorb_api/avatars.pb.h"
#include "zorb_api/chat_management.pb.h"
#include "zorb_api/media.pb.h"
#include "zorb_api/models.pb.h"

namespace zorb::backend {
namespace {

using foundation::Json;
using testing::run;

template <class T>
runtime::Task<bool> succeeds(runtime::Task<CallOutcome<T>> task) {
  auto outcome = co_await std::move(task);
  co_return outcome.ok();
}

runtime::Task<bool> statusTask(runtime::Task<AuthStatus> task) {
  auto status = co_await std::move(task);
  co_return status.kind == AuthStatus::Kind::accepted;
}

runtime::Task<bool> presetTask(runtime::Task<models::PersonalityPreset> task) {
  co_await std::move(task);
  co_return true;  // never fails
}

using Op = std::function<runtime::Task<bool>(ZorbBackend&)>;

struct Row {
  const char* service;
  const char* event;
  const char* method;
  Op op;
  Json startProperties = Json::object();  // the row's extra event properties
  // The events when the call succeeds, when they are more than the start.
  std::vector<std::string> successEvents = {};
};

// Every unary procedure of every service, one row per call site: the row's
// operation calls its procedure on the server, records "<event>_start" (with
// the row's extra properties) and, when it fails, "<event>_error" or
// "<event>_client_error", and nothing else.
// Procedures the development backend does not serve fail with unimplemented
// and still show their names.
using Catalogue = testing::BackendFixture;

TEST_F(Catalogue, EveryUnaryProcedureRecordsItsEventName) {
  auto backend = makeBackend();
  signInWithGoogle(*backend, "cat@example.com");
  models::TaskWithSchedule task;
  task.task.name = "Morning news";
  const auto created = run(backend->createConversation("", false));
  ASSERT_TRUE(created.ok());
  const std::string conversation = created.value();
  const std::vector<Row> rows = {
      {"auth_frontend.AuthFrontend", "create_anon_user_challenge", "CreateAnonUserChallenge",
       [](ZorbBackend& b) { return succeeds(b.createAnonUserChallenge("nobody")); }},
      {"auth_frontend.AuthFrontend", "create_anon_user", "CreateAnonUser",
       [](ZorbBackend& b) { return succeeds(b.createAnonUser("bad key")); }},
      {"auth_frontend.AuthFrontend", "get_auth_status", "GetAuthStatus",
       [](ZorbBackend& b) { return statusTask(b.getAuthStatus()); }},
      {"auth_frontend.AuthFrontend", "create_session", "CreateSession",
       [](ZorbBackend& b) { return succeeds(b.createSessionWithIdToken("token", "user")); }},
      {"auth_frontend.AuthFrontend", "create_session", "CreateSession",
       [](ZorbBackend& b) { return succeeds(b.createSessionWithIdentityToken({.identityToken = "t", .user = "u"})); }},
      {"auth_frontend.AuthFrontend", "create_session", "CreateSessionV2",
       [](ZorbBackend& b) { return succeeds(b.createSessionV2("state", "code", "cookie", true, std::nullopt)); }},
      {"auth_frontend.AuthFrontend", "get_user", "GetUser", [](ZorbBackend& b) { return succeeds(b.getUser()); }},
      {"auth_frontend.AuthFrontend", "edit_user", "EditUser",
       [](ZorbBackend& b) { return succeeds(b.editUser("Ada", std::nullopt)); }},
      {"auth_frontend.AuthFrontend", "set_birth_date", "SetBirthDate",
       [](ZorbBackend& b) { return succeeds(b.setBirthDate(1990)); }},
      {"auth_frontend.AuthFrontend", "update_profile_image", "UpdateProfileImage",
       [](ZorbBackend& b) { return succeeds(b.updateProfileImage("png")); }},
      {"auth_frontend.AuthFrontend", "delete_user_account", "SoftDeleteUser",
       [](ZorbBackend& b) { return succeeds(b.softDeleteUser()); }},
      {"auth_frontend.AuthFrontend", "restore_deleted_user", "RestoreDeletedUser",
       [](ZorbBackend& b) { return succeeds(b.restoreDeletedUser()); }},
      {"auth_frontend.AuthFrontend", "list_mfa_devices", "ListMfaDevices",
       [](ZorbBackend& b) { return succeeds(b.listMfaDevices()); }},
      {"auth_frontend.AuthFrontend", "start_mfa_verification", "StartMfaVerification",
       [](ZorbBackend& b) { return succeeds(b.startMfaVerification("d", "example")); }},
      {"auth_frontend.AuthFrontend", "finish_mfa_verification", "FinishMfaVerification",
       [](ZorbBackend& b) { return succeeds(b.finishMfaVerification("1", "", "example")); }},
      {"auth_frontend.AuthFrontend", "get_auth_url", "GetAuthUrl",
       [](ZorbBackend& b) { return succeeds(b.getAuthUrl(OAuthProvider::googleIOS)); }},

      {"zorb_api.Chat", "create_conversation", "CreateConversation",
       [](ZorbBackend& b) { return succeeds(b.createConversation("", true)); }},
      {"zorb_api.Chat", "generate_title", "GenerateTitle",
       [](ZorbBackend& b) { return succeeds(b.generateTitle("x", "leaf")); }},
      {"zorb_api.Chat", "get_conversation", "GetConversation",
       [](ZorbBackend& b) { return succeeds(b.getConversationMetadata("x")); }},
      {"zorb_api.Chat", "get_conversation", "GetConversation",
       [](ZorbBackend& b) { return succeeds(b.getConversation("x")); }},
      {"zorb_api.Chat", "list_conversations", "ListConversations",
       [](ZorbBackend& b) { return succeeds(b.listConversations(5, std::nullopt, true)); }},
      {"zorb_api.Chat", "list_conversations", "ListConversations",
       [](ZorbBackend& b) { return succeeds(b.searchConversations("q")); }},
      {"zorb_api.Chat", "get_conversations_batch", "GetConversations",
       [](ZorbBackend& b) {
         return succeeds(b.getConversationsBatch({"x", "y"}));
       }},
      {"zorb_api.Chat", "update_conversation", "UpdateConversation",
       [](ZorbBackend& b) { return succeeds(b.updateConversation("x", "t")); }},
      {"zorb_api.Chat", "update_conversation", "UpdateConversation",
       [](ZorbBackend& b) { return succeeds(b.updateConversationFromStore("x", false)); }},
      {"zorb_api.Chat", "soft_delete_conversation", "SoftDeleteConversation",
       [](ZorbBackend& b) { return succeeds(b.softDeleteConversation("x")); }},
      {"zorb_api.Chat", "delete_conversation", "DeleteConversation",
       [](ZorbBackend& b) { return succeeds(b.deleteConversation("x")); }},
      {"zorb_api.Chat", "list_soft_deleted_conversation", "ListSoftDeletedConversations",
       [](ZorbBackend& b) { return succeeds(b.listSoftDeletedConversations()); }},
      {"zorb_api.Chat", "restore_soft_deleted_conversation", "RestoreSoftDeletedConversation",
       [](ZorbBackend& b) { return succeeds(b.restoreSoftDeletedConversation("x")); }},
      {"zorb_api.Chat", "clone_conversation", "CloneConversation",
       [](ZorbBackend& b) { return succeeds(b.cloneConversation("share")); }},
      {"zorb_api.Chat", "stop_conversation_inflight_responses", "StopConversationInflightResponses",
       [](ZorbBackend& b) { return succeeds(b.stopConversationInflightResponses("x")); }},
      {"zorb_api.Chat",
       "list_responses",
       "ListResponses",
       [conversation](ZorbBackend& b) { return succeeds(b.getConversation(conversation)); },
       Json::object(),
       {"get_conversation_start", "list_responses_start"}},
      // After every row that needs the conversation made above: it deletes it.
      {"zorb_api.Chat", "soft_delete_all_conversations", "SoftDeleteAllConversations",
       [](ZorbBackend& b) { return succeeds(b.softDeleteAllConversations()); }},
      {"zorb_api.Chat", "load_responses", "LoadResponses",
       [](ZorbBackend& b) { return succeeds(b.loadResponses("x", {"r"})); }},
      {"zorb_api.Chat", "read_response", "ReadResponse",
       [](ZorbBackend& b) { return succeeds(b.readResponseTracked("r")); }},
      {"zorb_api.Chat", "upload_file", "UploadFile",
       [](ZorbBackend& b) { return succeeds(b.uploadFile("a.png", "image/png", "png", false, true)); },
       Json{{"is_lumora", true}}},
      {"zorb_api.Chat", "run_code", "RunCode",
       [](ZorbBackend& b) {
         zorb_api::RunCodeRequest r;
         r.set_language("latex");
         r.set_code("\\documentclass{article}");
         return succeeds(b.runCode(r));
       }},
      {"zorb_api.Chat", "share_conversation", "ShareConversation",
       [](ZorbBackend& b) { return succeeds(b.shareConversation("x", "r")); }},
      {"zorb_api.Chat", "ask_to_share_responses", "AskToShareConversation",
       [](ZorbBackend& b) { return succeeds(b.askToShareConversation("x")); }},
      {"zorb_api.Chat", "get_share_link", "GetShareLinkAndIncrementViewCount",
       [](ZorbBackend& b) { return succeeds(b.getSharedConversation("s")); }},
      {"zorb_api.Chat", "get_share_link", "GetShareLink", [](ZorbBackend& b) { return succeeds(b.getShareLink("s")); }},
      {"zorb_api.Chat", "list_share_links", "ListShareLinks",
       [](ZorbBackend& b) { return succeeds(b.listShareLinks(50, std::nullopt, false)); }},
      {"zorb_api.Chat", "delete_share_link", "DeleteShareLink",
       [](ZorbBackend& b) { return succeeds(b.deleteShareLink("s")); }},
      {"zorb_api.Chat", "get_memory", "GetMemory", [](ZorbBackend& b) { return succeeds(b.getMemory({"x"})); }},
      {"zorb_api.Chat", "delete_memory", "DeleteMemory", [](ZorbBackend& b) { return succeeds(b.deleteMemory("x")); }},
      {"zorb_api.Chat", "get_suggestions", "GetSuggestions",
       [](ZorbBackend& b) { return succeeds(b.getSuggestions("wea", 3, true)); }},

      {"zorb_api.Settings", "get_user_settings", "GetUserSettings",
       [](ZorbBackend& b) { return succeeds(b.getUserSettings()); }},
      {"zorb_api.Settings", "set_user_settings", "SetUserSettings",
       [](ZorbBackend& b) { return succeeds(b.setUserSettings(false, false, false)); }},
      {"zorb_api.Settings", "add_mobile_device_notification_token", "AddMobileDeviceNotificationToken",
       [](ZorbBackend& b) { return succeeds(b.addMobileDeviceNotificationToken("token")); }},
      {"zorb_api.Settings", "user_issue_report", "UserIssueReport",
       [](ZorbBackend& b) { return succeeds(b.userIssueReport("text", {.countryCode = "US"})); }},

      {"zorb_api.Models", "get_models", "GetModels", [](ZorbBackend& b) { return succeeds(b.getModels()); }},

      {"zorb_api.Media", "list_media_posts", "ListMediaPosts",
       [](ZorbBackend& b) { return succeeds(b.listMediaPosts(10, std::nullopt, std::nullopt)); },
       Json{{"cursor", "no_cursor"}, {"source", "no_filter"}}},
      {"zorb_api.Media", "get_media_post", "GetMediaPost",
       [](ZorbBackend& b) { return succeeds(b.getMediaPost("p1")); }, Json{{"post_id", "p1"}}},
      {"zorb_api.Media", "create_media_post", "CreateMediaPost",
       [](ZorbBackend& b) { return succeeds(b.createMediaPost(zorb_api::MEDIA_POST_TYPE_IMAGE, "https://i/1.png")); }},
      {"zorb_api.Media", "like_media_post", "Like", [](ZorbBackend& b) { return succeeds(b.likeMediaPost("p1")); }},
      {"zorb_api.Media", "unlike_media_post", "Unlike",
       [](ZorbBackend& b) { return succeeds(b.unlikeMediaPost("p1")); }},
      {"zorb_api.Media", "create_post_link", "CreatePostLink",
       [](ZorbBackend& b) { return succeeds(b.createPostLink("p1")); }},

      {"zorb_api.Avatars", "start_avatars_session", "StartCompanionSession",
       [](ZorbBackend& b) { return succeeds(b.startAvatarsSession("ani", std::nullopt)); }},
      {"zorb_api.Avatars", "end_avatars_session", "EndCompanionSession",
       [](ZorbBackend& b) { return succeeds(b.endAvatarsSession("ani", "prompt", {}, "c1")); }},
      {"zorb_api.Avatars", "create_vane_personalisation", "CreateVanePersonalisation",
       [](ZorbBackend& b) { return succeeds(b.createVanePersonalisation()); }},
      {"zorb_api.Avatars", "get_companion_conversations", "GetCompanionConversations",
       [](ZorbBackend& b) { return succeeds(b.getCompanionConversations()); }},

      {"zorb_api_v2.ZorbTasks", "create_task", "CreateTask",
       [task](ZorbBackend& b) { return succeeds(b.createTask(task)); }},
      {"zorb_api_v2.ZorbTasks", "update_task", "UpdateTask",
       [task](ZorbBackend& b) { return succeeds(b.updateTask(task)); }},
      {"zorb_api_v2.ZorbTasks", "archive_task", "ArchiveTask",
       [](ZorbBackend& b) { return succeeds(b.archiveTask("t", true)); }},
      {"zorb_api_v2.ZorbTasks", "get_user_tasks", "GetUserTasks",
       [](ZorbBackend& b) { return succeeds(b.getUserTasks()); }},
      {"zorb_api_v2.ZorbTasks", "get_user_archived_tasks", "GetInactiveUserTasks",
       [](ZorbBackend& b) { return succeeds(b.getInactiveUserTasks()); }},
      {"zorb_api_v2.ZorbTasks", "get_task_usage", "GetTaskUsage",
       [](ZorbBackend& b) { return succeeds(b.getTaskUsage()); }},

      {"zorb_api_v2.SystemPromptRepository", "list_system_prompts", "ListSystemPrompts",
       [](ZorbBackend& b) { return presetTask(b.listSystemPrompts()); }},
  };

  std::map<std::string, int> rowsPerService;
  for (const auto& row : rows) {
    ++rowsPerService[row.service];
    const std::size_t before = context_->events().size();
    const std::size_t pathsBefore = server_.receivedPaths().size();
    const bool ok = run(row.op(*backend));
    // The row's own procedure is the one the server was asked for. The one
    // stream (read_response) reaches the server only once it is read, which
    // the stream tests do.
    const std::string path = "/" + std::string(row.service) + "/" + row.method;
    const auto paths = server_.receivedPaths();
    if (std::string_view(row.method) != "ReadResponse") {
      EXPECT_NE(std::find(paths.begin() + static_cast<std::ptrdiff_t>(pathsBefore), paths.end(), path), paths.end())
          << row.event << " did not call " << path;
    }
    auto events = context_->events();
    std::vector<std::string> names;
    for (std::size_t i = before; i < events.size(); ++i) names.push_back(events[i].name);
    std::vector<std::string> expected{std::string(row.event) + "_start"};
    if (!ok) expected.push_back(std::string(row.event) + "_error");
    if (ok && !row.successEvents.empty()) expected = row.successEvents;
    EXPECT_EQ(names, expected) << row.event;
    if (events.size() > before) {
      for (auto it = row.startProperties.begin(); it != row.startProperties.end(); ++it) {
        EXPECT_EQ(events[before].properties[it.key()], it.value()) << row.event << " " << it.key();
      }
    }
  }
  EXPECT_EQ(rowsPerService, (std::map<std::string, int>{{"auth_frontend.AuthFrontend", 16},
                                                        {"zorb_api.Chat", 30},
                                                        {"zorb_api.Settings", 4},
                                                        {"zorb_api.Models", 1},
                                                        {"zorb_api.Media", 6},
                                                        {"zorb_api.Avatars", 4},
                                                        {"zorb_api_v2.ZorbTasks", 6},
                                                        {"zorb_api_v2.SystemPromptRepository", 1}}));
}

// The two calls outside the wrapper record nothing: saving a system prompt
// (even when it fails) and the listing before a reconnection.
TEST_F(Catalogue, CallsOutsideTheWrapperRecordNoEvents) {
  auto backend = makeBackend();  // no credentials: the save fails
  auto save = [](ZorbBackend& b) -> runtime::Task<bool> {
    co_await b.createSystemPrompt("Be brief.");
    co_return true;
  };
  EXPECT_TRUE(run(save(*backend)));
  EXPECT_TRUE(context_->events().empty());
}

}  // namespace
}  // namespace zorb::backend
