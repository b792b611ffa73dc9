#include <gtest/gtest.h>

#include "api/backend/backend_fixture.h"
#include "api/backend/outcome_helpers.h"
#include "api/backend/recorded_event.h"
#include "zorb_api/chat_management.pb.h"
#include "zorb_api/models.pb.h"
#include "zorb_api_v2/system_prompts.pb.h"

namespace zorb::backend {
namespace {

using testing::run;
using testing::value;

using TaskProcedures = testing::SignedInBackendFixture;

TEST_F(TaskProcedures, TasksAreCreatedListedUpdatedArchivedAndCounted) {
  models::TaskWithSchedule task;
  task.task.name = "Weather";
  task.task.prompt = "Tomorrow's weather in Lyon";
  task.task.modelMode = models::TaskModelMode::think;
  models::TaskSchedule daily;
  daily.taskCadence = models::TaskCadence::onceDaily;
  daily.isEnabled = true;
  daily.timeOfDay = "7:00";
  daily.timezone = "Europe/Paris";
  daily.dayOfWeek = 2;
  task.schedules = {daily};
  value(run(backend_->tasks().createTask(task)));

  auto active = value(run(backend_->tasks().getUserTasks()));
  ASSERT_EQ(active.size(), 1u);
  models::TaskWithSchedule stored = active[0];
  EXPECT_FALSE(stored.task.id.empty());
  EXPECT_TRUE(stored.task.isActive);
  EXPECT_EQ(stored.task.modelMode, models::TaskModelMode::think);
  ASSERT_EQ(stored.schedules.size(), 1u);
  EXPECT_EQ(stored.schedules[0].taskCadence, models::TaskCadence::onceDaily);
  EXPECT_EQ(stored.schedules[0].dayOfWeek, 2);
  EXPECT_FALSE(stored.schedules[0].dayOfMonth);

  // Switching the schedule off sends the whole task with its schedule's id.
  stored.schedules[0].isEnabled = false;
  value(run(backend_->tasks().updateTask(stored)));
  EXPECT_FALSE(value(run(backend_->tasks().getUserTasks()))[0].schedules[0].isEnabled);

  auto usage = value(run(backend_->tasks().getTaskUsage()));
  EXPECT_EQ(usage.frequentUsage, 1);
  EXPECT_EQ(usage.limit, 10.0f);

  value(run(backend_->tasks().archiveTask(stored.task.id, true)));
  EXPECT_TRUE(value(run(backend_->tasks().getUserTasks())).empty());
  auto archived = value(run(backend_->tasks().getInactiveUserTasks()));
  ASSERT_EQ(archived.size(), 1u);
  EXPECT_FALSE(archived[0].task.isActive);
  value(run(backend_->tasks().archiveTask(stored.task.id, false)));  // back again
  EXPECT_EQ(value(run(backend_->tasks().getUserTasks())).size(), 1u);

  auto missing = run(backend_->tasks().archiveTask("task-none", true));
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(context_->event("archive_task_error"));
}

TEST(SystemPromptChoiceTest, TheNewestTextPromptBecomesTheCustomPersonality) {
  auto prompt = [](std::int64_t seconds, int nanos, const char* text) {
    zorb_api_v2::SystemPrompt p;
    p.mutable_create_time()->set_seconds(seconds);
    p.mutable_create_time()->set_nanos(nanos);
    if (text) p.add_content()->set_text(text);
    return p;
  };
  zorb_api_v2::ListSystemPromptsResponse tie;
  *tie.add_assets() = prompt(100, 1, "first");
  *tie.add_assets() = prompt(100, 999, "second");  // same whole second: the first stays
  *tie.add_assets() = prompt(99, 0, "older");
  zorb_api_v2::ListSystemPromptsResponse asset;
  *asset.add_assets() = prompt(100, 0, nullptr);
  asset.mutable_assets(0)->add_content()->mutable_asset()->set_asset_id("a1");
  asset.mutable_assets(0)->add_content()->set_text("second content is not read");
  zorb_api_v2::ListSystemPromptsResponse unset;
  *unset.add_assets() = prompt(5, 0, nullptr);  // no create time counts as 0 too

  static const struct {
    const char* name;
    const zorb_api_v2::ListSystemPromptsResponse* reply;
    const char* prompt;
  } cases[] = {{"tie on seconds", &tie, "first"}, {"asset first", &asset, ""}, {"no content", &unset, ""}};
  for (const auto& c : cases) {
    models::PersonalityPreset p = personalityFromSystemPrompts(*c.reply);
    EXPECT_EQ(p.prompt, c.prompt) << c.name;
    EXPECT_EQ(p.personalityId, "custom") << c.name;
    EXPECT_EQ(p.name, "Custom") << c.name;
  }
  EXPECT_EQ(personalityFromSystemPrompts({}).prompt, "");
}

TEST_F(TaskProcedures, SavedPromptsAreLookedUpAndALookupNeverFails) {
  EXPECT_EQ(run(backend_->assistant().listSystemPrompts()).prompt, "");  // none saved yet
  auto save = [](ZorbBackend& b, std::string text) -> runtime::Task<bool> {
    co_await b.assistant().createSystemPrompt(std::move(text));
    co_return true;
  };
  run(save(*backend_, "Be brief."));
  run(save(*backend_, "Answer in French."));
  EXPECT_EQ(run(backend_->assistant().listSystemPrompts()).prompt, "Answer in French.");

  auto stranger = makeBackend();  // no credentials: the call fails
  const std::size_t before = context_->events().size();
  EXPECT_EQ(run(stranger->assistant().listSystemPrompts()).prompt, "");
  auto events = context_->events();
  ASSERT_EQ(events.size(), before + 1);
  EXPECT_EQ(events.back().name, "list_system_prompts_start");  // a success for the wrapper
}

TEST_F(TaskProcedures, CodeRunsAndTheModelListComeBackWhole) {
  auto run1 = value(run(backend_->assistant().runCode(
      {.language = "latex", .code = "\\documentclass{article}\\begin{document}x\\end{document}"})));
  EXPECT_TRUE(run1.success);
  EXPECT_EQ(run1.standardOutput, "This is pdfTeX (development runner)\n");
  EXPECT_EQ(run1.standardError, "");
  ASSERT_EQ(run1.outputFiles.size(), 1u);
  EXPECT_TRUE(run1.outputFiles.begin()->second.ends_with("/document.pdf")) << run1.outputFiles.begin()->second;

  auto broken = value(run(backend_->assistant().runCode({.language = "latex", .code = "x [runner:no-output]"})));
  EXPECT_FALSE(broken.success);
  EXPECT_EQ(broken.standardError, "! LaTeX Error: the document produced no output.");
  EXPECT_TRUE(broken.outputFiles.empty());

  // A failed run is still a reply.
  EXPECT_FALSE(value(run(backend_->assistant().runCode({.language = "python", .code = "print(1)"}))).success);

  auto models = value(run(backend_->assistant().getModels()));
  EXPECT_FALSE(models.models.empty());
  EXPECT_EQ(models.defaultModel.anon, "zorb-4-auto");
}

}  // namespace
}  // namespace zorb::backend
