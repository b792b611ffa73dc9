/*
 * Draws screens to PNG files: one by name, one scene's states, the whole gallery or a worker's
 * share of it. The three gallery entry points build a GalleryRun and call runNext, which runs a
 * scene, takes its pictures when it answers and comes back through the loop for the next. With no
 * scene left, finish picks the ending from part and withScreens, and that ending answers done. A
 * run lives through the shared pointers its callbacks hold. Single screens skip it, but their
 * scenes draw through the same sceneRun.
 */
#include "tools/zorb/scene_runner.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/runtime/main_loop.h"
#include "platform/ui/render/layered_png.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tools/zorb/gallery.h"
#include "tools/zorb/gallery_progress.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace fs = std::filesystem;

namespace {

// Room in the listing's order for each scene's states.
constexpr std::size_t kStatesPerScene = 10000;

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
  // Set: one worker's share, listed for the merge instead of indexed.
  std::optional<GalleryPart> part;
  // Each entry's place in the whole gallery, for the part's listing.
  std::vector<std::size_t> entryOrder;
  // Where screens done are told: the progress line of a whole gallery, or
  // (for a part) the pipe of the process that started the worker, a byte a
  // screen.
  std::unique_ptr<GalleryProgress> progress;
  int progressPipe = -1;

  void screensDone(std::size_t count) {
    if (progress) progress->advance(count);
    if (progressPipe >= 0 && count > 0) {
      const std::string bytes(count, '.');
      // A pipe nobody reads any more tells nothing: the pictures go on.
      (void)!::write(progressPipe, bytes.data(), bytes.size());
    }
  }

  // Shares are dealt in turn: with count 3 and index 1 the part takes places 1, 4, 7 and so on.
  // Gallery screens and scenes are dealt separately, each by its place in its own list. A count of
  // 0 would divide by zero; drawGalleryPart refuses it before a run is made.
  bool inPart(std::size_t index) const {
    return !part || static_cast<int>(index % static_cast<std::size_t>(part->count)) == part->index;
  }

  // Skips the scenes of other parts, then starts one scene; the scene's answer, not this call,
  // moves the run on, so a scene has answered before the next one starts.
  void runNext() {
    while (next < scenes.size() && !inPart(next)) ++next;
    if (next == scenes.size()) return finish();
    const std::size_t sceneIndex = next;
    const ScreenScene& scene = scenes[next++];
    // Entries in the order the scene lists its states, whatever order it
    // reaches them in.
    auto drawn = std::make_shared<std::map<std::string, GalleryEntry>>();
    std::set<std::string> states(scene.states.begin(), scene.states.end());
    auto write = [drawn, dir = directory, fonts = request.fonts](const std::string& state, std::size_t look,
                                                                const std::vector<const ui::View*>& views) -> Result<void> {
      if (look >= galleryLooks().size()) return {};
      const std::string file = state + "-" + galleryLooks()[look].suffix + ".png";
      if (auto written = ui::writeLayeredPng(views, dir / file, {.fonts = fonts}); !written) return written.error();
      GalleryEntry& entry = (*drawn)[state];
      // A scene may draw a state again in the same look; the file is overwritten and must stay
      // listed once, as the counts of pictures come from these lists.
      if (std::find(entry.files.begin(), entry.files.end(), file) == entry.files.end()) entry.files.push_back(file);
      replaceFindings(entry.findings, galleryLooks()[look].suffix, auditScreen(views, galleryLooks()[look].suffix));
      return {};
    };
    SceneRun run = sceneRun(request, galleryLookList(), [states](const std::string& state) { return states.count(state) > 0; },
                            std::move(write));
    // Holding self keeps the run alive while the scene works, since the callers that started it
    // drop their pointer as soon as runNext returns.
    scene.run(*loop, std::move(run),
              [self = shared_from_this(), drawn, sceneIndex, name = scene.name, order = scene.states](Result<void> result) {
                if (!result) {
                  std::fprintf(personMessages(), "zorb: scene %s: %s\n", name.c_str(), result.error().describe().c_str());
                  if (!self->firstError) self->firstError = result.error();
                }
                // Runs after a failure too, so the pictures a scene made before its error still
                // reach the index. States it did not reach are left out.
                for (std::size_t position = 0; position < order.size(); ++position) {
                  auto it = drawn->find(order[position]);
                  if (it == drawn->end()) continue;
                  self->entries.push_back({order[position], it->second.files, it->second.findings});
                  // Gallery screens take the first places, then each scene has a block of its own.
                  // With 5 gallery screens, state 3 of scene 2 (both counted from 0) gets 5 +
                  // 20000 + 3 = 20008, whichever worker draws it. A scene with more than 10000
                  // states would run into the next block.
                  self->entryOrder.push_back(galleryScreens().size() + sceneIndex * kStatesPerScene + position);
                }
                // Counts the states not reached as well, since the progress total is made from all
                // the names the scenes list.
                self->screensDone(order.size());
                // Through the loop rather than by a direct call, so that the next scene does not
                // start inside this one's completion.
                self->loop->async([self] { self->runNext(); });
              });
  }

  void finish() {
    if (part) return finishPart();
    if (!withScreens) return finishScenesOnly();
    auto written = writeGallery(directory, *request.fonts, entries, galleryScreens(), [this] { screensDone(1); });
    // The line ends before the answer is printed.
    progress.reset();
    if (!written) return done(written.error());
    if (firstError) return done(*firstError);
    std::size_t count = written->size();
    for (const GalleryEntry& entry : entries) count += entry.files.size();
    done(count);
  }

  // The part's own gallery screens, then its listing: a line per entry of
  // its place, its name and its files, separated by tabs, each followed by
  // a line per finding (kListedFinding).
  void finishPart() {
    std::vector<GalleryScreen> screens;
    // Remembers each chosen screen's place in the whole gallery, as drawGalleryScreens gets only
    // the share. For index 1 of 3 it holds 1, 4, 7 and so on, and the drawn entries are matched to
    // it by position below.
    std::vector<std::size_t> screenOrder;
    for (std::size_t i = 0; i < galleryScreens().size(); ++i) {
      if (!inPart(i)) continue;
      screens.push_back(galleryScreens()[i]);
      screenOrder.push_back(i);
    }
    auto drawnScreens = drawGalleryScreens(directory, *request.fonts, screens, [this] { screensDone(1); });
    if (!drawnScreens) return done(drawnScreens.error());
    std::string listing;
    std::size_t count = 0;
    // An entry at place 7 called chat with files a.png and b.png becomes the four fields 7, chat,
    // a.png and b.png on one line. The place lets a reader restore the whole gallery's order from
    // several listings.
    auto list = [&](std::size_t order, const GalleryEntry& entry) {
      listing += std::to_string(order) + "\t" + entry.name;
      for (const std::string& file : entry.files) listing += "\t" + file;
      listing += "\n";
      for (const GalleryFinding& f : entry.findings) {
        listing += std::string(kListedFinding) + "\t" + f.look + "\t" + f.kind + "\t" + f.view + "\t" + f.detail + "\n";
      }
      count += entry.files.size();
    };
    for (std::size_t i = 0; i < drawnScreens->size(); ++i) list(screenOrder[i], (*drawnScreens)[i]);
    for (std::size_t i = 0; i < entries.size(); ++i) list(entryOrder[i], entries[i]);
    const fs::path file = directory / galleryPartListingName(*part);
    std::ofstream out(file);
    out << listing;
    if (!out) return done(Error("gallery", "cannot write " + file.string()));
    // Tested after the listing is written, so that a failed scene does not take the other scenes'
    // pictures out of it.
    if (firstError) return done(*firstError);
    done(count);
  }

  void finishScenesOnly() {
    std::size_t count = 0;
    for (const GalleryEntry& entry : entries) count += entry.files.size();
    if (auto written = writeGalleryIndex(directory, entries); !written) return done(written.error());
    if (firstError) return done(*firstError);
    done(count);
  }
};

// Starts a run of `scenes` into `directory` (made when missing), the
// gallery's own screens as `withScreens` says, one worker's share when
// `part` is set.
std::shared_ptr<GalleryRun> startGalleryRun(runtime::MainLoop& loop, std::vector<ScreenScene> scenes,
                                            ScreenRequest request, fs::path directory, bool withScreens,
                                            std::optional<GalleryPart> part,
                                            std::function<void(Result<std::size_t>)> done) {
  std::error_code ec;
  fs::create_directories(directory, ec);
  // The answer is given here, so a caller that gets null must return without calling done again. A
  // folder that already exists is no error.
  if (ec) {
    done(Error("gallery", "cannot make " + directory.string() + ": " + ec.message()));
    return nullptr;
  }
  auto run = std::make_shared<GalleryRun>();
  run->loop = &loop;
  run->scenes = std::move(scenes);
  run->request = std::move(request);
  run->directory = std::move(directory);
  run->done = std::move(done);
  run->withScreens = withScreens;
  run->part = part;
  return run;
}

}  // namespace

void drawSceneGallery(runtime::MainLoop& loop, const ScreenScene& scene, ScreenRequest request,
                      fs::path directory, std::function<void(Result<std::size_t>)> done) {
  auto run = startGalleryRun(loop, {scene}, std::move(request), std::move(directory), false, std::nullopt, std::move(done));
  if (run) run->runNext();
}

std::string galleryPartListingName(GalleryPart part) {
  return "gallery-part-" + std::to_string(part.index) + "-of-" + std::to_string(part.count) + ".list";
}

void drawGalleryPart(runtime::MainLoop& loop, const std::vector<ScreenScene>& scenes, ScreenRequest request,
                     fs::path directory, GalleryPart part, std::function<void(Result<std::size_t>)> done) {
  if (part.count < 1 || part.index < 0 || part.index >= part.count) {
    return done(Error("usage", "a gallery part is K/N with 0 <= K < N"));
  }
  auto run = startGalleryRun(loop, scenes, std::move(request), std::move(directory), true, part, std::move(done));
  if (!run) return;
  // Started by drawGalleryWithWorkers for a terminal: it counts the
  // screens done on the pipe it handed over. The pipe is this process's
  // alone, not its children's.
  if (const char* fd = std::getenv(kGalleryProgressFd); fd && *fd) {
    run->progressPipe = std::atoi(fd);
    // Besides keeping the pipe from child programs, this call tells whether the number is an open
    // descriptor at all; if not, the part draws without reporting.
    if (::fcntl(run->progressPipe, F_SETFD, FD_CLOEXEC) != 0) run->progressPipe = -1;
  }
  run->runNext();
}

SceneRun sceneRun(const SceneInput& input, std::vector<ScreenLook> looks, std::function<bool(const std::string&)> wants,
                  SceneWrite write) {
  SceneRun run;
  // Copies the SceneInput part only: a ScreenRequest passed in leaves its name and look behind,
  // and what is to be drawn comes from looks and wants.
  static_cast<SceneInput&>(run) = input;
  run.looks = std::move(looks);
  run.wants = wants;
  run.drawLayers = [wants, write = std::move(write)](const std::string& state, std::size_t look,
                                                     const std::vector<const ui::View*>& views) -> Result<void> {
    if (!wants(state)) return {};
    return write(state, look, views);
  };
  run.draw = [layers = run.drawLayers](const std::string& state, std::size_t look, const ui::View& view) {
    return layers(state, look, {&view});
  };
  return run;
}

// The order matters: a scene hands back an index into this list, and the gallery's writer uses it
// in galleryLooks to find the file's suffix.
std::vector<ScreenLook> galleryLookList() {
  std::vector<ScreenLook> looks;
  for (const GalleryLook& look : galleryLooks()) looks.push_back(look.look);
  return looks;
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
    // Shared by the writer and the completion, to tell a scene that ended well without reaching
    // the screen from one that drew it. A state drawn twice leaves its last picture in the file.
    auto written = std::make_shared<bool>(false);
    auto write = [file, written, fonts = request.fonts](const std::string&, std::size_t,
                                                       const std::vector<const ui::View*>& views) -> Result<void> {
      if (auto result = ui::writeLayeredPng(views, file, {.fonts = fonts}); !result) return result.error();
      *written = true;
      return {};
    };
    SceneRun run = sceneRun(request, {request.look}, [name = request.name](const std::string& state) { return state == name; },
                            std::move(write));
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
  auto run = startGalleryRun(loop, scenes, std::move(request), std::move(directory), true, std::nullopt, std::move(done));
  if (!run) return;
  // Set before runNext, as a scene may answer at once. The total counts gallery screens and
  // states: 5 screens and scenes of 3 and 4 states make 12, which is what one for each screen and
  // a scene's whole list at its end add up to.
  run->progress = std::make_unique<GalleryProgress>(personMessages(), screenNames(scenes).size());
  run->runNext();
}

}  // namespace zorb::tools
