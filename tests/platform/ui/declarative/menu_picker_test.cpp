// The menu-style picker: the button shows the selection, a tap lists the
// rows with the selected one checked, a choice writes the binding and closes
// the list, a disabled picker opens nothing, and a selection outside the
// rows shows no title.
#include "platform/ui/declarative/menu_picker.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/test_app.h"

namespace zorb::ui::nodes {
namespace {

struct Picker {
  TestApp app;
  int selected = 1;
  explicit Picker(bool enabled = true, int initial = 1) : selected(initial) {
    app.setRoot(VStack({Spacer(), MenuPicker("Speed", Binding<int>([this] { return selected; }, [this](int i) { selected = i; }),
                                             {"1x", "1.5x", "2x"}, {.enabled = enabled, .identifier = "speed"}),
                        Spacer()}));
    app.advance(0.1);
  }
  bool tap(const std::string& id) {
    const View* v = app.find(byId(id));
    if (!v) return false;
    app.tap(*v);
    app.advance(0.5);
    return true;
  }
  bool listed() { return app.find(byId("speed:2x")) != nullptr; }
  bool checked(const std::string& row) {
    const View* v = app.find(byId("speed:" + row));
    return v && app.find(byId("menuPickerCheck"), v) != nullptr;
  }
};

TEST(MenuPickerTest, ATapListsTheRowsAndAChoiceWritesTheBindingAndCloses) {
  Picker p;
  EXPECT_NE(p.app.find(byText("1.5x")), nullptr);
  EXPECT_FALSE(p.listed());
  ASSERT_TRUE(p.tap("speed"));
  ASSERT_TRUE(p.listed());
  EXPECT_TRUE(p.checked("1.5x"));
  EXPECT_FALSE(p.checked("2x"));
  ASSERT_TRUE(p.tap("speed:2x"));
  EXPECT_EQ(p.selected, 2);
  EXPECT_FALSE(p.listed());
  EXPECT_NE(p.app.find(byText("2x")), nullptr);
}

TEST(MenuPickerTest, ADisabledPickerOpensNothingAndAnOutOfRangeSelectionShowsNoTitle) {
  Picker disabled(false);
  disabled.tap("speed");
  EXPECT_FALSE(disabled.listed());

  Picker outOfRange(true, 7);
  for (const char* row : {"1x", "1.5x", "2x"}) EXPECT_EQ(outOfRange.app.find(byText(row)), nullptr) << row;
}

}  // namespace
}  // namespace zorb::ui::nodes
