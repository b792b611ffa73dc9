// ZorbEnvironment: the servers the app talks to: the RPC API's origin and
// port, the accounts site, the asset server, the image-feed websocket, the
// voice-room server and its token endpoint, the realtime voice URL
// overrides, and the realtime voice API key.
//
// Values come from the built-in production values or, while a developer
// override file ("zorb_environment_new.txt" in the documents folder)
// exists, from that file; every later change is written back to it,
// atomically. A file only counts when every origin in it is https (wss for
// sockets) or a loopback address: anything else would send the session's
// headers to a stranger, so such a file is refused and the built-in values
// are used. The voice API key never goes into the file: it is kept in the
// keychain (a key found in an old file is moved there).
//
// A run may point the API at another origin (`useOriginForRun`), which is
// not written anywhere.
//
// Threading: `values` may be read from any thread; changes are made on the
// main loop. Ownership: the app makes its one instance with `open` and hands it
// to what reads or edits it.
//
//   auto environment = ZorbEnvironment::open(options);
//   auto main = environment->values.value().main;
//   environment->setMainToProd();
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/json_fwd.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/result.h"

namespace zorb::keychain {
class Keychain;
}

namespace zorb::shell {

struct ZorbEnvironmentValues {
  struct Main {
    std::string host = "https://api.zorb.example";
    std::string port = "443";
    std::string accountsHost = "https://accounts.zorb.example";
    std::string assetsServer = "https://assets.zorb.example";
    std::string lumoraWebsocketURLNew = "wss://realtime.zorb.example/ws/lumora/listen";
    std::string liveKitURL = "wss://rooms.zorb.example";
    std::string liveKitTokenURL = "https://realtime.zorb.example/rest/livekit/tokens";
    // The port as a number: 443 when the text is empty or not a decimal
    // number in the 64-bit range.
    std::int64_t parsePortNumber() const;
    friend bool operator==(const Main&, const Main&) = default;
  };
  // The realtime voice endpoints; `env` names the one in use ("prod" or
  // none: the default).
  struct Voice {
    std::optional<std::string> env;
    std::optional<std::string> staging;
    std::optional<std::string> devbox;
    std::optional<std::string> local;
    std::optional<std::string> ip;
    std::optional<std::string> api;
    std::optional<std::string> eu;
    std::optional<std::string> stt;
    std::optional<std::string> max;
    std::optional<std::string> demo;
    friend bool operator==(const Voice&, const Voice&) = default;
  };
  struct ApiKeys {
    std::optional<std::string> voice;
    friend bool operator==(const ApiKeys&, const ApiKeys&) = default;
  };

  Main main;
  ApiKeys apiKeys;
  Voice voice;
  friend bool operator==(const ZorbEnvironmentValues&, const ZorbEnvironmentValues&) = default;

  // The JSON form (pretty-printed); the voice key is left out.
  std::string toFileText() const;
  // Every member of "main" and the objects "apiKeys" and "voice" are
  // required; an error says what is missing or wrong.
  static Result<ZorbEnvironmentValues> fromJson(const foundation::Json& json);
  static Result<ZorbEnvironmentValues> fromText(std::string_view text);
  // Why the origins may not be used (none when they may): https or wss,
  // or a loopback host; a port from 1 to 65535.
  std::optional<std::string> originProblem() const;
};

enum class ZorbEnvironmentMode { prod, staging, custom };

class ZorbEnvironment {
 public:
  struct Options {
    // The documents folder; none: no override file.
    std::optional<std::filesystem::path> documents;
    // Where the voice key is kept.
    std::shared_ptr<keychain::Keychain> keychain;
    // The dynamic config "zorbenvironment"'s value (staging preset).
    std::function<foundation::Json()> remoteConfig;
    // The environment's own notices (the developer's console).
    std::function<void(std::string_view)> print;
    // The app log's error lines.
    std::function<void(std::string_view)> logError;
  };

  // Built-in values, no file: what a part of the app that runs without the
  // shell (a test) uses.
  ZorbEnvironment() = default;
  explicit ZorbEnvironment(Options options);
  // Reads the override file.
  static std::shared_ptr<ZorbEnvironment> open(Options options);

  runtime::CurrentValueSubject<ZorbEnvironmentValues> values{ZorbEnvironmentValues{}};
  // The override file while a custom environment is active.
  runtime::CurrentValueSubject<std::optional<std::filesystem::path>> file{std::nullopt};

  // Replaces the values and writes them to the file (when there is one).
  void setValues(ZorbEnvironmentValues next);
  void store();
  // Replaces the values with a file's; the error leaves everything as it was.
  Result<void> load(const std::filesystem::path& from);
  void createStorageFile();
  void removeStorageFile();
  void setMainToProd();
  void setMainToStaging();
  void setVoiceToProd();
  void setVoiceToStaging();
  ZorbEnvironmentMode mainMode() const;
  ZorbEnvironmentMode voiceMode() const;
  // The staging preset of the remote config, or none (logged).
  std::optional<ZorbEnvironmentValues> remoteStaging() const;
  // Points the API at `host` and `port` for this run only: never stored.
  void useOriginForRun(std::string host, std::string port);
  // Sets or clears the voice key (kept in the keychain).
  void setVoiceKey(std::optional<std::string> key);

  static constexpr std::string_view kFileName = "zorb_environment_new.txt";
  static constexpr std::string_view kVoiceKeyItem = "zorbEnvironmentVoiceKey";

 private:
  void print(std::string_view line) const;
  // The file's values, or why they cannot be used.
  Result<ZorbEnvironmentValues> readFile(const std::filesystem::path& path);
  std::optional<std::string> storedVoiceKey() const;

  Options options_;
  // What the file keeps for the API while a run uses its own origin.
  std::optional<ZorbEnvironmentValues::Main> storedMain_;
};

}  // namespace zorb::shell
