#include "app/shell/settings/settings_gallery.h"

#include <filesystem>
#include <fstream>

#include "app/shell/managers/chat_settings.h"
#include "app/shell/managers/kids_mode_settings.h"
#include "app/shell/settings/customize_zorb_text_view.h"
#include "app/shell/settings/settings_view.h"
#include "app/shell/settings/zorb_environment_view.h"
#include "app/ui/view_utilities.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/scratch_folder.h"
#include "platform/runtime/clock.h"

namespace zorb::shell::settings {

namespace {

// The stored settings, flags, PIN and biometrics every gallery page shares.
struct GalleryWorld {
  // First, so that it is removed once everything that writes there has gone.
  foundation::ScratchFolder folder{"zorb-settings-gallery"};
  std::unique_ptr<foundation::UserDefaults> store;
  featureflags::FeatureFlagClient flags{runtime::RealClock::shared()};
  std::shared_ptr<UserManager> manager;
  runtime::MainLoop loop{runtime::RealClock::shared()};
  biometrics::ScriptedBiometrics biometrics{loop};
  bool pinned = false;

  GalleryWorld() {
    if (auto opened = foundation::UserDefaults::open(folder / "settings.json")) store = std::move(*opened);
    std::ofstream(folder / "flags.json")
        << R"({"feature_gates": {"advanced_settings_enabled": true, "customize_zorb_enabled": false,)"
           R"( "enable_memory_toggle": true, "eu_controls_enabled": true,)"
           R"( "ios_companion_notifications_enabled": true}})";
    featureflags::FeatureFlagOptions options;
    options.bootstrapPath = (folder / "flags.json").string();
    flags.start("gallery", std::nullopt, options, nullptr);
    UserManagerDependencies d;
    d.store = store.get();
    d.flags = &flags;
    d.log = [](std::string_view, telemetry::LogLevel) {};
    manager = UserManager::create(std::move(d));
    manager->set(anonUserBirthYear, std::optional<std::int64_t>(1990));
    models::UserProfile profile;
    profile.givenName = "Ada";
    profile.familyName = "Lovelace";
    profile.email = "ada@example.com";
    profile.birthYear = 1990;
    manager->userProfile.send(profile);
    biometrics.setAvailable(true);
  }

  std::shared_ptr<const KidsModeServices> kidsMode() {
    auto s = std::make_shared<KidsModeServices>();
    s->userManager = manager;
    s->pin.has = [this] { return pinned; };
    s->pin.verify = [](const std::string&) { return false; };
    s->pin.set = [this](const std::string& pin) -> std::optional<std::string> {
      pinned = true;
      return pin;
    };
    s->pin.remove = [this] { pinned = false; };
    s->biometrics = &biometrics;
    s->mainScreenExists = [] { return true; };
    return s;
  }
  std::shared_ptr<const CompanionsServices> companions() {
    auto s = std::make_shared<CompanionsServices>();
    s->userManager = manager;
    s->flags = &flags;
    return s;
  }
  std::shared_ptr<const DataControlsServices> dataControls() {
    auto s = std::make_shared<DataControlsServices>();
    s->userManager = manager;
    s->flags = &flags;
    return s;
  }
};

GalleryWorld& world() {
  static GalleryWorld w;
  return w;
}

ui::Node withDismiss(ui::Node page) {
  return page.environment(appui::PresentationEnvironment::dismiss(), std::function<void()>([] {}));
}

}  // namespace

ui::Node dataControlsGalleryScreen() { return withDismiss(DataControlsView(world().dataControls())); }

ui::Node kidsModeLockedGalleryScreen() {
  GalleryWorld& w = world();
  w.manager->set(enableKidsMode, true);
  w.pinned = true;
  return withDismiss(KidsModeView(w.kidsMode()));
}

ui::Node kidsModeOffGalleryScreen() {
  GalleryWorld& w = world();
  w.manager->set(enableKidsMode, false);
  w.pinned = false;
  return withDismiss(KidsModeView(w.kidsMode()));
}

ui::Node companionsGalleryScreen() { return withDismiss(CompanionsView(world().companions())); }

ui::Node customizeZorbGalleryScreen() {
  GalleryWorld& w = world();
  w.manager->set(enableCustomize, true);
  auto services = std::make_shared<CustomizeZorbServices>();
  services->userManager = w.manager;
  auto model = std::make_shared<CustomizeZorbModel>(services);
  models::PersonalityPreset custom{"Customize how Zorb responds.", false, "Custom", "custom",
                                   "Answer briefly, then offer to go deeper."};
  models::PersonalityPreset brief{"Short, direct answers.", true, "Concise", "concise", "Be concise."};
  models::PersonalityPreset teacher{"Step by step, with examples.", true, "Teacher", "teacher", "Explain step by step."};
  model->presets = {custom, brief, teacher};
  model->selected = custom;
  model->draftInstructions = custom.prompt;
  return withDismiss(CustomizeZorbView(model));
}

ui::Node sharedLinksEmptyGalleryScreen() { return withDismiss(SharedLinksView(std::make_shared<SharedLinksServices>())); }

namespace {

// An environment over its own documents folder, with the override file
// present or not.
ui::Node debugGalleryScreen(bool custom) {
  static std::shared_ptr<ZorbEnvironment> environments[2];
  std::shared_ptr<ZorbEnvironment>& environment = environments[custom ? 1 : 0];
  if (!environment) {
    ZorbEnvironment::Options options;
    options.documents = world().folder / (custom ? "debug-on" : "debug-off");
    environment = std::make_shared<ZorbEnvironment>(options);
    if (custom) environment->createStorageFile();
  }
  return withDismiss(DebugView(environment, std::make_shared<ZorbEnvironmentViewServices>()));
}

}  // namespace

ui::Node debugOffGalleryScreen() { return debugGalleryScreen(false); }
ui::Node debugOnGalleryScreen() { return debugGalleryScreen(true); }

ui::Node instructionsEditorGalleryScreen() {
  using namespace ui::nodes;
  auto editor = [](std::string text, std::size_t limit) {
    auto held = std::make_shared<std::string>(std::move(text));
    ui::Binding<std::string> binding([held] { return *held; }, [held](std::string t) { *held = std::move(t); });
    return CustomizeZorbTextView({.text = binding, .maxCharacterLimit = limit, .placeholder = "Describe how the voice should sound"})
        .frame(std::nullopt, 200);
  };
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 24},
                {editor("", 1500), editor("Warm, slow and a little dry; never rushes a punchline.", 54), Spacer()})
      .padding(16)
      .background(ColorNode(ui::Color::system(ui::SystemColor::systemGroupedBackground)).ignoresSafeArea());
}

}  // namespace zorb::shell::settings
