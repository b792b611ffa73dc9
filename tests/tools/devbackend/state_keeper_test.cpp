// The development backend's state kept in a folder across runs: a second
// backend on the folder knows the first one's anonymous users, signed-in
// sessions, conversations, scheduled tasks and saved prompts; a state file
// from before tasks were kept still reads; a state file that does not read
// is set aside and the backend starts empty; a folder another backend keeps
// is left alone. While it runs, each change reaches the file within a
// moment, a write that failed is tried again, and a backend at rest builds
// no state at all.
#include "tools/devbackend/state_keeper.h"

#include <google/protobuf/empty.pb.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "anon_user/anon_user.pb.h"
#include "auth_frontend/auth_frontend.pb.h"
#include "platform/rpc/grpc_protocol_client.h"
#include "platform/rpc/typed_calls.h"
#include "tests/platform/foundation/temp_folder.h"
#include "tools/devbackend/account_registry.h"
#include "tools/devbackend/anon_user_registry.h"
#include "tools/devbackend/chat_store.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_backend_fixture.h"
#include "tools/devbackend/history_seeding.h"
#include "tools/devbackend/long_conversation.h"
#include "tools/devbackend/state_coding.h"
#include "tools/devbackend/task_store.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api_v2/system_prompts.pb.h"
#include "zorb_api_v2/tasks.pb.h"

namespace zorb::devbackend {
namespace {

namespace fs = std::filesystem;
namespace v2 = zorb_api_v2;
using testing::call;

const std::string kTasks = "/zorb_api_v2.ZorbTasks/";
const std::string kPrompts = "/zorb_api_v2.SystemPromptRepository/";

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Polls `done` until it holds, for at most `limit` (far longer than a write
// takes on a loaded machine); whether it came to hold.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The state file as it stands (discarded while there is none).
nlohmann::json stateIn(const fs::path& folder) {
  return nlohmann::json::parse(contents(folder / "state.json"), nullptr, false);
}

// A keeper's stores, empty, held apart from a backend.
struct KeptStores {
  AnonUserRegistry users;
  AccountRegistry accounts;
  ChatStore store;
  TaskStore tasks;
  HistorySeeder history{0};
  LongConversationSeeder longConversations{0};
  StateKeeper::Stores all() { return {&users, &accounts, &store, &tasks, &history, &longConversations}; }
};

class StateKeeperTest : public ::testing::Test {
 protected:
  std::unique_ptr<DevBackend> startBackend(DevBackend::Options options = {}) {
    options.dataDirectory = folder();
    auto backend = std::make_unique<DevBackend>(options);
    EXPECT_TRUE(backend->start());
    return backend;
  }
  std::unique_ptr<rpc::GrpcProtocolClient> clientOf(const DevBackend& backend) {
    rpc::GrpcClientConfig config;
    config.host = backend.address();
    config.port = backend.port();
    return std::make_unique<rpc::GrpcProtocolClient>(config);
  }
  // Registers the key's user; its id.
  std::string createUser(rpc::ProtocolClient& client) {
    auth_frontend::CreateAnonUserRequest create;
    create.set_user_public_key(key_.publicKey());
    auto created =
        call<anon_user::CreateAnonUserResponse>(client, "/auth_frontend.AuthFrontend/CreateAnonUser", create);
    EXPECT_TRUE(created.ok());
    return created.ok() ? created.message().anon_user_id() : "";
  }
  // The credentials of the user `id` with a fresh challenge, or none when
  // the backend does not know the user.
  std::optional<rpc::Headers> credentials(rpc::ProtocolClient& client, const std::string& id) {
    anon_user::CreateChallengeRequest ask;
    ask.set_anon_user_id(id);
    auto challenge =
        call<anon_user::CreateChallengeResponse>(client, "/auth_frontend.AuthFrontend/CreateAnonUserChallenge", ask);
    if (!challenge.ok()) return std::nullopt;
    return rpc::Headers{{"x-anonuserid", {id}},
                        {"x-challenge", {base64Encode(challenge.message().challenge())}},
                        {"x-signature", {base64Encode(key_.sign(challenge.message().challenge()))}}};
  }
  // A new conversation of the user's; its id.
  std::string createConversation(rpc::ProtocolClient& client, const rpc::Headers& creds) {
    auto made = call<zorb_api::Conversation>(client, "/zorb_api.Chat/CreateConversation",
                                             zorb_api::CreateConversationRequest(), creds);
    EXPECT_TRUE(made.ok());
    return made.ok() ? made.message().conversation_id() : "";
  }
  std::vector<std::string> titles(rpc::ProtocolClient& client, const rpc::Headers& creds) {
    auto listed = call<zorb_api::ListConversationsResponse>(client, "/zorb_api.Chat/ListConversations",
                                                             zorb_api::ListConversationsRequest(), creds);
    EXPECT_TRUE(listed.ok());
    std::vector<std::string> out;
    if (listed.ok()) {
      for (const auto& c : listed.message().conversations()) out.push_back(c.conversation_id() + " " + c.title());
    }
    return out;
  }
  // The user's active (or archived) tasks, as the routes list them.
  std::vector<v2::TaskWithSchedule> tasks(rpc::ProtocolClient& client, const rpc::Headers& creds, bool active) {
    std::vector<v2::TaskWithSchedule> out;
    if (active) {
      auto listed = call<v2::UserTasksWithUnreadResults>(client, kTasks + "GetUserTasks", v2::GetUserTasksRequest(), creds);
      EXPECT_TRUE(listed.ok());
      if (listed.ok()) out.assign(listed.message().tasks().begin(), listed.message().tasks().end());
    } else {
      auto listed = call<v2::UserTasks>(client, kTasks + "GetInactiveUserTasks", v2::GetUserTasksRequest(), creds);
      EXPECT_TRUE(listed.ok());
      if (listed.ok()) out.assign(listed.message().tasks().begin(), listed.message().tasks().end());
    }
    return out;
  }
  v2::TaskWithSchedule createTask(rpc::ProtocolClient& client, const rpc::Headers& creds, const std::string& name,
                                  v2::TaskCadence cadence) {
    v2::CreateTaskRequest create;
    create.set_name(name);
    create.set_prompt("What is new about " + name);
    create.set_model_mode(v2::THINK);
    create.add_toolset("web_search");
    auto* schedule = create.mutable_schedule();
    schedule->set_task_cadence(cadence);
    schedule->set_is_enabled(true);
    schedule->set_time_of_day("07:30");
    schedule->set_timezone("Europe/Paris");
    schedule->set_day_of_week(3);
    auto made = call<v2::TaskWithSchedule>(client, kTasks + "CreateTask", create, creds);
    EXPECT_TRUE(made.ok());
    return made.ok() ? made.message() : v2::TaskWithSchedule();
  }
  // Waits until the file holds what `holds` looks for.
  bool fileHolds(const std::function<bool(const nlohmann::json&)>& holds) {
    return waitUntil([&] {
      const auto state = stateIn(folder());
      return !state.is_discarded() && holds(state);
    });
  }
  fs::path folder() const { return dir_.path() / "state"; }

  foundation::testing::TempFolder dir_;
  testing::AnonKey key_;
};

TEST_F(StateKeeperTest, ASecondBackendOnTheFolderKnowsTheFirstOnesUsersSessionsAndConversations) {
  std::string userID;
  std::string cookie;
  std::string conversationID;
  {
    auto first = startBackend();
    auto client = clientOf(*first);
    userID = createUser(*client);
    auto creds = credentials(*client, userID);
    ASSERT_TRUE(creds);
    conversationID = createConversation(*client, *creds);
    ASSERT_FALSE(conversationID.empty());
    zorb_api::UpdateConversationRequest rename;
    rename.set_conversation_id(conversationID);
    rename.set_title("Foxes in winter");
    ASSERT_TRUE(call<zorb_api::Conversation>(*client, "/zorb_api.Chat/UpdateConversation", rename, *creds).ok());
    cookie = first->accounts()
                 .signIn({"google:ann@example.com", prod_auth::GOOGLE_OAUTH2, "ann@example.com", "Ann", ""})
                 .cookie;
  }

  auto second = startBackend();
  auto client = clientOf(*second);
  auto creds = credentials(*client, userID);
  ASSERT_TRUE(creds) << "the anonymous user is known";
  EXPECT_EQ(titles(*client, *creds), std::vector<std::string>{conversationID + " Foxes in winter"});
  auto session = second->accounts().session(cookie);
  ASSERT_TRUE(session) << "the signed-in session is known";
  EXPECT_EQ(second->accounts().user(session->userId).email(), "ann@example.com");

  // New records never take the numbers of kept ones.
  auto made = call<zorb_api::Conversation>(*client, "/zorb_api.Chat/CreateConversation",
                                           zorb_api::CreateConversationRequest(), *creds);
  ASSERT_TRUE(made.ok());
  EXPECT_NE(made.message().conversation_id(), conversationID);
  testing::AnonKey other;
  auth_frontend::CreateAnonUserRequest create;
  create.set_user_public_key(other.publicKey());
  auto created = call<anon_user::CreateAnonUserResponse>(*client, "/auth_frontend.AuthFrontend/CreateAnonUser", create);
  ASSERT_TRUE(created.ok());
  EXPECT_NE(created.message().anon_user_id(), userID);
}

// Active, paused and archived tasks with their schedules, and saved
// prompts, come back whole, to their owner only, through the routes.
TEST_F(StateKeeperTest, ASecondBackendOnTheFolderListsTheFirstOnesTasksAndSavedPrompts) {
  std::string userID;
  std::vector<v2::TaskWithSchedule> active;
  std::vector<v2::TaskWithSchedule> archived;
  v2::ListSystemPromptsResponse prompts;
  v2::TaskUsage usage;
  {
    auto first = startBackend();
    auto client = clientOf(*first);
    userID = createUser(*client);
    auto creds = credentials(*client, userID);
    ASSERT_TRUE(creds);
    const auto weather = createTask(*client, *creds, "Weather", v2::TASK_CADENCE_ONCE_DAILY);
    createTask(*client, *creds, "Markets", v2::TASK_CADENCE_ONCE_WEEKLY);
    const auto news = createTask(*client, *creds, "News", v2::TASK_CADENCE_ONCE);
    // Paused: the schedule switched off.
    v2::UpdateTaskRequest pause;
    pause.set_task_id(weather.task().task_id());
    pause.set_schedule_id(weather.schedules(0).schedule_id());
    pause.mutable_updated_task()->set_name("Weather in Lyon");
    pause.mutable_updated_task()->set_prompt(weather.task().prompt());
    pause.mutable_updated_task()->mutable_schedule()->set_task_cadence(v2::TASK_CADENCE_ONCE_DAILY);
    pause.mutable_updated_task()->mutable_schedule()->set_is_enabled(false);
    ASSERT_TRUE(call<v2::TaskWithSchedule>(*client, kTasks + "UpdateTask", pause, *creds).ok());
    v2::ArchiveTaskRequest archive;
    archive.set_task_id(news.task().task_id());
    ASSERT_TRUE(call<google::protobuf::Empty>(*client, kTasks + "ArchiveTask", archive, *creds).ok());
    for (const char* name : {"Terse", "Cheerful"}) {
      v2::CreateSystemPromptRequest prompt;
      prompt.set_name(name);
      prompt.add_content()->set_text(std::string("Answer in a ") + name + " way");
      ASSERT_TRUE(call<v2::SystemPrompt>(*client, kPrompts + "CreateSystemPrompt", prompt, *creds).ok());
    }
    active = tasks(*client, *creds, true);
    archived = tasks(*client, *creds, false);
    ASSERT_EQ(active.size(), 2u);
    ASSERT_EQ(archived.size(), 1u);
    auto listed = call<v2::ListSystemPromptsResponse>(*client, kPrompts + "ListSystemPrompts",
                                                      v2::ListSystemPromptsRequest(), *creds);
    ASSERT_TRUE(listed.ok());
    prompts = listed.message();
    ASSERT_EQ(prompts.assets_size(), 2);
    auto used = call<v2::TaskUsage>(*client, kTasks + "GetTaskUsage", v2::TaskUsageRequest(), *creds);
    ASSERT_TRUE(used.ok());
    usage = used.message();
  }

  auto second = startBackend();
  auto client = clientOf(*second);
  auto creds = credentials(*client, userID);
  ASSERT_TRUE(creds);
  auto same = [](const auto& a, const auto& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i].SerializeAsString() != b[i].SerializeAsString()) return false;
    }
    return true;
  };
  EXPECT_TRUE(same(tasks(*client, *creds, true), active)) << "the active and paused tasks, as they were";
  EXPECT_TRUE(same(tasks(*client, *creds, false), archived)) << "the archived task";
  auto listed = call<v2::ListSystemPromptsResponse>(*client, kPrompts + "ListSystemPrompts",
                                                    v2::ListSystemPromptsRequest(), *creds);
  ASSERT_TRUE(listed.ok());
  EXPECT_EQ(listed.message().SerializeAsString(), prompts.SerializeAsString()) << "the prompts, newest first";
  auto used = call<v2::TaskUsage>(*client, kTasks + "GetTaskUsage", v2::TaskUsageRequest(), *creds);
  ASSERT_TRUE(used.ok());
  EXPECT_EQ(used.message().SerializeAsString(), usage.SerializeAsString());

  // Another user sees none of them.
  testing::AnonUser other;
  auto otherCreds = other.signIn(*client);
  EXPECT_TRUE(tasks(*client, otherCreds, true).empty());
  auto othersPrompts = call<v2::ListSystemPromptsResponse>(*client, kPrompts + "ListSystemPrompts",
                                                           v2::ListSystemPromptsRequest(), otherCreds);
  ASSERT_TRUE(othersPrompts.ok());
  EXPECT_EQ(othersPrompts.message().assets_size(), 0);

  // New tasks and schedules never take the numbers of kept ones.
  const auto added = createTask(*client, *creds, "Tides", v2::TASK_CADENCE_ONCE_MONTHLY);
  for (const auto& kept : {active[0], active[1], archived[0]}) {
    EXPECT_NE(added.task().task_id(), kept.task().task_id());
    EXPECT_NE(added.schedules(0).schedule_id(), kept.schedules(0).schedule_id());
  }
  for (const auto& p : prompts.assets()) EXPECT_NE(added.schedules(0).schedule_id(), p.system_prompt_id());
}

// A state file written before tasks were kept (without them) reads: its
// users and conversations come back, with no tasks, and the next write
// adds the tasks made since.
TEST_F(StateKeeperTest, AStateFileFromBeforeTasksWereKeptReadsWithNoTasks) {
  std::string userID;
  std::string conversationID;
  {
    auto first = startBackend();
    auto client = clientOf(*first);
    userID = createUser(*client);
    auto creds = credentials(*client, userID);
    ASSERT_TRUE(creds);
    conversationID = createConversation(*client, *creds);
    ASSERT_FALSE(conversationID.empty());
  }
  auto state = nlohmann::json::parse(contents(folder() / "state.json"));
  ASSERT_TRUE(state.contains("tasks"));
  state.erase("tasks");
  std::ofstream(folder() / "state.json", std::ios::trunc | std::ios::binary) << state.dump();

  {
    auto second = startBackend();
    EXPECT_FALSE(second->stateProblem());
    auto client = clientOf(*second);
    auto creds = credentials(*client, userID);
    ASSERT_TRUE(creds) << "the anonymous user is known";
    EXPECT_EQ(titles(*client, *creds), std::vector<std::string>{conversationID + " New conversation"});
    EXPECT_TRUE(tasks(*client, *creds, true).empty());
    createTask(*client, *creds, "Weather", v2::TASK_CADENCE_ONCE_DAILY);
  }
  EXPECT_FALSE(fs::exists(folder() / "state.json.unreadable"));
  const auto written = nlohmann::json::parse(contents(folder() / "state.json"));
  EXPECT_EQ(written["version"], 1) << "a backend from before reads it too";
  auto third = startBackend();
  auto client = clientOf(*third);
  auto creds = credentials(*client, userID);
  ASSERT_TRUE(creds);
  auto listed = tasks(*client, *creds, true);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].task().name(), "Weather");
}

TEST_F(StateKeeperTest, AStateFileThatDoesNotReadIsSetAsideAndTheBackendStartsEmpty) {
  std::string kept;
  std::string userID;
  {
    auto first = startBackend();
    userID = createUser(*clientOf(*first));
  }
  kept = contents(folder() / "state.json");
  ASSERT_NE(kept.find(userID), std::string::npos);
  const std::string record = R"("record":")";
  std::string badRecord = kept;
  badRecord.insert(badRecord.find(record) + record.size(), "!!");
  // The kept file with its tasks member in place of the one written.
  auto withTasks = [&](const std::string& tasks) {
    auto state = nlohmann::json::parse(kept);
    state["tasks"] = nlohmann::json::parse(tasks);
    return state.dump();
  };
  // The kept file with one of its counters set.
  auto withCounter = [&](const char* pointer, const std::string& value) {
    auto state = nlohmann::json::parse(kept);
    state[nlohmann::json::json_pointer(pointer)] = nlohmann::json::parse(value);
    return state.dump();
  };
  const std::string cases[] = {
      "not json at all",
      R"({"version": 1})",
      R"({"version": 99, "accounts": {}})",
      kept.substr(0, kept.size() / 2),
      badRecord,
      withTasks("null"),
      withTasks(R"([1, 2, 3])"),
      withTasks(R"({"tasks": {}, "prompts": [], "next": 1})"),
      withTasks(R"({"tasks": [7], "prompts": [], "next": 1})"),
      withTasks(R"({"tasks": ["!!not base64"], "prompts": [], "next": 1})"),
      withTasks(R"({"tasks": [""], "prompts": [], "next": 1})"),  // a task with no id
      withTasks(R"({"tasks": [], "prompts": [{"prompt": ""}], "next": 1})"),
      withTasks(R"({"tasks": [], "prompts": [], "next": "1"})"),
      // Counters that would overflow a few ids or changes later.
      withTasks(R"({"tasks": [], "prompts": [], "next": 2147483647})"),
      withCounter("/conversations/next", "2147483647"),
      withCounter("/conversations/next", "18446744073709551615"),
      withCounter("/conversations/changes", "9223372036854775807"),
      withCounter("/anonymousUsers/next", "2147483647"),
      withCounter("/accounts/next/user", "2147483647"),
      withCounter("/accounts/next/asset", "4294967296"),
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string& text = cases[i];
    SCOPED_TRACE("case " + std::to_string(i) + ": " + text.substr(0, 60));
    fs::remove(folder() / "state.json.unreadable");
    std::ofstream(folder() / "state.json", std::ios::trunc | std::ios::binary) << text;
    auto backend = startBackend();
    EXPECT_FALSE(credentials(*clientOf(*backend), userID)) << "nothing of the file was taken";
    backend.reset();
    EXPECT_EQ(contents(folder() / "state.json.unreadable"), text) << "the file is kept aside as it was";
  }
}

// A file too large or of the wrong shape to be a state file is refused
// before it is parsed whole (a file of tiny values parses into many times
// its size), said why, and kept; one that cannot be set aside is left in
// place and never written over.
TEST_F(StateKeeperTest, AStateFileTooLargeOrOfTheWrongShapeIsRefusedBeforeItIsParsedAndKept) {
  KeptStores stores;
  std::string logged;
  auto keeper = [&] {
    return std::make_unique<StateKeeper>(folder(), stores.all(),
                                         [&](std::string_view line) { logged += std::string(line) + "\n"; });
  };
  std::string manyValues = R"({"version":1,"anonymousUsers":[)";
  for (int i = 0; i < (4 << 20); ++i) manyValues += "0,";
  manyValues += "0]}";
  std::string manyTasks = R"({"version":1,"tasks":{"tasks":[)";
  for (int i = 0; i < (4 << 20); ++i) manyTasks += R"("",)";
  manyTasks += R"(""],"prompts":[],"next":1}})";
  const struct {
    std::string text;
    std::uintmax_t size;  // a file of this size instead, when not 0
    const char* why;
  } cases[] = {
      {"", (64u << 20) + 1, "larger than the 64 MB a state file may hold"},
      {manyValues, 0, "more than 4194304 values"},
      {manyTasks, 0, "more than 4194304 values"},
      {std::string(20, '[') + std::string(20, ']'), 0, "not a JSON object"},
      {R"({"version":1,"seeded":)" + std::string(20, '[') + std::string(20, ']') + "}", 0,
       "nested deeper than 16 levels"},
  };
  fs::create_directories(folder());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    logged.clear();
    fs::remove(folder() / "state.json.unreadable");
    std::ofstream(folder() / "state.json", std::ios::trunc | std::ios::binary) << c.text;
    if (c.size) fs::resize_file(folder() / "state.json", c.size);
    auto kept = keeper();
    EXPECT_TRUE(kept->start());
    kept->stop();
    EXPECT_NE(logged.find(c.why), std::string::npos) << logged;
    EXPECT_EQ(fs::file_size(folder() / "state.json.unreadable"), c.size ? c.size : c.text.size());
  }

  // Where the file cannot be set aside, it stays as it was and nothing is
  // kept (or written) in the folder.
  fs::remove(folder() / "state.json.unreadable");
  fs::create_directories(folder() / "state.json.unreadable" / "taken");
  std::ofstream(folder() / "state.json", std::ios::trunc | std::ios::binary) << "[1,2,3]";
  auto refused = keeper();
  EXPECT_FALSE(refused->start());
  EXPECT_NE(refused->problem().find("cannot be set aside"), std::string::npos) << refused->problem();
  refused->stop();
  EXPECT_EQ(contents(folder() / "state.json"), "[1,2,3]");
}

TEST_F(StateKeeperTest, AFolderAnotherBackendKeepsIsLeftAlone) {
  auto first = startBackend();
  const std::string firstUser = createUser(*clientOf(*first));
  testing::AnonKey other;
  {
    auto second = startBackend();
    auth_frontend::CreateAnonUserRequest create;
    create.set_user_public_key(other.publicKey());
    ASSERT_TRUE(call<anon_user::CreateAnonUserResponse>(*clientOf(*second),
                                                        "/auth_frontend.AuthFrontend/CreateAnonUser", create)
                    .ok());
  }
  first.reset();
  const std::string state = contents(folder() / "state.json");
  EXPECT_NE(state.find(firstUser), std::string::npos);
  EXPECT_EQ(state.find(base64Encode(other.publicKey())), std::string::npos) << "the second backend wrote nothing";
  auto third = startBackend();
  EXPECT_TRUE(credentials(*clientOf(*third), firstUser)) << "the first backend's state stands";
}


// The conversation `id` as the state file holds it, or null.
const nlohmann::json* savedConversation(const nlohmann::json& state, const std::string& id) {
  for (const auto& entry : state["conversations"]["conversations"]) {
    auto conversation = restoredMessage<zorb_api::Conversation>(entry["conversation"]);
    if (conversation && conversation->conversation_id() == id) return &entry;
  }
  return nullptr;
}

int conversationsOf(const nlohmann::json& state, const std::string& owner) {
  int n = 0;
  for (const auto& entry : state["conversations"]["conversations"]) n += entry["owner"] == owner;
  return n;
}

bool holds(const nlohmann::json& list, const std::string& value) {
  for (const auto& v : list) {
    if (v == value) return true;
  }
  return false;
}

// Each kind of change a person makes reaches the file while the backend
// runs, within a moment and without waiting for its end.
TEST_F(StateKeeperTest, EachChangeReachesTheFileWhileTheBackendRuns) {
  // A reply streams over a few rounds: the file holds the prompt before
  // the reply has ended, and must hold the reply after.
  auto backend = startBackend(
      {.tokenInterval = std::chrono::milliseconds(60), .seedConversations = 3, .longConversationTurns = 2});
  auto client = clientOf(*backend);
  std::string userID;
  std::optional<rpc::Headers> creds;
  std::string conversationID;
  std::string cookie;
  const struct {
    const char* change;
    std::function<void()> make;
    std::function<bool(const nlohmann::json&)> written;
  } cases[] = {
      {"an anonymous user",
       [&] {
         userID = createUser(*client);
         creds = credentials(*client, userID);
       },
       [&](const nlohmann::json& state) { return state["anonymousUsers"]["keys"].contains(userID); }},
      {"a new conversation", [&] { conversationID = createConversation(*client, *creds); },
       [&](const nlohmann::json& state) { return savedConversation(state, conversationID) != nullptr; }},
      {"a turn",
       [&] {
         zorb_api::AddResponseRequest turn;
         turn.set_conversation_id(conversationID);
         turn.set_message("Plan a weekend in Lisbon");
         std::promise<void> ended;
         auto stream = rpc::serverStream<zorb_api::AddResponseRequest, zorb_api::AddResponseResponse>(
             *client, "/zorb_api.Chat/AddResponse", *creds,
             [&](rpc::StreamResult<zorb_api::AddResponseResponse> r) {
               if (r.completion()) ended.set_value();
             });
         EXPECT_FALSE(stream.send(turn));
         EXPECT_EQ(ended.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
       },
       [&](const nlohmann::json& state) {
         const auto* saved = savedConversation(state, conversationID);
         return saved && (*saved)["responses"].size() == 2;  // the prompt and its reply
       }},
      {"a sign-in",
       [&] {
         cookie = backend->accounts()
                      .signIn({"google:ann@example.com", prod_auth::GOOGLE_OAUTH2, "ann@example.com", "Ann", ""})
                      .cookie;
       },
       [&](const nlohmann::json& state) { return state["accounts"]["sessions"].contains(cookie); }},
      {"a task", [&] { createTask(*client, *creds, "Weather", v2::TASK_CADENCE_ONCE_DAILY); },
       [&](const nlohmann::json& state) { return state["tasks"]["tasks"].size() == 1; }},
      {"a saved prompt",
       [&] {
         v2::CreateSystemPromptRequest prompt;
         prompt.set_name("Terse");
         prompt.add_content()->set_text("Answer in a word");
         EXPECT_TRUE(call<v2::SystemPrompt>(*client, kPrompts + "CreateSystemPrompt", prompt, *creds).ok());
       },
       [&](const nlohmann::json& state) { return state["tasks"]["prompts"].size() == 1; }},
      {"a seeded history", [&] { titles(*client, *creds); },
       [&](const nlohmann::json& state) {
         // The history's three, the long conversation and the one made above.
         return holds(state["seeded"]["history"], userID) && holds(state["seeded"]["longConversations"], userID) &&
                conversationsOf(state, userID) == 5;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    c.make();
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(fileHolds(c.written)) << "the file never held the change";
  }
}

// Once the file holds the last change, the keeper only looks: however
// long the conversations, a backend nobody uses builds no state.
TEST_F(StateKeeperTest, ABackendAtRestBuildsNoState) {
  auto backend = startBackend({.seedConversations = 20, .longConversationTurns = 50});
  auto client = clientOf(*backend);
  const std::string userID = createUser(*client);
  auto creds = credentials(*client, userID);
  ASSERT_TRUE(creds);
  ASSERT_FALSE(titles(*client, *creds).empty());
  createTask(*client, *creds, "Weather", v2::TASK_CADENCE_ONCE_DAILY);
  ASSERT_TRUE(fileHolds([](const nlohmann::json& state) { return state["tasks"]["tasks"].size() == 1; }));
  // A round that was building when the change came writes once more.
  const auto written = backend->stateKeeping().rounds;
  ASSERT_TRUE(waitUntil([&] { return backend->stateKeeping().rounds >= written + 2; }));

  const auto before = backend->stateKeeping();
  ASSERT_TRUE(waitUntil([&] { return backend->stateKeeping().rounds >= before.rounds + 4; }));
  EXPECT_EQ(backend->stateKeeping().snapshots, before.snapshots);
}

// A write that fails (here the file's place is taken by a folder) is tried
// again in the rounds that follow, and succeeds once it can, with no
// further change to bring it about.
TEST_F(StateKeeperTest, AWriteThatFailedIsTriedAgainUntilItSucceeds) {
  KeptStores stores;
  std::mutex mutex;
  std::string logged;
  StateKeeper keeper(folder(), stores.all(),
                     [&](std::string_view line) {
                       std::lock_guard lock(mutex);
                       logged += std::string(line) + "\n";
                     });
  auto said = [&](const std::string& text) {
    std::lock_guard lock(mutex);
    return logged.find(text) != std::string::npos;
  };
  ASSERT_TRUE(keeper.start());
  fs::create_directory(folder() / "state.json");
  const auto id = stores.users.createUser(key_.publicKey());
  ASSERT_TRUE(id);
  ASSERT_TRUE(waitUntil([&] { return said("could not be written"); }));

  fs::remove(folder() / "state.json");
  EXPECT_TRUE(fileHolds([&](const nlohmann::json& state) { return state["anonymousUsers"]["keys"].contains(*id); }));
  EXPECT_TRUE(waitUntil([&] { return said("is written to " + folder().string() + " again"); }));
  keeper.stop();
}

}  // namespace
}  // namespace zorb::devbackend
