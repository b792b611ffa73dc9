#include "platform/window/key_press.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include "platform/ui/views/key_command.h"
#include "platform/ui/views/text_field.h"
#include "platform/ui/views/timeline.h"

namespace zorb::window {
namespace {

namespace Mod = ui::KeyModifier;

TEST(KeyPress, DesktopKeysBecomeThePlatformsKeys) {
  static const struct {
    unsigned keyval;
    unsigned state;
    std::optional<KeyPress> expected;
  } cases[] = {
      {GDK_KEY_Return, 0, KeyPress{"\r", 0, EditKey::none, false}},
      {GDK_KEY_Return, GDK_SHIFT_MASK, KeyPress{"\r", Mod::shift, EditKey::none, false}},
      {GDK_KEY_KP_Enter, 0, KeyPress{"\r", 0, EditKey::none, false}},
      {GDK_KEY_BackSpace, 0, KeyPress{"\b", 0, EditKey::deleteBackward, false}},
      {GDK_KEY_Delete, 0, KeyPress{"UIKeyInputDelete", 0, EditKey::deleteForward, false}},
      {GDK_KEY_Left, GDK_SHIFT_MASK, KeyPress{"UIKeyInputLeftArrow", Mod::shift, EditKey::left, true}},
      {GDK_KEY_End, 0, KeyPress{"UIKeyInputEnd", 0, EditKey::lineEnd, false}},
      {GDK_KEY_Escape, 0, KeyPress{"UIKeyInputEscape", 0, EditKey::none, false}},
      // Control is the platform's Command key: its editing shortcuts.
      {GDK_KEY_a, GDK_CONTROL_MASK, KeyPress{"a", Mod::command, EditKey::selectAll, false}},
      {GDK_KEY_v, GDK_CONTROL_MASK, KeyPress{"v", Mod::command, EditKey::paste, false}},
      {GDK_KEY_V, GDK_CONTROL_MASK | GDK_SHIFT_MASK, KeyPress{"v", Mod::command | Mod::shift, EditKey::none, false}},
      {GDK_KEY_n, GDK_MOD1_MASK, KeyPress{"n", Mod::alternate, EditKey::none, false}},
      // Text not taken by the input method is typed as it is.
      {GDK_KEY_eacute, 0, KeyPress::typed("é")},
      {GDK_KEY_A, GDK_SHIFT_MASK, KeyPress::typed("A")},
      {GDK_KEY_Shift_L, GDK_SHIFT_MASK, std::nullopt},
      {GDK_KEY_F5, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(gdk_keyval_name(c.keyval));
    EXPECT_EQ(keyPressFor(c.keyval, c.state), c.expected);
  }
}

// A text field that sends on Return and breaks the line on Shift-Return,
// as the composer does.
class SendingField : public ui::TextField {
 public:
  std::vector<ui::KeyCommand> keyCommands() const override {
    return {{"\r", ui::KeyModifier::shift, [this] { const_cast<SendingField*>(this)->insertText("\n"); }},
            {"\r", 0, [this] { ++const_cast<SendingField*>(this)->sent; }}};
  }
  int sent = 0;
};

struct KeyDelivery : ::testing::Test {
  void SetUp() override {
    window = ui::Window::make({390, 844}, {}, clock);
    field = std::make_shared<SendingField>();
    window->addSubview(field);
    window->makeFirstResponder(field.get());
  }
  void press(unsigned keyval, unsigned state = 0) { deliverKey(*window, *keyPressFor(keyval, state)); }

  ui::ManualTimeline clock;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<SendingField> field;
};

TEST_F(KeyDelivery, EditingKeysChangeTheFirstRespondersTextByGraphemes) {
  deliverKey(*window, KeyPress::typed("ab👍🏽c"));
  press(GDK_KEY_Left);
  press(GDK_KEY_Left);  // before the thumbs-up and its skin tone, as one
  press(GDK_KEY_BackSpace);
  EXPECT_EQ(field->text(), "a👍🏽c");
  press(GDK_KEY_Delete);
  EXPECT_EQ(field->text(), "ac");
  press(GDK_KEY_Home);
  deliverKey(*window, KeyPress::typed("<"));
  press(GDK_KEY_End);
  deliverKey(*window, KeyPress::typed(">"));
  EXPECT_EQ(field->text(), "<ac>");
}

TEST_F(KeyDelivery, ShortcutsCopyCutAndPasteThroughTheWindowsPasteboard) {
  deliverKey(*window, KeyPress::typed("hello"));
  press(GDK_KEY_Left, GDK_SHIFT_MASK);
  press(GDK_KEY_Left, GDK_SHIFT_MASK);
  press(GDK_KEY_c, GDK_CONTROL_MASK);
  EXPECT_EQ(window->system().pasteboard.string(), "lo");
  press(GDK_KEY_a, GDK_CONTROL_MASK);
  press(GDK_KEY_x, GDK_CONTROL_MASK);
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(window->system().pasteboard.string(), "hello");
  press(GDK_KEY_v, GDK_CONTROL_MASK);
  press(GDK_KEY_v, GDK_CONTROL_MASK);
  EXPECT_EQ(field->text(), "hellohello");
}

TEST_F(KeyDelivery, ReturnGoesToTheRespondersKeyCommandsBeforeTheText) {
  deliverKey(*window, KeyPress::typed("hi"));
  press(GDK_KEY_Return, GDK_SHIFT_MASK);
  press(GDK_KEY_Return);
  EXPECT_EQ(field->text(), "hi\n");
  EXPECT_EQ(field->sent, 1);
  // Nothing takes keys without a first responder.
  window->makeFirstResponder(nullptr);
  EXPECT_FALSE(deliverKey(*window, KeyPress::typed("x")));
}

}  // namespace
}  // namespace zorb::window
