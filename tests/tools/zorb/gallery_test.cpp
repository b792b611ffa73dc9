#include "tools/zorb/gallery.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// A picture's pixels, hashed with its size; nothing when it cannot be read.
// `blank` is set when the picture is of one colour.
std::optional<std::size_t> pictureHash(const fs::path& file, bool& blank) {
  auto image = ui::readImageFile(file);
  if (!image.ok() || !image->pixels()) return std::nullopt;
  const ui::PixelBuffer& px = *image->pixels();
  blank = isOneColour(px);
  const std::string_view bytes(reinterpret_cast<const char*>(px.rgba.data()), px.rgba.size());
  return std::hash<std::string_view>()(bytes) ^ (static_cast<std::size_t>(px.width) << 1) ^
         (static_cast<std::size_t>(px.height) << 33);
}

// No two screens of the gallery named for different states draw the same
// picture in a look, unless the allow list holds the pair with its reason;
// pixels are compared where their hashes agree. Nor does a screen draw a
// picture of one colour, unless the list holds it with "blank".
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
  for (const char* look : kLooks) {
    std::map<std::size_t, std::vector<std::string>> byHash;
    for (const std::string& screen : screens) {
      const fs::path file = gallery / (screen + "-" + look + ".png");
      bool blank = false;
      auto hash = pictureHash(file, blank);
      if (!hash) continue;
      byHash[*hash].push_back(screen);
      if (!blank) continue;
      bool listed = false;
      for (std::size_t k = 0; k < allowed.size(); ++k) {
        if (allowed[k].matches(screen, "blank")) listed = used[k] = true;
      }
      EXPECT_TRUE(listed) << screen << " draws nothing but one colour in " << look
                          << ": show its state, or allow it in " << ZORB_SAME_PICTURES_ALLOWED << " with a reason:\n"
                          << screen << "\tblank\t<reason>";
    }
    for (const auto& [hash, alike] : byHash) {
      for (std::size_t i = 0; i < alike.size(); ++i) {
        for (std::size_t j = i + 1; j < alike.size(); ++j) {
          auto a = ui::readImageFile(gallery / (alike[i] + "-" + look + ".png"));
          auto b = ui::readImageFile(gallery / (alike[j] + "-" + look + ".png"));
          if (!a.ok() || !b.ok() || !(*a->pixels() == *b->pixels())) continue;
          bool listed = false;
          for (std::size_t k = 0; k < allowed.size(); ++k) {
            if (allowed[k].matches(alike[i], alike[j])) listed = used[k] = true;
          }
          EXPECT_TRUE(listed) << alike[i] << " and " << alike[j] << " draw the same picture in " << look
                              << ": show each its state, or allow the pair in " << ZORB_SAME_PICTURES_ALLOWED
                              << " with a reason:\n"
                              << alike[i] << "\t" << alike[j] << "\t<reason>";
        }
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

}  // namespace
}  // namespace zorb::tools
