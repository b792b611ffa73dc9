/*
 * Builds one value for each listed file type and compares fileTypeDisplayName's answer with the
 * text expected for it, from fixed kinds such as PDF to open text subtypes.
 */
#include "app/conversation/cells/attachments/file_type_display_name.h"

#include <gtest/gtest.h>

namespace zorb::conversation {
namespace {

using models::FileMimeType;
using K = FileMimeType::Kind;

TEST(FileTypeDisplayNameTest, NamesEveryType) {
  // The three picture kinds share one name, while text types differ by subtype: "x-python" loses
  // its "x-" and gains a capital, giving "Python".
  static const struct {
    FileMimeType type;
    const char* name;
  } cases[] = {
      {FileMimeType(K::image_png), "Image"}, {FileMimeType(K::image_jpg), "Image"},
      {FileMimeType(K::image_webp), "Image"}, {FileMimeType(K::csv), "CSV"},
      {FileMimeType(K::json), "JSON"},        {FileMimeType(K::yaml), "YAML"},
      {FileMimeType(K::xml), "XML"},          {FileMimeType(K::toml), "TOML"},
      {FileMimeType(K::pdf), "PDF"},          {FileMimeType(K::doc), "Doc"},
      {FileMimeType(K::spreadsheet), "Sheet"}, {FileMimeType::text("plain"), "Text"},
      {FileMimeType::text("markdown"), "Markdown"}, {FileMimeType::text("html"), "Html"},
      {FileMimeType::text("x-python"), "Python"}, {FileMimeType::text("x-shell-script"), "Shell-Script"},
  };
  // The streamed name tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(fileTypeDisplayName(c.type), c.name) << c.name;
}

}  // namespace
}  // namespace zorb::conversation
