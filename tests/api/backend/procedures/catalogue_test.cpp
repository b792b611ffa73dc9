#include <functional>

#include <gtest/gtest.h>

#include "api/backend/backend_fixture.h"

namespace zorb::backend {
namespace {

using testing::run;

template <class T>
runtime::Task<bool> succeeds(runtime::Task<CallOutcome<T>> task) {
  auto outcome = co_await std::move(task);
  co_return outcome.index() == 0;
}

runtime::Task<bool> statusTask(runtime::Task<AuthStatus> task) {
  auto status = co_await std::move(task);
  co_return status.kind == AuthStatus::Kind::accepted;
}

using Op = std::function<runtime::Task<bool>(ZorbBackend&)>;

// Every unary operation records "<event>_start" and, when it fails,
// "<event>_error" or "<event>_client_error" under the catalogue's event name
// and nothing else. Procedures the development backend does not serve fail
// with unimplemented and still show their names.
using Catalogue = testing::BackendFixture;

TEST_F(Catalogue, EveryUnaryOperationRecordsItsCatalogueEventName) {
  auto backend = makeBackend();
  signIn(*backend);
  static const std::vector<std::pair<const char*, Op>> rows = {
      {"get_auth_status", [](ZorbBackend& b) { return statusTask(b.getAuthStatus()); }},
      {"create_anon_user", [](ZorbBackend& b) { return succeeds(b.createAnonUser("bad key")); }},
      {"create_anon_user_challenge", [](ZorbBackend& b) { return succeeds(b.createAnonUserChallenge("nobody")); }},
      {"create_session", [](ZorbBackend& b) { return succeeds(b.createSessionWithIdToken("token", "user")); }},
      {"create_session",
       [](ZorbBackend& b) { return succeeds(b.createSessionV2("state", "code", "cookie", true, std::nullopt)); }},
      {"get_auth_url", [](ZorbBackend& b) { return succeeds(b.getAuthUrl(OAuthProvider::googleIOS)); }},
      {"get_user", [](ZorbBackend& b) { return succeeds(b.getUser()); }},
      {"edit_user", [](ZorbBackend& b) { return succeeds(b.editUser("Ada", std::nullopt)); }},
      {"set_birth_date", [](ZorbBackend& b) { return succeeds(b.setBirthDate(1990)); }},
      {"update_profile_image", [](ZorbBackend& b) { return succeeds(b.updateProfileImage("png")); }},
      {"delete_user_account", [](ZorbBackend& b) { return succeeds(b.softDeleteUser()); }},
      {"restore_deleted_user", [](ZorbBackend& b) { return succeeds(b.restoreDeletedUser()); }},
      {"list_mfa_devices", [](ZorbBackend& b) { return succeeds(b.listMfaDevices()); }},
      {"start_mfa_verification", [](ZorbBackend& b) { return succeeds(b.startMfaVerification("d", "example")); }},
      {"finish_mfa_verification",
       [](ZorbBackend& b) { return succeeds(b.finishMfaVerification("1", "", "example")); }},
      {"create_conversation", [](ZorbBackend& b) { return succeeds(b.createConversation("", true)); }},
      {"get_conversation", [](ZorbBackend& b) { return succeeds(b.getConversationMetadata("x")); }},
      {"list_conversations", [](ZorbBackend& b) { return succeeds(b.listConversations(5, std::nullopt, true)); }},
      {"list_conversations", [](ZorbBackend& b) { return succeeds(b.searchConversations("q")); }},
      {"load_responses", [](ZorbBackend& b) { return succeeds(b.loadResponses("x", {"r"})); }},
      {"generate_title", [](ZorbBackend& b) { return succeeds(b.generateTitle("x", "leaf")); }},
      {"update_conversation", [](ZorbBackend& b) { return succeeds(b.updateConversation("x", "t")); }},
      {"update_conversation", [](ZorbBackend& b) { return succeeds(b.updateConversationFromStore("x", false)); }},
      {"stop_conversation_inflight_responses",
       [](ZorbBackend& b) { return succeeds(b.stopConversationInflightResponses("x")); }},
      {"clone_conversation", [](ZorbBackend& b) { return succeeds(b.cloneConversation("share")); }},
      {"soft_delete_conversation", [](ZorbBackend& b) { return succeeds(b.softDeleteConversation("x")); }},
      {"delete_conversation", [](ZorbBackend& b) { return succeeds(b.deleteConversation("x")); }},
      {"soft_delete_all_conversations", [](ZorbBackend& b) { return succeeds(b.softDeleteAllConversations()); }},
      {"list_soft_deleted_conversation", [](ZorbBackend& b) { return succeeds(b.listSoftDeletedConversations()); }},
      {"restore_soft_deleted_conversation",
       [](ZorbBackend& b) { return succeeds(b.restoreSoftDeletedConversation("x")); }},
      {"get_conversations_batch", [](ZorbBackend& b) { return succeeds(b.getConversationsBatch({"x", "y"})); }},
      {"read_response", [](ZorbBackend& b) { return succeeds(b.readResponseTracked("r")); }},
      {"share_conversation", [](ZorbBackend& b) { return succeeds(b.shareConversation("x", "r")); }},
      {"get_share_link", [](ZorbBackend& b) { return succeeds(b.getSharedConversation("s")); }},
      {"ask_to_share_responses", [](ZorbBackend& b) { return succeeds(b.askToShareConversation("x")); }},
      {"delete_share_link", [](ZorbBackend& b) { return succeeds(b.deleteShareLink("s")); }},
      {"get_memory", [](ZorbBackend& b) { return succeeds(b.getMemory({"x"})); }},
      {"delete_memory", [](ZorbBackend& b) { return succeeds(b.deleteMemory("x")); }},
      {"get_user_settings", [](ZorbBackend& b) { return succeeds(b.getUserSettings()); }},
      {"set_user_settings", [](ZorbBackend& b) { return succeeds(b.setUserSettings(false, false, false)); }},
      {"add_mobile_device_notification_token",
       [](ZorbBackend& b) { return succeeds(b.addMobileDeviceNotificationToken("token")); }},
  };
  for (const auto& [event, op] : rows) {
    const std::size_t before = context_->events().size();
    const bool ok = run(op(*backend));
    auto events = context_->events();
    std::vector<std::string> names;
    for (std::size_t i = before; i < events.size(); ++i) names.push_back(events[i].name);
    std::vector<std::string> expected{std::string(event) + "_start"};
    if (!ok) expected.push_back(std::string(event) + "_error");
    EXPECT_EQ(names, expected) << event;
  }
}

}  // namespace
}  // namespace zorb::backend
