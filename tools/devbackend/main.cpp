// devbackend: serves the app's procedures on 127.0.0.1 for local development
// and tests, and the web app's plain HTTP addresses beside them.
//
//   devbackend [--port N] [--tls] [--token-interval-ms N] [--web-port N] [--web-tls]
//              [--voice-frame-interval-ms N] [--voice-fault FAULT]...
//
// Prints "listening on 127.0.0.1:<port>" (and, with --tls, the certificate to
// trust), then "web on http://127.0.0.1:<port>" ("https" with --web-tls, which
// serves the web addresses with a fresh self-signed certificate, printed after
// that line), then "voice on ws://127.0.0.1:<port>/realtime" (the
// realtime voice peer; "wss" with --web-tls), and serves until interrupted.
// Voice faults, each flag one: rate-limit (upgrades answered 429),
// unavailable (503), close-1008 (each connection closed with 1008 once open),
// drop (replies end the connection halfway), slow:<ms> (a pause before each
// reply frame).

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <iostream>
#include <optional>
#include <string>

#include <unistd.h>

#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/self_signed_certificate.h"

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }
}  // namespace

int main(int argc, char** argv) {
  zorb::devbackend::DevBackend::Options options;
  zorb::devbackend::RealtimeVoicePeer::Options voice;
  int webPort = 0;
  bool webTls = false;
  const char* usage =
      "usage: devbackend [--port N] [--tls] [--token-interval-ms N] [--web-port N] [--web-tls]\n"
      "                  [--voice-frame-interval-ms N] [--voice-fault rate-limit|unavailable|close-1008|drop|slow:MS]\n";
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
    } else if (arg == "--web-tls") {
      webTls = true;
    } else if (arg == "--voice-frame-interval-ms" && i + 1 < argc) {
      voice.frameInterval = std::chrono::milliseconds(std::atoi(argv[++i]));
    } else if (arg == "--voice-fault" && i + 1 < argc) {
      const std::string fault = argv[++i];
      if (fault == "rate-limit") {
        voice.faults.refuseRateLimited = true;
      } else if (fault == "unavailable") {
        voice.faults.refuseUnavailable = true;
      } else if (fault == "close-1008") {
        voice.faults.closePolicyAfterConnect = true;
      } else if (fault == "drop") {
        voice.faults.dropMidReply = true;
      } else if (fault.rfind("slow:", 0) == 0 && fault.size() > 5) {
        voice.faults.slowFrames = std::chrono::milliseconds(std::atoi(fault.c_str() + 5));
      } else {
        std::cerr << usage;
        return 2;
      }
    } else {
      std::cerr << usage;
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
  std::optional<zorb::devbackend::DevWebServer::TlsIdentity> webIdentity;
  if (webTls) {
    auto cert = zorb::devbackend::makeSelfSignedCertificate();
    if (!cert) {
      std::cerr << "devbackend: cannot make a TLS certificate\n";
      return 1;
    }
    webIdentity = zorb::devbackend::DevWebServer::TlsIdentity{cert->certificatePem, cert->privateKeyPem};
  }
  auto voicePeer = backend.makeRealtimeVoicePeer(voice);
  zorb::devbackend::DevWebServer web;
  backend.serveFiles(web);
  voicePeer->serveOn(web);
  if (!web.start(webPort, webIdentity)) {
    std::cerr << "devbackend: cannot listen on 127.0.0.1:" << webPort << "\n";
    return 1;
  }
  std::cout << "web on " << web.baseURL() << std::endl;
  if (webIdentity) std::cout << webIdentity->certificatePem << std::flush;
  std::cout << "voice on " << web.webSocketURL(voice.path) << std::endl;
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  while (!stopRequested) pause();
  web.stop();
  backend.stop();
  return 0;
}
