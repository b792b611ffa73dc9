// The catalogue rows of every service but chat: authentication, settings,
// models, media, avatars, tasks and system prompts.
#include "api/backend/procedures/catalogue_rows.h"

#include "auth_mgmt/sign_in_requests.pb.h"
#include "zorb_api/avatars.pb.h"
#include "zorb_api/models.pb.h"

namespace zorb::backend::catalogue {

namespace {

// Adapts a call that yields a bare AuthStatus rather than a CallOutcome, which succeeds() could
// not take. The answer must agree with the events the call records: on true the catalogue test
// expects get_auth_status_start alone, on false it expects get_auth_status_error after it.
runtime::Task<bool> statusTask(runtime::Task<AuthStatus> task) {
  // The task is a by-value parameter, so the coroutine frame owns it while suspended. A reference
  // would point at the temporary made in the row's lambda, which is gone once that lambda returns.
  auto status = co_await std::move(task);
  // Every kind but accepted counts as a failure, so a new kind of AuthStatus would need an error
  // event too for its row to pass.
  co_return status.kind == AuthStatus::Kind::accepted;
}

// Serves the one row whose call yields a plain value with no outcome around it, so there is no
// ok() to ask. The preset itself is dropped; the await is what makes the call run to its end
// before the test looks at paths and events.
runtime::Task<bool> presetTask(runtime::Task<models::PersonalityPreset> task) {
  co_await std::move(task);
  // With true and no successEvents in the row, the test accepts list_system_prompts_start and
  // nothing after it.
  co_return true;  // never fails
}

}  // namespace

// The rows run in this order on one signed-in backend, so the deletion stands directly before the
// restoration. Arguments such as "bad key" need not be accepted: a refused call still reaches its
// path and records its events, and the test adapts its expectation to the result. A procedure with
// several call sites has several rows, so create_session appears three times, once for
// CreateSessionV2. The test counts 16 rows for this service, and a row added or removed here
// changes that number.
std::vector<Row> authFrontendRows() {
  // Building the list calls nothing; each lambda waits for the backend the test hands it. Event
  // and method are separate because they can differ: delete_user_account belongs to
  // SoftDeleteUser. For the get_user row the test looks for the path
  // "/auth_frontend.AuthFrontend/GetUser" and the event "get_user_start", followed by
  // "get_user_error" if the call fails.
  return {
      {"auth_frontend.AuthFrontend", "create_anon_user_challenge", "CreateAnonUserChallenge",
       [](ZorbBackend& b) { return succeeds(b.signIn().createAnonUserChallenge("nobody")); }},
      {"auth_frontend.AuthFrontend", "create_anon_user", "CreateAnonUser",
       [](ZorbBackend& b) { return succeeds(b.signIn().createAnonUser("bad key")); }},
      {"auth_frontend.AuthFrontend", "get_auth_status", "GetAuthStatus",
       [](ZorbBackend& b) { return statusTask(b.signIn().getAuthStatus()); }},
      {"auth_frontend.AuthFrontend", "create_session", "CreateSession",
       [](ZorbBackend& b) { return succeeds(b.signIn().createSessionWithIdToken("token", "user")); }},
      {"auth_frontend.AuthFrontend", "create_session", "CreateSession",
       [](ZorbBackend& b) { return succeeds(b.signIn().createSessionWithIdentityToken({.identityToken = "t", .user = "u"})); }},
      {"auth_frontend.AuthFrontend", "create_session", "CreateSessionV2",
       [](ZorbBackend& b) { return succeeds(b.signIn().createSessionV2("state", "code", "cookie", true, std::nullopt)); }},
      {"auth_frontend.AuthFrontend", "get_user", "GetUser", [](ZorbBackend& b) { return succeeds(b.account().getUser()); }},
      {"auth_frontend.AuthFrontend", "edit_user", "EditUser",
       [](ZorbBackend& b) { return succeeds(b.account().editUser("Ada", std::nullopt)); }},
      {"auth_frontend.AuthFrontend", "set_birth_date", "SetBirthDate",
       [](ZorbBackend& b) { return succeeds(b.account().setBirthDate(1990)); }},
      {"auth_frontend.AuthFrontend", "update_profile_image", "UpdateProfileImage",
       [](ZorbBackend& b) { return succeeds(b.account().updateProfileImage("png")); }},
      {"auth_frontend.AuthFrontend", "delete_user_account", "SoftDeleteUser",
       [](ZorbBackend& b) { return succeeds(b.account().softDeleteUser()); }},
      {"auth_frontend.AuthFrontend", "restore_deleted_user", "RestoreDeletedUser",
       [](ZorbBackend& b) { return succeeds(b.account().restoreDeletedUser()); }},
      {"auth_frontend.AuthFrontend", "list_mfa_devices", "ListMfaDevices",
       [](ZorbBackend& b) { return succeeds(b.account().listMfaDevices()); }},
      {"auth_frontend.AuthFrontend", "start_mfa_verification", "StartMfaVerification",
       [](ZorbBackend& b) { return succeeds(b.account().startMfaVerification("d", "example")); }},
      {"auth_frontend.AuthFrontend", "finish_mfa_verification", "FinishMfaVerification",
       [](ZorbBackend& b) { return succeeds(b.account().finishMfaVerification("1", "", "example")); }},
      {"auth_frontend.AuthFrontend", "get_auth_url", "GetAuthUrl",
       [](ZorbBackend& b) { return succeeds(b.signIn().getAuthUrl(OAuthProvider::googleIOS)); }},
  };
}

// A row's service is the one in the request path, not the accessor the call goes through. So
// uploadPicture, called on media(), is listed under zorb_api.Chat and counts towards that
// service's 31 rows, leaving 6 for Media; userIssueReport, called on feedback(), counts for
// Settings.
std::vector<Row> otherServiceRows(const models::TaskWithSchedule& task) {
  // The create and update rows capture the task by value, since their lambdas run after this
  // function has returned and must not depend on the caller's object. Where a row gives start
  // properties, the test compares just those keys with the call's first event. The
  // list_media_posts row passes neither cursor nor filter and therefore expects the texts
  // "no_cursor" and "no_filter".
  return {
      {"zorb_api.Settings", "get_user_settings", "GetUserSettings",
       [](ZorbBackend& b) { return succeeds(b.settings().getUserSettings()); }},
      {"zorb_api.Settings", "set_user_settings", "SetUserSettings",
       [](ZorbBackend& b) { return succeeds(b.settings().setUserSettings(false, false, false)); }},
      {"zorb_api.Settings", "add_mobile_device_notification_token", "AddMobileDeviceNotificationToken",
       [](ZorbBackend& b) { return succeeds(b.settings().addMobileDeviceNotificationToken("token")); }},
      {"zorb_api.Settings", "user_issue_report", "UserIssueReport",
       [](ZorbBackend& b) { return succeeds(b.feedback().userIssueReport("text", {.countryCode = "US"})); }},

      {"zorb_api.Models", "get_models", "GetModels", [](ZorbBackend& b) { return succeeds(b.assistant().getModels()); }},

      {"zorb_api.Media", "list_media_posts", "ListMediaPosts",
       [](ZorbBackend& b) { return succeeds(b.media().listMediaPosts(10, std::nullopt, std::nullopt)); },
       Json{{"cursor", "no_cursor"}, {"source", "no_filter"}}},
      {"zorb_api.Media", "get_media_post", "GetMediaPost",
       [](ZorbBackend& b) { return succeeds(b.media().getMediaPost("p1")); }, Json{{"post_id", "p1"}}},
      {"zorb_api.Media", "create_media_post", "CreateMediaPost",
       [](ZorbBackend& b) { return succeeds(b.media().createMediaPost(imagegen::MediaPostType::image, "https://i/1.png")); }},
      {"zorb_api.Media", "like_media_post", "Like", [](ZorbBackend& b) { return succeeds(b.media().likeMediaPost("p1")); }},
      {"zorb_api.Media", "unlike_media_post", "Unlike",
       [](ZorbBackend& b) { return succeeds(b.media().unlikeMediaPost("p1")); }},
      {"zorb_api.Media", "create_post_link", "CreatePostLink",
       [](ZorbBackend& b) { return succeeds(b.media().createPostLink("p1")); }},
      {"zorb_api.Chat", "upload_file", "UploadFile",
       [](ZorbBackend& b) { return succeeds(b.media().uploadPicture("a.jpg", "jpg")); }, Json{{"is_lumora", true}}},

      {"zorb_api.Avatars", "start_avatars_session", "StartCompanionSession",
       [](ZorbBackend& b) { return succeeds(b.companions().startAvatarsSession("ani", std::nullopt)); }},
      {"zorb_api.Avatars", "end_avatars_session", "EndCompanionSession",
       [](ZorbBackend& b) { return succeeds(b.companions().endAvatarsSession("ani", "prompt", {}, "c1")); }},
      {"zorb_api.Avatars", "create_vane_personalisation", "CreateVanePersonalisation",
       [](ZorbBackend& b) { return succeeds(b.companions().createVanePersonalisation()); }},
      {"zorb_api.Avatars", "get_companion_conversations", "GetCompanionConversations",
       [](ZorbBackend& b) { return succeeds(b.companions().getCompanionConversations()); }},

      {"zorb_api_v2.ZorbTasks", "create_task", "CreateTask",
       [task](ZorbBackend& b) { return succeeds(b.tasks().createTask(task)); }},
      {"zorb_api_v2.ZorbTasks", "update_task", "UpdateTask",
       [task](ZorbBackend& b) { return succeeds(b.tasks().updateTask(task)); }},
      {"zorb_api_v2.ZorbTasks", "archive_task", "ArchiveTask",
       [](ZorbBackend& b) { return succeeds(b.tasks().archiveTask("t", true)); }},
      {"zorb_api_v2.ZorbTasks", "get_user_tasks", "GetUserTasks",
       [](ZorbBackend& b) { return succeeds(b.tasks().getUserTasks()); }},
      {"zorb_api_v2.ZorbTasks", "get_user_archived_tasks", "GetInactiveUserTasks",
       [](ZorbBackend& b) { return succeeds(b.tasks().getInactiveUserTasks()); }},
      {"zorb_api_v2.ZorbTasks", "get_task_usage", "GetTaskUsage",
       [](ZorbBackend& b) { return succeeds(b.tasks().getTaskUsage()); }},

      {"zorb_api_v2.SystemPromptRepository", "list_system_prompts", "ListSystemPrompts",
       [](ZorbBackend& b) { return presetTask(b.assistant().listSystemPrompts()); }},
  };
}

}  // namespace zorb::backend::catalogue
