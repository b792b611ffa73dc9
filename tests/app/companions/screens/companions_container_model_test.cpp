// The companions page's activation, companion restore, first-session call
// and tear-down on virtual time, over a recording main screen.
#include "app/companions/screens/companions_container_model.h"
#include "app/companions/screens/companions_container_view.h"

#include <gtest/gtest.h>

#include "platform/runtime/clock.h"

namespace zorb::companions {
namespace {

using namespace std::chrono_literals;
using appui::SidebarLayout;

AvatarCharacter character(std::string id, std::string name) {
  AvatarCharacter c;
  c.id = std::move(id);
  c.name = std::move(name);
  return c;
}

class CompanionsContainerTest : public ::testing::Test {
 protected:
  CompanionsContainerTest() {
    gridSink = gridShown.sink([this](bool v) { log.push_back(v ? "grid on" : "grid off"); });
  }

  CompanionsContainerServices services() {
    CompanionsContainerServices s;
    s.loop = &loop;
    s.isCharacterPresented = &characterShown;
    s.isCharactersGridPresented = &gridShown;
    s.isFullscreenModeEnabled = &fullscreen;
    s.isFittingModeEnabled = [this] { return fitting; };
    s.selectedCompanion = [this] { return selected; };
    s.selectedCompanionID = static_cast<const runtime::Publisher<std::optional<std::string>>&>(selectedID);
    s.avatarBeingLoaded = [this] { return loading; };
    s.startCompanionCallByID = [this](std::string id, models::CompanionPresentationSource source)
        -> runtime::Task<Result<void>> {
      log.push_back("call " + id + " " + std::string(models::rawValue(source)));
      co_await runtime::sleep(50ms);
      if (failStarts) co_return Error("companion", "failed");
      co_return Result<void>();
    };
    s.startCompanionChatByID = [this](std::string id, models::CompanionPresentationSource source)
        -> runtime::Task<Result<void>> {
      log.push_back("chat " + id + " " + std::string(models::rawValue(source)));
      if (failStarts) co_return Error("companion", "failed");
      co_return Result<void>();
    };
    s.exitCompanionConversation = [this] { log.push_back("exit"); };
    s.closeAudioMode = [this](bool) { log.push_back("close voice"); };
    s.sidebars = &sidebars;
    s.lastCompanion = [this] { return last; };
    s.clearLastCompanion = [this] { last.reset(); };
    s.lastScreenWasCompanionChat = [this] { return lastWasChat; };
    s.hasSeenCompanion = [this] { return seen; };
    s.markCompanionSeen = [this] { seen = true; };
    s.configuredCharacters = [this] { return configured; };
    s.tearDownCharacter = [this] { log.push_back("unload"); };
    s.skipGridOnFirstSession = [this] { return gate; };
    s.lightHaptic = [this] { log.push_back("haptic"); };
    s.resignFirstResponder = [this] { log.push_back("resign"); };
    return s;
  }

  void show(SidebarLayout layout) {
    sidebars.isSidebarShown.send(layout);
    loop.advance(1s);
  }

  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  shell::SidebarsManager sidebars;
  runtime::CurrentValueSubject<bool> characterShown{false}, gridShown{false}, fullscreen{false};
  runtime::CurrentValueSubject<std::optional<std::string>> selectedID{std::nullopt};
  std::optional<AvatarCharacter> selected, loading, last;
  std::optional<std::vector<AvatarCharacter>> configured =
      std::vector<AvatarCharacter>{character("mirel", "Mirel"), character("domric", "Domric")};
  bool fitting = false, failStarts = false, lastWasChat = false, seen = false, gate = false;
  std::vector<std::string> log;
  runtime::Cancellable gridSink;
};

TEST_F(CompanionsContainerTest, ThePageShowsTheGridOrRestoresTheLastCompanion) {
  static const struct {
    const char* name;
    std::optional<std::string> lastName;
    bool chat, fails;
    std::vector<std::string> expected;
  } cases[] = {
      {"no last companion", std::nullopt, false, false, {"grid on", "haptic", "close voice", "unload"}},
      {"last companion called again", "Domric", false, false, {"grid off", "call domric companionsTab"}},
      {"last chat reopened", "Domric", true, false, {"grid off", "chat domric sidebar"}},
      {"failed call brings the grid back", "Domric", false, true, {"grid off", "call domric companionsTab", "grid on", "haptic", "close voice", "unload"}},
      {"failed chat does not", "Domric", true, true, {"grid off", "chat domric sidebar"}},
      {"unknown last companion", "Nobody", false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    last = c.lastName ? std::optional(character("x", *c.lastName)) : std::nullopt;
    lastWasChat = c.chat;
    failStarts = c.fails;
    sidebars.isSidebarShown.send(SidebarLayout::none);
    gridShown.send(false);  // each page starts where the last case's grid left it otherwise
    CompanionsContainerModel page(services());
    page.appear();
    loop.runUntilIdle();
    log.clear();
    show(SidebarLayout::companions);
    std::erase(log, "resign");
    EXPECT_EQ(log, c.expected);
    EXPECT_TRUE(page.isActive());
  }
}

TEST_F(CompanionsContainerTest, ACompanionAlreadyBeingOpenedIsNotCalledTwice) {
  last = character("x", "Mirel");
  loading = character("mirel", "Mirel");
  CompanionsContainerModel page(services());
  page.appear();
  log.clear();
  show(SidebarLayout::companions);
  EXPECT_EQ(std::count(log.begin(), log.end(), "call mirel companionsTab"), 0);
}

TEST_F(CompanionsContainerTest, LeavingThePageTearsDownAndTheGridForgetsTheLastCompanion) {
  last = character("x", "Mirel");
  selected = character("mirel", "Mirel");
  CompanionsContainerModel page(services());
  page.appear();
  show(SidebarLayout::companions);
  ASSERT_TRUE(page.isInitialized());
  ASSERT_TRUE(page.isCharacterInitialized());
  log.clear();
  show(SidebarLayout::none);
  EXPECT_EQ(log, (std::vector<std::string>{"haptic", "close voice", "unload", "exit", "grid off"}));
  EXPECT_FALSE(page.isActive());
  EXPECT_FALSE(page.isInitialized());

  // Back on the page, showing the grid forgets the last companion and tears down.
  show(SidebarLayout::companions);
  log.clear();
  gridShown.send(true);
  loop.runUntilIdle();
  EXPECT_FALSE(last);
  EXPECT_EQ(log, (std::vector<std::string>{"grid on", "haptic", "close voice", "unload", "exit"}));
  log.clear();
  gridShown.send(true);
  loop.runUntilIdle();
  EXPECT_EQ(log, std::vector<std::string>{"grid on"}) << "the same value again changes nothing";

  // With an override detent pending, leaving changes nothing.
  sidebars.overrideMainDetentID = appui::HorizontalPagerDetentID::mainChat;
  log.clear();
  show(SidebarLayout::left);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(page.isActive());
}

// A tile's call closes the grid before its start marks the companion being
// opened: the page takes the closed grid on the loop's next turn, when the
// start is under way, and restores no last chat over the call.
TEST_F(CompanionsContainerTest, ACallFromTheGridIsNotReplacedByTheLastChat) {
  last = character("mirel", "Mirel");
  lastWasChat = true;
  CompanionsContainerModel page(services());
  page.appear();
  show(SidebarLayout::companions);
  gridShown.send(true);
  loop.runUntilIdle();
  log.clear();

  // What the tile's call does: the grid closes, then the start begins.
  last = character("mirel", "Mirel");
  gridShown.send(false);
  loading = character("mirel", "Mirel");
  loop.advance(1s);
  EXPECT_EQ(std::count(log.begin(), log.end(), "chat mirel sidebar"), 0) << "the last chat came back over the call";
  EXPECT_EQ(std::count(log.begin(), log.end(), "call mirel companionsTab"), 0) << "the call being opened was started again";
}

TEST_F(CompanionsContainerTest, TheFirstSessionCallsMirelOnceAndSkipsTheGrid) {
  gate = true;
  CompanionsContainerModel page(services());
  page.appear();
  loop.advance(200ms);
  EXPECT_EQ(std::count(log.begin(), log.end(), "call mirel avatarPresets"), 0) << "not before 0.3 s";
  show(SidebarLayout::companions);
  show(SidebarLayout::none);
  show(SidebarLayout::companions);
  EXPECT_EQ(std::count(log.begin(), log.end(), "call mirel avatarPresets"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "grid on"), 0);
  for (const auto& line : log) EXPECT_NE(line.rfind("call", 0) == 0 && line != "call mirel avatarPresets", true) << line;

  page.engineViewReadyChanged(true);
  EXPECT_TRUE(seen) << "the character shown once ends the first-session rule";
}

TEST_F(CompanionsContainerTest, TheCharacterTogglesFullScreenOnlyOutsideFittingMode) {
  CompanionsContainerModel page(services());
  std::vector<bool> paging;
  auto sub = sidebars.disableHorizontalPaging.sink([&](bool v) { paging.push_back(v); });
  page.toggleFullscreen();
  EXPECT_TRUE(fullscreen.value());
  page.toggleFullscreen();
  EXPECT_FALSE(fullscreen.value());
  fitting = true;
  page.toggleFullscreen();
  EXPECT_FALSE(fullscreen.value());
  EXPECT_EQ(paging, (std::vector<bool>{false, true, false}));
}

TEST_F(CompanionsContainerTest, LayersShowByGridDownloadCallAndKeyboard) {
  CompanionsContainerLayers layers;
  layers.grid = [] { return ui::nodes::EmptyNode(); };
  layers.character = [] { return ui::nodes::EmptyNode(); };
  layers.isUnityViewReady = true;
  CompanionsContainerModel page(services());
  page.appear();
  static const struct {
    bool grid, downloading, call, keyboard;
    bool companionLayer, gridShown, overlay, character, conversation, catcher;
  } cases[] = {
      // grid  load   call   keys    layer  grid   overlay char   conv   catcher
      {true, false, false, false, false, true, false, false, true, false},
      {true, true, false, false, false, true, false, false, true, false},  // the grid wins over the overlay
      {false, true, false, false, false, false, true, false, true, false},
      {false, false, false, false, true, false, false, false, true, false},
      {false, false, true, true, true, false, false, true, false, true},
  };
  selected = character("mirel", "Mirel");
  for (const auto& c : cases) {
    gridShown.send(c.grid);
    loop.runUntilIdle();
    characterShown.send(c.call);
    page.syncSelectedCompanion();
    layers.isLoadingAssetBundles = c.downloading;
    layers.isKeyboardPresented = c.keyboard;
    const auto v = companionsContainerVisibility(page, layers);
    EXPECT_EQ(v.companionLayerShown, c.companionLayer);
    EXPECT_EQ(v.gridShown, c.gridShown);
    EXPECT_EQ(v.overlayShown, c.overlay);
    EXPECT_EQ(v.characterShown, c.character);
    EXPECT_EQ(v.conversationShown, c.conversation);
    EXPECT_EQ(v.keyboardCatcher, c.catcher);
  }
  // Without a companion view model there is neither grid nor overlay.
  layers.grid = nullptr;
  layers.isLoadingAssetBundles = true;
  gridShown.send(false);
  EXPECT_FALSE(companionsContainerVisibility(page, layers).overlayShown);
}

}  // namespace
}  // namespace zorb::companions
