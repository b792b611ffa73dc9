/*
 * Pins the conversions between file paths, MIME strings and FileMimeType values. Two tables feed
 * strings to the parsers and expect either a value or nullopt; a third goes the other way, from a
 * value to its MIME string, extension and platform identifier. A last test checks that the free
 * text subtype counts in equality and hashing.
 */
#include "app/models/file_mime_type.h"

#include <gtest/gtest.h>

namespace zorb::models {
namespace {

using Kind = FileMimeType::Kind;

// The query and fragment are cut before the extension is read, so app.tsx?x=1#y gives
// x-typescript. Dots in a directory name do not count, and a name with nothing after its dot gives
// nullopt.
TEST(FileMimeTypeTest, FromURLReadsTheLowerCasedLastExtension) {
  struct Case {
    const char* url;
    std::optional<FileMimeType> expected;
  } cases[] = {
      {"/tmp/REPORT.PDF", FileMimeType(Kind::pdf)},
      {"file:///home/u/notes.md", FileMimeType::text("markdown")},
      {"file:///a/b/app.tsx?x=1#y", FileMimeType::text("x-typescript")},
      {"photo.jpeg", FileMimeType(Kind::image_jpg)},
      {"data.csv", FileMimeType(Kind::csv)},
      {"sheet.xls", FileMimeType(Kind::spreadsheet)},
      {"archive.tar.gz", std::nullopt},
      {"/tmp/Makefile", std::nullopt},
      {"/home/u/.profile", std::nullopt},
      {"trailing.", std::nullopt},
      {"/dir.with.dot/file", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FileMimeType::fromURL(c.url), c.expected) << c.url;
}

// The text/ prefix accepts any remainder, even an empty one or one with a charset, and keeps it as
// the subtype. Note that text/csv becomes a text subtype here, while fromURL gives Kind::csv for
// data.csv.
TEST(FileMimeTypeTest, FromMimeTypeLowerCasesAndMatchesWholeTexts) {
  struct Case {
    const char* mime;
    std::optional<FileMimeType> expected;
  } cases[] = {
      {"image/JPEG", FileMimeType(Kind::image_jpg)},
      {"text/csv", FileMimeType::text("csv")},
      {"Text/Markdown", FileMimeType::text("markdown")},
      {"text/", FileMimeType::text("")},
      {"text/plain; charset=utf-8", FileMimeType::text("plain; charset=utf-8")},
      {"application/yaml", FileMimeType(Kind::yaml)},
      {"application/json; charset=utf-8", std::nullopt},
      {"image/gif", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FileMimeType::fromMimeType(c.mime), c.expected) << c.mime;
}

// The reported string need not be the parsed one: image/JPEG parses to image_jpg, which reports
// image/jpg. The subtype keeps its capital in text/Markdown, and that spelling gets the txt
// extension.
TEST(FileMimeTypeTest, ReportsMimeTypeExtensionAndIdentifier) {
  struct Case {
    FileMimeType type;
    const char* mime;
    const char* ext;
    const char* uti;
  } cases[] = {
      {FileMimeType(Kind::image_jpg), "image/jpg", "jpg", "public.jpeg"},
      {FileMimeType(Kind::csv), "application/csv", "csv", "public.comma-separated-values-text"},
      {FileMimeType(Kind::toml), "application/toml", "toml", "public.plain-text"},
      {FileMimeType(Kind::doc),
       "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx",
       "org.openxmlformats.wordprocessingml.document"},
      {FileMimeType::text("csv"), "text/csv", "txt", "public.plain-text"},
      {FileMimeType::text("x-typescript"), "text/x-typescript", "ts", "public.plain-text"},
      {FileMimeType::text("x-cpp"), "text/x-cpp", "cpp", "public.c-plus-plus-source"},
      {FileMimeType::text("Markdown"), "text/Markdown", "txt", "public.plain-text"},
      {FileMimeType::text("plain; charset=utf-8"), "text/plain; charset=utf-8", "txt",
       "public.plain-text"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.type.mimeType(), c.mime);
    EXPECT_EQ(c.type.fileExtension(), c.ext) << c.mime;
    EXPECT_EQ(c.type.uniformTypeIdentifier(), c.uti) << c.mime;
  }
}

TEST(FileMimeTypeTest, TextSubtypeTakesPartInEqualityAndHashing) {
  EXPECT_NE(FileMimeType::text("Markdown"), FileMimeType::text("markdown"));
  EXPECT_NE(hashOf(FileMimeType::text("plain")), hashOf(FileMimeType::text("md")));
  EXPECT_EQ(hashOf(FileMimeType::text("md")), hashOf(FileMimeType::text("md")));
}

}  // namespace
}  // namespace zorb::models
