// devbackend: serves the app's procedures on 127.0.0.1 for local development
// and tests, and the web app's plain HTTP addresses beside them.
//
//   devbackend [--port N] [--tls] [--token-interval-ms N] [--web-port N]
//
// Prints "listening on 127.0.0.1:<port>" (and, with --tls, the certificate to
// trust), then "web on http://127.0.0.1:<port>", and serves until interrupted.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <unistd.h>

#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }
}  // namespace

int main(int argc, char** argv) {
  zorb::devbackend::DevBackend::Options options;
  int webPort = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      options.port = std::atoi(argv[++i]);
    } else if (arg == "--tls") {
      options.tls = true;
    } else if (arg == "--token-interval-ms" && i + 1 < argc) {
      options.tokenInterval = std::chrono::milliseconds(std::atoi(argv[++i]));
    } else if (arg == "--web-port" && i + 1 < argc) {
      webPort = std::atoi(argv[++i]);
    } else {
      std::cerr << "usage: devbackend [--port N] [--tls] [--token-interval-ms N] [--web-port N]\n";
      return 2;
    }
  }
  zorb::devbackend::DevBackend backend(options);
  if (!backend.start()) {
    std::cerr << "devbackend: cannot listen on 127.0.0.1:" << options.port << "\n";
    return 1;
  }
  std::cout << "listening on 127.0.0.1:" << backend.port() << (options.tls ? " (tls)" : "")
            << std::endl;
  if (options.tls) std::cout << backend.certificatePem() << std::flush;
  zorb::devbackend::DevWebServer web;
  if (!web.start(webPort)) {
    std::cerr << "devbackend: cannot listen on 127.0.0.1:" << webPort << "\n";
    return 1;
  }
  backend.serveFiles(web);
  std::cout << "web on " << web.baseURL() << std::endl;
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  while (!stopRequested) pause();
  web.stop();
  backend.stop();
  return 0;
}
