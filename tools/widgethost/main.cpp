// widgethost: plays the home screen, lock screen and Control Center for the
// widget extension plug-in.
//
//   widgethost [--plugin FILE] [--system-version N] [--accented] [--dark] [--out DIR]
//   widgethost ... --kind KIND [--family FAMILY] [--size WxH] --tap X,Y [--app PROGRAM]
//   widgethost ... --intent NAME [--app PROGRAM]
//   widgethost ... --activity [--state JSON] [--text-size SCALE] [--pressed ROLE] [--tap X,Y]
//
// Without --tap or --intent it lists the bundle's widgets for the system
// version (default 18), asks each static widget for its timeline once (the
// policy "never" means it is not asked again) and draws every widget in each
// of its families at the table of system sizes into DIR (default "."),
// printing "widget: ...", "timeline: ..." and "drawn: FILE" lines.
// --tap draws the widget and taps the point (in points): the link drawn
// there, else the whole widget's link, opens the app through
// "PROGRAM open --open-url LINK"; a tap outside every link opens the app with
// none ("PROGRAM open --intent open"). --intent runs the extension's perform and
// opens the app when the intent says so. --activity draws each presentation
// of the voice-mode activity from the content state of the running
// "SpeechActivityAttributes" activity in the app group's "LiveActivities"
// folder ($ZORB_APP_GROUP, else "AppGroup" in $ZORB_HOME), or from --state;
// --text-size scales the buttons (1 is the default size), --pressed draws
// "mute", "deafen" or "close" pressed, and --tap on the lock-screen
// presentation runs the extension's perform of the button's intent and
// hands the intent to the app running with the home ($ZORB_HOME, ...)
// through its channel. "PROGRAM open --open-url" itself hands a link to the
// running app when there is one.
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "extensions/handoff/app_group.h"
#include "extensions/handoff/speech_activity.h"
#include "tools/cli/program_options.h"
#include "platform/activities/activity_center.h"
#include "platform/appchannel/app_channel.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/file_utils.h"
#include "extensions/widget/widget_extension_abi.h"

extern char** environ;

namespace {

struct Size {
  double width, height;
};

// Points of each family on the systems drawn: the smaller and larger phones.
std::vector<Size> sizesOf(const std::string& family) {
  if (family == "systemSmall") return {{158, 158}, {170, 170}};
  if (family == "systemMedium") return {{338, 158}, {364, 170}};
  if (family == "accessoryCircular") return {{72, 72}, {76, 76}};
  if (family == "control") return {{72, 100}};
  return {};
}

// A usage error: the problem and the line pointing at --help.
[[noreturn]] void usage(const std::string& message) {
  std::fprintf(stderr, "widgethost: %s\nusage: widgethost [OPTIONS]; run 'widgethost --help' for more.\n",
               message.c_str());
  std::exit(2);
}

int runApp(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "widgethost: cannot start %s\n", program.c_str());
    return 1;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

// The content state of the running voice activity, as JSON text; the error
// names what is wrong.
std::string runningActivityState() {
  std::filesystem::path group;
  if (const char* value = std::getenv("ZORB_APP_GROUP"); value && *value) {
    group = value;
  } else if (const char* home = std::getenv("ZORB_HOME"); home && *home) {
    group = zorb::handoff::appGroupRoot(home);
  } else {
    usage("no app group: set ZORB_APP_GROUP or ZORB_HOME, or pass --state");
  }
  std::error_code ec;
  for (std::filesystem::directory_iterator it(group / "LiveActivities", ec), end; !ec && it != end; it.increment(ec)) {
    // Read as the app reads them: regular files of a bounded size only, so
    // a FIFO or a link placed in the folder is passed over, never waited on.
    const auto text = zorb::foundation::readRegularFile(it->path(), zorb::activities::kMaxActivityFileBytes);
    if (!text) continue;
    const auto record = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!record.is_object() || record.value("type", "") != "SpeechActivityAttributes" ||
        record.value("state", "") != "active" || !record.contains("contentState")) {
      continue;
    }
    return record["contentState"].dump();
  }
  usage("no voice activity is running in " + (group / "LiveActivities").string());
}

// Hands an intent to the app running with the environment's home.
int handToRunningApp(const std::string& intent) {
  auto root = zorb::foundation::AppHome::rootFromEnvironment();
  if (!root) usage("no app home: set ZORB_HOME");
  auto handed = zorb::appchannel::send(zorb::appchannel::socketPath(*root), {zorb::appchannel::RequestKind::intent, intent});
  if (!handed) {
    std::fprintf(stderr, "widgethost: %s\n", handed.error().message().c_str());
    return 1;
  }
  std::printf("%s\n", *handed ? ("handed: " + intent + " to the running app").c_str() : "handed: no app is running");
  return 0;
}

}  // namespace

// The extension's intents, as --intent takes them: "A, B or C".
std::string intentNames() {
  std::string names;
  for (std::size_t i = 0; i < zorb::handoff::kIntents.size(); ++i) {
    names += (i == 0 ? "" : i + 1 == zorb::handoff::kIntents.size() ? " or " : ", ");
    names += zorb::handoff::kIntents[i].name;
  }
  return names;
}

int main(int argc, char** argv) {
  std::string plugin = ZORB_WIDGET_EXTENSION_PATH;
  std::string app = ZORB_APP_PROGRAM;
  int systemVersion = 18;
  bool accented = false, dark = false;
  std::filesystem::path out = ".";
  std::optional<std::string> kind, family, tap, intent;
  std::optional<Size> size;
  bool activity = false;
  std::optional<std::string> state, pressed;
  double textScale = 1;
  std::optional<std::string> sizeText, systemVersionText, textScaleText, outText;
  zorb::cli::ProgramOptions cli("widgethost",
                                "Plays the home screen, lock screen and Control Center for the widget extension "
                                "plug-in: lists, draws and taps its widgets, runs its intents and draws the "
                                "voice-mode activity.",
                                "widgethost [OPTIONS]");
  cli.value("--plugin", plugin, "FILE", "The widget extension plug-in.");
  cli.value("--app", app, "PROGRAM", "The app program a tap opens.");
  cli.value("--system-version", systemVersionText, "N", "The system version played (18 by default).");
  cli.flag("--accented", accented, "Draws the accented rendering.");
  cli.flag("--dark", dark, "Draws the dark look.");
  cli.value("--out", outText, "DIR", "Where the drawings go (\".\" by default).");
  cli.value("--kind", kind, "KIND", "The widget tapped.");
  cli.value("--family", family, "FAMILY", "The tapped widget's family.");
  cli.value("--size", sizeText, "WxH", "The tapped widget's size in points.");
  cli.value("--tap", tap, "X,Y", "Taps the point (in points) and opens the app with the link drawn there.");
  cli.value("--intent", intent, "NAME", "Runs the extension's perform of the intent: " + intentNames() + ".");
  cli.flag("--activity", activity, "Draws each presentation of the voice-mode activity.");
  cli.value("--state", state, "JSON", "The activity's content state (else the running activity's).");
  cli.value("--text-size", textScaleText, "SCALE", "Scales the activity's buttons (1 by default).");
  cli.value("--pressed", pressed, "ROLE", "Draws mute, deafen or close pressed.");
  if (auto status = cli.parse(argc, argv)) return *status;
  if (systemVersionText) systemVersion = std::atoi(systemVersionText->c_str());
  if (textScaleText) textScale = std::atof(textScaleText->c_str());
  if (outText) out = *outText;
  if (sizeText) {
    const auto parts = split(*sizeText, 'x');
    if (parts.size() != 2) usage("--size takes WxH");
    size = Size{std::atof(parts[0].c_str()), std::atof(parts[1].c_str())};
  }

  void* library = dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) usage("cannot open the extension " + plugin + ": " + dlerror());
  auto entry = reinterpret_cast<ZorbWidgetExtensionEntry>(dlsym(library, "zorb_widget_extension"));
  const ZorbWidgetExtension* table = entry ? entry() : nullptr;
  if (table == nullptr) usage(plugin + " is no widget extension");
  if (table->abi_version != ZORB_WIDGET_EXTENSION_ABI_VERSION) {
    usage(plugin + " speaks version " + std::to_string(table->abi_version) + " of the widget interface, not " +
          std::to_string(ZORB_WIDGET_EXTENSION_ABI_VERSION));
  }
  const auto widgets = table->widgets;
  const auto timeline = table->timeline;
  const auto render = table->render;
  const auto perform = table->perform;
  const auto renderActivity = table->render_activity;
  if (!widgets || !timeline || !render || !perform || !renderActivity) usage(plugin + " is no widget extension");

  if (activity) {
    const std::string json = state ? *state : runningActivityState();
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    // Points of each presentation on a phone with the island.
    const struct {
      const char* name;
      Size size;
    } presentations[] = {{"lockScreen", {364, 84}}, {"expanded", {371, 84}}, {"compactLeading", {36, 36}},
                         {"compactTrailing", {36, 36}}, {"minimal", {36, 36}}};
    for (const auto& p : presentations) {
      if (tap && std::string(p.name) != "lockScreen") continue;
      const auto png = out / ("activity-" + std::string(p.name) + ".png");
      ZorbActivityRenderRequest request{p.name, json.c_str(), p.size.width, p.size.height, 2, textScale,
                                        pressed ? pressed->c_str() : nullptr, png.c_str()};
      ZorbWidgetLink buttons[8];
      std::size_t count = 0;
      char error[256] = "";
      if (renderActivity(&request, buttons, 8, &count, error, sizeof error) != 0) usage(error);
      if (!tap) {
        std::printf("drawn: %s\n", png.c_str());
        continue;
      }
      const auto point = split(*tap, ',');
      if (point.size() != 2) usage("--tap takes X,Y");
      const double x = std::atof(point[0].c_str()), y = std::atof(point[1].c_str());
      std::string hit;
      for (std::size_t i = 0; i < count && i < 8; ++i) {
        const auto& b = buttons[i];
        if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) hit = b.url;
      }
      if (hit.empty()) {
        // The activity sets no link of its own: a tap beside the buttons
        // opens the app with none.
        std::printf("tap: no button\n");
        std::fflush(stdout);
        return runApp(app, {"open", "--intent", "open"});
      }
      ZorbIntentClock clock{[](void*, double seconds, void (*resume)(void*, int), void* arg) {
                              std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
                              resume(arg, 0);
                            },
                            nullptr};
      bool completed = false;
      perform(hit.c_str(), &clock, [](void* token, const char*) { *static_cast<bool*>(token) = true; }, &completed,
              nullptr);
      std::printf("intent: %s %s\n", hit.c_str(), completed ? "completed" : "pending");
      std::fflush(stdout);
      // The system runs an activity's intent in the app's process too,
      // where it does the work: the running app gets it through its channel.
      return handToRunningApp(hit);
    }
    return 0;
  }

  std::vector<ZorbWidgetInfo> list(widgets(systemVersion, nullptr, 0));
  widgets(systemVersion, list.data(), list.size());

  if (intent) {
    ZorbIntentClock clock{[](void*, double seconds, void (*resume)(void*, int), void* arg) {
                            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
                            resume(arg, 0);
                          },
                          nullptr};
    bool completed = false;
    int opensApp = 0;
    if (perform(intent->c_str(), &clock, [](void* token, const char*) { *static_cast<bool*>(token) = true; },
                &completed, &opensApp) != 0) {
      usage("unknown intent " + *intent + "; the intents are " + intentNames());
    }
    std::printf("intent: %s %s\n", intent->c_str(), completed ? "completed" : "pending");
    std::fflush(stdout);
    return opensApp ? runApp(app, {"open", "--intent", "open"}) : 0;
  }

  if (tap) {
    if (!kind) usage("--tap needs --kind");
    const auto point = split(*tap, ',');
    if (point.size() != 2) usage("--tap takes X,Y");
    const double x = std::atof(point[0].c_str()), y = std::atof(point[1].c_str());
    const ZorbWidgetInfo* info = nullptr;
    for (const auto& w : list) {
      if (*kind == w.kind) info = &w;
    }
    if (info == nullptr) usage("no widget of kind " + *kind + " on system " + std::to_string(systemVersion));
    const std::string fam = family.value_or(split(info->families, ',')[0]);
    const auto sizes = sizesOf(fam);
    if (!size && sizes.empty()) usage("unknown widget family " + fam);
    const Size s = size.value_or(sizes.front());
    const auto png = out / (*kind + "-tap.png");
    ZorbWidgetRenderRequest request{kind->c_str(), fam.c_str(), s.width, s.height, 2, accented, dark, png.c_str()};
    ZorbWidgetLink links[16];
    std::size_t count = 0;
    const char* whole = "";
    char error[256] = "";
    if (render(&request, links, 16, &count, &whole, error, sizeof error) != 0) usage(error);
    std::string hit = whole;
    for (std::size_t i = 0; i < count && i < 16; ++i) {
      const auto& l = links[i];
      if (x >= l.x && x < l.x + l.width && y >= l.y && y < l.y + l.height) hit = l.url;
    }
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) hit.clear();
    if (kind == std::string("ZorbControl")) {
      // The control runs OpenZorb, which opens the app with no link.
      hit.clear();
    }
    std::printf("tap: %s\n", hit.empty() ? "no link" : hit.c_str());
    std::fflush(stdout);
    return hit.empty() ? runApp(app, {"open", "--intent", "open"}) : runApp(app, {"open", "--open-url", hit});
  }

  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  for (const auto& w : list) {
    std::printf("widget: %s (%s)%s%s\n", w.kind, w.families, w.display_name ? " " : "",
                w.display_name ? w.display_name : "");
    double date = 0;
    const char* policy = "";
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const int entries = timeline(w.kind, now, &date, 1, &policy);
    if (entries >= 0) std::printf("timeline: %s %d entry, reload %s\n", w.kind, entries, policy);
    for (const auto& fam : split(w.families, ',')) {
      for (const Size& s : sizesOf(fam)) {
        char name[160];
        std::snprintf(name, sizeof name, "%s-%s-%gx%g%s%s.png", w.kind, fam.c_str(), s.width, s.height,
                      accented ? "-accented" : "", dark ? "-dark" : "");
        const auto png = out / name;
        ZorbWidgetRenderRequest request{w.kind, fam.c_str(), s.width, s.height, 2, accented, dark, png.c_str()};
        char error[256] = "";
        std::size_t count = 0;
        const char* whole = "";
        if (render(&request, nullptr, 0, &count, &whole, error, sizeof error) != 0) {
          std::fprintf(stderr, "widgethost: %s\n", error);
          return 1;
        }
        std::printf("drawn: %s\n", png.c_str());
      }
    }
  }
  return 0;
}
