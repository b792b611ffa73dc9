// The app program's companion calls over the real engine plug-in, the real
// flag client with the development companion configuration, a real
// key-value store and the conversation store, on virtual time: a call loads
// the selected companion and gives the text chat its prompt; an unknown
// companion starts nothing, and hooks left behind do nothing.
#include "app/root/companion_calls.h"
#include "tools/devbackend/companion_flag_values.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "app/chat/conversations_manager.h"
#include "app/chat/user/user_manager.h"
#include "app/companions/characters/companion_call.h"
#include "app/session/zorb_model.h"
#include "app/voice/session/voice_manager.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/task_handle.h"

namespace zorb::root {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct AppWorld {
  AppWorld() {
    fs::create_directories(root);
    devbackend::writeCompanionFlagValues(root / "flags.json", {});
    featureflags::FeatureFlagOptions options;
    options.bootstrapPath = (root / "flags.json").string();
    flags.start("development", std::nullopt, options, [](std::optional<std::string>) {});
    defaults = std::move(*foundation::UserDefaults::open(root / "settings.json"));
    chat::UserManagerDependencies d;
    d.loop = &loop;
    d.store = defaults.get();
    d.flags = &flags;
    d.log = [](std::string_view, telemetry::LogLevel) {};
    users = chat::UserManager::create(std::move(d));
    chat::ChatStoreServices services;
    services.companionSystemPrompt = calls->systemPromptHook();
    store = chat::ConversationsManager::create(loop, [] { return std::shared_ptr<backend::ZorbBackendProtocol>(); },
                                               services);
    calls->make({.loop = &loop,
                 .flags = &flags,
                 .users = users,
                 .store = store,
                 .log = [this](std::string_view line, telemetry::LogLevel) { logged.emplace_back(line); },
                 .home = root});
  }
  ~AppWorld() {
    calls.reset();
    loop.runUntilIdle();
    store.reset();
    fs::remove_all(root);
  }

  // Runs a call's start on virtual time until it ends.
  bool start(const std::string& id) {
    auto handle = runtime::spawn(loop, calls->starter()(id, std::nullopt));
    for (int i = 0; i < 3000 && !handle.isDone(); ++i) loop.advance(20ms);
    return handle.isDone() && handle.result();
  }
  bool saw(const std::string& text) const {
    for (const auto& line : logged) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  fs::path root = fs::path(::testing::TempDir()) /
                  ("app-companions-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  runtime::VirtualClock flagsClock;
  featureflags::FeatureFlagClient flags{flagsClock};
  std::unique_ptr<foundation::UserDefaults> defaults;
  std::shared_ptr<chat::UserManager> users;
  std::shared_ptr<chat::ConversationsManager> store;
  std::shared_ptr<root::AppCompanionCalls> calls = std::make_shared<root::AppCompanionCalls>();
  std::vector<std::string> logged;
};

TEST(AppCompanionCallsTest, ACallLoadsTheCompanionAndGivesTheTextChatItsPrompt) {
  AppWorld world;
  EXPECT_EQ(world.calls->call(), nullptr) << "nothing is built before the first call";
  EXPECT_EQ(world.calls->systemPrompt("mirel"), std::nullopt);

  ASSERT_TRUE(world.start("mirel"));
  ASSERT_NE(world.calls->call(), nullptr);
  EXPECT_EQ(world.store->list().selectedCompanionID().value(), "mirel");
  EXPECT_TRUE(world.saw("calling mirel"));
  EXPECT_TRUE(fs::exists(world.root / "companion" / "store" / "Models"));
  const std::optional<std::string> prompt = world.calls->systemPrompt("mirel");
  ASSERT_TRUE(prompt.has_value());
  EXPECT_FALSE(prompt->empty());
  EXPECT_EQ(prompt, world.calls->call()->characterController().mirelVoicePrompt(true));
  // Another companion than the selected one gets no prompt from here.
  EXPECT_EQ(world.calls->systemPrompt("domric"), std::nullopt);

  EXPECT_FALSE(world.start("nobody"));
  EXPECT_TRUE(world.saw("the companion nobody did not load"));
}

// The call records the microphone for a clip; capture opens its review once
// and a second capture while it is open is refused.
TEST(AppCompanionCallsTest, CaptureOpensTheCallsReviewOnce) {
  AppWorld world;
  ASSERT_TRUE(world.start("mirel"));
  companions::CompanionCall& call = *world.calls->call();
  EXPECT_FALSE(call.isInShareMode());
  call.recordUserAudio(std::string(4800, '\x10'));
  call.recordSilentFrames(2400);
  world.loop.advance(1s);
  std::vector<std::optional<std::string>> answers;
  call.enterShareMode([&](std::optional<std::string> error) { answers.push_back(error); });
  for (int i = 0; i < 100 && answers.empty(); ++i) world.loop.advance(20ms);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], std::nullopt);
  EXPECT_TRUE(call.isInShareMode());
  call.enterShareMode([&](std::optional<std::string> error) { answers.push_back(error); });
  for (int i = 0; i < 100 && answers.size() < 2; ++i) world.loop.advance(20ms);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1], std::optional<std::string>("busy"));
}

// The session's loudspeaker plays into a file of the companion folder; in a
// home where no call has run yet that folder is made with the session, or
// the audio engine would not start and no reply would finish playing.
TEST(AppCompanionCallsTest, TheSessionOfAFreshHomeHasAFolderToPlayInto) {
  AppWorld world;
  ASSERT_FALSE(fs::exists(world.root / "companion"));
  ASSERT_NE(world.calls->voiceManager(), nullptr);
  EXPECT_TRUE(fs::is_directory(world.root / "companion"));
}

TEST(AppCompanionCallsTest, HooksOutlivingTheCallsDoNothing) {
  AppWorld world;
  auto prompt = world.calls->systemPromptHook();
  auto starter = world.calls->starter();
  world.calls.reset();
  EXPECT_EQ(prompt("mirel"), std::nullopt);
  auto handle = runtime::spawn(world.loop, starter("mirel", std::nullopt));
  world.loop.runUntilIdle();
  ASSERT_TRUE(handle.isDone());
  EXPECT_FALSE(handle.result());
}

}  // namespace
}  // namespace zorb::root
