#include "tools/zorb/gallery.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/ui/core/image_codec.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "picture_size.h"
#include "standard_output.h"

namespace zorb::tools {
namespace {

namespace fs = std::filesystem;

class GalleryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = ui::FreeTypeTextMeasurer::create();
    ASSERT_TRUE(created.ok()) << created.error().describe();
    fonts = std::move(*created);
    dir = fs::temp_directory_path() / ("zorb-gallery-" + std::to_string(::getpid()));
  }
  void TearDown() override { fs::remove_all(dir); }
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts;
  fs::path dir;
};

// Runs `command` in the shell; answers its exit code and standard output.
std::pair<int, std::string> runShell(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {-1, out};
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A file's text; empty when it cannot be read.
std::string fileText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Splits a line at its tabs.
std::vector<std::string> tabFields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

// A finding the layout audit may report: its screen, kind and view (a
// trailing * takes any view starting so), and why it stays.
struct AllowedFinding {
  std::string screen, kind, view, reason;
  bool matches(const std::string& s, const std::string& k, const std::string& v) const {
    if (s != screen || k != kind) return false;
    if (!view.empty() && view.back() == '*') return v.compare(0, view.size() - 1, view, 0, view.size() - 1) == 0;
    return v == view;
  }
};

// Every finding of the layout audit in `gallery` is in the allow list, and
// index.html shows a list of findings for each screen that has any.
void expectOnlyAllowedFindings(const fs::path& gallery) {
  std::vector<AllowedFinding> allowed;
  std::stringstream list(fileText(ZORB_LAYOUT_AUDIT_ALLOWED));
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line.front() == '#') continue;
    const auto fields = tabFields(line);
    if (fields.size() != 4 || fields[3].empty()) {
      ADD_FAILURE() << "an allowed finding is a screen, a kind, a view and a reason, separated by tabs: " << line;
      continue;
    }
    allowed.push_back({fields[0], fields[1], fields[2], fields[3]});
  }
  ASSERT_FALSE(allowed.empty()) << "no allow list at " << ZORB_LAYOUT_AUDIT_ALLOWED;

  std::set<std::string> screensWithFindings;
  std::vector<bool> used(allowed.size(), false);
  std::stringstream findings(fileText(gallery / "layout-audit.tsv"));
  for (std::string line; std::getline(findings, line);) {
    const auto f = tabFields(line);
    ASSERT_EQ(f.size(), 5u) << line;
    screensWithFindings.insert(f[0]);
    bool listed = false;
    for (std::size_t i = 0; i < allowed.size(); ++i) {
      if (allowed[i].matches(f[0], f[2], f[3])) listed = used[i] = true;
    }
    EXPECT_TRUE(listed) << "the layout audit found on " << f[0] << " (" << f[1] << "): " << f[4]
                        << "\nfix it, or allow it in " << ZORB_LAYOUT_AUDIT_ALLOWED << " with a reason:\n"
                        << f[0] << "\t" << f[2] << "\t" << f[3] << "\t<reason>";
  }
  // Entries no finding needed: the defect may be fixed (a state reached
  // while streaming may also show it in some runs only).
  for (std::size_t i = 0; i < allowed.size(); ++i) {
    if (!used[i]) std::printf("allowed but not found: %s %s %s\n", allowed[i].screen.c_str(), allowed[i].kind.c_str(),
                              allowed[i].view.c_str());
  }

  const std::string html = fileText(gallery / "index.html");
  std::size_t lists = 0;
  for (std::size_t at = html.find("<ul class=\"findings\">"); at != std::string::npos;
       at = html.find("<ul class=\"findings\">", at + 1)) {
    ++lists;
  }
  EXPECT_EQ(lists, screensWithFindings.size());
}

// The looks every screen is drawn in, as its files' names end.
constexpr const char* kLooks[] = {"phone-light", "phone-dark", "tablet-light", "tablet-dark"};

// Two screens that may draw the same picture, and why.
struct AllowedSamePicture {
  std::string first, second, reason;
  bool matches(const std::string& a, const std::string& b) const {
    return (a == first && b == second) || (a == second && b == first);
  }
};

// Whether every pixel of `px` has one colour: a screen that draws nothing.
bool isOneColour(const ui::PixelBuffer& px) {
  for (std::size_t i = 4; i + 4 <= px.rgba.size(); i += 4) {
    if (!std::equal(px.rgba.begin() + static_cast<std::ptrdiff_t>(i), px.rgba.begin() + static_cast<std::ptrdiff_t>(i + 4),
                    px.rgba.begin())) {
      return false;
    }
  }
  return true;
}

// Two pictures count as alike when fewer than this share of their pixels
// differ: a state that changes one small label of a whole screen.
constexpr double kAlikeShare = 0.005;

// A picture reduced for cheap comparison, in two grains: a coarse grid of
// cells and the blocks of 8 × 8 pixels, each with the sums of its pixels'
// red, green and blue, and each block with a hash of its pixels. Hundreds
// of screens are compared pair by pair through these; a picture's pixels
// are read again only for the few pairs they cannot settle.
struct PictureDigest {
  static constexpr int kCells = 32;
  static constexpr int kBlock = 8;
  int width = 0, height = 0;
  std::vector<std::uint32_t> cellSums;   // kCells * kCells * 3
  std::vector<std::uint16_t> blockSums;  // 3 a block, row by row
  std::vector<std::uint32_t> blockHashes;
};

PictureDigest digestOf(const ui::PixelBuffer& px) {
  constexpr int kCells = PictureDigest::kCells, kBlock = PictureDigest::kBlock;
  const int across = (px.width + kBlock - 1) / kBlock, down = (px.height + kBlock - 1) / kBlock;
  const std::size_t blocks = static_cast<std::size_t>(across) * down;
  PictureDigest d{px.width, px.height, std::vector<std::uint32_t>(kCells * kCells * 3, 0),
                  std::vector<std::uint16_t>(blocks * 3, 0), std::vector<std::uint32_t>(blocks, 2166136261u)};
  std::vector<int> cellOf(static_cast<std::size_t>(px.width));
  for (int x = 0; x < px.width; ++x) cellOf[x] = x * kCells / px.width * 3;
  for (int y = 0; y < px.height; ++y) {
    const std::uint8_t* p = &px.rgba[static_cast<std::size_t>(y) * px.width * 4];
    std::uint32_t* cells = &d.cellSums[static_cast<std::size_t>(y * kCells / px.height) * kCells * 3];
    const std::size_t firstBlock = static_cast<std::size_t>(y / kBlock) * across;
    std::uint16_t* sums = &d.blockSums[firstBlock * 3];
    std::uint32_t* hashes = &d.blockHashes[firstBlock];
    for (int x0 = 0; x0 < px.width; x0 += kBlock, sums += 3, ++hashes) {
      std::uint32_t h = *hashes, r = 0, g = 0, b = 0;
      for (int x = x0, end = std::min(x0 + kBlock, px.width); x < end; ++x, p += 4) {
        std::uint32_t* cell = cells + cellOf[x];
        cell[0] += p[0];
        cell[1] += p[1];
        cell[2] += p[2];
        r += p[0];
        g += p[1];
        b += p[2];
        std::uint32_t word;
        std::memcpy(&word, p, 4);
        h = (h ^ word) * 16777619u;
      }
      *hashes = h;
      sums[0] = static_cast<std::uint16_t>(sums[0] + r);
      sums[1] = static_cast<std::uint16_t>(sums[1] + g);
      sums[2] = static_cast<std::uint16_t>(sums[2] + b);
    }
  }
  return d;
}

// The distance of two runs of sums, and so at least 765 (3 × 255) times
// the pixels they stand for that differ.
template <class T>
std::uint64_t sumsApart(const T* a, const T* b, std::size_t n) {
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < n; ++i) total += a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
  return total;
}

// The fewest and the most pixels in which pictures of these digests can
// differ, by their blocks: a block whose hash differs holds at least one
// pixel that differs, and as many as its sums need, and at most all of its
// pixels. Counting stops once the fewest reach `limit`.
std::pair<std::uint64_t, std::uint64_t> pixelsApartByBlocks(const PictureDigest& a, const PictureDigest& b,
                                                           std::uint64_t limit) {
  constexpr std::uint64_t kBlockPixels = PictureDigest::kBlock * PictureDigest::kBlock;
  std::uint64_t fewest = 0, most = 0;
  for (std::size_t i = 0; i < a.blockHashes.size() && fewest < limit; ++i) {
    if (a.blockHashes[i] == b.blockHashes[i]) continue;
    fewest += std::max<std::uint64_t>(1, (sumsApart(&a.blockSums[i * 3], &b.blockSums[i * 3], 3) + 764) / 765);
    most += kBlockPixels;
  }
  return {fewest, most};
}

// The pixels in which `a` and `b` differ, counted up to `limit`.
std::uint64_t pixelsApart(const ui::PixelBuffer& a, const ui::PixelBuffer& b, std::uint64_t limit) {
  std::uint64_t n = 0;
  for (std::size_t i = 0; i + 4 <= a.rgba.size() && n < limit; i += 4) {
    if (std::memcmp(&a.rgba[i], &b.rgba[i], 4) != 0) ++n;
  }
  return n;
}

// Whether two pictures differ in fewer than kAlikeShare of their pixels.
// Their digests settle most pairs; `pixels` reads the first picture's
// pixels (true) or the second's (false) for the rest. `differ` is set to
// the pixels that differ, or to the digests' fewest when they settled it.
bool nearlyAlike(const PictureDigest& da, const PictureDigest& db, const std::function<const ui::PixelBuffer*(bool)>& pixels,
                 std::uint64_t& differ) {
  if (da.width != db.width || da.height != db.height) return false;
  const auto limit = static_cast<std::uint64_t>(kAlikeShare * da.width * da.height);
  if ((sumsApart(da.cellSums.data(), db.cellSums.data(), da.cellSums.size()) + 764) / 765 >= limit) return false;
  const auto [fewest, most] = pixelsApartByBlocks(da, db, limit);
  differ = fewest;
  if (fewest >= limit) return false;
  if (most < limit) return true;
  const ui::PixelBuffer* a = pixels(true);
  const ui::PixelBuffer* b = pixels(false);
  if (!a || !b) return false;
  differ = pixelsApart(*a, *b, limit);
  return differ < limit;
}

// No two screens of the gallery named for different states draw the same
// picture in a look, nor pictures that differ in fewer than kAlikeShare of
// their pixels, unless the allow list holds the pair with the reason why
// they differ so little. Nor does a screen draw a picture of one colour,
// unless the list holds it with "blank".
void expectEachStateItsOwnPicture(const fs::path& gallery, const std::vector<std::string>& screens) {
  std::vector<AllowedSamePicture> allowed;
  std::stringstream list(fileText(ZORB_SAME_PICTURES_ALLOWED));
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line.front() == '#') continue;
    const auto fields = tabFields(line);
    if (fields.size() != 3 || fields[2].empty()) {
      ADD_FAILURE() << "an allowed pair is two screens and a reason, separated by tabs: " << line;
      continue;
    }
    allowed.push_back({fields[0], fields[1], fields[2]});
  }
  std::vector<bool> used(allowed.size(), false);
  auto listed = [&](const std::string& a, const std::string& b) {
    bool found = false;
    for (std::size_t k = 0; k < allowed.size(); ++k) {
      if (allowed[k].matches(a, b)) found = used[k] = true;
    }
    return found;
  };
  for (const char* look : kLooks) {
    auto fileOf = [&](const std::string& screen) { return gallery / (screen + "-" + look + ".png"); };
    std::vector<std::string> drawn;
    std::vector<PictureDigest> digests;
    for (const std::string& screen : screens) {
      auto image = ui::readImageFile(fileOf(screen));
      if (!image.ok() || !image->pixels()) continue;
      drawn.push_back(screen);
      digests.push_back(digestOf(*image->pixels()));
      if (isOneColour(*image->pixels()) && !listed(screen, "blank")) {
        ADD_FAILURE() << screen << " draws nothing but one colour in " << look << ": show its state, or allow it in "
                      << ZORB_SAME_PICTURES_ALLOWED << " with a reason:\n"
                      << screen << "\tblank\t<reason>";
      }
    }
    // The pixels of the last few screens read stay at hand: the pairs the
    // digests cannot settle are mostly states of one screen, near in order.
    std::vector<std::pair<std::size_t, std::shared_ptr<const ui::Image>>> recent;
    auto imageOf = [&](std::size_t k) -> std::shared_ptr<const ui::Image> {
      for (const auto& [index, image] : recent) {
        if (index == k) return image;
      }
      auto image = ui::readImageFile(fileOf(drawn[k]));
      if (!image.ok()) return nullptr;
      if (recent.size() == 6) recent.erase(recent.begin());
      recent.emplace_back(k, std::make_shared<const ui::Image>(std::move(*image)));
      return recent.back().second;
    };
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      for (std::size_t j = i + 1; j < drawn.size(); ++j) {
        std::uint64_t differ = 0;
        std::shared_ptr<const ui::Image> held[2];
        auto pixels = [&](bool a) -> const ui::PixelBuffer* {
          held[a ? 0 : 1] = imageOf(a ? i : j);
          return held[a ? 0 : 1] ? held[a ? 0 : 1]->pixels() : nullptr;
        };
        if (!nearlyAlike(digests[i], digests[j], pixels, differ) || listed(drawn[i], drawn[j])) continue;
        ADD_FAILURE() << drawn[i] << " and " << drawn[j] << " draw "
                      << (differ == 0 ? std::string("the same picture")
                                      : "nearly the same picture (some " + std::to_string(differ) + " pixels differ)")
                      << " in " << look << ": show each its state, or allow the pair in " << ZORB_SAME_PICTURES_ALLOWED
                      << " with why they differ so little:\n"
                      << drawn[i] << "\t" << drawn[j] << "\t<reason>";
      }
    }
  }
  for (std::size_t i = 0; i < allowed.size(); ++i) {
    if (!used[i]) std::printf("allowed alike but drawn apart: %s %s\n", allowed[i].first.c_str(), allowed[i].second.c_str());
  }
}

// The program's own gallery, as `zorb gallery DIR` draws it with its
// worker processes, left in the build folder for people to look at: every
// screen the program can draw is listed once, in the program's order, each
// in the four looks at the looks' sizes, and the layout audit of every
// screen finds only what the allow list accepts.
TEST_F(GalleryTest, TheProgramDrawsEveryScreenInEveryLookAndListsThemInItsOrder) {
  const fs::path gallery = ZORB_GALLERY_DIR;
  const fs::path home = dir / "home";
  const fs::path systemTemporary = dir / "system-tmp";
  fs::create_directories(home);
  fs::create_directories(systemTemporary);
  const std::string program = quoted(ZORB_PROGRAM);
  const std::string env = "env ZORB_HOME=" + quoted(home) + " TMPDIR=" + quoted(systemTemporary) + " ";

  // The names there are, one a line.
  auto [listStatus, names] = runShell(env + program + " screens --list");
  ASSERT_EQ(listStatus, 0) << names;
  std::vector<std::string> expected;
  std::stringstream list(names);
  for (std::string name; std::getline(list, name);) expected.push_back(name);
  ASSERT_FALSE(expected.empty());

  auto [status, out] = runShell(env + program + " gallery " + quoted(gallery) + " 2>" + quoted(home / "log"));
  // The log goes into the message whole: the workers write into it too, so
  // a worker's failure may be far from its end.
  ASSERT_EQ(status, 0) << out << fileText(home / "log");
  EXPECT_NE(out.find("listed in index.html"), std::string::npos) << out;
  EXPECT_TRUE(testing::holdsNoLogLine(out));
  // Its standard error is a file, not a terminal: no progress line in it.
  EXPECT_EQ(fileText(home / "log").find("zorb: gallery: "), std::string::npos);
  // Its scratch files stayed in its home, and the rigs of its screens took
  // theirs away with them, in the workers' homes too.
  for (const auto& entry : fs::directory_iterator(systemTemporary)) ADD_FAILURE() << entry.path() << " was left";
  for (const auto& entry : fs::recursive_directory_iterator(home)) {
    EXPECT_EQ(entry.path().filename().string().rfind("zorb-voice-bars-", 0), std::string::npos) << entry.path();
  }

  const std::string html = fileText(gallery / "index.html");
  std::vector<std::string> listed;
  for (std::size_t h = html.find("<h2>"); h != std::string::npos; h = html.find("<h2>", h + 4)) {
    listed.push_back(html.substr(h + 4, html.find("</h2>", h) - h - 4));
  }
  EXPECT_EQ(listed, expected);

  std::set<std::string> files;
  for (std::size_t i = html.find("src=\""); i != std::string::npos; i = html.find("src=\"", i + 5)) {
    const std::string file = html.substr(i + 5, html.find('"', i + 5) - i - 5);
    EXPECT_TRUE(files.insert(file).second) << file << " is listed twice";
    // Drawn at scale 2: phone 390 points wide, tablet 1024.
    const auto size = testing::readPictureSize(gallery / file);
    ASSERT_TRUE(size) << file;
    EXPECT_EQ(size->width, file.find("tablet") != std::string::npos ? 2048 : 780) << file;
  }
  EXPECT_GE(files.size(), expected.size() * 4);
  // No part's listing is left behind.
  for (const auto& entry : fs::directory_iterator(gallery)) EXPECT_NE(entry.path().extension(), ".list");

  // Its layout audit found nothing but what the allow list accepts.
  expectOnlyAllowedFindings(gallery);
  // Each state its own picture.
  expectEachStateItsOwnPicture(gallery, listed);

  // Light and dark differ.
  auto light = ui::readImageFile(gallery / "start-phone-light.png");
  auto dark = ui::readImageFile(gallery / "start-phone-dark.png");
  ASSERT_TRUE(light.ok() && dark.ok());
  EXPECT_GT(light->pixels()->at(10, 10)[0], 200);
  EXPECT_LT(dark->pixels()->at(10, 10)[0], 60);
}

// A few screens through the library's own gallery writer: listed in order.
TEST_F(GalleryTest, TheWriterListsTheScreensItDrawsAndTheEntriesItIsGiven) {
  const std::vector<GalleryScreen> screens(galleryScreens().begin(), galleryScreens().begin() + 2);
  auto files = writeGallery(dir, *fonts, {{"drawn-elsewhere", {"elsewhere.png"}}}, screens);
  ASSERT_TRUE(files.ok()) << files.error().describe();
  EXPECT_EQ(files->size(), 8u);
  const std::string html = fileText(dir / "index.html");
  const std::size_t first = html.find("<h2>" + screens[0].name + "</h2>");
  const std::size_t second = html.find("<h2>" + screens[1].name + "</h2>");
  const std::size_t drawn = html.find("<h2>drawn-elsewhere</h2>");
  EXPECT_TRUE(first < second && second < drawn && drawn != std::string::npos) << html;
  for (const std::string& file : *files) EXPECT_TRUE(fs::exists(dir / file)) << file;
}

// Findings show under their screen's pictures, as text, and in the list of
// them all.
TEST_F(GalleryTest, TheIndexShowsEachScreensFindingsAndTheListHoldsThemAll) {
  fs::create_directories(dir);
  const GalleryFinding cut{"phone-dark", "text-cut", "Label \"<b>\"", "text-cut Label \"<b>\" at {0, 0, 9, 9}"};
  ASSERT_TRUE(writeGalleryIndex(dir, {{"clean", {"clean.png"}, {}}, {"broken", {"broken.png"}, {cut}}}).ok());
  const std::string html = fileText(dir / "index.html");
  const std::size_t broken = html.find("<h2>broken</h2>");
  const std::size_t shown = html.find("<li>phone-dark: text-cut Label &quot;&lt;b&gt;&quot; at {0, 0, 9, 9}</li>");
  EXPECT_TRUE(broken != std::string::npos && shown > broken && shown != std::string::npos) << html;
  const std::size_t list = html.find("<ul");
  EXPECT_TRUE(list > broken && html.find("<ul", list + 1) == std::string::npos) << "one list, the broken screen's";
  EXPECT_EQ(fileText(dir / kLayoutAuditFile),
            "broken\tphone-dark\ttext-cut\tLabel \"<b>\"\ttext-cut Label \"<b>\" at {0, 0, 9, 9}\n");
}

// Each sample says on one line why the app cannot reach its state, and no
// sample is the twin of another ("-sample").
TEST_F(GalleryTest, TheStartScreenComesFirstAndEverySampleHasItsOwnNameAndItsReason) {
  ASSERT_FALSE(galleryScreens().empty());
  EXPECT_EQ(galleryScreens().front().name, "start");
  std::set<std::string> names;
  for (const GalleryScreen& s : galleryScreens()) {
    EXPECT_TRUE(names.insert(s.name).second) << s.name;
    EXPECT_FALSE(s.reason.empty()) << s.name << " gives no reason";
    EXPECT_EQ(s.reason.find('\n'), std::string::npos) << s.name;
    EXPECT_FALSE(s.name.ends_with("-sample")) << s.name;
  }
}

TEST_F(GalleryTest, OneScreenByNameAtAGivenSizeAndAnUnknownNameSaysWhichThereAre) {
  fs::create_directories(dir);
  ASSERT_TRUE(writeScreen("symbols", {true, {320, 480}}, *fonts, dir / "s.png").ok());
  auto image = ui::readImageFile(dir / "s.png");
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image->pixels()->width, 640);
  EXPECT_EQ(image->pixels()->height, 960);
  auto missing = writeScreen("nope", {}, *fonts, dir / "n.png");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message().find("start, controls"), std::string::npos) << missing.error().message();
  EXPECT_FALSE(fs::exists(dir / "n.png"));
}

// Pictures that differ in a few pixels count as alike, whether the
// digests settle it or the pixels are read; a few more pixels, spread or
// in one patch, make them differ.
TEST(PictureLikenessTest, FewerThanHalfAPercentOfPixelsApartIsAlike) {
  ui::PixelBuffer base(200, 100);
  for (int y = 0; y < base.height; ++y) {
    for (int x = 0; x < base.width; ++x) base.set(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0, 255});
  }
  // Pixels changed along rows at the given spacing; 8 apart, each lies in
  // a block of its own.
  auto changed = [&](int count, int spacing, std::uint8_t delta) {
    ui::PixelBuffer px = base;
    for (int i = 0; i < count; ++i) {
      const int x = (i * spacing) % px.width, y = (i * spacing) / px.width * 8 + 3;
      auto p = px.at(x, y);
      p[2] = static_cast<std::uint8_t>(p[2] + delta);
      px.set(x, y, p);
    }
    return px;
  };
  static const struct {
    int count, spacing;
    std::uint8_t delta;
    bool alike, readsPixels;
  } cases[] = {
      {0, 1, 1, true, false},       // the same picture
      {8, 1, 1, true, false},       // one block: too few pixels to matter
      {99, 1, 1, true, true},       // a run over 13 blocks: read to tell
      {120, 1, 1, false, true},     // more than half a percent of 20000
      {100, 8, 1, false, false},    // each in a block of its own
      {400, 1, 255, false, false},  // a change the coarse sums see at once
  };
  const PictureDigest original = digestOf(base);
  for (const auto& c : cases) {
    const ui::PixelBuffer other = changed(c.count, c.spacing, c.delta);
    bool read = false;
    auto pixels = [&](bool first) -> const ui::PixelBuffer* {
      read = true;
      return first ? &base : &other;
    };
    std::uint64_t differ = 0;
    EXPECT_EQ(nearlyAlike(original, digestOf(other), pixels, differ), c.alike) << c.count << " apart by " << c.spacing;
    EXPECT_EQ(read, c.readsPixels) << c.count << " apart by " << c.spacing;
  }
  // Pictures of different sizes are never alike.
  std::uint64_t differ = 0;
  EXPECT_FALSE(nearlyAlike(original, digestOf(ui::PixelBuffer(100, 200)), [](bool) { return nullptr; }, differ));
}

}  // namespace
}  // namespace zorb::tools
