// devbackend: serves the app's procedures on 127.0.0.1 for local development
// and tests, and the web app's plain HTTP addresses beside them.
//
//   devbackend [--port N] [--tls] [--token-interval-ms N] [--web-port N] [--web-tls]
//              [--voice-frame-interval-ms N] [--voice-fault FAULT]...
//              [--fail-next PROCEDURE[:N]]... [--data DIR]
//
// Prints "listening on 127.0.0.1:<port>" (and, with --tls, the certificate to
// trust), then "web on http://127.0.0.1:<port>" ("https" with --web-tls, which
// serves the web addresses with a fresh self-signed certificate, printed after
// that line), then "voice on ws://127.0.0.1:<port>/realtime" (the
// realtime voice peer; "wss" with --web-tls), and serves until interrupted.
// Voice faults, each flag one: rate-limit (upgrades answered 429),
// unavailable (503), close-1008 (each connection closed with 1008 once open),
// drop (replies end the connection halfway), slow:<ms> (a pause before each
// reply frame). --fail-next makes the next N (default 1) calls of a
// procedure ("CloneConversation") end with status unavailable. --data keeps
// the accounts, anonymous users, conversations, scheduled tasks and saved
// prompts in DIR from run to run (without it they live in memory only).
//
// Ports are 0 (any free port) to 65535, times 0 to 600000 ms, written as
// plain decimal numbers; anything else, like an unknown flag, prints what is
// wrong and one line pointing at --help, and exits with 2. --help and
// --version print on standard output and exit with 0.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <chrono>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>
#include <string>

#include <unistd.h>

#include "tools/cli/program_options.h"
#include "tools/devbackend/artifact_pages.h"
#include "tools/devbackend/chart_page.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/card_pictures.h"
#include "tools/devbackend/favicon_route.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/self_signed_certificate.h"

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

// `text` as a decimal number from `least` to `most`; none for anything else
// (signs, spaces, other characters, out of range, empty).
std::optional<int> number(const std::string& text, int least, int most) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < least || value > most) return std::nullopt;
  return value;
}
}  // namespace

int main(int argc, char** argv) {
  zorb::devbackend::DevBackend::Options options;
  zorb::devbackend::RealtimeVoicePeer::Options voice;
  int webPort = 0;
  std::vector<std::pair<std::string, int>> failNext;
  bool webTls = false;
  zorb::cli::ProgramOptions cli(
      "devbackend",
      "Serves the app's procedures on 127.0.0.1 for local development and tests, the web app's plain HTTP "
      "addresses, the realtime voice peer, speech to text and the image feed beside them, until interrupted.",
      "devbackend [OPTIONS]");
  std::string port, tokenInterval, webPortText, voiceFrameInterval, data;
  std::vector<std::string> voiceFaults, failNextSpecs;
  cli.value("--port", port, "N", "The procedures' port (0, the default: any free one).");
  cli.flag("--tls", options.tls, "Serves the procedures over TLS and prints the certificate to trust.");
  cli.value("--token-interval-ms", tokenInterval, "MS", "The pause between a reply's tokens (0 to 600000).");
  cli.value("--web-port", webPortText, "N", "The web addresses' port (0, the default: any free one).");
  cli.flag("--web-tls", webTls, "Serves the web addresses over TLS with a fresh self-signed certificate.");
  cli.value("--voice-frame-interval-ms", voiceFrameInterval, "MS", "The pause between the voice peer's frames.");
  cli.values("--voice-fault", voiceFaults, "FAULT",
             "A fault of the voice peer, each flag one: rate-limit, unavailable, close-1008, drop or slow:MS.");
  cli.values("--fail-next", failNextSpecs, "PROCEDURE[:N]",
             "The next N (1) calls of the procedure end with status unavailable.");
  cli.value("--data", data, "DIR",
            "Keeps the accounts, anonymous users, conversations, tasks and saved prompts in DIR from run to run.");
  if (auto status = cli.parse(argc, argv)) return *status;
  auto bad = [&](const std::string& what) { return cli.usageError(what); };
  constexpr int kMaxMilliseconds = 600000;
  if (!port.empty()) {
    auto n = number(port, 0, 65535);
    if (!n) return bad("--port takes a port from 0 to 65535, not \"" + port + "\"");
    options.port = *n;
  }
  if (!tokenInterval.empty()) {
    auto ms = number(tokenInterval, 0, kMaxMilliseconds);
    if (!ms) return bad("--token-interval-ms takes 0 to 600000, not \"" + tokenInterval + "\"");
    options.tokenInterval = std::chrono::milliseconds(*ms);
  }
  if (!webPortText.empty()) {
    auto n = number(webPortText, 0, 65535);
    if (!n) return bad("--web-port takes a port from 0 to 65535, not \"" + webPortText + "\"");
    webPort = *n;
  }
  if (!voiceFrameInterval.empty()) {
    auto ms = number(voiceFrameInterval, 0, kMaxMilliseconds);
    if (!ms) return bad("--voice-frame-interval-ms takes 0 to 600000, not \"" + voiceFrameInterval + "\"");
    voice.frameInterval = std::chrono::milliseconds(*ms);
  }
  for (const std::string& fault : voiceFaults) {
    if (fault == "rate-limit") {
      voice.faults.refuseRateLimited = true;
    } else if (fault == "unavailable") {
      voice.faults.refuseUnavailable = true;
    } else if (fault == "close-1008") {
      voice.faults.closePolicyAfterConnect = true;
    } else if (fault == "drop") {
      voice.faults.dropMidReply = true;
    } else if (auto ms = fault.rfind("slow:", 0) == 0 ? number(fault.substr(5), 0, kMaxMilliseconds) : std::nullopt) {
      voice.faults.slowFrames = std::chrono::milliseconds(*ms);
    } else {
      return bad("unknown voice fault \"" + fault + "\"");
    }
  }
  for (std::string text : failNextSpecs) {
    // The next N (1) calls of the procedure fail as unavailable.
    int count = 1;
    if (auto colon = text.rfind(':'); colon != std::string::npos) {
      auto n = number(text.substr(colon + 1), 1, 1000000);
      if (!n) return bad("--fail-next takes PROCEDURE or PROCEDURE:N with N from 1, not \"" + text + "\"");
      count = *n;
      text.resize(colon);
    }
    if (text.empty()) return bad("--fail-next needs a procedure name");
    failNext.emplace_back(text, count);
  }
  if (!data.empty()) options.dataDirectory = std::filesystem::path(data);
  zorb::devbackend::DevBackend backend(options);
  for (const auto& [procedure, count] : failNext) backend.failNextCalls(procedure, count);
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
  zorb::devbackend::serveChartPage(web);
  voicePeer->serveOn(web);
  auto speechToText = backend.makeSpeechToTextPeer();
  speechToText->serveOn(web);
  const zorb::devbackend::LumoraFeedPeer::Options feed;
  auto feedPeer = backend.makeLumoraFeedPeer(feed);
  feedPeer->serveOn(web);
  zorb::devbackend::serveFavicons(web);
  zorb::devbackend::serveArtifactPages(web);
  zorb::devbackend::serveCardPictures(web);
  if (!web.start(webPort, webIdentity)) {
    std::cerr << "devbackend: cannot listen on 127.0.0.1:" << webPort << "\n";
    return 1;
  }
  backend.serveReplyMedia(web);
  std::cout << "web on " << web.baseURL() << std::endl;
  if (webIdentity) std::cout << webIdentity->certificatePem << std::flush;
  std::cout << "voice on " << web.webSocketURL(voice.path) << std::endl;
  std::cout << "speech-to-text on " << web.webSocketURL(speechToText->path()) << std::endl;
  std::cout << "image feed on " << web.webSocketURL(feed.path) << std::endl;
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  while (!stopRequested) pause();
  web.stop();
  backend.stop();
  return 0;
}
