// sharehost: plays the system's share sheet for the share extension plug-in.
//
//   sharehost [--plugin FILE] [--app PROGRAM | --no-app] [--no-app-group] MANIFEST
//
// MANIFEST is JSON: {"items": [{"attachments": [ATTACHMENT, ...]}, ...]}
// with each ATTACHMENT one of
//   {"text": "..."}            a string           (public.plain-text)
//   {"url": "https://..."}     a link             (public.url)
//   {"image": "photo.png"}     a decoded picture  (public.image)
//   {"file": "report.pdf"}     a file URL         (public.file-url)
//   {"bytes": "blob.bin"}      the file's bytes   (public.data)
//   {"fail": "reason"}         a load that fails  (public.data)
// Paths are relative to the manifest's folder. An item may instead be
// {"not_extension_item": true}.
//
// The app group is $ZORB_APP_GROUP, else "AppGroup" in the app home
// ($ZORB_HOME, else $XDG_DATA_HOME/zorb, else ~/.local/share/zorb, as the
// app finds it); --no-app-group shares without one. The
// extension opens the app through the channel of the app running with that
// home (platform/appchannel); when none runs, by running PROGRAM (default:
// the zorb program) with "open --open-url -" and the link on its standard input.
// The app prints what it routed. sharehost itself prints no shared content: the
// extension's diagnostic lines go nowhere. Exit 0 when the request was
// completed, 1 when it ended with an error or was left open, 2 for a bad
// manifest or command line.
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "extensions/handoff/app_group.h"
#include "extensions/handoff/share_handoff.h"
#include "extensions/share/share_extension_abi.h"
#include "platform/appchannel/app_channel.h"
#include "platform/foundation/app_home.h"
#include "tools/cli/program_options.h"
#include "tools/sharehost/share_manifest.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// One attachment as the host offers it: what the manifest gave, and the
// type list its provider points to.
struct Attachment {
  zorb::sharehost::ManifestAttachment content;
  const char* typeList[1] = {nullptr};
};

struct Host {
  std::vector<std::vector<Attachment>> attachments;
  std::vector<ZorbShareInputItem> items;
  std::vector<std::vector<ZorbShareAttachment>> providers;
  std::string appGroup;
  std::string appProgram;
  bool completed = false;
  std::optional<std::string> error;
  std::deque<std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> later;
};

[[noreturn]] void exitWithManifestError(const std::string& message) {
  std::fprintf(stderr, "sharehost: %s\n", message.c_str());
  std::exit(2);
}

int hasItem(void*, const char*) { return 1; }

void loadItem(void* self, const char*, ZorbShareLoadCompletion done, void* token) {
  const auto* a = &static_cast<const Attachment*>(self)->content;
  if (a->failure) return done(token, nullptr, a->failure->c_str());
  ZorbShareLoadedItem item{};
  item.kind = a->kind;
  item.text = a->text.c_str();
  item.bytes = reinterpret_cast<const uint8_t*>(a->bytes.data());
  item.length = a->bytes.size();
  item.image = {a->image.width, a->image.height, a->image.rgba.data()};
  done(token, &item, nullptr);
}

void completeRequest(void* host, const char* error) {
  auto* h = static_cast<Host*>(host);
  h->completed = true;
  if (error != nullptr) h->error = error;
}

void runAfter(void* host, double seconds, void (*block)(void*), void* arg) {
  auto* h = static_cast<Host*>(host);
  const auto when = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                          std::chrono::duration<double>(seconds));
  h->later.emplace_back(when, [block, arg] { block(arg); });
}

// The application object: hands the link to the running app through its
// channel; with no app running, starts one with the link on its standard
// input (a link never travels as a program argument: it may carry whole
// pictures).
void openURL(void* self, const char* url, void (*done)(void*, int), void* token) {
  auto* h = static_cast<Host*>(self);
  if (auto root = zorb::foundation::AppHome::rootFromEnvironment()) {
    auto handed = zorb::appchannel::send(zorb::appchannel::socketPath(*root), {zorb::appchannel::RequestKind::url, url});
    if (!handed) {
      std::fprintf(stderr, "sharehost: %s\n", handed.error().message().c_str());
      return done(token, 0);
    }
    if (*handed) return done(token, 1);
  }
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return done(token, 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  std::string program = h->appProgram;
  std::string command = "open";
  std::string flag = "--open-url";
  std::string dash = "-";
  char* argv[] = {program.data(), command.data(), flag.data(), dash.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[0]);
  if (spawned != 0) {
    close(pipeFds[1]);
    std::fprintf(stderr, "sharehost: cannot start %s: %s\n", program.c_str(), std::strerror(spawned));
    return done(token, 0);
  }
  const std::string link = std::string(url) + "\n";
  for (std::size_t sent = 0; sent < link.size();) {
    const ssize_t n = write(pipeFds[1], link.data() + sent, link.size() - sent);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  close(pipeFds[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  done(token, WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

int main(int argc, char** argv) {
  std::string plugin = ZORB_SHARE_EXTENSION_PATH;
  std::string appProgram = ZORB_APP_PROGRAM;
  bool noApp = false;
  bool noAppGroup = false;
  std::string manifestPath;
  std::optional<std::string> appGiven;
  zorb::cli::ProgramOptions cli("sharehost",
                                "Plays the system's share sheet for the share extension plug-in on a JSON manifest "
                                "of shared items, and opens the app with its hand-off.",
                                "sharehost [--plugin FILE] [--app PROGRAM | --no-app] [--no-app-group] MANIFEST");
  cli.value("--plugin", plugin, "FILE", "The share extension plug-in.");
  cli.value("--app", appGiven, "PROGRAM", "The app program run when no app is running (the zorb program by default).");
  cli.flag("--no-app", noApp, "Runs no app program.");
  cli.flag("--no-app-group", noAppGroup, "Shares without an app group.");
  cli.positional("MANIFEST", manifestPath, "The shared items (JSON: {\"items\": [{\"attachments\": [...]}]}).", true);
  if (auto status = cli.parse(argc, argv)) return *status;
  if (appGiven && noApp) return cli.usageError("--app cannot go with --no-app");
  if (appGiven) appProgram = *appGiven;

  zorb::Result<std::string> text = zorb::sharehost::readManifestFile(manifestPath, "the manifest");
  if (!text) exitWithManifestError(text.error().message());
  zorb::Result<std::vector<zorb::sharehost::ManifestItem>> manifest =
      zorb::sharehost::readShareManifest(*text, fs::path(manifestPath).parent_path(), zorb::sharehost::readManifestFile);
  if (!manifest) exitWithManifestError(manifest.error().message());

  Host host;
  host.appProgram = appProgram;
  for (zorb::sharehost::ManifestItem& item : *manifest) {
    std::vector<Attachment> list;
    for (zorb::sharehost::ManifestAttachment& a : item.attachments) list.push_back({std::move(a)});
    host.attachments.push_back(std::move(list));
  }
  // Providers point into the attachments, so they are made once those stay put.
  for (std::size_t i = 0; i < host.attachments.size(); ++i) {
    std::vector<ZorbShareAttachment> providers;
    for (Attachment& a : host.attachments[i]) {
      a.typeList[0] = a.content.type.c_str();
      providers.push_back({a.typeList, 1, a.content.description.c_str(), hasItem, loadItem, &a});
    }
    host.providers.push_back(std::move(providers));
  }
  for (std::size_t i = 0; i < host.attachments.size(); ++i) {
    const zorb::sharehost::ManifestItem& item = (*manifest)[i];
    host.items.push_back({item.extensionItem ? 1 : 0, item.hasAttachments ? 1 : 0, host.providers[i].data(),
                          host.providers[i].size(), "<extension item>"});
  }

  if (!noAppGroup) {
    if (const char* group = std::getenv(std::string(zorb::handoff::kAppGroupVariable).c_str()); group && *group) {
      host.appGroup = group;
    } else if (const char* home = std::getenv("ZORB_HOME"); home && *home) {
      host.appGroup = zorb::handoff::appGroupRoot(home).string();
    } else if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
      host.appGroup = zorb::handoff::appGroupRoot(fs::path(data) / "zorb").string();
    } else if (const char* userHome = std::getenv("HOME"); userHome && *userHome) {
      host.appGroup = zorb::handoff::appGroupRoot(fs::path(userHome) / ".local/share/zorb").string();
    }
  }

  void* library = dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "sharehost: cannot open the extension %s: %s\n", plugin.c_str(), dlerror());
    return 2;
  }
  using Present = int (*)(const ZorbShareExtensionContext*, const ZorbShareApplication*);
  auto present = reinterpret_cast<Present>(dlsym(library, "zorb_share_extension_present"));
  if (present == nullptr) {
    std::fprintf(stderr, "sharehost: %s has no share extension entry\n", plugin.c_str());
    return 2;
  }

  ZorbShareExtensionContext context{};
  context.items = host.items.data();
  context.item_count = host.items.size();
  context.app_group_container = host.appGroup.empty() ? nullptr : host.appGroup.c_str();
  context.complete_request = completeRequest;
  context.run_after = runAfter;
  context.log = nullptr;  // the extension writes no diagnostics anywhere
  context.host = &host;
  ZorbShareApplication application{openURL, &host};
  present(&context, noApp ? nullptr : &application);

  // The host's main queue: delayed blocks run in order until none is left.
  while (!host.later.empty()) {
    auto [when, block] = std::move(host.later.front());
    host.later.pop_front();
    std::this_thread::sleep_until(when);
    block();
  }
  if (!host.completed) {
    std::fprintf(stderr, "sharehost: the share request was left open\n");
    return 1;
  }
  if (host.error) {
    std::fprintf(stderr, "sharehost: the share ended with an error: %s\n", host.error->c_str());
    return 1;
  }
  return 0;
}
