// Wire forms of the asset, system prompt, scheduled task and workspace
// messages: presence, oneofs, open enumerations, reserved and unassigned
// numbers, number widths.
#include "tests/api/schema/services/wire_test_support.h"
#include "zorb_api_v2/assets.pb.h"
#include "zorb_api_v2/system_prompts.pb.h"
#include "zorb_api_v2/tasks.pb.h"
#include "zorb_api_v2/workspaces.pb.h"

#include <gtest/gtest.h>

namespace {

namespace v2 = zorb_api_v2;

TEST(WorkspacesAssetsTasksSchema, EncodesOnlyWhatPresenceRulesWrite) {
  const struct {
    const char* what;
    std::string actual;
    const char* expected;
  } cases[] = {
      {"new asset record", wire::Hex(v2::AssetMetadata()), ""},
      {"new create-asset request", wire::Hex(v2::CreateAssetRequest()), ""},
      {"negative size takes ten bytes",
       [] {
         v2::AssetMetadata a;
         a.set_size_bytes(-1);
         return wire::Hex(a);
       }(),
       "20 FF FF FF FF FF FF FF FF FF 01"},
      {"empty response_id written, default inline status not",
       [] {
         v2::AssetMetadata a;
         a.set_response_id("");
         a.set_inline_status(v2::DEFAULT_ARTIFACT_INLINE_STATUS);
         return wire::Hex(a);
       }(),
       "62 00"},
      {"zero timestamp written as an empty record",
       [] {
         v2::AssetMetadata a;
         a.mutable_create_time();
         return wire::Hex(a);
       }(),
       "2A 00"},
      {"should_generate_name false is written",
       [] {
         v2::CreateAssetRequest r;
         r.set_should_generate_name(false);
         return wire::Hex(r);
       }(),
       "80 01 00"},
      {"prompt list request as the app sends it",
       [] {
         v2::ListSystemPromptsRequest r;
         r.set_page_size(1);
         r.set_order_by(v2::ListSystemPromptsRequest::ORDER_BY_CREATE_TIME);
         return wire::Hex(r);
       }(),
       "10 01 20 02"},
      {"content holding the empty text",
       [] {
         v2::Content c;
         c.set_text("");
         return wire::Hex(c);
       }(),
       "0A 00"},
      {"content holding a default asset",
       [] {
         v2::Content c;
         c.mutable_asset();
         return wire::Hex(c);
       }(),
       "12 00"},
      {"content request holding an empty asset id",
       [] {
         v2::ContentRequest c;
         c.set_asset_id("");
         return wire::Hex(c);
       }(),
       "12 00"},
      {"content item with the oneof unset is an empty record",
       [] {
         v2::SystemPrompt p;
         p.add_content()->set_text("a");
         p.add_content();
         p.add_content()->set_text("");
         return wire::Hex(p);
       }(),
       "2A 03 0A 01 61 2A 00 2A 02 0A 00"},
      {"update with an empty name",
       [] {
         v2::UpdateSystemPromptRequest r;
         r.set_name("");
         return wire::Hex(r);
       }(),
       "12 00"},
      {"weekly schedule with day_of_week 0",
       [] {
         v2::CreateTaskScheduleRequest s;
         s.set_task_cadence(v2::TASK_CADENCE_ONCE_WEEKLY);
         s.set_is_enabled(true);
         s.set_time_of_day("9:30");
         s.set_day_of_week(0);
         return wire::Hex(s);
       }(),
       "10 02 18 01 32 04 39 3A 33 30 38 00"},
      {"schedule with an empty day_of_year",
       [] {
         v2::CreateTaskScheduleRequest s;
         s.set_day_of_year("");
         return wire::Hex(s);
       }(),
       "4A 00"},
      {"task request defaults and a set mode",
       [] {
         v2::CreateTaskRequest r;
         r.set_notification_method(v2::DEFAULT);
         r.set_model_mode(v2::PLUMBEX);
         r.add_toolset("a");
         r.add_toolset("b");
         r.mutable_schedule();
         return wire::Hex(r);
       }(),
       "22 00 30 02 5A 01 61 5A 01 62"},
      {"archive encodes the task id alone",
       [] {
         v2::ArchiveTaskRequest r;
         r.set_task_id("t");
         r.set_is_enabled(false);
         return wire::Hex(r);
       }(),
       "0A 01 74"},
      {"restore writes is_enabled",
       [] {
         v2::ArchiveTaskRequest r;
         r.set_is_enabled(true);
         return wire::Hex(r);
       }(),
       "18 01"},
      {"update with a new task written as an empty record",
       [] {
         v2::UpdateTaskRequest r;
         r.mutable_updated_task();
         return wire::Hex(r);
       }(),
       "1A 00"},
      {"only the result set",
       [] {
         v2::OptionalTaskWithSchedule o;
         o.mutable_result();
         return wire::Hex(o);
       }(),
       "12 00"},
      {"batch read flag",
       [] {
         v2::BatchSetIsReadForTaskResultRequest r;
         r.add_task_result_ids("a");
         r.add_task_result_ids("b");
         r.set_value(true);
         return wire::Hex(r);
       }(),
       "0A 01 61 0A 01 62 10 01"},
      {"-0.0 usage written, +0.0 limit not",
       [] {
         v2::TaskUsage u;
         u.set_usage(-0.0f);
         u.set_limit(0.0f);
         return wire::Hex(u);
       }(),
       "0D 00 00 00 80"},
      {"result with an empty title",
       [] {
         v2::TaskResult r;
         r.set_title("");
         return wire::Hex(r);
       }(),
       "12 00"},
      {"asset list request with is_latest false",
       [] {
         v2::ListAssetMetadataRequest r;
         r.set_is_latest(false);
         r.set_order_by(v2::ListAssetMetadataRequest::ORDER_BY_INVALID);
         r.set_query("");
         return wire::Hex(r);
       }(),
       "0A 00 50 00"},
      {"search request with an empty query",
       [] {
         v2::SearchAssetMetadataRequest r;
         r.set_query("");
         return wire::Hex(r);
       }(),
       ""},
      {"negative storage figure is a plain varint",
       [] {
         v2::GetStorageUsageInfoResponse r;
         r.set_used_storage_bytes(-1);
         return wire::Hex(r);
       }(),
       "10 FF FF FF FF FF FF FF FF FF 01"},
      {"update with empty starters and is_public false",
       [] {
         v2::UpdateWorkspaceRequest r;
         r.set_is_public(false);
         r.mutable_conversation_starters();
         return wire::Hex(r);
       }(),
       "28 00 3A 00"},
      {"workspace flags false are written",
       [] {
         v2::Workspace w;
         w.set_is_public(false);
         w.set_is_readonly(false);
         return wire::Hex(w);
       }(),
       "38 00 40 00"},
      {"listing request: empty query and token written",
       [] {
         v2::ListWorkspacesRequest r;
         r.set_query("");
         r.set_page_token("");
         r.set_page_size(0);
         return wire::Hex(r);
       }(),
       "0A 00 1A 00"},
      {"access level NONE is written",
       [] {
         v2::SetProjectPublicAccessRequest r;
         r.set_access_level(v2::ACCESS_LEVEL_NONE);
         return wire::Hex(r);
       }(),
       "10 01"},
      {"default permissions written as an empty message",
       [] {
         v2::GetWorkspacePermissionsResponse r;
         r.mutable_permissions();
         return wire::Hex(r);
       }(),
       "0A 00"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(WorkspacesAssetsTasksSchema, DecodingKeepsUnknownFieldsAndUnrecognisedEnumValues) {
  const wire::ReencodeCase cases[] = {
      {"file source 7 held", v2::AssetMetadata::default_instance(), "78 07", "78 07"},
      {"reserved 13 kept after the last field", v2::AssetMetadata::default_instance(), "68 01 0A 01 61",
       "0A 01 61 68 01"},
      {"reserved 30 of the create request kept", v2::CreateAssetRequest::default_instance(), "F0 01 01 20 01",
       "20 01 F0 01 01"},
      {"field 32 before field 1 written back in order", v2::AssetMetadata::default_instance(),
       "82 02 01 62 0A 01 61", "0A 01 61 82 02 01 62"},
      {"text then asset decodes to the asset", v2::Content::default_instance(), "0A 01 61 12 00", "12 00"},
      {"asset then text decodes to the text", v2::Content::default_instance(), "12 00 0A 01 61", "0A 01 61"},
      {"asset twice merges", v2::Content::default_instance(), "12 03 1A 01 6E 12 03 12 01 6D",
       "12 06 12 01 6D 1A 01 6E"},
      {"order_by 9 held", v2::ListSystemPromptsRequest::default_instance(), "20 09", "20 09"},
      {"cadence 9 held", v2::TaskSchedule::default_instance(), "18 09", "18 09"},
      {"unassigned 6 of a result kept", v2::TaskResult::default_instance(), "30 01 0A 01 72", "0A 01 72 30 01"},
      {"unassigned 1 of a schedule request kept", v2::CreateTaskScheduleRequest::default_instance(), "08 05 10 01",
       "10 01 08 05"},
      {"unassigned 2 of an archive request kept", v2::ArchiveTaskRequest::default_instance(), "10 01", "10 01"},
      {"reserved 12 of a task request kept", v2::CreateTaskRequest::default_instance(), "60 01", "60 01"},
      {"content size 9 named, 6 held", v2::ListAssetMetadataRequest::default_instance(), "30 06", "30 06"},
      {"storage request field 1 kept", v2::GetStorageUsageInfoRequest::default_instance(), "08 01", "08 01"},
      {"share request field 2 kept", v2::ShareAssetRequest::default_instance(), "10 01", "10 01"},
      {"public access 7 held", v2::WorkspacePermissions::default_instance(), "08 07", "08 07"},
      {"reserved 4 of a create request kept", v2::CreateWorkspaceRequest::default_instance(), "20 01 0A 01 77",
       "0A 01 77 20 01"},
      {"truncated string fails", v2::Workspace::default_instance(), "12 04 61", "decode failed"},
  };
  wire::ExpectReencodes(cases);
}

TEST(WorkspacesAssetsTasksSchema, PresenceAndDefaultsReadBackFromTheWire) {
  auto empty_task = wire::Decode<v2::TaskWithSchedule>("");
  ASSERT_TRUE(empty_task);
  EXPECT_FALSE(empty_task->has_task());
  EXPECT_EQ(empty_task->task().notification_method(), v2::DEFAULT);
  EXPECT_EQ(empty_task->task().model_mode(), v2::BASE);

  auto result = wire::Decode<v2::TaskResult>("");
  EXPECT_EQ(result->status(), v2::TASK_RESULT_PENDING);
  EXPECT_EQ(result->notification_decision(), v2::DISABLED);

  auto schedule = wire::Decode<v2::TaskSchedule>("30 00");
  ASSERT_TRUE(schedule);
  EXPECT_TRUE(schedule->has_day_of_week());
  EXPECT_FALSE(wire::Decode<v2::TaskSchedule>("")->has_day_of_week());

  auto content_size = wire::Decode<v2::ListAssetMetadataRequest>("30 09");
  EXPECT_EQ(content_size->order_by(), v2::ListAssetMetadataRequest::ORDER_BY_CONTENT_SIZE);

  auto starters = wire::Decode<v2::UpdateWorkspaceRequest>("3A 00");
  ASSERT_TRUE(starters);
  EXPECT_TRUE(starters->has_conversation_starters());
  EXPECT_FALSE(wire::Decode<v2::UpdateWorkspaceRequest>("")->has_conversation_starters());

  auto created = wire::Decode<v2::AssetMetadata>("2A 00");
  EXPECT_TRUE(created->has_create_time());
  EXPECT_FALSE(created->has_last_use_time());
  EXPECT_EQ(created->last_use_time().seconds(), 0);

  // Reading an unset oneof member leaves the oneof as it was.
  v2::Content text;
  text.set_text("x");
  EXPECT_EQ(text.asset().name(), "");
  EXPECT_EQ(text.content_case(), v2::Content::kText);
}

TEST(WorkspacesAssetsTasksSchema, CopiesAreIndependentValues) {
  v2::AssetMetadata original;
  original.set_name("a");
  (*original.mutable_aux_keys())["k"] = "v";
  v2::AssetMetadata copy = original;
  copy.set_name("b");
  EXPECT_EQ(original.name(), "a");
  EXPECT_NE(wire::Hex(original), wire::Hex(copy));

  v2::CreateTaskRequest task;
  task.set_name("t");
  v2::CreateTaskRequest task_copy = task;
  task_copy.set_name("u");
  EXPECT_EQ(task.name(), "t");
}

TEST(WorkspacesAssetsTasksSchema, JsonUsesCamelNames) {
  v2::ListSystemPromptsRequest r;
  r.set_page_size(1);
  r.set_order_by(v2::ListSystemPromptsRequest::ORDER_BY_CREATE_TIME);
  EXPECT_EQ(wire::Json(r), R"({"pageSize":1,"orderBy":"ORDER_BY_CREATE_TIME"})");
  auto asset = wire::FromJson<v2::AssetMetadata>(R"({"asset_id":"a","sharedWithUserIds":["u"]})");
  ASSERT_TRUE(asset);
  EXPECT_EQ(wire::Json(*asset), R"({"assetId":"a","sharedWithUserIds":["u"]})");
  auto two_members = wire::FromJson<v2::Content>(R"({"text":"a","asset":{}})");
  EXPECT_FALSE(two_members);
}

}  // namespace
