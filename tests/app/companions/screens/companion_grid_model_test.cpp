// The companion grid's starts on virtual time, over recording services,
// for what the main view model cannot show: the pager hand-off's order from
// another page, the age step of a cancelled 18+ start, no age step for
// everyone's companions, an offline tile, the menu's gate table and the
// drawn tile's "Text Chat". The grid over the real main view model and the
// development backend is tested with the app program's companion calls.
#include "app/companions/screens/companion_grid_model.h"

#include <gtest/gtest.h>

#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/context_menu.h"

namespace zorb::companions {
namespace {

using namespace std::chrono_literals;
using appui::SidebarLayout;

// The start fails with the starter's own error, its text intact.
runtime::Task<void> expectFailure(runtime::Task<Result<void>> start, bool& done) {
  auto r = co_await std::move(start);
  EXPECT_FALSE(r);
  if (!r) {
    EXPECT_EQ(r.error().message(), "the companion's text chat could not be opened");
  }
  done = true;
}

class CompanionGridModelTest : public ::testing::Test {
 protected:
  CompanionGridModelTest() {
    mirel.id = "mirel";
    mirel.name = "Mirel";
    tolbek.id = "bad_tolbek";
    tolbek.name = "Tolbek";
    tolbek.nsfw = true;
    triggers = sidebars.triggerDetentShown.sink([this](SidebarLayout l) { sent.push_back("animated " + name(l)); });
    quiet = sidebars.triggerDetentShownWithoutAnimation.sink([this](SidebarLayout l) { sent.push_back("still " + name(l)); });
    grid = gridShown.sink([this](bool v) { sent.push_back(v ? "grid on" : "grid off"); });
  }

  static std::string name(SidebarLayout l) { return std::string(shell::layoutName(l)); }

  CompanionGridServices services() {
    CompanionGridServices s;
    s.loop = &loop;
    s.startCompanionCallByID = [this](std::string id) -> runtime::Task<Result<void>> {
      calls.push_back("call " + id);
      co_await runtime::sleep(startTime);
      if (failStarts) co_return Error("companion", "ageVerificationFailed");
      co_return Result<void>();
    };
    s.startCompanionChatByID = [this](std::string id) -> runtime::Task<Result<void>> {
      calls.push_back("chat " + id);
      co_await runtime::sleep(startTime);
      if (failStarts) co_return Error("companion", "the companion's text chat could not be opened");
      co_return Result<void>();
    };
    s.verifyAgeForCompanion = [this]() -> runtime::Task<void> {
      calls.push_back("age");
      co_return;
    };
    s.removeFriendConversation = [this](const std::string& id) { calls.push_back("erase " + id); };
    s.isCharactersGridPresented = &gridShown;
    s.sidebars = &sidebars;
    s.pager = &pager;
    s.setLastCompanion = [this](const AvatarCharacter& c) { last = c.id; };
    s.hasFriendConversation = [this](const std::string& id) { return id == stored; };
    s.textCompanionsEnabled = [this] { return gate; };
    return s;
  }

  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  shell::SidebarsManager sidebars;
  appui::HorizontalPagerManager pager;
  runtime::CurrentValueSubject<bool> gridShown{true};
  AvatarCharacter mirel, tolbek;
  std::chrono::milliseconds startTime = 100ms;
  bool failStarts = false, gate = true;
  std::string stored, last;
  std::vector<std::string> calls, sent;
  runtime::Cancellable triggers, quiet, grid;
};

TEST_F(CompanionGridModelTest, ASuccessfulCallClosesTheGridAndMovesThePager) {
  CompanionsGridModel model(services());
  sent.clear();
  model.startTask(mirel, CompanionsGridModel::Start::call);
  loop.advance(1s);
  EXPECT_EQ(last, "mirel");
  EXPECT_EQ(calls, std::vector<std::string>{"call mirel"});
  EXPECT_EQ(sent, (std::vector<std::string>{"grid off", "still companions", "grid off", "still left", "animated none"}));
  EXPECT_TRUE(pager.triggeringSidebarProgrammatically);
  EXPECT_EQ(sidebars.overrideMainDetentID, appui::HorizontalPagerDetentID::companions);
}

TEST_F(CompanionGridModelTest, ASecondStartOrTheGridShownAgainCancelsTheFirstButNotItsAgeStep) {
  for (bool byGrid : {false, true}) {
    SCOPED_TRACE(byGrid ? "grid shown again" : "second tile");
    calls.clear();
    CompanionsGridModel model(services());
    model.startTask(tolbek, CompanionsGridModel::Start::call);
    loop.advance(50ms);
    sent.clear();
    if (byGrid) {
      gridShown.send(true);
    } else {
      startTime = 10s;  // the second start is still running at the end
      model.startTask(mirel, CompanionsGridModel::Start::chat);
    }
    loop.advance(1s);
    // The first start's pager hand-off is skipped; its 18+ age step still runs.
    for (const auto& s : sent) EXPECT_EQ(s.rfind("still", 0), std::string::npos) << s;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "age"), calls.end());
    startTime = 100ms;
    loop.advance(20s);
  }
}

TEST_F(CompanionGridModelTest, FailedStartsShowNothingAndAnAdultOneStillAsksTheAge) {
  failStarts = true;
  CompanionsGridModel model(services());
  sent.clear();
  model.startTask(tolbek, CompanionsGridModel::Start::call);
  loop.advance(1s);
  EXPECT_EQ(calls, (std::vector<std::string>{"call bad_tolbek", "age"}));
  EXPECT_EQ(sent, std::vector<std::string>{"grid off"}) << "only the voice path's own close";

  calls.clear();
  model.startTask(mirel, CompanionsGridModel::Start::call);
  loop.advance(1s);
  EXPECT_EQ(calls, std::vector<std::string>{"call mirel"}) << "no age step for everyone's companions";

  bool done = false;
  auto chat = runtime::spawn(loop, expectFailure(model.startTextChat(mirel), done));
  loop.advance(1s);
  EXPECT_TRUE(done);

  // Offline: the companion is remembered, nothing starts.
  calls.clear();
  model.startTask(tolbek, CompanionsGridModel::Start::call, false);
  loop.advance(1s);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(last, "bad_tolbek");
}

TEST_F(CompanionGridModelTest, TheMenuOffersTextChatOnlyWithGateAndConversationAndEraseRemoves) {
  using Item = CompanionsGridModel::MenuItem;
  const Item text{"Text Chat", "zorb-chat", false}, erase{"Erase Conversation", "trash", true};
  static const struct {
    bool gate;
    const char* stored;
    bool withText;
  } cases[] = {{true, "mirel", true}, {false, "mirel", false}, {true, "", false}, {true, "bad_tolbek", false}};
  for (const auto& c : cases) {
    gate = c.gate;
    stored = c.stored;
    CompanionsGridModel model(services());
    const auto items = model.contextMenu(mirel);
    const std::vector<Item> expected = c.withText ? std::vector<Item>{text, erase} : std::vector<Item>{erase};
    EXPECT_EQ(items, expected) << c.gate << c.stored;
  }
  CompanionsGridModel model(services());
  model.erase("mirel");
  EXPECT_EQ(calls, std::vector<std::string>{"erase mirel"});
}

// The drawn tile's long press: the menu is built afresh each time and its
// "Text Chat" starts the chat. (Its erase alert runs over the real main
// view model with the app's companion calls.)
TEST_F(CompanionGridModelTest, TheTilesMenuStartsAChat) {
  CompanionsGridModel model(services());
  ui::TestApp app({.loop = &loop});
  CompanionTileValues values{"mirel", "mirel", "Mirel", std::nullopt, false, 179};
  app.setRoot(CompanionChatTile(values, model.tileActions(mirel)));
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
  EXPECT_FALSE(system.chooseMenuAction("Text Chat")) << "no stored conversation";
  system.dismissMenu();
  stored = "mirel";
  ASSERT_TRUE(openMenu());
  ASSERT_TRUE(system.chooseMenuAction("Text Chat"));
  app.advance(0.5);
  EXPECT_EQ(calls, std::vector<std::string>{"chat mirel"});
}

}  // namespace
}  // namespace zorb::companions
