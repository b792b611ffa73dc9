#include "tools/zorb/scene_runner.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "platform/runtime/main_loop.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tools/zorb/gallery.h"

namespace zorb::tools {

namespace fs = std::filesystem;

namespace {

ui::RenderOptions renderOptions(const ui::FreeTypeTextMeasurer* fonts) {
  ui::RenderOptions options;
  options.scale = 2;
  options.fonts = fonts;
  return options;
}

// One scene after another; each gets the looks of the gallery.
struct GalleryRun : std::enable_shared_from_this<GalleryRun> {
  runtime::MainLoop* loop = nullptr;
  std::vector<ScreenScene> scenes;
  ScreenRequest request;
  fs::path directory;
  std::function<void(Result<std::size_t>)> done;
  std::vector<GalleryEntry> entries;
  std::optional<Error> firstError;
  std::size_t next = 0;
  // False: the scenes' pictures only, without the gallery's own screens.
  bool withScreens = true;

  void runNext() {
    if (next == scenes.size()) return finish();
    const ScreenScene& scene = scenes[next++];
    // Entries in the order the scene lists its states, whatever order it
    // reaches them in.
    auto drawn = std::make_shared<std::map<std::string, std::vector<std::string>>>();
    SceneRun run;
    for (const GalleryLook& look : galleryLooks()) run.looks.push_back(look.look);
    run.prompt = request.prompt;
    run.attach = request.attach;
    run.backend = request.backend;
    run.longTurns = request.longTurns;
    run.home = request.home;
    run.fonts = request.fonts;
    std::set<std::string> states(scene.states.begin(), scene.states.end());
    run.wants = [states](const std::string& state) { return states.count(state) > 0; };
    run.draw = [states, drawn, dir = directory, fonts = request.fonts](
                   const std::string& state, std::size_t look, const ui::View& view) -> Result<void> {
      if (!states.count(state) || look >= galleryLooks().size()) return {};
      const std::string file = state + "-" + galleryLooks()[look].suffix + ".png";
      if (auto written = ui::ViewRenderer::writePng(view, dir / file, renderOptions(fonts)); !written) {
        return written.error();
      }
      auto& files = (*drawn)[state];
      if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
      return {};
    };
    scene.run(*loop, std::move(run),
              [self = shared_from_this(), drawn, name = scene.name, order = scene.states](Result<void> result) {
                if (!result) {
                  std::fprintf(stderr, "zorb: scene %s: %s\n", name.c_str(), result.error().describe().c_str());
                  if (!self->firstError) self->firstError = result.error();
                }
                for (const std::string& state : order) {
                  if (auto it = drawn->find(state); it != drawn->end()) self->entries.push_back({state, it->second});
                }
                self->loop->async([self] { self->runNext(); });
              });
  }

  void finish() {
    if (!withScreens) return finishScenesOnly();
    auto written = writeGallery(directory, *request.fonts, entries);
    if (!written) return done(written.error());
    if (firstError) return done(*firstError);
    std::size_t count = written->size();
    for (const GalleryEntry& entry : entries) count += entry.files.size();
    done(count);
  }

  void finishScenesOnly() {
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Zorb screens</title>\n"
                       "<style>body{font-family:sans-serif;margin:24px}figure{display:inline-block;margin:8px}"
                       "img{height:480px;border:1px solid #ccc}figcaption{font-size:12px;text-align:center}"
                       "</style></head><body>\n";
    std::size_t count = 0;
    for (const GalleryEntry& entry : entries) {
      html += "<h2>" + entry.name + "</h2>\n";
      for (const std::string& file : entry.files) {
        html += "<figure><img src=\"" + file + "\"><figcaption>" + file + "</figcaption></figure>\n";
        ++count;
      }
    }
    html += "</body></html>\n";
    std::ofstream out(directory / "index.html");
    out << html;
    if (!out) return done(Error("gallery", "cannot write " + (directory / "index.html").string()));
    if (firstError) return done(*firstError);
    done(count);
  }
};

}  // namespace

void drawSceneGallery(runtime::MainLoop& loop, const ScreenScene& scene, ScreenRequest request,
                      fs::path directory, std::function<void(Result<std::size_t>)> done) {
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (ec) return done(Error("gallery", "cannot make " + directory.string() + ": " + ec.message()));
  auto run = std::make_shared<GalleryRun>();
  run->loop = &loop;
  run->scenes = {scene};
  run->request = std::move(request);
  run->directory = std::move(directory);
  run->done = std::move(done);
  run->withScreens = false;
  run->runNext();
}

std::vector<std::string> screenNames(const std::vector<ScreenScene>& scenes) {
  std::vector<std::string> names;
  for (const GalleryScreen& screen : galleryScreens()) names.push_back(screen.name);
  for (const ScreenScene& scene : scenes) names.insert(names.end(), scene.states.begin(), scene.states.end());
  return names;
}

void drawScreen(runtime::MainLoop& loop, const std::vector<ScreenScene>& scenes, ScreenRequest request,
                fs::path file, std::function<void(Result<void>)> done) {
  for (const GalleryScreen& screen : galleryScreens()) {
    if (screen.name == request.name) return done(writeScreen(request.name, request.look, *request.fonts, file));
  }
  for (const ScreenScene& scene : scenes) {
    if (std::find(scene.states.begin(), scene.states.end(), request.name) == scene.states.end()) continue;
    auto written = std::make_shared<bool>(false);
    SceneRun run;
    run.looks = {request.look};
    run.prompt = request.prompt;
    run.attach = request.attach;
    run.backend = request.backend;
    run.longTurns = request.longTurns;
    run.home = request.home;
    run.fonts = request.fonts;
    run.wants = [name = request.name](const std::string& state) { return state == name; };
    run.draw = [name = request.name, file, written, fonts = request.fonts](
                   const std::string& state, std::size_t, const ui::View& view) -> Result<void> {
      if (state != name) return {};
      if (auto result = ui::ViewRenderer::writePng(view, file, renderOptions(fonts)); !result) return result.error();
      *written = true;
      return {};
    };
    return scene.run(loop, std::move(run), [written, name = request.name, done](Result<void> result) {
      if (!result) return done(result.error());
      if (!*written) return done(Error("zorb", "the screen " + name + " was not reached"));
      done(Result<void>());
    });
  }
  std::string names;
  for (const std::string& name : screenNames(scenes)) names += (names.empty() ? "" : ", ") + name;
  done(Error("usage", "no screen called " + request.name + "; the screens are " + names));
}

void drawGallery(runtime::MainLoop& loop, const std::vector<ScreenScene>& scenes, ScreenRequest request,
                 fs::path directory, std::function<void(Result<std::size_t>)> done) {
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (ec) return done(Error("gallery", "cannot make " + directory.string() + ": " + ec.message()));
  auto run = std::make_shared<GalleryRun>();
  run->loop = &loop;
  run->scenes = scenes;
  run->request = std::move(request);
  run->directory = std::move(directory);
  run->done = std::move(done);
  run->runNext();
}

}  // namespace zorb::tools
