#include "app/markdown/components/shared_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zorb::markdown {
namespace {

TEST(SharedTextTest, AnExtensionOfTheLongestTextIsWrittenInItsStorage) {
  const SharedText a("Hello");
  const SharedText b = a.extended("Hello, world");
  const SharedText c = b.extended(std::string("Hello, world") + std::string(200, '!'));
  EXPECT_EQ(a.view(), "Hello");
  EXPECT_EQ(b.view(), "Hello, world");
  EXPECT_EQ(c.view(), "Hello, world" + std::string(200, '!'));
  EXPECT_FALSE(a.sharesStorageWith(b)) << "a text made whole has no room to grow";
  EXPECT_TRUE(b.sharesStorageWith(c)) << "the copy made room for more";
  EXPECT_EQ(b.extended("Hello, world").view(), "Hello, world");
}

TEST(SharedTextTest, AnOlderTextExtendedAgainIsCopiedAndNothingIsOverwritten) {
  const SharedText base = SharedText("ab").extended("abc");
  const SharedText first = base.extended("abcdef");
  ASSERT_TRUE(first.sharesStorageWith(base));
  const SharedText second = base.extended("abcXYZ");
  EXPECT_FALSE(second.sharesStorageWith(base));
  EXPECT_EQ(base.view(), "abc");
  EXPECT_EQ(first.view(), "abcdef");
  EXPECT_EQ(second.view(), "abcXYZ");
  // The longest text of the storage still grows in place.
  EXPECT_TRUE(first.extended("abcdefg").sharesStorageWith(base));
}

TEST(SharedTextTest, PrefixOfIsTheTextsRelation) {
  const SharedText a = SharedText("o").extended("one");
  const SharedText b = a.extended("one two");
  static const struct {
    SharedText shorter, longer;
    bool prefix;
  } cases[] = {
      {a, b, true},                           // one storage: sizes tell
      {b, a, false},
      {a, a, true},
      {SharedText("one"), b, true},           // another storage: compared
      {SharedText("onx"), b, false},
      {SharedText(), b, true},
      {SharedText("one two three"), b, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.shorter.prefixOf(c.longer), c.prefix) << c.shorter.view() << " / " << c.longer.view();
  }
}

}  // namespace
}  // namespace zorb::markdown
