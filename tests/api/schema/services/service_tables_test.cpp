// The service declarations of the models, rate-limits, chat-independent,
// media and companions, cards and settings, workspace, asset, task and
// account-management services: procedure counts, names and message types,
// and the generated client's call of the one the app uses at start-up.
#include "auth_mgmt/auth_management_service.pb.h"
#include "zorb_api/models_service.zorb.h"
#include "zorb_api/vane_livekit_service.pb.h"

#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

namespace pb = google::protobuf;

const pb::ServiceDescriptor* service(const std::string& name) {
  return pb::DescriptorPool::generated_pool()->FindServiceByName(name);
}

// Adding or removing a procedure in one of these services means changing its count here. The
// counts say nothing about names; the next test checks a selection of those.
TEST(ServiceTables, EveryServiceHasItsProcedures) {
  // Linking the service files above registers every service of this table.
  const struct {
    const char* service;
    int procedures;
  } cases[] = {
      {"zorb_api.Models", 1},
      {"zorb_api.RateLimits", 1},
      {"zorb_api.Avatars", 5},
      {"zorb_api.Explore", 3},
      {"zorb_api.Media", 7},
      {"zorb_api.Highlights", 1},
      {"zorb_api.Livekit", 1},
      {"zorb_api.VaneLivekit", 1},
      {"zorb_api.Finance", 6},
      {"zorb_api.Settings", 4},
      {"zorb_api.Tools", 3},
      {"zorb_api.ZorbForTeamsTemplates", 5},
      {"zorb_api.ZorbForTeams", 4},
      {"zorb_api_v2.SystemPromptRepository", 5},
      {"zorb_api_v2.ZorbTasks", 15},
      {"zorb_api_v2.AssetRepository", 15},
      {"zorb_api_v2.WorkspaceRepository", 14},
      {"zorb_api_v2.VoiceStorage", 4},
      {"auth_mgmt.AuthManagement", 120},
  };
  for (const auto& c : cases) {
    const auto* s = service(c.service);
    // A missing service ends the whole test here, because the lines below dereference the pointer.
    // A wrong count merely fails its own row.
    ASSERT_NE(s, nullptr) << c.service;
    EXPECT_EQ(s->method_count(), c.procedures) << c.service;
    // Every procedure in the table has to be unary: one request, one response, no streaming on
    // either side.
    for (int i = 0; i < s->method_count(); ++i) {
      EXPECT_FALSE(s->method(i)->client_streaming()) << s->method(i)->full_name();
      EXPECT_FALSE(s->method(i)->server_streaming()) << s->method(i)->full_name();
    }
  }
}

// Covers procedures whose message types can't be derived from their names, such as
// GetRelatedTickers taking GetStockTickerRequest or UpdateApiKey answering with a type of another
// package. Names are compared exactly, including case and spelling, so they must stand as the
// proto files declare them.
TEST(ServiceTables, ProceduresCarryTheirMessages) {
  const struct {
    const char* method;
    const char* request;
    const char* response;
  } cases[] = {
      {"zorb_api.Models.GetModels", "zorb_api.GetModelsRequest", "zorb_api.GetModelsResponse"},
      {"zorb_api.Media.Like", "zorb_api.LikeMediaPostRequest", "zorb_api.LikeMediaPostResponse"},
      {"zorb_api.Settings.GetUserSettings", "google.protobuf.Empty", "zorb_api.UserSettings"},
      {"zorb_api.Tools.RevokeToolPermission", "zorb_api.RevokeTookPermissionRequest", "google.protobuf.Empty"},
      {"zorb_api.ZorbForTeams.GetTeamStats", "zorb_api.GetTeamStatsRequest", "zorb_api.GetTeamStatsResponse"},
      {"zorb_api.ZorbForTeams.GetTeamPublicSettings", "google.protobuf.Empty", "zorb_api.TeamPublicSettings"},
      {"zorb_api.Finance.GetRelatedTickers", "zorb_api.GetStockTickerRequest", "zorb_api.GetRelatedTickersResponse"},
      {"zorb_api_v2.ZorbTasks.GetLatestUnreadTaskResult", "zorb_api_v2.getTaskResultsRequest",
       "zorb_api_v2.TaskResults"},
      {"zorb_api_v2.ZorbTasks.GetInactiveUserTasks", "zorb_api_v2.GetUserTasksRequest", "zorb_api_v2.UserTasks"},
      {"zorb_api_v2.ZorbTasks.GetTaskTools", "google.protobuf.Empty", "zorb_api_v2.TaskToolsResults"},
      {"zorb_api_v2.AssetRepository.SoftDeleteAssetMetadata", "zorb_api_v2.DeleteAssetRequest",
       "google.protobuf.Empty"},
      {"zorb_api_v2.SystemPromptRepository.ListSystemPrompts", "zorb_api_v2.ListSystemPromptsRequest",
       "zorb_api_v2.ListSystemPromptsResponse"},
      {"auth_mgmt.AuthManagement.CreateSessionV2", "auth_mgmt.CreateSessionRequest",
       "auth_mgmt.CreateSessionV2Response"},
      {"auth_mgmt.AuthManagement.UpdateApiKey", "auth_mgmt.EditApiKeyRequest", "prod_auth.ApiKey"},
      {"auth_mgmt.AuthManagement.ListModels", "google.protobuf.Empty", "auth_mgmt.ListModelsForTeamResponse"},
      {"auth_mgmt.AuthManagement.ListOrganizationTeams", "google.protobuf.Empty", "auth_mgmt.ListTeamsResponse"},
      {"auth_mgmt.AuthManagement.CheckDomainSSOEnabled", "auth_mgmt.CheckDomainSSOEnabledRequest",
       "auth_mgmt.CheckDomainSSOEnabledResponse"},
      {"auth_mgmt.AuthManagement.UpsertSsoOrganization", "google.protobuf.Empty",
       "auth_mgmt.UpsertSsoOrganizationResponse"},
      {"auth_mgmt.AuthManagement.GetIdpGroup", "auth_mgmt.GetIdpGroupRequest", "auth_mgmt.IdpGroup"},
      {"auth_mgmt.AuthManagement.RequestRateLimitIncrease", "auth_mgmt.RequestRateLimitIncreaseRequest",
       "auth_mgmt.RequestRateLimitIncreaseResponse"},
  };
  for (const auto& c : cases) {
    // The pool wants the full name, package.Service.Method, without the slashes used in a request
    // path.
    const auto* m = pb::DescriptorPool::generated_pool()->FindMethodByName(c.method);
    ASSERT_NE(m, nullptr) << c.method;
    EXPECT_EQ(m->input_type()->full_name(), c.request) << c.method;
    EXPECT_EQ(m->output_type()->full_name(), c.response) << c.method;
  }
  const auto* auth = service("auth_mgmt.AuthManagement");
  ASSERT_NE(auth, nullptr);
  EXPECT_EQ(auth->method(0)->name(), "CreateSession");
  // Methods are indexed in declaration order from 0, so 119 is the last of the 120 counted in the
  // table above. Together with the first one it pins both ends of the list.
  EXPECT_EQ(auth->method(119)->name(), "RequestRateLimitIncrease");
}

// A protocol client that records the one unary call it gets.
class RecordingClient : public zorb::rpc::ProtocolClient {
 public:
  std::string path;
  // Empty until a call arrives, so a missing call can't pass for one with the level
  // IDEMPOTENCY_UNKNOWN.
  std::optional<zorb::rpc::Idempotency> idempotency;
  // Starts with a text no call here produces: the expected request is the empty string, which a
  // default-constructed member would match even if nothing had been sent.
  std::string request = "not called";
  zorb::rpc::Cancelable unary(std::string_view p, zorb::rpc::Idempotency level, std::string bytes,
                              zorb::rpc::Headers, UnaryCompletion completion) override {
    // Copied into an owned string, because the view need not outlive the call while the test reads
    // the path afterwards.
    path = std::string(p);
    idempotency = level;
    request = std::move(bytes);
    // Answers before unary() returns, so the test needs no waiting. The empty payload is a valid
    // encoding of a response with all fields at their defaults.
    completion(zorb::rpc::RawUnaryResult::success(""));
    return zorb::rpc::Cancelable();
  }
  std::shared_ptr<zorb::rpc::RawServerStream> serverStream(std::string_view, zorb::rpc::Headers,
                                                           StreamHandler) override {
    // The test makes no streaming call; the override is there because the class must be concrete
    // to be created.
    return nullptr;
  }
};

TEST(ServiceTables, ModelsClientSendsTheEmptyRequestToItsPath) {
  // The test keeps its own shared pointer so that it can read the recorded values after the call.
  auto protocol = std::make_shared<RecordingClient>();
  zorb_api::ModelsClient client(protocol);
  // Set inside the callback and checked after it. Without it, a callback that never ran would skip
  // its own EXPECT and the test would still pass.
  bool answered = false;
  // Capturing by reference is sound because the recording client completes the call while this
  // frame is still active.
  client.getModels(zorb_api::GetModelsRequest(), {}, [&](zorb::rpc::UnaryResult<zorb_api::GetModelsResponse> r) {
    answered = true;
    EXPECT_TRUE(r.ok());
  });
  EXPECT_TRUE(answered);
  EXPECT_EQ(protocol->path, "/zorb_api.Models/GetModels");
  // A request with nothing set encodes to zero bytes, so an empty body is the correct one, and it
  // differs from the initial "not called".
  EXPECT_EQ(protocol->request, "");
  // Comparing an optional with a plain value is false when the optional is empty, so this also
  // requires that the level was recorded.
  EXPECT_EQ(protocol->idempotency, zorb::rpc::Idempotency::IDEMPOTENCY_UNKNOWN);
  // The metadata holds the bare procedure name, without the service part seen in the path.
  // Wrapping the literal in a string_view makes this a comparison of characters.
  EXPECT_EQ(zorb_api::ModelsClient::Metadata::Methods::getModels.name, std::string_view("GetModels"));
}

}  // namespace
