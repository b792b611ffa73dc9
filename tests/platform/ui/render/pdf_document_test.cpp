/*
 * Writes real and broken files into a per-process temporary folder, opens them as PDFs and checks
 * page sizes, drawn pixels and errors. The fixture owns the folder, and its write helper turns
 * bytes into a path the tests pass to open. Each generated page has a coloured top half, so
 * sampled pixels tell which page was drawn and how it was placed.
 */
#include "platform/ui/render/pdf_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/core/image_codec.h"
#include "tests/platform/ui/render/sample_pdf.h"

namespace zorb::ui {
namespace {

namespace fs = std::filesystem;

class PdfDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(::testing::TempDir()) / ("pdf-" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    fs::path file = folder / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a caller can open the returned path.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return file;
  }
  fs::path folder;
};

// Compares the four channels separately and accepts a difference of 8 but not 9, which leaves room
// for rounding in the drawing.
bool near(PixelBuffer::Pixel p, PixelBuffer::Pixel want) {
  for (int i = 0; i < 4; ++i) {
    if (std::abs(int(p[i]) - int(want[i])) > 8) return false;
  }
  return true;
}

TEST_F(PdfDocumentTest, ReadsItsPagesAndDrawsEachFittedOnWhite) {
  const fs::path file = write("two pages.pdf", fixtures::samplePdf({{{200, 300}, Color(1, 0, 0)},
                                                                   {{300, 200}, Color(0, 0, 1)}}));
  auto pdf = PdfDocument::open(file);
  ASSERT_TRUE(pdf) << pdf.error().describe();
  EXPECT_EQ(pdf->pageCount(), 2);
  EXPECT_EQ(pdf->pageSize(0), (Size{200, 300}));
  EXPECT_EQ(pdf->pageSize(1), (Size{300, 200}));
  EXPECT_EQ(pdf->pageSize(2), Size{});

  // A portrait page in a square box: full height, width by its proportions.
  auto first = pdf->renderPage(0, {160, 160}, 2);
  ASSERT_TRUE(first) << first.error().describe();
  // The box's height limits the page: 160 / 300 of 200 is 106.67, rounded to 107 points, and scale
  // 2 makes that 214 x 320 pixels, with the band in rows 0 to 159.
  EXPECT_EQ(first->size(), (Size{107, 160}));
  ASSERT_TRUE(first->hasPixels());
  const PixelBuffer& px = *first->pixels();
  ASSERT_EQ(px.width, 214);
  ASSERT_EQ(px.height, 320);
  EXPECT_TRUE(near(px.at(107, 40), {255, 0, 0, 255}));     // the band
  EXPECT_TRUE(near(px.at(107, 280), {255, 255, 255, 255}));  // the page's empty half is white, not clear
  EXPECT_TRUE(near(px.at(2, 2), {255, 0, 0, 255}));         // the page reaches the image's edges
  EXPECT_TRUE(near(px.at(211, 317), {255, 255, 255, 255}));

  auto second = pdf->renderPage(1, {160, 160});
  ASSERT_TRUE(second);
  EXPECT_EQ(second->size(), (Size{160, 107}));
  EXPECT_TRUE(near(second->pixels()->at(80, 20), {0, 0, 255, 255}));

  auto past = pdf->renderPage(2, {160, 160});
  ASSERT_FALSE(past);
  // Page indexes count from zero and the message counts from one, so index 2 is reported as page
  // 3.
  EXPECT_EQ(past.error().message(), "two pages.pdf: no page 3");
  EXPECT_FALSE(pdf->renderPage(0, {0, 160}));
}

TEST_F(PdfDocumentTest, UnreadableFilesFailToOpenNamingTheFile) {
  const std::string garbage = "%PDF-1.7\nthis is not a document\n%%EOF\n";
  auto png = encodePng(PixelBuffer(4, 4));
  ASSERT_TRUE(png);
  static const struct {
    const char* name;
    int kind;  // 0 missing, 1 empty, 2 damaged, 3 a picture
  } cases[] = {{"missing.pdf", 0}, {"empty.pdf", 1}, {"damaged.pdf", 2}, {"picture.pdf", 3}};
  for (const auto& c : cases) {
    fs::path file = folder / c.name;
    if (c.kind == 1) write(c.name, {});
    if (c.kind == 2) write(c.name, {garbage.begin(), garbage.end()});
    if (c.kind == 3) write(c.name, *png);
    auto pdf = PdfDocument::open(file);
    ASSERT_FALSE(pdf) << c.name;
    EXPECT_EQ(pdf.error().domain(), "pdf") << c.name;
    // Searching backwards from position 0 can match only at the beginning, so this is a test for a
    // prefix.
    EXPECT_EQ(pdf.error().message().rfind(std::string(c.name) + ": ", 0), 0u) << pdf.error().message();
  }
}

}  // namespace
}  // namespace zorb::ui
