// The selected model's lookup over both sources, and the model-list refresh
// against the development backend's model list.
#include "app/chat/model_list_refresh.h"

#include <gtest/gtest.h>

#include <set>

#include "api/backend/conversions/model_list_conversion.h"
#include "api/backend/backend_fixture.h"
#include "zorb_api/models.pb.h"

namespace zorb::chat {
namespace {

using backend::testing::run;
using models::ZorbLanguageModel;
using models::ZorbLanguageModelMode;

// The title repeats the id, and the mode is left as the type's default.
ZorbLanguageModel model(std::string id, bool isDefault = false) {
  ZorbLanguageModel m;
  m.id = std::move(id);
  m.title = m.id;
  m.isDefault = isDefault;
  return m;
}

// Collects log lines for the assertions. The callback from sink() holds a pointer to this object,
// so the object must stay in place and outlive each use of the callback.
struct Logged {
  std::vector<std::pair<std::string, telemetry::LogLevel>> lines;
  std::function<void(const std::string&, telemetry::LogLevel)> sink() {
    return [this](const std::string& l, telemetry::LogLevel level) { lines.emplace_back(l, level); };
  }
};

// With the gate on, the backend list is searched whether or not the user is signed in; with it
// off, sign-in picks between the two built-in lists. The id prefixes a, n and b show which list an
// answer came from.
TEST(SelectedModelTest, TheStoredIdIsLookedUpInTheListTheGateAndSignInChoose) {
  UserStateSource user;
  ModelSelection selection;
  // The default is deliberately the second entry, so falling back to the first one would fail. The
  // anonymous list below flags no default, which forces the last fallback, the built-in model.
  selection.authedZorbLanguageModels.models = {model("a1"), model("a2", true)};
  selection.authlessZorbLanguageModels.models = {model("n1"), model("n2")};
  models::AvailableModels backendList;
  backendList.models = {model("b1"), model("b2")};
  // The backend names its default by id instead of flagging an entry, so that id has to be looked
  // up in the list as well.
  backendList.defaultModel.anon = "b2";
  user.availableModels.send(backendList);

  static const struct {
    const char* name;
    std::optional<std::string> stored;
    bool gate;
    bool signedIn;
    const char* expected;
    bool errorLogged;
  } cases[] = {
      {"signed in, stored id found", "a1", false, true, "a1", false},
      {"signed in, nothing stored: the list's default", std::nullopt, false, true, "a2", false},
      {"signed in, unknown id: the list's default", "b1", false, true, "a2", false},
      {"anonymous, no default in the list: the built-in default", "zz", false, false, "zorb_3_1", false},
      {"anonymous, stored id found", "n2", false, false, "n2", false},
      {"backend list, stored id found", "b1", true, true, "b1", false},
      {"backend list, unknown id: the backend's default", "a1", true, false, "b2", false},
      {"backend list, nothing stored: the backend's default", std::nullopt, true, true, "b2", false},
  };
  for (const auto& c : cases) {
    // A new log for each case; the selection is shared and only its stored id changes. No row
    // expects a line: a stored id that is missing from the list falls back silently.
    Logged log;
    selection.selectedModelID = c.stored;
    const auto chosen = resolveSelectedModel(user, selection, {.backendModelsGate = c.gate, .signedIn = c.signedIn, .log = log.sink()});
    EXPECT_EQ(chosen.id, c.expected) << c.name;
    EXPECT_EQ(!log.lines.empty(), c.errorLogged) << c.name;
  }

  // A backend default that names no model: the built-in default, with the error line.
  backendList.defaultModel.anon = "gone";
  // The list still holds b1 and b2, but the default id matches neither, so both lookups end
  // without a model.
  user.availableModels.send(backendList);
  selection.selectedModelID = std::nullopt;
  Logged log;
  EXPECT_EQ(resolveSelectedModel(user, selection, {.backendModelsGate = true, .log = log.sink()}).id, "zorb_3_1");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].first, "Failed to find model with ID: gone");
  EXPECT_EQ(log.lines[0].second, telemetry::LogLevel::error);
}

// Five entries go in and only the first is in order. The empty id, the repeat and the two entries
// without a mode account for the four log lines.
TEST(ModelListResponseTest, EntriesWithoutIdOrRepeatedAreDroppedAndUnknownModesKeptWithALogLine) {
  zorb_api::GetModelsResponse r;
  auto add = [&](const char* id, std::optional<model_config::ModelMode> mode) {
    auto* d = r.add_models();
    d->set_model_id(id);
    d->set_name(std::string("Model ") + id);
    // Without a mode the field stays unset on the wire, which is a different input from sending a
    // named mode.
    if (mode) d->set_model_mode(*mode);
  };
  add("fast", model_config::MODEL_MODE_FAST);
  add("", model_config::MODEL_MODE_AUTO);
  // Same id as the first entry but another mode, so the surviving mode tells which of the two was
  // kept.
  add("fast", model_config::MODEL_MODE_EXPERT);
  add("odd", std::nullopt);
  r.add_unavailable_models()->set_model_id("later");
  r.set_default_anon_model("fast");
  Logged log;
  // Two steps, as the code under test divides them: the wire message becomes plain values first,
  // then entries are dropped and logged.
  const auto available = availableModelsFromResponse(backend::availableModelsFromWire(r), {.log = log.sink()});
  ASSERT_EQ(available.models.size(), 2u);
  EXPECT_EQ(available.models[0].id, "fast");
  EXPECT_EQ(available.models[0].modelMode, ZorbLanguageModelMode::fast);  // the first of the repeats
  EXPECT_EQ(available.models[1].modelMode, ZorbLanguageModelMode::unknown);
  ASSERT_EQ(available.unavailableModels.size(), 1u);
  EXPECT_EQ(available.defaultModel.anon, "fast");
  // The unavailable entry has no mode either: four lines in all.
  EXPECT_EQ(log.lines.size(), 4u);
}

class ModelListRefreshTest : public backend::testing::SignedInBackendFixture {};

TEST_F(ModelListRefreshTest, TheBackendListIsPublishedAndTheSelectionFollowsIt) {
  UserStateSource user;
  ModelSelection selection;
  // Chosen before the refresh and different from the list's default, zorb-4-auto, so the check on
  // user.selectedModel shows that the stored id was honoured.
  selection.selectedModelID = "zorb-4-expert";
  int willChange = 0;
  // Subscribed before the refresh and held until the end of the test, so the count covers the
  // whole call.
  auto sub = selection.objectWillChange.sink([&](std::monostate) { ++willChange; });
  Logged log;
  EXPECT_TRUE(run(refreshModelList(backend_->assistant(), user, selection, {.backendModelsGate = true, .signedIn = true, .log = log.sink()})));
  const auto available = user.availableModels.value();
  std::set<ZorbLanguageModelMode> modes;
  std::set<std::string> titles;
  bool beta = false;
  for (const auto& m : available.models) {
    // Collected as a set and compared whole below: a missing mode fails, and so does an unexpected
    // one.
    modes.insert(m.modelMode);
    // The pickers show a model by its mode's title: each row its own.
    EXPECT_TRUE(titles.insert(m.modeTitle()).second) << "two models show as " << m.modeTitle();
    beta = beta || std::find(m.tags.begin(), m.tags.end(), "beta") != m.tags.end();
  }
  EXPECT_EQ(modes, (std::set<ZorbLanguageModelMode>{ZorbLanguageModelMode::auto_, ZorbLanguageModelMode::fast,
                                                    ZorbLanguageModelMode::expert, ZorbLanguageModelMode::brontal}));
  EXPECT_TRUE(beta);
  EXPECT_FALSE(available.unavailableModels.empty());
  EXPECT_EQ(available.defaultModel.anon, "zorb-4-auto");
  EXPECT_EQ(user.selectedModel.id, "zorb-4-expert");
  // One refresh announces the selection's change exactly once.
  EXPECT_EQ(willChange, 1);
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(ModelListRefreshTest, AFailedCallKeepsThePreviousList) {
  UserStateSource user;
  ModelSelection selection;
  models::AvailableModels previous;
  // A recognisable entry, so that an emptied or replaced list cannot pass for the old one.
  previous.models = {model("kept")};
  user.availableModels.send(previous);
  auto signedOut = makeBackend();
  // This second backend sends only an anonymous id, which makes the call fail. The refresh reports
  // that by returning false and logging one line, and leaves the published list alone.
  signedOut->setHeaders({{"x-anonuserid", "nobody"}});
  Logged log;
  EXPECT_FALSE(run(refreshModelList(signedOut->assistant(), user, selection, {.backendModelsGate = true, .log = log.sink()})));
  ASSERT_EQ(user.availableModels.value().models.size(), 1u);
  EXPECT_EQ(user.availableModels.value().models[0].id, "kept");
  ASSERT_EQ(log.lines.size(), 1u);
  // rfind with position 0 tests for a prefix; the rest of the line is the error's own text and is
  // not pinned.
  EXPECT_EQ(log.lines[0].first.rfind("Could not refresh the model list: ", 0), 0u);
}

}  // namespace
}  // namespace zorb::chat
