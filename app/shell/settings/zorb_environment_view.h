// ZorbEnvironmentView: the developer editor of the server environment, as
// list content (sections, no container): a "Custom Environment" switch
// that creates or removes the override file; while the file exists, the
// "Main", "API Keys" and "Voice" sections with one row per field (a tap
// opens an alert to edit the value), "Prod" and "Staging" preset buttons in
// the Main and Voice headers, and the global actions: load the values from
// a text file, export the override file through the share sheet, and end
// the process so a new API origin applies at the next start.
//
// Every saved edit is one assignment of the whole values record, which
// writes the override file. An edited origin that is neither https/wss nor
// loopback is refused (printed, nothing changes): the file would be refused
// at the next start anyway. The voice key row writes the keychain, never
// the file.
//
// DebugView is the developer sheet around it: titled "Debug", with a close
// button at the primary-action placement.
//
// Declarative nodes; built and run on the main loop.
//
//   Node sheet = DebugView(environment, services);
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/session/zorb_environment.h"
#include "platform/runtime/result.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell::settings {

struct ZorbEnvironmentViewServices {
  // The file importer for plain-text files, one at a time: the picked files
  // (possibly none), or the importer's error.
  std::function<void(std::function<void(Result<std::vector<std::filesystem::path>>)>)> pickTextFile;
  // The share sheet with one file.
  std::function<void(const std::filesystem::path&)> shareFile;
  // Ends the process at once (exit status -1).
  std::function<void()> restart;
  // The developer's console.
  std::function<void(std::string_view)> print;
};

ui::Node ZorbEnvironmentView(std::shared_ptr<ZorbEnvironment> environment,
                             std::shared_ptr<const ZorbEnvironmentViewServices> services);

ui::Node DebugView(std::shared_ptr<ZorbEnvironment> environment,
                   std::shared_ptr<const ZorbEnvironmentViewServices> services);

// The services of the running app: no importer (an error is printed), the
// window's share sheet through `shareFile`, std::exit(-1), standard error.
std::shared_ptr<const ZorbEnvironmentViewServices> processEnvironmentViewServices(
    std::function<void(const std::filesystem::path&)> shareFile);

}  // namespace zorb::shell::settings
