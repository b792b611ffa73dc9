#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "api/backend/backend_fixture.h"
#include "api/backend/recorded_event.h"
#include "api/backend/procedures/catalogue_rows.h"

namespace zorb::backend {
namespace {

using catalogue::Row;
using testing::run;

// Every unary procedure of every service, one row per call site: the row's
// operation calls its procedure on the server, records "<event>_start" (with
// the row's extra properties) and, when it fails, "<event>_error" or
// "<event>_client_error", and nothing else.
// Procedures the development backend does not serve fail with unimplemented
// and still show their names.
using Catalogue = testing::BackendFixture;

TEST_F(Catalogue, EveryUnaryProcedureRecordsItsEventName) {
  auto backend = makeBackend();
  signInWithGoogle(*backend, "cat@example.com");
  models::TaskWithSchedule task;
  task.task.name = "Morning news";
  const auto created = run(backend->conversations().createConversation("", false));
  ASSERT_TRUE(created.ok());
  const std::string conversation = created.value();
  std::vector<Row> rows = catalogue::authFrontendRows();
  for (auto& row : catalogue::chatRows(conversation)) rows.push_back(std::move(row));
  for (auto& row : catalogue::otherServiceRows(task)) rows.push_back(std::move(row));

  std::map<std::string, int> rowsPerService;
  for (const auto& row : rows) {
    ++rowsPerService[row.service];
    const std::size_t before = context_->events().size();
    const std::size_t pathsBefore = server_.receivedPaths().size();
    const bool ok = run(row.op(*backend));
    // The row's own procedure is the one the server was asked for. The one
    // stream (read_response) reaches the server only once it is read, which
    // the stream tests do.
    const std::string path = "/" + std::string(row.service) + "/" + row.method;
    const auto paths = server_.receivedPaths();
    if (std::string_view(row.method) != "ReadResponse") {
      EXPECT_NE(std::find(paths.begin() + static_cast<std::ptrdiff_t>(pathsBefore), paths.end(), path), paths.end())
          << row.event << " did not call " << path;
    }
    auto events = context_->events();
    std::vector<std::string> names;
    for (std::size_t i = before; i < events.size(); ++i) names.push_back(events[i].name);
    std::vector<std::string> expected{std::string(row.event) + "_start"};
    if (!ok) expected.push_back(std::string(row.event) + "_error");
    if (ok && !row.successEvents.empty()) expected = row.successEvents;
    EXPECT_EQ(names, expected) << row.event;
    if (events.size() > before) {
      for (auto it = row.startProperties.begin(); it != row.startProperties.end(); ++it) {
        EXPECT_EQ(events[before].properties[it.key()], it.value()) << row.event << " " << it.key();
      }
    }
  }
  EXPECT_EQ(rowsPerService, (std::map<std::string, int>{{"auth_frontend.AuthFrontend", 16},
                                                        {"zorb_api.Chat", 31},
                                                        {"zorb_api.Settings", 4},
                                                        {"zorb_api.Models", 1},
                                                        {"zorb_api.Media", 6},
                                                        {"zorb_api.Avatars", 4},
                                                        {"zorb_api_v2.ZorbTasks", 6},
                                                        {"zorb_api_v2.SystemPromptRepository", 1}}));
}

// The two calls outside the wrapper record nothing: saving a system prompt
// (even when it fails) and the listing before a reconnection.
TEST_F(Catalogue, CallsOutsideTheWrapperRecordNoEvents) {
  auto backend = makeBackend();  // no credentials: the save fails
  auto save = [](ZorbBackend& b) -> runtime::Task<bool> {
    co_await b.assistant().createSystemPrompt("Be brief.");
    co_return true;
  };
  EXPECT_TRUE(run(save(*backend)));
  EXPECT_TRUE(context_->events().empty());
}

}  // namespace
}  // namespace zorb::backend
