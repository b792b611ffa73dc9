// The developer environment editor over a real override file and keychain:
// the switch creating and removing the file, row edits through their
// alerts, the presets and their selected buttons, the voice key row, the
// importer's outcomes, and the debug sheet's pictures.
#include "app/shell/settings/zorb_environment_view.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/ui/view_utilities.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/temp_folder.h"
#include "platform/keychain/keychain.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/window.h"

namespace zorb::shell::settings {
namespace {

using foundation::testing::TempFolder;
using Lines = std::vector<std::string>;

// Reads the bytes as they are. A missing file also comes back as an empty string, so check that
// the file exists where the difference matters.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The object under staging has the same main, apiKeys and voice parts as an import file, which
// lets the importer test write it out as one. Its voice part names staging as env and keeps the
// URL under the key of that name.
constexpr const char* kStaging = R"({"staging": {
  "main": {"host": "https://api.staging.example", "port": "443", "accountsHost": "https://accounts.staging.example",
           "assetsServer": "https://assets.staging.example",
           "lumoraWebsocketURLNew": "wss://rt.staging.example/ws/lumora/listen",
           "liveKitURL": "wss://rooms.staging.example", "liveKitTokenURL": "https://rt.staging.example/rest/livekit/tokens"},
  "apiKeys": {},
  "voice": {"env": "staging", "staging": "wss://voice.staging.example"}}})";

// Passes no main loop to the app: the pickers answer at once, and half a second of app time after
// each action is enough for the view to catch up. The environment and the view print into the same
// list, so tests can check what was said by either and in which order.
class ZorbEnvironmentViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZorbEnvironment::Options options;
    options.documents = folder_ / "Documents";
    // Shared with the fixture, so a test can look up what the environment stored in it.
    options.keychain = keychain_;
    options.print = [this](std::string_view line) { printed_.emplace_back(line); };
    // Returns the current remote_ at each call, so a test can supply a config after the view is on
    // screen.
    options.remoteConfig = [this] { return remote_; };
    environment_ = std::make_shared<ZorbEnvironment>(options);
    auto services = std::make_shared<ZorbEnvironmentViewServices>();
    // Calls back before it returns, with whatever the test has put into picked_, a list of paths
    // or an error.
    services->pickTextFile = [this](auto done) { done(picked_); };
    services->shareFile = [this](const std::filesystem::path& p) { printed_.push_back("share " + p.filename().string()); };
    services->restart = [this] { printed_.emplace_back("restart"); };
    services->print = [this](std::string_view line) { printed_.emplace_back(line); };
    services_ = services;
  }
  // Puts a recording dismiss action into the view's environment, where the sheet's Close button
  // finds it.
  void show(ui::TestApp& app) {
    app.setRoot(DebugView(environment_, services_)
                    .environment(appui::PresentationEnvironment::dismiss(),
                                 std::function<void()>([this] { printed_.emplace_back("dismiss"); })));
    app.advance(0.5);
  }
  // Gives false when no view has the ID. Only environment.custom is treated as a switch: its last
  // subview is tapped if it has subviews, otherwise the view itself.
  bool tap(ui::TestApp& app, const std::string& id) {
    const ui::View* v = app.find(ui::byId(id));
    if (!v) return false;
    // A switch takes the tap on its control, not on its label.
    const ui::View& target = v->subviews().empty() || id != "environment.custom" ? *v : *v->subviews().back();
    app.tap(target);
    app.advance(0.5);
    return true;
  }
  // Opens a row's alert, types `text` (when given) and chooses `button`.
  void edit(ui::TestApp& app, const std::string& row, std::optional<std::string> text, const std::string& button) {
    // An ASSERT that fails here leaves edit() alone, not the calling test, which goes on with its
    // next line.
    ASSERT_TRUE(tap(app, "environment.row:" + row)) << row;
    auto& system = app.window().system();
    ASSERT_FALSE(system.alerts.empty());
    const std::size_t index = system.alerts.size() - 1;
    EXPECT_EQ(system.alerts[index].title, row);
    // No value leaves the field as the alert filled it, while an empty string is typed as such.
    if (text) {
      ASSERT_TRUE(system.typeInAlert(index, 0, *text));
    }
    ASSERT_TRUE(system.chooseAlertAction(index, button)) << button;
    app.advance(0.5);
  }
  // Three results to tell apart: a marker when the row is missing, nil when the value is unset,
  // otherwise the shown text, which may be empty.
  std::string shown(ui::TestApp& app, const std::string& row) {
    const ui::View* v = app.find(ui::byId("environment.value:" + row));
    if (!v) return "<none>";
    return app.find(ui::byText("nil"), v) ? "nil" : ui::shownText(*v);
  }
  // A selected preset carries :selected at the end of its ID. Main and Voice both have Prod and
  // Staging, so the search must stay inside the section's header. A missing section also gives
  // false.
  bool selected(ui::TestApp& app, const std::string& section, const std::string& preset) {
    const ui::View* header = app.find(ui::byId("environment.section:" + section));
    return header && app.find(ui::byId("environment.preset:" + preset + ":selected"), header) != nullptr;
  }
  // A window tall enough to show every row without scrolling.
  static ui::TestAppOptions tall() {
    ui::TestAppOptions o;
    o.screen = {390, 2000};
    return o;
  }
  std::filesystem::path file() const { return folder_ / "Documents" / "zorb_environment_new.txt"; }

  // Stands first because keychain_ opens inside it; it is also destroyed last, after the members
  // that use it.
  TempFolder folder_;
  std::shared_ptr<keychain::Keychain> keychain_ = *keychain::Keychain::open(folder_ / "keychain");
  foundation::Json remote_ = foundation::Json::object();
  std::shared_ptr<ZorbEnvironment> environment_;
  std::shared_ptr<const ZorbEnvironmentViewServices> services_;
  Result<std::vector<std::filesystem::path>> picked_ = std::vector<std::filesystem::path>{};
  Lines printed_;
};

TEST_F(ZorbEnvironmentViewTest, TheSwitchCreatesTheFileAndEditsRewriteIt) {
  ui::TestApp app(tall());
  show(app);
  EXPECT_NE(app.find(ui::byId("environment.custom")), nullptr);
  EXPECT_EQ(app.find(ui::byId("environment.section:Main")), nullptr) << "no sections without a file";

  ASSERT_TRUE(tap(app, "environment.custom"));
  ASSERT_TRUE(std::filesystem::exists(file()));
  EXPECT_EQ(readFile(file()), "") << "a new file stays empty until the first edit";
  // An empty file overrides nothing, so the values are the built-in ones and both sections show
  // Prod as selected.
  EXPECT_TRUE(selected(app, "Main", "Prod"));
  EXPECT_TRUE(selected(app, "Voice", "Prod"));
  EXPECT_NE(app.find(ui::byId("environment.export")), nullptr);

  // Saving "port" writes the whole record; a value matching no preset
  // turns both Main buttons off.
  edit(app, "port", "8443", "Save");
  EXPECT_EQ(environment_->values.value().main.port, "8443");
  // Parsed again from disk, to check the saved record and not only the values in memory. It also
  // serves as the baseline for the cancelled and the refused edit below.
  auto written = ZorbEnvironmentValues::fromText(readFile(file()));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->main.port, "8443");
  EXPECT_FALSE(selected(app, "Main", "Prod"));
  EXPECT_FALSE(selected(app, "Main", "Staging"));

  // "Cancel" changes nothing; an origin that may not be used is refused.
  edit(app, "port", "1", "Cancel");
  edit(app, "host", "http://elsewhere.example", "Save");
  EXPECT_EQ(environment_->values.value().main.host, ZorbEnvironmentValues::Main{}.host);
  // Covers both attempts: the file still has port 8443 and the host it had before.
  EXPECT_EQ(ZorbEnvironmentValues::fromText(readFile(file()))->main, written->main);
  EXPECT_NE(std::find_if(printed_.begin(), printed_.end(),
                         [](const std::string& l) { return l.rfind("[Zorb Environment] refused", 0) == 0; }),
            printed_.end());

  // Turning it off deletes the file and goes back to the built-in values.
  ASSERT_TRUE(tap(app, "environment.custom"));
  EXPECT_FALSE(std::filesystem::exists(file()));
  EXPECT_EQ(environment_->values.value().main, ZorbEnvironmentValues::Main{});
  EXPECT_EQ(app.find(ui::byId("environment.section:Main")), nullptr);
}

TEST_F(ZorbEnvironmentViewTest, OptionalRowsRemoveAndSaveEmptyAndTheKeyStaysOutOfTheFile) {
  environment_->createStorageFile();
  ui::TestApp app(tall());
  show(app);
  edit(app, "api_key", "sk-123", "Save");
  // The key goes to the keychain, and its text must not turn up anywhere in the file.
  EXPECT_EQ(keychain_->getString(ZorbEnvironment::kVoiceKeyItem).value_or(""), "sk-123");
  EXPECT_EQ(readFile(file()).find("sk-123"), std::string::npos);

  edit(app, "api_key", std::nullopt, "Remove");
  // Removed and empty are different states: Remove leaves no value, shown as nil, while saving an
  // empty text keeps an empty string. Comparing with an explicit optional keeps the two apart.
  EXPECT_EQ(environment_->values.value().apiKeys.voice, std::nullopt);
  EXPECT_EQ(shown(app, "api_key"), "nil");
  edit(app, "api_key", "", "Save");
  EXPECT_EQ(environment_->values.value().apiKeys.voice, std::optional<std::string>(""));
  EXPECT_NE(shown(app, "api_key"), "nil");

  // env is set to devbox first, then the row of that name gets the URL; each save rewrites the
  // file, which must end up with both.
  edit(app, "env", "devbox", "Save");
  edit(app, "devbox", "wss://voice.dev.example", "Save");
  auto written = ZorbEnvironmentValues::fromText(readFile(file()));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->voice.env, std::optional<std::string>("devbox"));
  EXPECT_EQ(written->voice.devbox, std::optional<std::string>("wss://voice.dev.example"));
  EXPECT_FALSE(selected(app, "Voice", "Prod"));
}

TEST_F(ZorbEnvironmentViewTest, PresetsFollowTheRemoteConfigAndDoNothingWithoutIt) {
  environment_->createStorageFile();
  ui::TestApp app(tall());
  show(app);
  const ui::View* voice = app.find(ui::byId("environment.section:Voice"));
  ASSERT_NE(voice, nullptr);
  const ui::View* staging = app.find(ui::byId("environment.preset:Staging"), voice);
  ASSERT_NE(staging, nullptr);
  app.tap(*staging);
  app.advance(0.5);
  EXPECT_EQ(environment_->values.value().voice, ZorbEnvironmentValues::Voice{}) << "no remote config";

  // The view is not rebuilt; the next tap asks the callback again and sees the new config.
  remote_ = foundation::Json::parse(kStaging);
  for (const char* section : {"Main", "Voice"}) {
    const ui::View* header = app.find(ui::byId(std::string("environment.section:") + section));
    ASSERT_NE(header, nullptr);
    const ui::View* button = app.find(ui::byId("environment.preset:Staging"), header);
    ASSERT_NE(button, nullptr) << section;
    app.tap(*button);
    app.advance(0.5);
  }
  EXPECT_EQ(environment_->values.value().main.host, "https://api.staging.example");
  EXPECT_EQ(environment_->values.value().voice.env, std::optional<std::string>("staging"));
  EXPECT_TRUE(selected(app, "Main", "Staging"));
  EXPECT_TRUE(selected(app, "Voice", "Staging"));

  // Prod puts back only its own section.
  const ui::View* header = app.find(ui::byId("environment.section:Voice"));
  app.tap(*app.find(ui::byId("environment.preset:Prod"), header));
  app.advance(0.5);
  EXPECT_EQ(environment_->values.value().voice, ZorbEnvironmentValues::Voice{});
  EXPECT_EQ(environment_->values.value().main.host, "https://api.staging.example");
}

TEST_F(ZorbEnvironmentViewTest, TheImporterLoadsAFileOrPrintsWhyNot) {
  environment_->createStorageFile();
  const auto before = environment_->values.value();
  ui::TestApp app(tall());
  show(app);
  struct Case {
    const char* name;
    std::optional<std::string> content;  // none: the importer fails
    const char* printedPrefix;           // empty: nothing printed
  };
  // The second case is valid JSON without main, the third has the bytes FF and FE, which never
  // occur in UTF-8. Both count as a bad file, while a failed picker has a message of its own.
  const Case cases[] = {
      {"importer error", std::nullopt, "File importer error: "},
      {"no main", R"({"apiKeys": {}, "voice": {}})", "Failed to load from file: "},
      {"bad UTF-8", "{\"main\": \"\xff\xfe\"}", "Failed to load from file: "},
  };
  for (const Case& c : cases) {
    // Cleared per case, so the size check below counts just this import's output.
    printed_.clear();
    if (c.content) {
      // The temporary stream closes at the end of the statement, so the content is written out
      // before the tap reads it.
      std::ofstream(folder_ / "import.txt", std::ios::binary) << *c.content;
      picked_ = std::vector<std::filesystem::path>{folder_ / "import.txt"};
    } else {
      picked_ = Error("picker", "cancelled by the system", 3);
    }
    ASSERT_TRUE(tap(app, "environment.load")) << c.name;
    ASSERT_EQ(printed_.size(), 1u) << c.name;
    EXPECT_EQ(printed_[0].rfind(c.printedPrefix, 0), 0u) << c.name << ": " << printed_[0];
    EXPECT_EQ(environment_->values.value(), before) << c.name;
  }

  // Only the inner object is written: an import file has main at the top, not under staging.
  std::ofstream(folder_ / "import.txt", std::ios::binary)
      << foundation::Json::parse(kStaging)["staging"].dump();
  picked_ = std::vector<std::filesystem::path>{folder_ / "import.txt"};
  ASSERT_TRUE(tap(app, "environment.load"));
  EXPECT_EQ(environment_->values.value().main.host, "https://api.staging.example");
  EXPECT_EQ(ZorbEnvironmentValues::fromText(readFile(file()))->main.host, "https://api.staging.example");

  printed_.clear();
  ASSERT_TRUE(tap(app, "environment.export"));
  ASSERT_TRUE(tap(app, "environment.restart"));
  EXPECT_EQ(printed_, (Lines{"share zorb_environment_new.txt", "restart"}));
}

TEST_F(ZorbEnvironmentViewTest, ALongKeyStaysOnOneLineAndItsValueGivesWay) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  // Real glyph widths are the point here, so missing fonts end the test, unlike in the drawing
  // test below, which goes on without them.
  ASSERT_TRUE(fonts);
  environment_->createStorageFile();
  ui::TestAppOptions o = tall();
  o.measurer = fonts->get();
  ui::TestApp app(o);
  show(app);
  for (const char* key : {"lumoraWebsocketURLNew", "liveKitTokenURL"}) {
    const ui::View* title = app.find(ui::byText(key));
    const ui::View* shortTitle = app.find(ui::byText("host"));
    const ui::View* value = app.find(ui::byId(std::string("environment.value:") + key));
    ASSERT_TRUE(title && shortTitle && value) << key;
    const ui::Rect t = app.frameInWindow(*title), v = app.frameInWindow(*value);
    // One line: as tall as a short key's title, and wide enough for the whole key.
    EXPECT_NEAR(t.height(), app.frameInWindow(*shortTitle).height(), 0.5) << key;
    // Measures the key in the font expected of the title. A cut or squeezed title would be
    // narrower than this, and half a point allows for rounding.
    EXPECT_GE(t.width() + 0.5, fonts->get()->size(key, ui::Font::preferred(ui::TextStyle::footnote)
                                                            .withWeight(ui::FontWeight::semibold)
                                                            .withDesign(ui::FontDesign::monospaced)).width)
        << key;
    // The value starts where the title ends or later and stays inside the 390-point window, so it
    // is the value that gets shorter.
    EXPECT_GE(v.minX(), t.maxX()) << key;
    EXPECT_LE(v.maxX(), 390) << key;
  }
}

TEST_F(ZorbEnvironmentViewTest, TheDebugSheetRendersOffAndOnAndClosesWithoutActionsOfItsOwn) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ui::RenderOptions render;
  render.scale = 2;
  if (fonts) render.fonts = fonts->get();
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
  std::filesystem::create_directories(dir);
  const struct {
    const char* suffix;
    bool dark;
    ui::Size size;
  } looks[] = {{"phone-light", false, {390, 844}}, {"phone-dark", true, {390, 844}},
               {"tablet-light", false, {1024, 1366}}, {"tablet-dark", true, {1024, 1366}}};
  // Off must come first: nothing removes the file again, so it stays for the rest of the test.
  for (bool on : {false, true}) {
    if (on) environment_->createStorageFile();
    for (const auto& look : looks) {
      ui::TestAppOptions o;
      o.screen = look.size;
      o.traits = look.size.width >= 600 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
      o.safeArea = look.size.width >= 600 ? ui::EdgeInsets{24, 0, 20, 0} : ui::EdgeInsets{47, 0, 34, 0};
      o.traits.userInterfaceStyle = look.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
      o.measurer = render.fonts;
      ui::TestApp app(o);
      show(app);
      const std::string name = std::string("debug-") + (on ? "on-" : "off-") + look.suffix + ".png";
      ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), dir / name, render)) << name;
      const ui::View* custom = app.find(ui::byId("environment.section:custom"));
      ASSERT_NE(custom, nullptr) << name;
      EXPECT_NEAR(app.frameInWindow(*custom).minX(), 16, 0.5) << name;
      // With 16 points on either side that is 358 on the phone and 992 on the tablet.
      EXPECT_NEAR(app.frameInWindow(*custom).width(), look.size.width - 32, 0.5) << name;
      if (on) {
        // The two presets share the header's width, reaching 19 points
        // past the header's margins.
        const ui::View* main = app.find(ui::byId("environment.section:Main"));
        ASSERT_NE(main, nullptr);
        const ui::View* prod = app.find(ui::byId("environment.preset:Prod:selected"), main);
        const ui::View* staging = app.find(ui::byId("environment.preset:Staging"), main);
        ASSERT_TRUE(prod && staging) << name;
        EXPECT_NEAR(app.frameInWindow(*prod).width(), app.frameInWindow(*staging).width(), 0.5) << name;
        // The header starts at 16, its margin adds 20, and the button reaches back 19: 17 points
        // from the window's edge.
        EXPECT_NEAR(app.frameInWindow(*prod).minX(), 16 + 20 - 19, 0.5) << name;
      }
    }
  }
  ui::TestApp app(tall());
  show(app);
  // Drops what opening may have printed, so the list shows that Close does nothing but dismiss.
  printed_.clear();
  const ui::View* close = app.find(ui::byAccessibilityLabel("Close"));
  ASSERT_NE(close, nullptr);
  app.tap(*close);
  app.advance(0.5);
  EXPECT_EQ(printed_, Lines{"dismiss"});
}

}  // namespace
}  // namespace zorb::shell::settings
