/*
 * Checks the add menu from its list of rows to the signals its rows send. The sections depend on
 * the kind of chat, a tap on the button is decided by the composer's attachments flag and then by
 * the gate, and a tap on a row goes out through the shared toolbar model and closes the menu.
 */
#include "app/input/add_menu.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/test_app.h"

namespace zorb::input {
namespace {

using models::CompositionAction;

// Keeps the grouping into sections but reduces each row to its action, so the tests do not depend
// on titles or icons.
std::vector<std::vector<CompositionAction>> actions(bool companion) {
  std::vector<std::vector<CompositionAction>> out;
  for (const auto& section : AddMenu::sections(companion)) {
    out.emplace_back();
    for (const auto& row : section) out.back().push_back(row.action);
  }
  return out;
}

TEST(AddMenuTest, CompanionChatsListOnlyTheAttachmentSources) {
  using A = CompositionAction;
  EXPECT_EQ(actions(false),
            (std::vector<std::vector<A>>{{A::camera, A::photos, A::files}, {A::makeImage, A::editImage}}));
  EXPECT_EQ(actions(true), (std::vector<std::vector<A>>{{A::camera, A::photos, A::files}}));
}

// The flag is looked at before the gate: with attachments off, either gate value does nothing. The
// toolbar is new in each case, so a supplementary view opened by one case cannot show up in
// another.
TEST(AddMenuTest, TapsFollowTheAttachmentsFlagAndTheMenuGate) {
  runtime::VirtualClock clock;
  auto composer = CompositionManager::create({.clock = clock, .assets = nullptr});
  static const struct {
    bool enabled;
    bool gate;
    AddMenu::TapOutcome outcome;
    bool supplementary;
  } cases[] = {{false, true, AddMenu::TapOutcome::nothing, false},
               {false, false, AddMenu::TapOutcome::nothing, false},
               {true, true, AddMenu::TapOutcome::openMenu, false},
               {true, false, AddMenu::TapOutcome::supplementary, true}};
  for (const auto& c : cases) {
    ToolbarViewModel toolbar(nullptr, nullptr);
    composer->isAttachmentsEnabled = c.enabled;
    EXPECT_EQ(AddMenu::tap(*composer, c.gate, toolbar), c.outcome);
    EXPECT_EQ(toolbar.isPresentingSupplementary(), c.supplementary);
  }
}

TEST(AddMenuTest, EachRowPublishesOneRequestOnItsOwnSignal) {
  auto toolbar = std::make_shared<ToolbarViewModel>(nullptr, nullptr);
  std::vector<std::string> fired;
  runtime::CancellableSet subs;
  // Signals of rows that are not tapped are listened to as well, so a tap that published on the
  // wrong one, or on two, would show up in fired.
  const std::pair<const char*, ToolbarViewModel::Signal*> signals[] = {
      {"camera", &toolbar->presentCamera}, {"photos", &toolbar->presentPhotosPicker},
      {"files", &toolbar->presentFiles},   {"makeImage", &toolbar->makeImage},
      {"editImage", &toolbar->editImage},  {"makeApp", &toolbar->makeApp}};
  for (const auto& [name, signal] : signals) {
    // Copied into the sink because the sink runs after this loop has ended.
    std::string n = name;
    signal->sink([&fired, n](std::monostate) { fired.push_back(n); }).store(subs);
  }
  int closes = 0;
  ui::TestApp app;
  // The close callback just counts and does not remove the menu, which is why a second row can be
  // tapped in the same menu.
  app.setRoot(AddMenu::content(false, toolbar, [&] { ++closes; }));
  app.advance(0.1);
  ASSERT_NE(app.find(ui::byId("menuDivider")), nullptr);
  for (const char* title : {"Photos", "Create image"}) {
    const ui::View* row = app.find(ui::byId(std::string("menuRow:") + title));
    ASSERT_NE(row, nullptr) << title;
    const auto f = app.frameInWindow(*row);
    app.tap({f.midX(), f.midY()});
    app.advance(0.2);
  }
  EXPECT_EQ(fired, (std::vector<std::string>{"photos", "makeImage"}));
  EXPECT_EQ(closes, 2);
}

}  // namespace
}  // namespace zorb::input
