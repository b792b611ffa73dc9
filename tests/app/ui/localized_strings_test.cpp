#include "app/ui/localized_strings.h"

#include <gtest/gtest.h>

namespace zorb::appui {
namespace {

TEST(LocalizedStringsTest, KeysOfTheAppsTableGiveTheirTextAndOtherKeysShowAsThemselves) {
  EXPECT_EQ(localized("companion.mirel.about"), "Warm, curious and always up for a chat");
  EXPECT_EQ(localized("Take photo"), "Take photo");
  EXPECT_EQ(localized(""), "");
}

TEST(LocalizedStringsTest, TheFormatsEntriesCommentsAndEscapesRead) {
  auto table = parseStringsTable(
      "/* a comment\n   over two lines */\n"
      "\"a\" = \"one\";\n"
      "// a line comment\n"
      "\"say \\\"hi\\\"\"=\"two\\nlines\\t\\\\\";  \n");
  ASSERT_TRUE(table.ok()) << table.error().describe();
  EXPECT_EQ(table->size(), 2u);
  EXPECT_EQ(table->at("a"), "one");
  EXPECT_EQ(table->at("say \"hi\""), "two\nlines\t\\");
}

TEST(LocalizedStringsTest, AMalformedTableIsAnErrorNamingItsLine) {
  static const struct {
    const char* text;
    const char* line;
  } kCases[] = {
      {"\"a\" = \"one\"\n", "line 1"},                  // no ;
      {"\n\n\"a\" \"one\";", "line 3"},                  // no =
      {"\"a\" = \"one;\n\"b\" = \"two\";", "line 1"},    // a text not closed on its line
      {"\"a\" = \"one\";\n/* open", "line 2"},           // a comment not closed
      {"\"a\" = \"o\\x\";", "line 1"},                   // an unknown escape
      {"\"a\" = \"one\";\n\"a\" = \"two\";", "line 2"},  // a key twice
      {"a = \"one\";", "line 1"},                        // a key not quoted
  };
  for (const auto& c : kCases) {
    auto table = parseStringsTable(c.text);
    ASSERT_FALSE(table.ok()) << c.text;
    EXPECT_NE(table.error().message().find(c.line), std::string::npos) << c.text << ": " << table.error().message();
  }
}

}  // namespace
}  // namespace zorb::appui
