// The session of one look of the root scene: its session model, whose
// backend is never called, and the app's main screen over it with a user
// manager over the look's settings.
//
// Runs on the program's main loop.
#pragma once

#include <memory>

#include "platform/runtime/result.h"

namespace zorb::foundation {
class UserDefaults;
}
namespace zorb::keychain {
class Keychain;
}
namespace zorb::runtime {
class MainLoop;
}
namespace zorb::session {
class ZorbModel;
}
namespace zorb::shell {
class MainScreen;
class ViewModel;
}  // namespace zorb::shell

namespace zorb::tools {

// The session model over `keychain`, with the app's hooks over `viewModel`
// and the sign-in services' stand-ins; the screens draw without a server.
Result<std::shared_ptr<session::ZorbModel>> makeRootSceneModel(runtime::MainLoop* loop, shell::ViewModel* viewModel,
                                                               std::shared_ptr<keychain::Keychain> keychain);

// The app's main screen over `model`, its user manager over `store`.
std::shared_ptr<shell::MainScreen> makeRootSceneMainScreen(runtime::MainLoop* loop,
                                                           std::shared_ptr<session::ZorbModel> model,
                                                           shell::ViewModel* viewModel,
                                                           foundation::UserDefaults* store);

}  // namespace zorb::tools
