/*
 * Checks the required parts, then builds the main screen controller from two factories, one for
 * the view model and one for the view controller, and attaches the callbacks through which the
 * screen is driven. Factories and callbacks share one `ChatParts`, so the chat made with the view
 * model can be reached by the composer callback later. The parts tested here abort the program at
 * once when missing, before any screen exists.
 */
#include "app/root/app_main_screen.h"

#include <cstdio>
#include <cstdlib>

#include "api/backend/zorb_backend.h"
#include "app/chat/chat_view_model.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/markdown/content/markdown_content_services.h"
#include "app/session/zorb_model.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/shell/view_model.h"
#include "platform/runtime/task_handle.h"
#include "app/root/companion_calls.h"
#include "app/root/image_engine.h"
#include "app/root/main_screen_parts.h"

namespace zorb::root {

AppMainScreen makeAppMainScreen(AppMainScreenParts parts) {
  markdown::requireRenderServices(parts.markdown.get(), "the app's main screen");
  if (!parts.loop || !parts.session || !parts.imageEngine || !parts.hooks || !parts.makeUserManager ||
      !parts.assetsServer) {
    std::fprintf(stderr,
                 "zorb: the main screen was made without its loop, session, image engine, hooks, user manager "
                 "or assets server\n");
    std::abort();
  }
  if (!parts.renderQueue || !parts.connectedKeyWindows || !parts.loadImage || !parts.assetRequests ||
      !parts.onboarding) {
    std::fprintf(stderr, "zorb: the main screen was made without its background queue, key windows, image loader, "
                         "asset requests or sign-in context\n");
    std::abort();
  }
  if (parts.temporaryFolder.empty() || parts.sharedFilesFolder.empty()) {
    std::fprintf(stderr, "zorb: the main screen was made without its temporary or shared files folder\n");
    std::abort();
  }
  auto chatParts = std::make_shared<ChatParts>();
  // Resolves a circle: the controller factory needs the screen, yet the screen is constructed from
  // that factory. The holder is filled right after construction, and is weak so that a factory
  // held by the screen does not keep the screen alive.
  auto screenHolder = std::make_shared<std::weak_ptr<shell::MainScreenController>>();
  auto session = parts.session;
  auto companionCalls = std::make_shared<AppCompanionCalls>();
  chatParts->companionCalls = companionCalls;
  // `parts` is captured by copy, since the factory can run after this function has returned and
  // the code below still reads `parts`.
  auto makeModel = [parts, chatParts, session, companionCalls] {
    return makeAppMainViewModel(parts, chatParts, session, companionCalls);
  };
  auto makeController = [parts, chatParts, session, screenHolder](std::shared_ptr<shell::MainViewModel> model) {
    return makeAppMainViewController(parts, chatParts, session, screenHolder, std::move(model));
  };
  auto screen = std::make_shared<shell::MainScreenController>(std::move(makeModel), std::move(makeController));
  *screenHolder = screen;
  // `starter()` is asked at each call, so the starter in place at that moment is used.
  screen->startCompanion = [companionCalls](std::string id, std::optional<models::CompanionFollowup> followup) {
    return companionCalls->starter()(std::move(id), std::move(followup));
  };
  screen->backend = [session]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return session->backend(); };
  screen->viewModel = parts.viewModel;
  screen->webHost = parts.webHost;
  {
    auto engine = parts.imageEngine;
    // The post opens in a detached task: the caller neither waits for it nor gets its result.
    screen->openMediaPost = [engine, loop = parts.loop](const std::string& postID) {
      runtime::spawnDetached(*loop, engine->manager().openSharedMediaPost(postID));
    };
    screen->uploadImage = [engine](const foundation::Data& image, const std::string& source) {
      engine->manager().requestUpload(std::string(image.begin(), image.end()), source);
    };
    screen->showUploadGallery = [engine] { engine->manager().signals().showUploadImageGallery().send({}); };
  }
  // The share extension's content goes to the chat's composer, the main
  // view model (and with it the chat) made first when it is not yet.
  std::weak_ptr<shell::MainScreenController> weakScreen = screen;
  // The screen stores this callback, so capturing the screen strongly would form a cycle and it
  // would never be freed.
  screen->fillComposer = [weakScreen, chatParts](const std::vector<models::ShareContentRepresentation>& items) {
    auto s = weakScreen.lock();
    // The order of the tests matters: `mainViewModel()` has to run before `chat` is read, because
    // making the model is what fills it. If the screen is gone or there is still no chat, the
    // items are dropped.
    if (!s || !s->mainViewModel() || !chatParts->chat) return;
    chatParts->chat->loadShareContentRepresentations().send(items);
  };
  return {screen, chatParts};
}

}  // namespace zorb::root
