#include "game_fixture.h"

#include "app/chat/user/companion_settings.h"

namespace zorb::companions::testing {

void RecordingScene::playEffects(const std::vector<std::int64_t>& effects) {
  for (std::int64_t e : effects) calls.push_back("effect " + std::to_string(e));
}

void RecordingScene::playAnimation(std::int32_t command) { calls.push_back("animation " + std::to_string(command)); }

void RecordingScene::buffState(std::int64_t state) { calls.push_back("buff " + std::to_string(state)); }

void RecordingScene::changeActiveBackground(std::int64_t index) {
  calls.push_back("background " + std::to_string(index));
}

void RecordingScene::loadDynamicBackground(const fs::path& first, const fs::path& second, float a, float b) {
  backgrounds.push_back({first, second, a, b});
  calls.push_back("dynamic background");
}

void RecordingScene::startMusic(const std::string& track) {
  calls.push_back("music " + track);
  if (musicStarts) music = true;
}

void RecordingScene::playAmbientMusic(const fs::path& file) {
  ambientFiles.push_back(file);
  ambient = true;
  calls.push_back("ambient");
}

void RecordingScene::stopMusic() {
  music = false;
  calls.push_back("stop music");
}

void RecordingScene::stopAmbientMusic() {
  ambient = false;
  calls.push_back("stop ambient");
}

void RecordingScene::fadeMusic(float target, double duration) {
  calls.push_back("fade music " + std::to_string(static_cast<int>(target)) + " " + std::to_string(duration));
}

void RecordingScene::fadeAmbientMusic(float target, double duration) {
  calls.push_back("fade ambient " + std::to_string(static_cast<int>(target)) + " " + std::to_string(duration));
}

std::vector<std::string> RecordingScene::only(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  return out;
}

std::string describeEvent(const GameEvents& event) {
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

GameWorld::GameWorld(const nlohmann::json& overrides) : world(overrides) {
  world.makeModel();
  world.model->reloadConfig();
  world.settle();
  events->attach(world.engine.loop, [this](const GameEvents& e) { labels.push_back(describeEvent(e)); });
}

GameWorld::~GameWorld() { events->detach(); }

GameServices GameWorld::services() {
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

bool GameWorld::printedLine(const std::string& text) const {
  for (const auto& line : printed)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

void GameWorld::setExperience(bool domric, std::int64_t value) {
  world.users->set(domric ? chat::keys::domricRelationshipExp : chat::keys::relationshipExp, value);
}

std::shared_ptr<AvatarAppearanceController> GameWorld::makeAppearance(const std::string& id) {
  const auto* entry = world.model->configExtras ? world.model->configExtras->appearanceFor(id) : nullptr;
  if (!entry) return nullptr;
  AvatarAppearanceMockupCollection collection = entry->collection();
  std::shared_ptr<const OutfitBundle> bundle = makeOutfitBundle(id, collection);
  if (!bundle) return nullptr;
  auto store = std::make_shared<AvatarAppearanceStore>(*world.defaults, id, [bundle] { return bundle->defaultAppearance(); });
  world.model->appearanceController = AvatarAppearanceController::make(collection, *world.engine.manager, store, bundle, id);
  return world.model->appearanceController;
}

std::int64_t GameWorld::experience(bool domric) const {
  return world.users->get(domric ? chat::keys::domricRelationshipExp : chat::keys::relationshipExp);
}

}  // namespace zorb::companions::testing
