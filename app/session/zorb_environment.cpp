#include "app/session/zorb_environment.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/foundation/file_utils.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/url.h"
#include "platform/keychain/keychain.h"

namespace zorb::shell {

namespace {

using foundation::Json;

Error environmentError(std::string message) { return Error("ZorbEnvironment", std::move(message)); }

struct VoiceField {
  const char* name;
  std::optional<std::string> ZorbEnvironmentValues::Voice::*member;
};
constexpr VoiceField kVoiceFields[] = {
    {"env", &ZorbEnvironmentValues::Voice::env},       {"staging", &ZorbEnvironmentValues::Voice::staging},
    {"devbox", &ZorbEnvironmentValues::Voice::devbox}, {"local", &ZorbEnvironmentValues::Voice::local},
    {"ip", &ZorbEnvironmentValues::Voice::ip},         {"api", &ZorbEnvironmentValues::Voice::api},
    {"eu", &ZorbEnvironmentValues::Voice::eu},         {"stt", &ZorbEnvironmentValues::Voice::stt},
    {"max", &ZorbEnvironmentValues::Voice::max},       {"demo", &ZorbEnvironmentValues::Voice::demo},
};

struct MainField {
  const char* name;
  std::string ZorbEnvironmentValues::Main::*member;
};
constexpr MainField kMainFields[] = {
    {"host", &ZorbEnvironmentValues::Main::host},
    {"port", &ZorbEnvironmentValues::Main::port},
    {"accountsHost", &ZorbEnvironmentValues::Main::accountsHost},
    {"assetsServer", &ZorbEnvironmentValues::Main::assetsServer},
    {"lumoraWebsocketURLNew", &ZorbEnvironmentValues::Main::lumoraWebsocketURLNew},
    {"liveKitURL", &ZorbEnvironmentValues::Main::liveKitURL},
    {"liveKitTokenURL", &ZorbEnvironmentValues::Main::liveKitTokenURL},
};

bool isLoopback(const std::string& host) {
  return host == "localhost" || host == "::1" || host == "[::1]" || host.starts_with("127.");
}

// Why `text` may not be used as an origin of the app's servers.
std::optional<std::string> urlProblem(const char* field, const std::string& text, bool socket) {
  auto url = foundation::Url::parse(text);
  if (!url || !url->scheme() || !url->host() || url->host()->empty()) {
    return std::string(field) + " is not an absolute URL";
  }
  const std::string& scheme = *url->scheme();
  const std::string secure = socket ? "wss" : "https";
  const std::string plain = socket ? "ws" : "http";
  if (scheme == secure) return std::nullopt;
  if (scheme == plain && isLoopback(*url->host())) return std::nullopt;
  return std::string(field) + " must be " + secure + ":// or a loopback address";
}

}  // namespace

std::int64_t ZorbEnvironmentValues::Main::parsePortNumber() const {
  std::string_view text = port;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return 443;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return 443;
  return value;
}

std::string ZorbEnvironmentValues::toFileText() const {
  Json json = Json::object();
  Json mainJson = Json::object();
  for (const auto& f : kMainFields) mainJson[f.name] = main.*f.member;
  json["main"] = mainJson;
  // The voice key stays in the keychain.
  json["apiKeys"] = Json::object();
  Json voiceJson = Json::object();
  for (const auto& f : kVoiceFields) {
    if (voice.*f.member) voiceJson[f.name] = *(voice.*f.member);
  }
  json["voice"] = voiceJson;
  return json.dump(2, ' ', false, Json::error_handler_t::replace);
}

Result<ZorbEnvironmentValues> ZorbEnvironmentValues::fromJson(const Json& json) {
  if (!json.is_object()) return environmentError("the environment is not a JSON object");
  ZorbEnvironmentValues values;
  auto main = json.find("main");
  if (main == json.end() || !main->is_object()) return environmentError("\"main\" is missing");
  for (const auto& f : kMainFields) {
    auto it = main->find(f.name);
    if (it == main->end() || !it->is_string()) return environmentError(std::string("main.") + f.name + " is missing");
    values.main.*f.member = it->get<std::string>();
  }
  auto keys = json.find("apiKeys");
  if (keys == json.end() || !keys->is_object()) return environmentError("\"apiKeys\" is missing");
  if (auto it = keys->find("voice"); it != keys->end() && it->is_string()) values.apiKeys.voice = it->get<std::string>();
  auto voice = json.find("voice");
  if (voice == json.end() || !voice->is_object()) return environmentError("\"voice\" is missing");
  for (const auto& f : kVoiceFields) {
    auto it = voice->find(f.name);
    if (it == voice->end() || it->is_null()) continue;
    if (!it->is_string()) return environmentError(std::string("voice.") + f.name + " is not a text");
    values.voice.*f.member = it->get<std::string>();
  }
  return values;
}

Result<ZorbEnvironmentValues> ZorbEnvironmentValues::fromText(std::string_view text) {
  if (!foundation::isValidUtf8(text)) return environmentError("the text is not valid UTF-8");
  auto document = foundation::parseJson(text);
  if (!document) return document.error();
  return fromJson(document->value);
}

std::optional<std::string> ZorbEnvironmentValues::originProblem() const {
  if (auto p = urlProblem("main.host", main.host, false)) return p;
  if (auto p = urlProblem("main.accountsHost", main.accountsHost, false)) return p;
  if (auto p = urlProblem("main.assetsServer", main.assetsServer, false)) return p;
  if (auto p = urlProblem("main.lumoraWebsocketURLNew", main.lumoraWebsocketURLNew, true)) return p;
  if (auto p = urlProblem("main.liveKitURL", main.liveKitURL, true)) return p;
  if (auto p = urlProblem("main.liveKitTokenURL", main.liveKitTokenURL, false)) return p;
  const std::int64_t port = main.parsePortNumber();
  if (port < 1 || port > 65535) return "main.port is not from 1 to 65535";
  for (const auto& f : kVoiceFields) {
    if (std::string_view(f.name) == "env" || !(voice.*f.member)) continue;
    if (auto p = urlProblem((std::string("voice.") + f.name).c_str(), *(voice.*f.member), true)) return p;
  }
  return std::nullopt;
}

ZorbEnvironment::ZorbEnvironment(Options options) : options_(std::move(options)) {
  ZorbEnvironmentValues start;
  start.apiKeys.voice = storedVoiceKey();
  const auto path = options_.documents ? std::optional(*options_.documents / kFileName) : std::nullopt;
  std::error_code ec;
  if (!path || !std::filesystem::is_regular_file(*path, ec)) {
    print("[Zorb Environment] no custom environment, using default values.");
  } else {
    file.send(*path);
    if (auto read = readFile(*path)) {
      start = *read;
      print("[Zorb Environment] loaded custom environment");
    } else {
      print("[Zorb Environment] could not load: " + read.error().describe());
    }
  }
  values.send(start);
}

std::shared_ptr<ZorbEnvironment> ZorbEnvironment::open(Options options) {
  return std::make_shared<ZorbEnvironment>(std::move(options));
}

void ZorbEnvironment::print(std::string_view line) const {
  if (options_.print) options_.print(line);
}

std::optional<std::string> ZorbEnvironment::storedVoiceKey() const {
  if (!options_.keychain) return std::nullopt;
  auto key = options_.keychain->getString(kVoiceKeyItem);
  if (!key) return std::nullopt;
  return *key;
}

Result<ZorbEnvironmentValues> ZorbEnvironment::readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return environmentError("cannot read " + path.filename().string());
  std::stringstream text;
  text << in.rdbuf();
  auto decoded = ZorbEnvironmentValues::fromText(text.str());
  if (!decoded) return decoded.error();
  if (auto problem = decoded->originProblem()) return environmentError("refused: " + *problem);
  // A voice key of an older file moves into the keychain.
  if (decoded->apiKeys.voice && options_.keychain) {
    if (options_.keychain->setString(kVoiceKeyItem, *decoded->apiKeys.voice)) {
      (void)foundation::writeFileAtomically(path, decoded->toFileText());
    }
  }
  if (!decoded->apiKeys.voice) decoded->apiKeys.voice = storedVoiceKey();
  return decoded;
}

void ZorbEnvironment::setValues(ZorbEnvironmentValues next) {
  // A change of the API origin during a run with its own origin is the
  // developer's: that one is kept.
  if (storedMain_ && next.main != values.value().main) storedMain_ = next.main;
  values.send(std::move(next));
  store();
}

void ZorbEnvironment::store() {
  const auto path = file.value();
  if (!path) {
    print("[Zorb Environment] no storage file");
    return;
  }
  ZorbEnvironmentValues current = values.value();
  // The origin of this run only is never written.
  if (storedMain_) current.main = *storedMain_;
  if (auto written = foundation::writeFileAtomically(*path, current.toFileText()); !written) {
    print("[Zorb Environment] Could not store: " + written.error().describe());
  }
}

Result<void> ZorbEnvironment::load(const std::filesystem::path& from) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return environmentError("cannot read " + from.filename().string());
  std::stringstream text;
  text << in.rdbuf();
  if (!foundation::isValidUtf8(text.str())) return Error("Invalid UTF-8 data", "", 0);
  auto decoded = ZorbEnvironmentValues::fromText(text.str());
  if (!decoded) return decoded.error();
  if (auto problem = decoded->originProblem()) return environmentError("refused: " + *problem);
  if (decoded->apiKeys.voice) setVoiceKey(decoded->apiKeys.voice);
  decoded->apiKeys.voice = storedVoiceKey();
  setValues(*decoded);
  return {};
}

void ZorbEnvironment::createStorageFile() {
  print("[Zorb Environment] creating storage file");
  if (!options_.documents) {
    print("[Zorb Environment] no data for zorb environment");
    setValues(ZorbEnvironmentValues{});
    return;
  }
  const auto path = *options_.documents / kFileName;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    std::filesystem::create_directories(*options_.documents, ec);
    std::ofstream created(path, std::ios::app);
    if (!created) {
      print("[Zorb Environment] could not create storage file: cannot create " + path.filename().string());
      return;
    }
  }
  file.send(path);
  auto read = readFile(path);
  if (!read) {
    print("[Zorb Environment] could not create storage file: " + read.error().describe());
    return;
  }
  setValues(*read);
}

void ZorbEnvironment::removeStorageFile() {
  const auto path = file.value();
  if (!path) {
    print("[Zorb Environment] no file to delete");
    return;
  }
  print("[Zorb Environment] removing, File: " + path->string());
  std::error_code ec;
  std::filesystem::remove(*path, ec);
  if (ec) {
    print("[Zorb Environment] could not delete custom environment: " + ec.message());
    return;
  }
  file.send(std::nullopt);
  ZorbEnvironmentValues builtIn;
  builtIn.apiKeys = values.value().apiKeys;
  setValues(builtIn);
}

std::optional<ZorbEnvironmentValues> ZorbEnvironment::remoteStaging() const {
  if (!options_.remoteConfig) return std::nullopt;
  const Json value = options_.remoteConfig();
  if (!value.is_object()) {
    if (options_.logError) options_.logError("Invalid ZorbEnvironmentRemoteValues JSON object: " + value.dump());
    return std::nullopt;
  }
  auto staging = value.find("staging");
  auto decoded = staging == value.end() ? Result<ZorbEnvironmentValues>(environmentError("\"staging\" is missing"))
                                        : ZorbEnvironmentValues::fromJson(*staging);
  if (decoded && decoded->originProblem()) decoded = environmentError("refused: " + *decoded->originProblem());
  if (!decoded) {
    print("❌ ZorbEnvironmentRemoteValues error decoding dynamic config: " + decoded.error().describe());
    if (options_.logError) options_.logError("Could not decode dynamic config: " + decoded.error().describe());
    return std::nullopt;
  }
  return *decoded;
}

void ZorbEnvironment::setMainToProd() {
  auto next = values.value();
  next.main = ZorbEnvironmentValues::Main{};
  setValues(next);
}

void ZorbEnvironment::setMainToStaging() {
  auto staging = remoteStaging();
  if (!staging) return;
  auto next = values.value();
  next.main = staging->main;
  setValues(next);
}

void ZorbEnvironment::setVoiceToProd() {
  auto next = values.value();
  next.voice = ZorbEnvironmentValues::Voice{};
  setValues(next);
}

void ZorbEnvironment::setVoiceToStaging() {
  auto staging = remoteStaging();
  if (!staging) return;
  auto next = values.value();
  next.voice = staging->voice;
  setValues(next);
}

ZorbEnvironmentMode ZorbEnvironment::mainMode() const {
  const auto current = values.value().main;
  if (current == ZorbEnvironmentValues::Main{}) return ZorbEnvironmentMode::prod;
  auto staging = remoteStaging();
  if (staging && staging->main == current) return ZorbEnvironmentMode::staging;
  return ZorbEnvironmentMode::custom;
}

ZorbEnvironmentMode ZorbEnvironment::voiceMode() const {
  const auto current = values.value().voice;
  if (current == ZorbEnvironmentValues::Voice{}) return ZorbEnvironmentMode::prod;
  auto staging = remoteStaging();
  if (staging && staging->voice == current) return ZorbEnvironmentMode::staging;
  return ZorbEnvironmentMode::custom;
}

void ZorbEnvironment::useOriginForRun(std::string host, std::string port) {
  auto next = values.value();
  if (!storedMain_) storedMain_ = next.main;
  next.main.host = std::move(host);
  next.main.port = std::move(port);
  values.send(next);
}

void ZorbEnvironment::setVoiceKey(std::optional<std::string> key) {
  if (options_.keychain) {
    if (key) {
      (void)options_.keychain->setString(kVoiceKeyItem, *key);
    } else {
      (void)options_.keychain->remove(kVoiceKeyItem);
    }
  }
  auto next = values.value();
  next.apiKeys.voice = std::move(key);
  values.send(next);
}

}  // namespace zorb::shell
