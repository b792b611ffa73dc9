/*
 * Asks a thumbnail generator for pictures of files written to a temporary folder and checks that
 * each request is answered exactly once, with an image or an error. The fixture's generate call
 * makes the request, runs the loop until it is idle and returns the collected answers, so the
 * tests can read them straight away.
 */
#include "platform/ui/render/thumbnail_generator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "tests/platform/ui/render/sample_pdf.h"

namespace zorb::ui {
namespace {

namespace fs = std::filesystem;

// Runs the generator on a main loop of virtual time and keeps every update.
class ThumbnailGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(::testing::TempDir()) / ("thumbs-" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    fs::path file = folder / name;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return file;
  }
  // The arguments of one callback; the tests expect just one of the two to be set.
  struct Update {
    std::optional<Image> thumbnail;
    std::optional<Error> error;
  };
  std::vector<Update> generate(const fs::path& file) {
    std::vector<Update> updates;
    generator.generateRepresentations({file, {160, 160}, 3}, [&](std::optional<Image> image, std::optional<Error> error) {
      updates.push_back({std::move(image), std::move(error)});
    });
    // The callback holds a reference to the local vector, so the loop has to run before this
    // returns; an extra answer would show up in the size checks.
    loop.runUntilIdle();
    return updates;
  }

  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  ThumbnailGenerator generator{loop};
  fs::path folder;
};

TEST_F(ThumbnailGeneratorTest, PdfThumbnailIsItsFirstPageFittedToTheRequest) {
  // Upper-case extensions count too; the landscape second page must not be the one drawn.
  auto updates = generate(write("REPORT.PDF", fixtures::samplePdf({{{210, 297}, Color(1, 0, 0)},
                                                                   {{297, 210}, Color(0, 0, 1)}})));
  ASSERT_EQ(updates.size(), 1u);
  ASSERT_TRUE(updates[0].thumbnail) << updates[0].error->describe();
  EXPECT_FALSE(updates[0].error);
  // 160 / 297 of 210 is 113.1, so 113 x 160 points; the second page would give 160 x 113.
  EXPECT_EQ(updates[0].thumbnail->size(), (Size{113, 160}));
  EXPECT_EQ(updates[0].thumbnail->scale(), 3);
  // At scale 3 the image is about 339 x 480 pixels, so this point is mid-width and within the
  // band's 240 rows.
  auto top = updates[0].thumbnail->pixels()->at(170, 60);
  EXPECT_GT(top[0], 240);
  EXPECT_LT(top[2], 16);  // red, the first page's band
}

TEST_F(ThumbnailGeneratorTest, FilesWithoutAThumbnailAnswerOneErrorAndNoImage) {
  const std::string garbage = "%PDF-1.4\n1 0 obj << /Type /Catalog >>\ntruncated";
  static const struct {
    const char* name;
    const char* domain;
  } cases[] = {{"damaged.pdf", "pdf"}, {"letter.docx", "thumbnail"}, {"budget.xlsx", "thumbnail"}};
  // The same bytes go into every file, so only the name can account for the different error
  // domains.
  for (const auto& c : cases) {
    auto updates = generate(write(c.name, {garbage.begin(), garbage.end()}));
    ASSERT_EQ(updates.size(), 1u) << c.name;
    EXPECT_FALSE(updates[0].thumbnail) << c.name;
    ASSERT_TRUE(updates[0].error) << c.name;
    EXPECT_EQ(updates[0].error->domain(), c.domain) << c.name;
  }
}

}  // namespace
}  // namespace zorb::ui
