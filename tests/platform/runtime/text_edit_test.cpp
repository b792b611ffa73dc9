/*
 * Checks edits made of a byte offset, a count of removed bytes and the inserted text. One table
 * derives the edit between two texts and applies it to get the second from the first; another
 * tests which edits fit a text without cutting a UTF-8 character. The last test asks whether an
 * edit changes anything.
 */
#include "platform/runtime/text_edit.h"

#include <gtest/gtest.h>

#include <string>

namespace zorb::runtime {
namespace {

// The common start is taken before the common end. From "Hello!" to "Help!" the start "Hel" and
// the end "!" stay, so two bytes at offset 3 give way to "p". From "aaa" to "aaaa" the start takes
// all three letters, which puts the insertion at 3.
TEST(TextEditTest, BetweenKeepsTheCommonStartAndEndAndTurnsOneTextIntoTheOther) {
  static const struct {
    const char* name;
    std::string from, to;
    TextEdit edit;
  } cases[] = {
      {"equal texts", "same", "same", {4, 0, ""}},
      {"both empty", "", "", {0, 0, ""}},
      {"typed at the end", "Hello", "Hello!", {5, 0, "!"}},
      {"deleted at the end", "Hello!", "Hello", {5, 1, ""}},
      {"typed in the middle", "Helo", "Hello", {3, 0, "l"}},
      {"a repeated letter is added after its run", "aaa", "aaaa", {3, 0, "a"}},
      {"replaced in the middle", "Hello!", "Help!", {3, 2, "p"}},
      {"from nothing", "", "狐", {0, 0, "狐"}},
      {"to nothing", "狐a", "", {0, 4, ""}},
      {"nothing in common", "abc", "xyz", {0, 3, "xyz"}},
      // These pairs share leading or trailing bytes of one character: the
      // range widens to the whole character.
      {"characters differing in their last byte", "\u00e9", "\u00e8", {0, 2, "\u00e8"}},
      {"after a kept letter", "a\u72d0", "a\u72d1", {1, 3, "\u72d1"}},
      {"characters sharing their last byte", "\u00e9", "\u0169", {0, 2, "\u0169"}},
      {"a kept character at the end", "x\u00e9", "y\u00e9", {0, 1, "y"}},
  };
  for (const auto& c : cases) {
    const TextEdit edit = TextEdit::between(c.from, c.to);
    EXPECT_EQ(edit, c.edit) << c.name;
    // Stops the test here on failure, since applying an edit needs one that fits.
    ASSERT_TRUE(edit.fits(c.from)) << c.name;
    std::string text = c.from;
    edit.applyTo(text);
    EXPECT_EQ(text, c.to) << c.name;
    EXPECT_EQ(edit.changes(c.from), c.from != c.to) << c.name;
  }
}

TEST(TextEditTest, AnEditFitsOnlyWholeCharactersInsideTheText) {
  // Edits may begin and end at offsets 0, 1, 4 and 5. In the case too long to add up, 1 plus the
  // largest size_t wraps to 0, so a plain comparison of the sum with the size would let it pass.
  const std::string text = "a\u72d0b";  // 'a', three bytes, 'b'
  static const struct {
    const char* name;
    TextEdit edit;
    bool fits;
  } cases[] = {
      {"at the start", {0, 0, "x"}, true},
      {"at the end", {5, 0, "x"}, true},
      {"the whole text", {0, 5, ""}, true},
      {"the character", {1, 3, "y"}, true},
      {"past the end", {6, 0, "x"}, false},
      {"a range running past the end", {4, 2, ""}, false},
      {"a range too long to add up", {1, static_cast<std::size_t>(-1), ""}, false},
      {"starting inside the character", {2, 2, ""}, false},
      {"ending inside the character", {1, 2, ""}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.edit.fits(text), c.fits) << c.name;
}

TEST(TextEditTest, ReplacingARangeWithItselfChangesNothing) {
  // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
  EXPECT_FALSE((TextEdit{1, 1, "b"}).changes("abc"));
  EXPECT_FALSE((TextEdit{3, 0, ""}).changes("abc"));
  EXPECT_TRUE((TextEdit{1, 1, "B"}).changes("abc"));
  EXPECT_TRUE((TextEdit{1, 1, "bb"}).changes("abc"));
}

}  // namespace
}  // namespace zorb::runtime
