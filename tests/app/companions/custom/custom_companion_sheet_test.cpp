// The custom companion editor and the row's two tiles, on a headless screen.
#include "app/companions/custom/custom_companion_sheet.h"

#include <gtest/gtest.h>

#include "app/companions/custom/custom_companion_tiles.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::companions {
namespace {

using namespace ui::nodes;

TEST(CustomCompanionSheetTest, SaveConditionTrimsSpacesAndTabsButNotLineBreaks) {
  // The instructions must keep something after trimming in each case, while the name counts only
  // when the switch is on. An empty name therefore saves with the switch off, and a lone em space
  // does not with it on.
  static const struct {
    const char* title;
    const char* prompt;
    bool replace;
    bool canSave;
  } cases[] = {
      {"", "pirate", false, true},           // the name is not looked at without the switch
      {"   ", "pirate", true, false},        // a name of spaces with the switch on
      {"Captain", "pirate", true, true},
      {"Captain", "\n\n", true, true},       // line breaks are not trimmed
      {"Captain", " \t ", true, false},      // spaces and tabs are
      {"Captain", "\xC2\xA0\xE3\x80\x80", false, false},  // no-break and ideographic spaces too
      {"\xE2\x80\x83", "x", true, false},    // an em space alone is no name
      {"Captain", "", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(customCompanionCanSave(c.title, c.prompt, c.replace), c.canSave)
        << "'" << c.title << "' '" << c.prompt << "' " << c.replace;
  }
  // Trimming works inward from both ends and stops at the first other character. At the end it
  // takes the space and the tab but halts at the line break, so the space in front of that break
  // survives.
  EXPECT_EQ(trimSpacesAndTabs(" \t a b \n\t "), "a b \n");
  // The subject is the word the sheet's texts use for the companion: with the switch on it speaks
  // as me, otherwise the original name is used.
  EXPECT_EQ(customCompanionSubject("Mirel", true), "me");
  EXPECT_EQ(customCompanionSubject("Mirel", false), "Mirel");
}

// A host holding the four edited values, with the calls the sheet makes.
struct Host {
  // These fields are the only copy of the edited values. The bindings refer to them directly, so
  // the host must stay alive and in place while a sheet uses them.
  std::string title = "Captain", prompt = "Be a pirate";
  std::vector<std::string> greetings = {"Ahoy", "Arr", "Yo-ho"};
  bool replace = false;
  std::vector<std::string> calls;
  std::vector<std::string> savedGreetings;
  // A binding to `field`; with `changed`, each write also re-evaluates the screen.
  template <class T>
  static ui::Binding<T> bind(T& field, std::function<void()> changed) {
    // The getter returns a copy and the setter writes before it calls changed, so a screen
    // evaluated again by that call already reads the new value.
    return {[&field] { return field; }, [&field, changed](T v) {
              field = std::move(v);
              if (changed) changed();
            }};
  }

  CustomCompanionSheetValues values(bool withDelete, std::function<void()> changed = nullptr) {
    CustomCompanionSheetValues v;
    v.originalCompanionName = "Mirel";
    v.title = bind(title, changed);
    v.prompt = bind(prompt, changed);
    v.greetings = bind(greetings, changed);
    v.shouldReplaceSystemPrompt = bind(replace, changed);
    // Greetings go to a list of their own, which lets a test compare them exactly, empty ones
    // included.
    v.onSave = [this](const std::string& n, const std::string& p, const std::vector<std::string>& g, bool r) {
      calls.push_back("save " + n + "|" + p + "|" + std::to_string(r));
      savedGreetings = g;
    };
    // Reads the fields at the moment of the call, so the recorded line shows whether they had been
    // cleared by then. Without the flag the action stays unset, and the sheet then has no delete
    // row.
    if (withDelete) v.onDelete = [this] { calls.push_back("delete " + title + "|" + prompt); };
    v.onDismiss = [this] { calls.push_back("dismiss"); };
    return v;
  }
};

TEST(CustomCompanionSheetTest, CancelSaveAndDeleteReportInOrderAndClearOnlyNameAndInstructions) {
  {
    Host host;
    // Turned on beforehand so that a Cancel which also reset the switch would be noticed.
    host.replace = true;
    cancelCustomCompanionSheet(host.values(false));
    EXPECT_EQ(host.calls, std::vector<std::string>{"dismiss"});
    EXPECT_EQ(host.title, "");
    EXPECT_EQ(host.prompt, "");
    EXPECT_EQ(host.greetings.size(), 3u);
    EXPECT_TRUE(host.replace);
  }
  {
    Host host;
    saveCustomCompanionSheet(host.values(false));
    // The trailing 0 is the switch, written as a number. The save is reported before the
    // dismissal, so the owner has the values when the sheet goes away.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"save Captain|Be a pirate|0", "dismiss"}));
    EXPECT_EQ(host.title, "Captain") << "Save clears nothing";
  }
  {
    Host host;
    deleteCustomCompanionSheet(host.values(true));
    // Nothing follows delete on either side of the bar because name and instructions were already
    // empty when the action ran. The order is clear, delete, dismiss.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"delete |", "dismiss"})) << "cleared before the delete action";
  }
}

TEST(CustomCompanionSheetTest, GreetingRowsAddRemoveAndTheDeleteRowFollowsItsAction) {
  for (bool withDelete : {false, true}) {
    ui::TestApp app;
    Host host;
    app.setRoot(Component([&host, withDelete](ui::BuildContext& ctx) {
      // The host's fields are plain members that the screen does not observe. Raising this counter
      // on each write makes the component build again; without it the greeting rows would not
      // follow the list.
      auto revision = ctx.state<int>(0);
      return CustomCompanionSheet(host.values(withDelete, [revision] { revision.set(revision.get() + 1); }));
    }));
    app.layout();
    EXPECT_EQ(app.find(ui::byId("deleteButton")) != nullptr, withDelete);
    ASSERT_TRUE(app.find(ui::byText("Who do you want Mirel to be?")));
    EXPECT_FALSE(app.find(ui::byId("instructionsPlaceholder"))) << "instructions are not empty";

    // Removing the first of three leaves the second and third in order.
    app.tap(*app.find(ui::byId("removeGreeting-0")));
    app.advance(0.1);
    EXPECT_EQ(host.greetings, (std::vector<std::string>{"Arr", "Yo-ho"}));
    // Time is advanced between the taps so that the screen is rebuilt and the next lookup finds
    // the current button.
    app.tap(*app.find(ui::byId("addGreeting")));
    app.advance(0.1);
    app.tap(*app.find(ui::byId("addGreeting")));
    app.advance(0.1);
    EXPECT_EQ(host.greetings, (std::vector<std::string>{"Arr", "Yo-ho", "", ""}));
    // Two kept greetings and two new ones make four, so the last row has index 3.
    ASSERT_TRUE(app.find(ui::byId("greeting-3")));
    app.tap(*app.find(ui::byId("saveButton")));
    app.advance(0.1);
    EXPECT_EQ(host.savedGreetings, (std::vector<std::string>{"Arr", "Yo-ho", "", ""})) << "empty greetings go along";
  }
}

TEST(CustomCompanionSheetTest, SubjectAndPlaceholderFollowTheSwitchAndTheText) {
  ui::TestApp app;
  Host host;
  // The name stays Captain, so with the switch on it is the empty instructions alone that block
  // Save.
  host.prompt = "";
  host.replace = true;
  app.setRoot(CustomCompanionSheet(host.values(false)));
  app.layout();
  EXPECT_TRUE(app.find(ui::byText("Who do you want me to be?")));
  EXPECT_TRUE(app.find(ui::byText("Describe who you want me to be.")));
  // Save is disabled: tapping it reports nothing.
  app.tap(*app.find(ui::byId("saveButton")));
  app.advance(0.1);
  EXPECT_TRUE(host.calls.empty());
}

// The tiles present their editor; what they hand on and keep.
struct TileHost {
  // One list takes the calls of each callback, so their order relative to each other can be
  // checked. A save is noted with the number of greetings instead of their text.
  std::vector<std::string> calls;
  CustomCompanionTileCallbacks callbacks() {
    CustomCompanionTileCallbacks c;
    c.isPresentedChanged = [this](bool p) { calls.push_back(p ? "presented" : "closed"); };
    c.deleted = [this] { calls.push_back("deleted"); };
    c.save = [this](const std::string& n, const std::string& p, const std::vector<std::string>& g, bool r) {
      calls.push_back("save " + n + "|" + p + "|" + std::to_string(g.size()) + "|" + std::to_string(r));
    };
    return c;
  }
};

void typeInto(ui::TestApp& app, const std::string& id, const std::string& text) {
  ui::View* field = app.find(ui::byId(id));
  ASSERT_TRUE(field) << id;
  // The section id belongs to a container, so the input is searched for inside it: the multi-line
  // kind first, then the single-line one, then the element itself. type() names no target, which
  // is why the tap has to come before it.
  ui::View* input = app.find(ui::byType("TextView"), field);
  if (!input) input = app.find(ui::byType("TextField"), field);
  app.tap(input ? *input : *field);
  ASSERT_TRUE(app.type(text)) << id;
}

// The sheet rests at half the screen's height: a tall screen shows the whole editor.
ui::TestAppOptions tall() { return {.screen = {390, 2400}}; }

TEST(CustomCompanionTilesTest, TheCustomTileKeepsGreetingsAfterCancelAndStartsEmptyAfterSave) {
  ui::TestApp app(tall());
  TileHost host;
  // The tile is given callbacks and no bindings, so the values being edited live in the tile
  // itself. That is what makes their survival after Cancel and Save worth checking.
  app.setRoot(AddCustomCompanionView("Mirel", host.callbacks()));
  app.layout();
  app.tap(*app.find(ui::byId("customTile-add")));
  // Steps that open or close the editor get 0.6 seconds for the presentation to finish, against
  // 0.1 for a change inside it.
  app.advance(0.6);
  ASSERT_TRUE(app.find(ui::byId("addGreeting")));
  EXPECT_FALSE(app.find(ui::byId("deleteButton"))) << "a new companion has nothing to delete";
  app.tap(*app.find(ui::byId("addGreeting")));
  app.advance(0.1);
  app.tap(*app.find(ui::byId("addGreeting")));
  app.advance(0.1);
  typeInto(app, "nameSection", "Captain");
  app.tap(*app.find(ui::byId("cancelButton")));
  app.advance(0.6);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"presented", "closed"}));

  app.tap(*app.find(ui::byId("customTile-add")));
  app.advance(0.6);
  EXPECT_TRUE(app.find(ui::byId("greeting-1"))) << "the greetings survive a Cancel";
  // The search for the typed name is limited to this section, so the same text elsewhere on the
  // screen would not matter.
  ui::View* name = app.find(ui::byId("nameSection"));
  ASSERT_TRUE(name);
  EXPECT_FALSE(app.find(ui::byText("Captain"), name)) << "the name does not";
  typeInto(app, "instructionsEditor", "Talk like a pirate");
  app.tap(*app.find(ui::byId("saveButton")));
  app.advance(0.6);
  EXPECT_EQ(host.calls.back(), "closed");
  // The save is second to last because closing is reported after it. The name is empty, 2 counts
  // the greetings kept from the cancelled round, and 0 is the switch.
  EXPECT_EQ(host.calls[host.calls.size() - 2], "save |Talk like a pirate|2|0");

  app.tap(*app.find(ui::byId("customTile-add")));
  app.advance(0.6);
  EXPECT_FALSE(app.find(ui::byId("greeting-0"))) << "a Save resets the working values";
  EXPECT_TRUE(app.find(ui::byId("instructionsPlaceholder")));
}

TEST(CustomCompanionTilesTest, TheBadgeOpensTheRecordWithoutSelectingAndCancelDropsEdits) {
  ui::TestApp app(tall());
  TileHost host;
  // The fields are positional. A1 is the id that the tile and badge ids are built from, and the
  // final true is the switch that makes the title say me.
  CustomAvatarSystemPrompt record{1, "A1", "Captain", "Be a pirate", {"Ahoy"}, true};
  int taps = 0;
  app.setRoot(CustomCompanionView("Mirel", record, false, [&] { ++taps; }, host.callbacks()));
  app.layout();
  ui::View* badge = app.find(ui::byId("editBadge-A1"));
  ui::View* tile = app.find(ui::byId("customTile-A1"));
  ASSERT_TRUE(badge && tile);
  // The badge's centre lies 6 points in from the tile's bottom-trailing corner.
  const auto b = app.frameInWindow(*badge), t = app.frameInWindow(*tile);
  EXPECT_NEAR(b.midX(), t.maxX() - 6, 1);
  EXPECT_NEAR(b.midY(), t.maxY() - 6, 1);

  // The badge lies over the tile's corner, so it has to take the tap itself or the tile would be
  // selected as well.
  app.tap(*badge);
  app.advance(0.6);
  EXPECT_EQ(taps, 0) << "the badge does not select the tile";
  ASSERT_TRUE(app.find(ui::byId("deleteButton")));
  EXPECT_TRUE(app.find(ui::byText("Who do you want me to be?"))) << "the record's switch is on";
  // Changes the name in the editor only. Reopening after the Cancel has to show plain Captain
  // again, read from the record and not from the abandoned edit.
  typeInto(app, "nameSection", " Hook");
  app.tap(*app.find(ui::byId("cancelButton")));
  app.advance(0.6);
  app.tap(*app.find(ui::byId("editBadge-A1")));
  app.advance(0.6);
  EXPECT_TRUE(app.find(ui::byText("Captain"))) << "reopened from the record";
  app.tap(*app.find(ui::byId("deleteButton")));
  app.advance(0.6);
  // The deletion is reported before the closing, and the cancelled round in front of it leaves no
  // trace but presented and closed.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"presented", "closed", "presented", "deleted", "closed"}));
  // The tile is still on the screen because the root was built with a fixed record; taking a
  // deleted one away is up to the owner. With the editor closed, the tap reaches the tile and
  // selects it once.
  app.tap(*app.find(ui::byId("customTile-A1")));
  app.advance(0.6);
  EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace zorb::companions
