#include "tools/zorb/gallery.h"

#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "app/root/driver.h"
#include "platform/runtime/clock.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/layout_audit.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/core/image_codec.h"
#include "tools/devbackend/scene_picture.h"

namespace zorb::tools {

namespace {

// The gallery's sample pictures: the development backend's scenes of their
// prompts, decoded once each.
root::SamplePictures scenePictures() {
  return [](const std::string& prompt, int index, int width, int height) -> std::optional<ui::Image> {
    static std::mutex mutex;
    static std::map<std::string, std::optional<ui::Image>> drawn;
    const std::string key = prompt + "#" + std::to_string(index) + "@" + std::to_string(width) + "x" + std::to_string(height);
    std::lock_guard lock(mutex);
    if (auto it = drawn.find(key); it != drawn.end()) return it->second;
    const std::string png = devbackend::drawScenePng(prompt, index, width, height);
    auto image = ui::decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
    return drawn[key] = image ? std::optional(*image) : std::nullopt;
  };
}

}  // namespace

namespace {

using namespace ui::nodes;
namespace fs = std::filesystem;

ui::Node startScreen() {
  return Text("Zorb").font(ui::Font::preferred(ui::TextStyle::largeTitle));
}

}  // namespace

ui::TestAppOptions testAppOptions(const ScreenLook& look, const ui::FreeTypeTextMeasurer& fonts) {
  ui::TestAppOptions o;
  o.screen = look.size;
  const bool tablet = look.size.width >= 600;
  o.traits = tablet ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
  o.safeArea = tablet ? ui::EdgeInsets{24, 0, 20, 0} : ui::EdgeInsets{47, 0, 34, 0};
  o.traits.userInterfaceStyle = look.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
  o.measurer = &fonts;
  return o;
}

namespace {

// Draws `screen` to `file`; with `findings`, also audits the window drawn
// (in look `suffix`) into them.
Result<void> render(const GalleryScreen& screen, const ScreenLook& look, const ui::FreeTypeTextMeasurer& fonts,
                    const fs::path& file, std::vector<GalleryFinding>* findings = nullptr, const char* suffix = "") {
  root::useBundledCompanionPictures();
  ui::TestApp app(testAppOptions(look, fonts));
  app.setRoot(screen.content());
  app.advance(1);
  if (findings) replaceFindings(*findings, suffix, auditScreen({&app.window()}, suffix));
  return ui::ViewRenderer::writePng(app.window(), file, {.fonts = &fonts});
}

// Text for an HTML page: the markup characters escaped.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string withoutTabs(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

std::string figure(const std::string& file) {
  return "<figure><a href=\"" + file + "\"><img src=\"" + file + "\" alt=\"" + file + "\"></a><figcaption>" + file +
         "</figcaption></figure>\n";
}

}  // namespace

// The samples: screens the app's own views draw in fixed states, not from
// the assembled app; each says why the app cannot reach that state against
// the development backend. Every other screen is drawn from the app, by a
// scene (scenes.h).
const std::vector<GalleryScreen>& galleryScreens() {
  static const std::vector<GalleryScreen> kScreens = [] {
    std::vector<GalleryScreen> screens = {
        {"start", startScreen, "the program's own title card, drawn before any app runs; no screen of the app"}};
    for (GalleryScreen& sample : root::appSampleScreens(scenePictures())) screens.push_back(std::move(sample));
    return screens;
  }();
  return kScreens;
}

Result<void> writeScreen(const std::string& name, const ScreenLook& look, const ui::FreeTypeTextMeasurer& fonts,
                         const fs::path& file) {
  std::string names;
  for (const GalleryScreen& s : galleryScreens()) {
    if (s.name == name) return render(s, look, fonts, file);
    names += (names.empty() ? "" : ", ") + s.name;
  }
  return Error("usage", "no screen called " + name + "; the screens are " + names);
}

Result<void> writeScreen(const GalleryScreen& screen, const ScreenLook& look, const ui::FreeTypeTextMeasurer& fonts,
                         const fs::path& file) {
  return render(screen, look, fonts, file);
}

const std::vector<GalleryLook>& galleryLooks() {
  static const std::vector<GalleryLook> kLooks = {{"phone-light", {false, kPhoneSize}},
                                                  {"phone-dark", {true, kPhoneSize}},
                                                  {"tablet-light", {false, kTabletSize}},
                                                  {"tablet-dark", {true, kTabletSize}}};
  return kLooks;
}

Result<std::vector<GalleryEntry>> drawGalleryScreens(const fs::path& directory, const ui::FreeTypeTextMeasurer& fonts,
                                                     const std::vector<GalleryScreen>& screens,
                                                     const std::function<void()>& drawnOne) {
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (ec) return Error("gallery", "cannot make " + directory.string() + ": " + ec.message());
  std::vector<GalleryEntry> entries;
  entries.reserve(screens.size());
  for (const GalleryScreen& s : screens) {
    GalleryEntry entry{s.name, {}};
    for (const GalleryLook& v : galleryLooks()) {
      std::string file = s.name + "-" + v.suffix + ".png";
      if (auto written = render(s, v.look, fonts, directory / file, &entry.findings, v.suffix); !written) {
        return written.error();
      }
      entry.files.push_back(std::move(file));
    }
    entries.push_back(std::move(entry));
    if (drawnOne) drawnOne();
  }
  return entries;
}

Result<void> writeGalleryIndex(const fs::path& directory, const std::vector<GalleryEntry>& entries) {
  std::string html =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Zorb screens</title>\n"
      "<style>body{font-family:sans-serif;margin:24px}figure{display:inline-block;margin:8px;vertical-align:top}"
      "img{height:480px;border:1px solid #ccc}figcaption{font-size:12px;text-align:center}"
      ".findings{font-size:13px;color:#a30}</style></head><body>\n"
      "<h1>Zorb screens</h1>\n";
  std::size_t screensWithFindings = 0;
  std::string audit;
  for (const GalleryEntry& entry : entries) {
    if (!entry.findings.empty()) ++screensWithFindings;
    for (const GalleryFinding& f : entry.findings) {
      audit += entry.name + "\t" + f.look + "\t" + f.kind + "\t" + f.view + "\t" + f.detail + "\n";
    }
  }
  html += "<p>Layout audit: " + std::to_string(screensWithFindings) + " of " + std::to_string(entries.size()) +
          " screens with findings (" + kLayoutAuditFile + ").</p>\n";
  for (const GalleryEntry& entry : entries) {
    html += "<h2>" + entry.name + "</h2>\n";
    for (const std::string& file : entry.files) html += figure(file);
    if (entry.findings.empty()) continue;
    html += "<ul class=\"findings\">\n";
    for (const GalleryFinding& f : entry.findings) html += "<li>" + f.look + ": " + escaped(f.detail) + "</li>\n";
    html += "</ul>\n";
  }
  html += "</body></html>\n";
  for (const auto& [name, text] : {std::pair{"index.html", &html}, std::pair{kLayoutAuditFile, &audit}}) {
    std::ofstream out(directory / name);
    out << *text;
    if (!out) return Error("gallery", "cannot write " + (directory / name).string());
  }
  return {};
}

std::vector<GalleryFinding> auditScreen(const std::vector<const ui::View*>& windows, const std::string& look) {
  std::vector<GalleryFinding> found;
  for (const ui::View* window : windows) {
    for (const ui::LayoutFinding& f : ui::layoutAudit(*window)) {
      found.push_back({look, std::string(ui::layoutFindingKindName(f.kind)), withoutTabs(f.view),
                       withoutTabs(ui::describe(f))});
    }
  }
  return found;
}

void replaceFindings(std::vector<GalleryFinding>& findings, const std::string& look,
                     std::vector<GalleryFinding> found) {
  std::erase_if(findings, [&](const GalleryFinding& f) { return f.look == look; });
  findings.insert(findings.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
}

Result<std::vector<std::string>> writeGallery(const fs::path& directory, const ui::FreeTypeTextMeasurer& fonts,
                                              const std::vector<GalleryEntry>& drawn,
                                              const std::vector<GalleryScreen>& screens,
                                              const std::function<void()>& drawnOne) {
  auto entries = drawGalleryScreens(directory, fonts, screens, drawnOne);
  if (!entries) return entries.error();
  std::vector<std::string> files;
  for (const GalleryEntry& entry : *entries) files.insert(files.end(), entry.files.begin(), entry.files.end());
  entries->insert(entries->end(), drawn.begin(), drawn.end());
  if (auto written = writeGalleryIndex(directory, *entries); !written) return written.error();
  return files;
}

}  // namespace zorb::tools
