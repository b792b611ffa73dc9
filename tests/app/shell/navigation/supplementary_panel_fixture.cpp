/*
 * Builds the panel's surroundings from two files in a temporary folder, one for settings and one
 * for flag values. start must run first, since it creates the store, user manager and main view
 * model that backendModels and panel use. The panel's outward requests end up as strings in one
 * shared log, which lets tests compare their order, while change notices are counted apart.
 */
#include "app/shell/navigation/supplementary_panel_fixture.h"

#include <fstream>

#include "app/chat/user/chat_settings.h"

namespace zorb::shell::navigation::testing {

models::ZorbLanguageModel languageModel(std::string id, std::string title, bool official) {
  models::ZorbLanguageModel m;
  m.id = std::move(id);
  m.title = std::move(title);
  m.isOfficialModel = official;
  // Reads m.id because the parameter was moved from above and no longer holds the id.
  m.normalModelIdentifier = "text-" + m.id;
  m.visionModelIdentifier = "vision-" + m.id;
  return m;
}

SupplementaryPanelFixture::SupplementaryPanelFixture() = default;
SupplementaryPanelFixture::~SupplementaryPanelFixture() = default;

void SupplementaryPanelFixture::start(const std::string& values) {
  // Torn down in reverse order of dependence: the view model holds the user manager, which has a
  // raw pointer to the store. This lets a test call start repeatedly.
  main.reset();
  users.reset();
  store.reset();
  store = foundation::UserDefaults::open(folder.path() / "settings.json").value();
  const auto path = (folder.path() / "flags.json").string();
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // flag client is given its path.
  std::ofstream(path) << values;
  featureflags::FeatureFlagOptions options;
  options.bootstrapPath = path;
  flags.start("key", std::nullopt, options, nullptr);
  chat::UserManagerDependencies u;
  u.loop = &loop;
  u.store = store.get();
  u.flags = &flags;
  // Passed as a callback, so a test can change the credentials after start.
  u.credentials = [this] { return credentials; };
  users = chat::UserManager::create(std::move(u));
  MainViewModelDependencies m;
  m.loop = &loop;
  m.userManager = users;
  main = MainViewModel::create(std::move(m));
}

void SupplementaryPanelFixture::backendModels(std::vector<models::ZorbLanguageModel> list, std::string fallback) {
  models::AvailableModels available;
  available.defaultModel.anon = std::move(fallback);
  available.models = std::move(list);
  users->availableModels.send(available);
  // Writes the stored id back over itself once the new list is in place; the choice does not
  // change.
  users->set(chat::keys::selectedModelID, users->get(chat::keys::selectedModelID));
}

SupplementaryPanel SupplementaryPanelFixture::panel() {
  SupplementaryPanel p;
  p.navigationBar = bar;
  p.userManager = users;
  p.mainViewModel = main;
  // The callbacks capture the fixture, so a panel must not be used after it is gone. Gates are
  // read at call time.
  p.checkGate = [this](const std::string& name) { return flags.checkGate(name); };
  p.dynamicConfig = [this](const std::string& name) {
    // Goes through text to turn the flag client's value into the foundation JSON type the panel
    // expects.
    return foundation::Json::parse(flags.getDynamicConfig(name).value.dump());
  };
  p.credentials = [this] { return credentials; };
  p.closeAudioMode = [this](bool companion) { calls.push_back(companion ? "close-audio:companion" : "close-audio"); };
  p.sendSessionUpdate = [this] { calls.push_back("session-update"); };
  p.showCustomizeZorb = [this] {
    calls.push_back(std::string("customize, panel ") + (bar->isPresentingSupplementary.value() ? "open" : "closed"));
  };
  p.event = [this](const std::string& name, const foundation::Json& properties) {
    calls.push_back(name + " " + properties.dump());
  };
  p.changed = [this] { ++changes; };
  return p;
}

}  // namespace zorb::shell::navigation::testing
