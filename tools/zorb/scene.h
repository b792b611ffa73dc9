// Screens the app program draws by running part of the app: a scene signs
// in, drives real view models against a backend and, at each state it
// reaches, hands the window to `draw`. One scene draws several named
// screens ("composer-typed", "composer-streaming", ...), each in every look
// it was asked for.
//
// `zorb screens --png FILE --screen NAME [--dark] [--size WxH] [PROMPT]`
// runs the scene owning NAME in one look and writes that state alone; `zorb
// gallery DIR` runs every scene once with the four looks (phone and
// tablet, light and dark) and writes each state it draws. A scene keeps one
// window per look alive for its whole run, so views follow their models as
// in the app.
//
// Scenes run on the program's main loop (the UI thread); `done` is called
// once, on that loop.
//
//   ScreenScene composerScene() {
//     return {"composer", {"composer-empty", "composer-typed"}, [](runtime::MainLoop& loop, SceneRun run,
//                                                                 SceneDone done) { ... run.draw(...) ... }};
//   }
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/result.h"
#include "platform/ui/core/size.h"
#include "tools/zorb/backend_origin.h"

namespace zorb::foundation {
class AppHome;
}
namespace zorb::runtime {
class MainLoop;
}
namespace zorb::ui {
class FreeTypeTextMeasurer;
class View;
struct TestAppOptions;
}  // namespace zorb::ui

namespace zorb::tools {

struct ScreenLook {
  bool dark = false;
  ui::Size size{390, 844};  // phone; a width from 600 up is drawn as a tablet
  // Device pixels a point the screen is drawn at; 0: the device's own (a
  // phone's 3, a tablet's 2), as the PNG renderers draw it.
  double displayScale = 0;
};

inline constexpr ui::Size kPhoneSize{390, 844};
inline constexpr ui::Size kTabletSize{1024, 1366};

// A window of `look`'s size, traits (phone or pad, light or dark) and safe
// area, measuring text with `fonts`.
ui::TestAppOptions testAppOptions(const ScreenLook& look, const ui::FreeTypeTextMeasurer& fonts);

// What the command line gives every scene.
struct SceneInput {
  // PROMPT from the command line; empty: the scene's own.
  std::string prompt;
  // --attach: the file the composer screens attach; none: the scene's own.
  std::optional<std::string> attach;
  // --backend; without it the scene starts a development backend in the
  // program on loopback.
  std::optional<BackendOrigin> backend;
  // --long: the turns of the long conversation; 0: the scene's own count.
  int longTurns = 0;
  const foundation::AppHome* home = nullptr;
  const ui::FreeTypeTextMeasurer* fonts = nullptr;
};

struct SceneRun : SceneInput {
  // The looks to draw, each state once per look (one for --png, four for the
  // gallery).
  std::vector<ScreenLook> looks;
  // Whether screen `state` is to be drawn at all: a scene may skip the work
  // of reaching states nobody asked for.
  std::function<bool(const std::string& state)> wants;
  // Writes `view` (a window in looks[lookIndex]) as screen `state`; does
  // nothing for states not wanted. An error ends the scene.
  std::function<Result<void>(const std::string& state, std::size_t lookIndex, const ui::View& view)> draw;
  // Writes `views` (the shown windows of the app in looks[lookIndex], the
  // first at the back) over each other as screen `state`, as draw does.
  std::function<Result<void>(const std::string& state, std::size_t lookIndex, const std::vector<const ui::View*>& views)>
      drawLayers;
};

using SceneDone = std::function<void(Result<void>)>;

struct ScreenScene {
  std::string name;
  std::vector<std::string> states;  // the screen names it draws, as --screen takes them
  std::function<void(runtime::MainLoop& loop, SceneRun run, SceneDone done)> run;
};

}  // namespace zorb::tools
