// zorb: the app, run headless.
//
// Starts the runtime (the main loop on real time), opens the app's home and
// its settings store, and runs one job:
//   zorb            the default job
//   zorb --help     usage
// It prints what it does on standard output and errors on standard error;
// the exit code is 0 on success, 1 on a failure, 2 on a usage error.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/foundation/app_home.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/main_loop.h"

namespace {

constexpr const char* kUsage =
    "usage: zorb [--help]\n"
    "Runs the app headless. The app keeps its files under $ZORB_HOME\n"
    "(default: $XDG_DATA_HOME/zorb, else ~/.local/share/zorb).\n";

int fail(const zorb::Error& error) {
  std::fprintf(stderr, "zorb: %s\n", error.describe().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    std::fprintf(stderr, "zorb: unknown argument %s\n%s", argv[i], kUsage);
    return 2;
  }

  auto home = zorb::foundation::AppHome::fromEnvironment();
  if (!home) return fail(home.error());

  zorb::foundation::UserDefaultsOptions options;
  options.onError = [](const zorb::Error& error) {
    std::fprintf(stderr, "zorb: settings: %s\n", error.describe().c_str());
  };
  auto defaults = zorb::foundation::UserDefaults::open(home->documents() / "settings.json", options);
  if (!defaults) return fail(defaults.error());

  zorb::runtime::MainLoop loop;
  loop.async([&] {
    std::printf("zorb: ready, home %s\n", home->root().c_str());
    loop.stop();
  });
  loop.run();
  return 0;
}
