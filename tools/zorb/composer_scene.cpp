#include "tools/zorb/scenes.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/root/driver.h"
#include "platform/foundation/app_home.h"
#include "platform/ui/views/text_input.h"
#include "platform/ui/views/window.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_scene.h"
#include "tools/zorb/chat_job.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The second turn, on which the stop button is drawn.
constexpr const char* kFollowUpPrompt = "Tell me more";

// What the chips' picture types before it attaches the refused files.
constexpr const char* kChipsPrompt = "Summarise these for me";

// The files the scene attaches, in a folder of the program's temporary
// one that goes with the scene.
struct SceneFiles {
  fs::path folder;
  ~SceneFiles() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  Result<fs::path> write(const std::string& name, const std::string& text) const {
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path path = folder / name;
    if (!(std::ofstream(path, std::ios::binary) << text)) return Error("zorb", "cannot write " + path.string());
    return path;
  }
};

// Whether every attachment of the composition has uploaded or failed, as
// its chip shows; the failures go to standard error.
bool uploadsEnded(AppRun& run) {
  return std::ranges::all_of(root::composerAttachments(*run.app), [](const root::ComposerAttachment& chip) {
    return chip.uploaded || chip.failure.has_value();
  });
}

void sayFailedUploads(AppRun& run) {
  for (const root::ComposerAttachment& chip : root::composerAttachments(*run.app)) {
    if (chip.failure) std::fprintf(personMessages(), "zorb: %s: %s\n", chip.name.c_str(), chip.failure->describe().c_str());
  }
}

// The text the composer's field holds; empty when it does not show.
std::string composerText(AppRun& run) {
  ui::View* field = run.hands->findVisible(ui::byId("textField"));
  if (!field) return {};
  for (ui::View* v : run.hands->findAll([](const ui::View& v) { return dynamic_cast<const ui::TextInput*>(&v); }, field)) {
    return dynamic_cast<ui::TextInput*>(v)->text();
  }
  return {};
}

// Taps `id` to open its menu, draws `state` and taps above the bar to
// close it again.
runtime::Task<Result<void>> drawMenu(AppRun& run, const SceneRun& scene, std::string id, std::string state) {
  if (!scene.wants(state)) co_return Result<void>();
  if (!co_await tapWhenShown(run, ui::byId(id), 10s)) co_return Error("zorb", "the composer has no " + id);
  (void)co_await run.waitUntil([] { return false; }, 800ms);
  if (auto drawn = co_await drawLooks(run, scene, state); !drawn) co_return drawn;
  run.hands->tap(ui::Point{run.app->window().bounds().width() / 2, 160});
  run.settle(1);
  co_return Result<void>();
}

// Taps Send and waits for the reply to end; with `stop`, draws it while it
// streams, the stop button over its first words.
runtime::Task<Result<void>> sendComposerTurn(AppRun& run, const SceneRun& scene, bool stop) {
  if (!co_await tapWhenShown(run, ui::byId("sendButton:send"), 5s)) co_return Error("zorb", "the composer's Send button does not show");
  auto replied = [&] {
    answerAppPrompts(run);
    const std::optional<models::Message> reply = lastReply(run);
    return reply && !reply->message.empty();
  };
  if (stop && co_await run.waitUntil([&] { return replied() && run.hands->findVisible(ui::byId("sendButton:stop")); }, 20s)) {
    if (auto drawn = co_await drawLooks(run, scene, "composer-stop"); !drawn) co_return drawn;
  }
  auto ended = [&] { return replied() && !root::replyInProgress(*run.app); };
  if (!co_await run.waitUntil(ended, 60s)) co_return Error("zorb", "the reply did not finish");
  run.settle(1);
  co_return Result<void>();
}

// Three files the upload refuses or the app cannot send: one the service
// finds moderated, one past the account's storage (the development
// backend's markers in their names), and one past the app's size limit.
runtime::Task<Result<void>> drawChips(AppRun& run, const SceneRun& scene, const SceneFiles& files) {
  if (!scene.wants("composer-chips")) co_return Result<void>();
  if (!co_await tapWhenShown(run, ui::byId("textField"), 10s)) co_return Error("zorb", "the composer does not show");
  if (!run.hands->type(kChipsPrompt)) co_return Error("zorb", "the composer takes no text");
  auto moderated = files.write("essay [upload:moderated].pdf", "%PDF-1.4\n");
  auto storage = files.write("scan [upload:storage].pdf", "%PDF-1.4\n");
  auto large = files.write("holiday.pdf", "%PDF-1.4\n");
  if (!moderated || !storage || !large) co_return Error("zorb", "the files to attach could not be written");
  std::error_code ec;
  fs::resize_file(*large, 16'000'000, ec);
  if (ec) co_return Error("zorb", "cannot grow " + large->string() + ": " + ec.message());
  std::vector<fs::path> refused = {*moderated, *storage, *large};
  auto attaching = attachFilesAsAPersonWould(run, std::move(refused));
  if (auto attached = co_await std::move(attaching); !attached) co_return attached;
  if (!co_await run.waitUntil([&] { return uploadsEnded(run); }, 30s)) co_return Error("zorb", "the uploads did not end");
  run.settle(1);
  co_return co_await drawLooks(run, scene, "composer-chips");
}

runtime::Task<Result<void>> drawComposer(AppRun& run, const SceneRun& scene) {
  const std::string prompt = scene.prompt.empty() ? std::string(kDefaultPrompt) : scene.prompt;
  SceneFiles files{scene.home->temporary() / "composer-files"};
  // A new, anonymous person's bar (the main screen's scene draws it as
  // main-anonymous): its model menu, and the prompt typed.
  answerAppPrompts(run);
  run.settle(1);
  if (auto drawn = co_await drawMenu(run, scene, "modelButton", "composer-model-menu"); !drawn) co_return drawn;
  if (!co_await tapWhenShown(run, ui::byId("textField"), 10s)) co_return Error("zorb", "the composer does not show");
  if (!run.hands->type(prompt)) co_return Error("zorb", "the composer takes no text");
  run.settle(1);
  if (auto drawn = co_await drawLooks(run, scene, "composer-typed"); !drawn) co_return drawn;

  // Attachments are for signed-in people: signed in with Google from the
  // top bar, the add menu opened from the bar's add button.
  // The new account's conversations come in after the sign-in, with a new
  // chat selected: the person goes on once it is there.
  const std::string anonymousChat = root::shownConversationLocalID(*run.app);
  auto signingIn = signInWithGoogleAsAPersonWould(run, "ann@example.com", false);
  if (auto signedIn = co_await std::move(signingIn); !signedIn) co_return signedIn.error();
  (void)co_await run.waitUntil([&] { return root::shownConversationLocalID(*run.app) != anonymousChat; }, 10s);
  run.settle(1);
  // The new chat's composer may hold other text: the person selects it
  // all, deletes it and types the prompt again.
  if (composerText(run) != prompt) {
    if (!co_await tapWhenShown(run, ui::byId("textField"), 10s)) co_return Error("zorb", "the composer does not show");
    if (auto* input = dynamic_cast<ui::TextInput*>(run.app->window().firstResponder())) {
      input->setSelectedRange({0, input->utf16Length()});
      if (input->utf16Length() > 0) input->deleteBackward();
    }
    if (!run.hands->type(prompt)) co_return Error("zorb", "the composer takes no text");
  }
  if (auto drawn = co_await drawMenu(run, scene, "addButton", "composer-menus"); !drawn) co_return drawn;

  // A file (--attach, else a small text file) from the add menu's Files:
  // its chip, once uploaded.
  Result<fs::path> file = scene.attach ? Result<fs::path>(fs::absolute(*scene.attach))
                                       : files.write("fox-notes.txt", "Red foxes hunt at dusk.\n");
  if (!file) co_return file.error();
  std::vector<fs::path> picked = {*file};
  auto attaching = attachFilesAsAPersonWould(run, std::move(picked));
  if (auto attached = co_await std::move(attaching); !attached) co_return attached;
  if (!co_await run.waitUntil([&] { return uploadsEnded(run); }, 30s)) std::fprintf(personMessages(), "zorb: the upload did not finish\n");
  sayFailedUploads(run);
  run.settle(1);
  if (auto drawn = co_await drawLooks(run, scene, "composer-attached"); !drawn) co_return drawn;

  // The file goes with the first turn. The stop button is drawn on the
  // next one: the new account's empty history leaves no chat selected, so
  // the first turn goes to a conversation the app makes as it sends, and
  // the bar shows no stop button for it.
  if (scene.wants("composer-stop") || scene.wants("composer-after-reply") || scene.wants("composer-chips")) {
    auto first = sendComposerTurn(run, scene, false);
    if (auto sent = co_await std::move(first); !sent) co_return sent;
    if (!co_await tapWhenShown(run, ui::byId("textField"), 10s)) co_return Error("zorb", "the composer does not show");
    if (!run.hands->type(kFollowUpPrompt)) co_return Error("zorb", "the composer takes no text");
    auto second = sendComposerTurn(run, scene, true);
    if (auto sent = co_await std::move(second); !sent) co_return sent;
    if (auto drawn = co_await drawLooks(run, scene, "composer-after-reply"); !drawn) co_return drawn;
  }
  co_return co_await drawChips(run, scene, files);
}

}  // namespace

ScreenScene composerScene() {
  return {"composer",
          {"composer-typed", "composer-attached", "composer-stop", "composer-after-reply",
           "composer-chips", "composer-menus", "composer-model-menu"},
          [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            runAppScene(loop, std::move(run), std::move(done), "composer", {.tokenInterval = 400ms}, drawComposer);
          }};
}

}  // namespace zorb::tools
