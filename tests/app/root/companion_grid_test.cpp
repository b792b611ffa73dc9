// The companion grid and its tiles over the app's main view model, its
// companion calls (engine plug-in, flag client with the development
// companion configuration) and the development backend with its realtime
// voice peer: which companions the settings let in, a call and a chat
// started from a tile, a start cancelled by another tile or by the grid
// shown again, the age step of an 18+ companion, and erasing a companion's
// conversation after the alert, which deletes it on the backend.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "app/chat/history_fixture.h"
#include "app/companions/characters/companion_call.h"
#include "app/companions/screens/caption_gallery.h"
#include "app/companions/screens/companion_grid_model.h"
#include "app/shell/main/main_view_model.h"
#include "app/chat/user/companion_settings.h"
#include "app/chat/user/kids_mode_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/chat/user/voice_settings.h"
#include "app/voice/session/voice_manager.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/context_menu.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/realtime_voice_peer.h"
#include "app/root/companion_calls.h"
#include "tools/devbackend/companion_flag_values.h"

namespace zorb::root {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using appui::SidebarLayout;

class CompanionGridTest : public chat::testing::HistoryFixture {
 protected:
  void SetUp() override {
    HistoryFixture::SetUp();
    fs::remove_all(root_);
    fs::create_directories(root_);
    web_ = std::make_unique<devbackend::DevWebServer>();
    peer_ = server_.makeRealtimeVoicePeer({});
    peer_->serveOn(*web_);
    ASSERT_TRUE(web_->start());
    ASSERT_TRUE(devbackend::writeCompanionFlagValues(
        root_ / "flags.json", {.gates = {"ios_text_companions"}, .voiceURL = web_->webSocketURL("/realtime")}));
    featureflags::FeatureFlagOptions options;
    options.bootstrapPath = (root_ / "flags.json").string();
    flags_.start("development", std::nullopt, options, [](std::optional<std::string>) {});
    defaults_ = std::move(*foundation::UserDefaults::open(root_ / "settings.json"));
    chat::UserManagerDependencies u;
    u.loop = &loop_;
    u.store = defaults_.get();
    u.flags = &flags_;
    u.log = [](std::string_view, telemetry::LogLevel) {};
    users_ = chat::UserManager::create(std::move(u));

    shell::MainViewModelDependencies d;
    d.loop = &loop_;
    d.userManager = users_;
    d.conversationsManager = store_;
    d.flags = &flags_;
    auto calls = calls_;
    d.voiceManager = [calls] { return calls->voiceManager(); };
    d.companions = [calls] { return calls->mainCompanions(); };
    auto backend = backend_;
    d.backend = [backend]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return backend; };
    d.isSignedIn = [] { return true; };
    d.showAgeVerification = &ageVerification_;
    main_ = shell::MainViewModel::create(std::move(d));
    std::weak_ptr<shell::MainViewModel> weak = main_;
    calls_->make({.loop = &loop_,
                   .flags = &flags_,
                   .users = users_,
                   .store = store_,
                   .log = [](std::string_view, telemetry::LogLevel) {},
                   .mainViewModel = [weak] { return weak.lock(); },
                   .home = root_});
    prompts_ = ageVerification_.sink([this](const std::optional<session::ShowAgeVerificationOptions>& o) {
      if (o) ++prompts;
    });
    // The companions page is the one shown.
    main_->sidebarsManager()->isSidebarShown.send(SidebarLayout::companions);
    pagerMoves_ = main_->sidebarsManager()->triggerDetentShownWithoutAnimation.sink([this](SidebarLayout l) {
      if (l == SidebarLayout::left) ++pagerMoves;
    });
  }

  void TearDown() override {
    grid_.reset();
    if (auto* voice = calls_->voice()) voice->endSession();
    spin(200ms);
    main_.reset();
    calls_.reset();
    web_.reset();
    peer_.reset();
    HistoryFixture::TearDown();
    fs::remove_all(root_);
  }

  // The grid over the main view model, its tiles for the companions the
  // user may see now.
  companions::CompanionsGridModel& grid() {
    if (!grid_) grid_ = std::make_unique<companions::CompanionsGridModel>(companions::mainGridServices(main_));
    return *grid_;
  }
  std::vector<companions::AvatarCharacter> visible() {
    (void)calls_->voiceManager();
    return calls_->call() ? calls_->call()->avatarViewModel().visibleCharacters()
                          : std::vector<companions::AvatarCharacter>{};
  }
  std::optional<companions::AvatarCharacter> character(const std::string& id) {
    (void)calls_->voiceManager();
    if (!calls_->call()) return std::nullopt;
    for (const auto& c : calls_->call()->avatarViewModel().characters) {
      if (c.id == id) return c;
    }
    return std::nullopt;
  }
  std::vector<std::string> ids(const std::vector<companions::AvatarCharacter>& list) {
    std::vector<std::string> out;
    for (const auto& c : list) out.push_back(c.id);
    return out;
  }
  std::optional<std::string> selected() { return store_->list().selectedCompanionID().value(); }
  // Spins until `done`, for at most a minute, which only a hang takes.
  bool settle(const std::function<bool()>& done, std::chrono::seconds bound = 1min) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!done() && std::chrono::steady_clock::now() < until) spin(50ms);
    return done();
  }
  bool callConnected() {
    auto* voice = calls_->voice();
    return voice && voice->status().isConnected().value() && voice->isActiveSession();
  }

  fs::path root_ = fs::temp_directory_path() / ("companion-grid-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::unique_ptr<devbackend::DevWebServer> web_;
  std::unique_ptr<devbackend::RealtimeVoicePeer> peer_;
  runtime::VirtualClock flagsClock_;
  featureflags::FeatureFlagClient flags_{flagsClock_};
  std::unique_ptr<foundation::UserDefaults> defaults_;
  std::shared_ptr<chat::UserManager> users_;
  runtime::PassthroughSubject<std::optional<session::ShowAgeVerificationOptions>> ageVerification_;
  std::shared_ptr<root::AppCompanionCalls> calls_ = std::make_shared<root::AppCompanionCalls>();
  std::shared_ptr<shell::MainViewModel> main_;
  std::unique_ptr<companions::CompanionsGridModel> grid_;
  runtime::Cancellable prompts_, pagerMoves_;
  int prompts = 0;
  int pagerMoves = 0;
};

// The grid shows the companions the settings let in: the 18+ one only with
// kids mode off, NSFW voice on and no age known to be under 18 (an unknown
// age is asked when the companion starts).
TEST_F(CompanionGridTest, AdultCompanionsFollowTheSettings) {
  const int thisYear = static_cast<int>(
      std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())}.year());
  static const struct {
    bool kids, nsfw;
    std::optional<int> age;
    bool adultShown;
  } cases[] = {{false, true, std::nullopt, true}, {false, true, 30, true}, {false, true, 15, false},
               {true, true, 30, false}, {false, false, 30, false}};
  for (const auto& c : cases) {
    users_->set(chat::keys::enableKidsMode, c.kids);
    users_->set(chat::keys::enableNSFWVoice, c.nsfw);
    users_->set(chat::keys::anonUserBirthYear,
                c.age ? std::optional<std::int64_t>(thisYear - *c.age) : std::optional<std::int64_t>());
    const auto shown = ids(visible());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "bad_tolbek"), c.adultShown ? 1 : 0)
        << c.kids << c.nsfw << c.age.value_or(-1);
    EXPECT_EQ(shown.front(), "mirel") << "the configured order";
    // The drawn grid has one tile per companion shown.
    const auto tiles = companions::companionTiles(visible());
    EXPECT_EQ(tiles.size(), shown.size());
  }
}

// A tap on a tile's card calls the companion over the realtime peer and
// closes the grid (the companions page shows already, so the pager stays);
// its chat button opens the text chat and ends the call.
TEST_F(CompanionGridTest, TilesStartACallAndAChat) {
  auto mirel = character("mirel");
  auto domric = character("domric");
  ASSERT_TRUE(mirel && domric);
  auto actions = grid().tileActions(*mirel);
  actions.call();
  ASSERT_TRUE(settle([&] { return callConnected(); }, 60s)) << "the call connects to the realtime peer";
  EXPECT_EQ(selected(), "mirel");
  // The companions page shows already: the start only closes the grid.
  EXPECT_FALSE(main_->presentation().isCharactersGridPresented().value());
  EXPECT_EQ(pagerMoves, 0);
  EXPECT_EQ(users_->get(chat::keys::lastCompanionState), models::AppScreenState::companionCall);
  EXPECT_TRUE(peer_->waitFor(
      [](const auto& connections) {
        return !connections.empty() && !connections.back().sessionUpdates.empty();
      },
      10s))
      << "the companion's session update reached the peer";
  ASSERT_TRUE(settle([&] { return !grid().hasRunningStart(); }));

  grid().tileActions(*domric).chat();
  ASSERT_TRUE(settle([&] { return selected() == std::optional<std::string>("domric") && !grid().hasRunningStart(); }));
  EXPECT_EQ(users_->get(chat::keys::lastCompanionState), models::AppScreenState::companionChat);
  EXPECT_FALSE(calls_->voice()->isActiveSession()) << "the chat ends the call";
}

// A start still running is cancelled by another tile's start, or by the
// grid shown again: it then closes nothing.
TEST_F(CompanionGridTest, AStartIsCancelledByAnotherTileOrTheGridShownAgain) {
  auto mirel = character("mirel");
  auto domric = character("domric");
  ASSERT_TRUE(mirel && domric);
  grid().tileActions(*mirel).call();
  // One turn of the loop: the start is under way, waiting for the companion's resources.
  loop_.post([this] { loop_.stop(); });
  loop_.run();
  ASSERT_TRUE(grid().hasRunningStart()) << "the call is still starting";
  EXPECT_FALSE(main_->presentation().isCharactersGridPresented().value()) << "a call start closes the grid first";
  main_->presentation().isCharactersGridPresented().send(true);
  ASSERT_TRUE(settle([&] { return !grid().hasRunningStart(); }));
  spin(1s);
  EXPECT_TRUE(main_->presentation().isCharactersGridPresented().value())
      << "the cancelled start does not close the grid again";

  grid().tileActions(*mirel).call();
  grid().tileActions(*domric).chat();
  ASSERT_TRUE(settle([&] { return !grid().hasRunningStart(); }));
  EXPECT_EQ(selected(), "domric") << "the second tile's start is the one that lands";
  EXPECT_EQ(users_->get(chat::keys::lastCompanionState), models::AppScreenState::companionChat);
  EXPECT_FALSE(calls_->voice() && calls_->voice()->isActiveSession());
}

// An 18+ companion with no age known: the main view model asks for the
// birth year; an under-age answer refuses the call, and the grid's own age
// step then asks nothing more (the year is known).
TEST_F(CompanionGridTest, AnAdultCompanionAsksTheAgeAndAnUnderAgeAnswerStartsNothing) {
  auto tolbek = character("bad_tolbek");
  ASSERT_TRUE(tolbek);
  grid().tileActions(*tolbek).call();
  ASSERT_TRUE(settle([&] { return prompts == 1; }));
  // The birth-year sheet's answer, as its presenter gives it.
  users_->setBirthYear(2020);
  users_->didSetBirthYear.send(2020);
  ASSERT_TRUE(settle([&] { return !grid().hasRunningStart(); }));
  EXPECT_EQ(prompts, 1);
  EXPECT_NE(selected(), "bad_tolbek");
  EXPECT_FALSE(calls_->voice() && calls_->voice()->isActiveSession());
}

// The drawn tile's menu: "Erase Conversation" asks first; Cancel keeps the
// conversation, Erase removes it from the stored list and deletes it on
// the backend.
TEST_F(CompanionGridTest, EraseAfterTheAlertDeletesTheConversationOnTheBackend) {
  auto mirel = character("mirel");
  ASSERT_TRUE(mirel);
  const std::vector<std::string> created = createOnServer(1);
  ASSERT_EQ(created.size(), 1u);
  models::FriendConversation entry;
  entry.avatarID = "mirel";
  entry.conversationID = created[0];
  users_->set(chat::keys::friendsConversations, std::vector<models::FriendConversation>{entry});

  ui::TestApp app({.loop = &loop_});
  companions::CompanionTileValues values = companions::companionTiles({*mirel}).front();
  values.width = 179;
  app.setRoot(companions::CompanionChatTile(values, grid().tileActions(*mirel)));
  app.layout();
  ui::View* tile = app.find(ui::byId("companion-mirel"));
  ASSERT_NE(tile, nullptr);
  auto& system = app.window().system();
  auto openMenu = [&] {
    for (ui::View* v : app.findAll([](const ui::View&) { return true; }, tile)) {
      if (ui::ContextMenuInteraction::present(*v)) return true;
    }
    return ui::ContextMenuInteraction::present(*tile);
  };
  ASSERT_TRUE(openMenu());
  ASSERT_TRUE(system.chooseMenuAction("Erase Conversation"));
  app.layout();
  ASSERT_EQ(system.alerts.size(), 1u);
  EXPECT_EQ(system.alerts[0].title, companions::kEraseConversationTitle);
  EXPECT_EQ(system.alerts[0].message, companions::kEraseConversationMessage);
  ASSERT_TRUE(system.chooseAlertAction(0, "Cancel"));
  spin(500ms);
  EXPECT_EQ(users_->get(chat::keys::friendsConversations).size(), 1u);
  EXPECT_TRUE(backend::testing::run(backend_->conversations().getConversation(created[0])).ok());

  ASSERT_TRUE(openMenu());
  ASSERT_TRUE(system.chooseMenuAction("Erase Conversation"));
  app.layout();
  ASSERT_EQ(system.alerts.size(), 2u);
  ASSERT_TRUE(system.chooseAlertAction(1, "Erase"));
  EXPECT_TRUE(users_->get(chat::keys::friendsConversations).empty());
  ASSERT_TRUE(settle([&] { return !backend::testing::run(backend_->conversations().getConversation(created[0])).ok(); }, 10s))
      << "the conversation is deleted on the backend";
}

}  // namespace
}  // namespace zorb::root
