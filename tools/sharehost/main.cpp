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
// the zorb program) with "--open-url -" and the link on its standard input.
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
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "extensions/handoff/app_group.h"
#include "extensions/handoff/share_handoff.h"
#include "extensions/share/image_codec.h"
#include "extensions/share/share_extension_abi.h"
#include "platform/appchannel/app_channel.h"
#include "platform/foundation/app_home.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Attachment {
  std::string type;
  std::string description;
  ZorbShareItemKind kind = ZORB_SHARE_ITEM_OTHER;
  std::string text;
  std::string bytes;
  zorb::share::RgbaImage image;
  std::optional<std::string> failure;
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

[[noreturn]] void manifestError(const std::string& message) {
  std::fprintf(stderr, "sharehost: %s\n", message.c_str());
  std::exit(2);
}

std::string readFile(const fs::path& path, const std::string& what) {
  std::error_code ec;
  if (!fs::exists(path, ec)) manifestError(what + " " + path.string() + " does not exist");
  if (!fs::is_regular_file(path, ec)) manifestError(what + " " + path.string() + " is not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) manifestError(what + " " + path.string() + " cannot be read");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) manifestError(what + " " + path.string() + " cannot be read");
  return bytes;
}

Attachment readAttachment(const nlohmann::json& entry, const fs::path& base) {
  if (!entry.is_object() || entry.size() != 1 || !entry.begin().value().is_string()) {
    manifestError("an attachment is not an object with one text member: " + entry.dump());
  }
  const std::string key = entry.begin().key();
  const std::string value = entry.begin().value().get<std::string>();
  Attachment a;
  a.description = "<" + key + " attachment>";
  if (key == "text") {
    a.type = "public.plain-text";
    a.kind = ZORB_SHARE_ITEM_STRING;
    a.text = value;
  } else if (key == "url") {
    a.type = "public.url";
    a.kind = ZORB_SHARE_ITEM_URL;
    a.text = value;
  } else if (key == "image") {
    a.type = "public.image";
    a.kind = ZORB_SHARE_ITEM_IMAGE;
    auto image = zorb::share::decodeImage(readFile(base / value, "the image"));
    if (!image) manifestError("the image " + (base / value).string() + " is no PNG or JPEG picture");
    a.image = std::move(*image);
  } else if (key == "file") {
    a.type = "public.file-url";
    a.kind = ZORB_SHARE_ITEM_URL;
    std::error_code ec;
    const fs::path path = fs::absolute(base / value, ec);
    readFile(path, "the file");
    a.text = zorb::handoff::fileURL(path.lexically_normal().string());
  } else if (key == "bytes") {
    a.type = "public.data";
    a.kind = ZORB_SHARE_ITEM_DATA;
    a.bytes = readFile(base / value, "the data file");
  } else if (key == "fail") {
    a.type = "public.data";
    a.failure = value;
  } else {
    manifestError("unknown attachment type \"" + key + "\"");
  }
  return a;
}

int hasItem(void*, const char*) { return 1; }

void loadItem(void* self, const char*, ZorbShareLoadCompletion done, void* token) {
  const auto* a = static_cast<const Attachment*>(self);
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
  std::string flag = "--open-url";
  std::string dash = "-";
  char* argv[] = {program.data(), flag.data(), dash.data(), nullptr};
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
  std::optional<std::string> manifestPath;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--plugin" && i + 1 < argc) {
      plugin = argv[++i];
    } else if (arg == "--app" && i + 1 < argc) {
      appProgram = argv[++i];
    } else if (arg == "--no-app") {
      noApp = true;
    } else if (arg == "--no-app-group") {
      noAppGroup = true;
    } else if (!arg.starts_with("--") && !manifestPath) {
      manifestPath = arg;
    } else {
      manifestError("usage: sharehost [--plugin FILE] [--app PROGRAM | --no-app] [--no-app-group] MANIFEST");
    }
  }
  if (!manifestPath) manifestError("usage: sharehost [--plugin FILE] [--app PROGRAM | --no-app] [--no-app-group] MANIFEST");

  const nlohmann::json manifest =
      nlohmann::json::parse(readFile(*manifestPath, "the manifest"), nullptr, /*allow_exceptions=*/false);
  if (manifest.is_discarded()) manifestError("the manifest " + *manifestPath + " is not JSON");
  if (!manifest.is_object() || !manifest.contains("items") || !manifest["items"].is_array()) {
    manifestError("the manifest has no \"items\" list");
  }
  const fs::path base = fs::path(*manifestPath).parent_path();

  Host host;
  host.appProgram = appProgram;
  for (const auto& item : manifest["items"]) {
    if (!item.is_object()) manifestError("an item is not an object");
    std::vector<Attachment> list;
    if (item.contains("attachments")) {
      if (!item["attachments"].is_array()) manifestError("an item's attachments are not a list");
      for (const auto& entry : item["attachments"]) list.push_back(readAttachment(entry, base));
    }
    host.attachments.push_back(std::move(list));
  }
  // Providers point into the attachments, so they are made once those stay put.
  for (std::size_t i = 0; i < host.attachments.size(); ++i) {
    std::vector<ZorbShareAttachment> providers;
    for (Attachment& a : host.attachments[i]) {
      a.typeList[0] = a.type.c_str();
      providers.push_back({a.typeList, 1, a.description.c_str(), hasItem, loadItem, &a});
    }
    host.providers.push_back(std::move(providers));
  }
  for (std::size_t i = 0; i < host.attachments.size(); ++i) {
    const auto& item = manifest["items"][i];
    const bool extensionItem = !(item.contains("not_extension_item") && item["not_extension_item"] == true);
    host.items.push_back({extensionItem ? 1 : 0, item.contains("attachments") ? 1 : 0, host.providers[i].data(),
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
