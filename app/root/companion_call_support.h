// What the companion calls use beside their parts: the shipped resources
// staged into an on-demand resource store, a wait on the main loop, and
// where the engine, bundle and resources are.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::root {

// Copies the shipped companion resources (asset bundles and animation
// models) into an on-demand resource store folder, replacing what was there,
// with the version file of the resource version the app asks for.
Result<void> stageCompanionResources(const std::filesystem::path& shipped, const std::filesystem::path& store);


// Waits on `loop` until `*ready` holds or `bound` passes; false at the bound.
// Takes the test by address: a callable made inside the co_await expression
// would be destroyed twice by g++ 12.
runtime::Task<bool> waitUntil(runtime::MainLoop* loop, const std::function<bool()>* ready, std::chrono::seconds bound);

// Where the companion engine plug-in, the companions' bundle and their
// shipped resources are; an empty path names the one built with the app.
struct CompanionPaths {
  std::filesystem::path engine;
  std::filesystem::path bundle;
  std::filesystem::path resources;

  // These paths, each empty one replaced by the built one.
  CompanionPaths orBuilt() const;
};

struct ZorbAppSettings;
// The companion paths the app's settings name, each one they leave empty
// the one built with the app.
CompanionPaths companionPathsOf(const ZorbAppSettings& settings);

}  // namespace zorb::root
