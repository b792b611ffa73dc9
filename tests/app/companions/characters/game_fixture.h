// The games' world: the companion world of the character tests with a scene
// that records every request, an event channel whose events are collected
// on the loop, and a haptics engine that records patterns.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/companions/characters/game_services.h"
#include "character_fixture.h"

namespace zorb::companions::testing {

class RecordingScene : public GameScene {
 public:
  void playEffects(const std::vector<std::int64_t>& effects) override {
    for (std::int64_t e : effects) calls.push_back("effect " + std::to_string(e));
  }
  void playAnimation(std::int32_t command) override { calls.push_back("animation " + std::to_string(command)); }
  void buffState(std::int64_t state) override { calls.push_back("buff " + std::to_string(state)); }
  void changeActiveBackground(std::int64_t index) override { calls.push_back("background " + std::to_string(index)); }
  void loadDynamicBackground(const fs::path& first, const fs::path& second, float a, float b) override {
    backgrounds.push_back({first, second, a, b});
    calls.push_back("dynamic background");
  }
  void startMusic(const std::string& track) override {
    calls.push_back("music " + track);
    if (musicStarts) music = true;
  }
  void playAmbientMusic(const fs::path& file) override {
    ambientFiles.push_back(file);
    ambient = true;
    calls.push_back("ambient");
  }
  void stopMusic() override {
    music = false;
    calls.push_back("stop music");
  }
  void stopAmbientMusic() override {
    ambient = false;
    calls.push_back("stop ambient");
  }
  void fadeMusic(float target, double duration) override {
    calls.push_back("fade music " + std::to_string(static_cast<int>(target)) + " " + std::to_string(duration));
  }
  void fadeAmbientMusic(float target, double duration) override {
    calls.push_back("fade ambient " + std::to_string(static_cast<int>(target)) + " " + std::to_string(duration));
  }
  bool isMusicPlaying() const override { return music; }
  bool isAmbientMusicPlaying() const override { return ambient; }

  // Only the calls that start with `prefix`.
  std::vector<std::string> only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }

  struct Background {
    fs::path first, second;
    float a, b;
  };
  std::vector<std::string> calls;
  std::vector<Background> backgrounds;
  std::vector<fs::path> ambientFiles;
  bool music = false, ambient = false, musicStarts = true;
};

// Events as text: state changes by label, requests by kind.
inline std::string describeEvent(const GameEvents& event) {
  if (auto* change = std::get_if<game_event::OnStateChange>(&event)) return change->label;
  const UserRequest& request = std::get<game_event::OnUserRequest>(event).request;
  return std::visit(
      [](const auto& r) -> std::string {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, user_request::GenerateBg>) return "generateBg " + r.description;
        if constexpr (std::is_same_v<R, user_request::GenerateMusic>) return "generateMusic " + r.description;
        if constexpr (std::is_same_v<R, user_request::ShowBackground>) return "showBackground";
        if constexpr (std::is_same_v<R, user_request::GenerateNewAmbientTrack>) return "generateNewAmbientTrack";
        if constexpr (std::is_same_v<R, user_request::HideBackground>) return "hideBackground request";
        if constexpr (std::is_same_v<R, user_request::StartMusic>) return "startMusic";
        return "stopMusic";
      },
      request);
}

class GameWorld {
 public:
  explicit GameWorld(const nlohmann::json& overrides = nlohmann::json()) : world(overrides) {
    world.makeModel();
    world.model->reloadConfig();
    world.settle();
    events->attach(world.engine.loop, [this](const GameEvents& e) { labels.push_back(describeEvent(e)); });
  }
  ~GameWorld() { events->detach(); }

  GameServices services() {
    GameServices s;
    s.loop = &world.engine.loop;
    s.avatarViewModel = world.model.get();
    s.messagesStore = transcript;
    s.events = events;
    s.scene = scene;
    s.haptics = &haptics;
    s.cameraEnabled = [this] { return camera; };
    s.print = [this](std::string_view line) { printed.emplace_back(line); };
    s.dialogue.print = s.print;
    s.dialogue.logError = [this](std::string_view line) { logged.emplace_back(line); };
    s.supportDirectory = world.root / "support-files";
    s.temporaryDirectory = world.root / "tmp";
    return s;
  }

  void advance(std::chrono::milliseconds by) { world.advance(by); }
  void settle() { world.settle(); }
  // Runs the loop while replies arrive from other threads, until `done`.
  template <class F>
  bool waitFor(F done, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < until) {
      world.settle();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    world.settle();
    return done();
  }
  bool printedLine(const std::string& text) const {
    for (const auto& line : printed)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  void setExperience(bool domric, std::int64_t value) {
    world.users->set(domric ? shell::settings::domricRelationshipExp : shell::settings::relationshipExp, value);
  }
  // Mirel's appearance controller over the development catalogue.
  std::shared_ptr<AvatarAppearanceController> makeAppearance(const std::string& id = "mirel") {
    const auto* entry = world.model->configExtras ? world.model->configExtras->appearanceFor(id) : nullptr;
    if (!entry) return nullptr;
    AvatarAppearanceMockupCollection collection = entry->collection();
    std::shared_ptr<const OutfitBundle> bundle = makeOutfitBundle(id, collection);
    if (!bundle) return nullptr;
    auto store = std::make_shared<AvatarAppearanceStore>(*world.defaults, id, [bundle] { return bundle->defaultAppearance(); });
    world.model->appearanceController = AvatarAppearanceController::make(collection, *world.engine.manager, store, bundle, id);
    return world.model->appearanceController;
  }
  std::int64_t experience(bool domric) const {
    return world.users->get(domric ? shell::settings::domricRelationshipExp : shell::settings::relationshipExp);
  }

  CompanionWorld world;
  std::shared_ptr<MessagesStore> transcript = std::make_shared<MessagesStore>();
  std::shared_ptr<GameEventChannel> events = std::make_shared<GameEventChannel>();
  std::shared_ptr<RecordingScene> scene = std::make_shared<RecordingScene>();
  HapticsEngine haptics;
  bool camera = false;
  std::vector<std::string> labels, printed, logged;
};

}  // namespace zorb::companions::testing

#include <mutex>

#include "tools/devbackend/account_registry.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::companions::testing {

// The companion service's scripted answers on a loopback web server that
// also keeps every request body; calls without a known session get 401.
class RecordingCompanionService {
 public:
  RecordingCompanionService() {
    cookie = accounts.signIn({"google:alice@example.com", prod_auth::GOOGLE_OAUTH2, "alice@example.com", "", ""}).cookie;
  }
  template <class Answer>
  void serve(const std::string& path, Answer answer) {
    web.route(path, [this, answer](const devbackend::DevWebServer::Request& request) -> devbackend::DevWebServer::Response {
      rpc::Headers headers;
      if (auto c = request.headers.find("cookie"); c != request.headers.end()) headers["cookie"].push_back(c->second);
      {
        std::lock_guard lock(mutex);
        bodies.push_back(request.body);
        cookies.push_back(request.headers.count("cookie") ? request.headers.at("cookie") : "");
      }
      std::optional<std::string> session = devbackend::sessionCookieOf(headers);
      if (!session || !accounts.session(*session)) return {401, "application/json", R"({"error":"unauthorized"})", {}};
      auto reply = answer(nlohmann::json::parse(request.body, nullptr, false));
      std::string type = "application/json";
      if constexpr (requires { reply.contentType; }) type = reply.contentType;
      return {reply.status, type, reply.body, {}};
    });
  }
  bool start() { return web.start(); }
  std::vector<std::string> allBodies() {
    std::lock_guard lock(mutex);
    return bodies;
  }
  nlohmann::json lastBody() {
    std::lock_guard lock(mutex);
    return bodies.empty() ? nlohmann::json() : nlohmann::json::parse(bodies.back(), nullptr, false);
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return bodies.size();
  }
  std::string lastCookie() {
    std::lock_guard lock(mutex);
    return cookies.empty() ? "" : cookies.back();
  }
  std::optional<session::Credentials> credentials() const {
    return session::Credentials::authed({cookie, std::nullopt, std::nullopt});
  }

  devbackend::DevWebServer web;
  devbackend::AccountRegistry accounts;
  std::string cookie;
  std::mutex mutex;
  std::vector<std::string> bodies, cookies;
};

}  // namespace zorb::companions::testing
