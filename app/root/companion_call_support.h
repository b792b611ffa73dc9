// What the program's companion jobs share with its companion calls, apart
// from the calls so that the jobs include none of the call's parts: the
// resources staged into an on-demand resource store, the flag values file
// of a call, a wait on the main loop, and the paths of the engine, bundle
// and resources.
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

// The path the environment variable `name` holds, or `fallback` when it is
// unset or empty: where the companion engine, bundle and resources are.
std::filesystem::path companionPathFromEnvironment(const char* name, const char* fallback);

}  // namespace zorb::root
