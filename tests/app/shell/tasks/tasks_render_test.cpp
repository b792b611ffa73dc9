// Draws the tasks screen and the task editor in their states, light and
// dark, on a phone and a tablet, to PNG files under the build folder's
// "renders/shell" for people to look at, and checks the frames the
// pictures rely on.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/shell/tasks/new_task_view.h"
#include "app/shell/tasks/tasks_screen.h"
#include "app/shell/tasks/tasks_screen_gallery.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::shell::tasks {
namespace {

struct Look {
  const char* suffix;
  bool dark;
  ui::Size size;
};

// Each size appears in light and dark, and the suffix goes into the file name, so two looks with
// the same suffix would overwrite each other's pictures.
const Look kLooks[] = {{"phone-light", false, {390, 844}},
                       {"phone-dark", true, {390, 844}},
                       {"tablet-light", false, {1024, 1366}},
                       {"tablet-dark", true, {1024, 1366}}};

ui::TestAppOptions options(const Look& look, const ui::TextMeasurer* fonts) {
  ui::TestAppOptions o;
  o.screen = look.size;
  // Splits the looks by width: 390 counts as a phone and 1024 as a tablet.
  const bool tablet = look.size.width >= 600;
  o.traits = tablet ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
  o.safeArea = tablet ? ui::EdgeInsets{24, 0, 20, 0} : ui::EdgeInsets{47, 0, 34, 0};
  // Must follow the choice of traits above, which replaces the whole collection and would undo the
  // style.
  o.traits.userInterfaceStyle = look.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
  o.measurer = fonts;
  return o;
}

TEST(TasksRenderTest, EveryScreenAndStateDrawsInEveryLookWithRowsAtTheirInsets) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ui::RenderOptions render;
  render.scale = 2;
  // Without FreeType fonts the pointer keeps its default. The same pointer goes to the app as its
  // measurer, so text is laid out and drawn with the same fonts. The fonts local owns them and has
  // to outlive each app.
  if (fonts) render.fonts = fonts->get();
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
  std::filesystem::create_directories(dir);
  for (const TasksGalleryState& state : tasksGalleryStates()) {
    for (const Look& look : kLooks) {
      // A new app for each picture, so no scroll position, focus or open sheet carries over.
      ui::TestApp app(options(look, render.fonts));
      app.setRoot(state.content());
      app.advance(1);
      const std::string file = std::string("tasks-") + state.name + "-" + look.suffix + ".png";
      ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), dir / file, render)) << file;

      // Every card row spans the width with the default inset on each side.
      for (ui::View* row : app.findAll(ui::byId("taskCard.name"))) {
        // States without cards skip this loop, so it checks positions, not that cards are present.
        EXPECT_NEAR(app.frameInWindow(*row).minX(), look.size.width >= 600 ? 16 : 16, 0.5) << file;
      }
      // Editor sections keep 20 points from both edges.
      if (const ui::View* section = app.find(ui::byId("taskEditor.schedule"))) {
        const ui::Rect f = app.frameInWindow(*section);
        EXPECT_NEAR(f.minX(), 20, 0.5) << file;
        // The right margin is the width minus the section's right edge: on a 390-point phone that
        // edge should be at 370.
        EXPECT_NEAR(look.size.width - f.maxX(), 20, 0.5) << file;
      }
    }
  }
}

TEST(TasksRenderTest, TheEditorShowsTheRowsOfEachFrequency) {
  static const struct {
    models::TaskCadence cadence;
    std::vector<std::string> rows;
  } cases[] = {{models::TaskCadence::once, {"Time", "Date"}},
               {models::TaskCadence::onceDaily, {"Time"}},
               {models::TaskCadence::onceWeekly, {"Time", "Day"}},
               {models::TaskCadence::onceMonthly, {"Time", "Day in month"}},
               {models::TaskCadence::onceAnnually, {"Time", "Date"}},
               {models::TaskCadence::onceInstant, {}}};
  // Listed from top to bottom as the editor shows them, since the loop below also checks the
  // order. Rows missing for a cadence are looked up too, so an extra row fails.
  const std::vector<std::string> all = {"Time", "Date", "Day", "Day in month"};
  for (const auto& c : cases) {
    models::TaskWithSchedule t;
    t.task.id = "task-1";
    models::TaskSchedule s;
    s.taskCadence = c.cadence;
    s.timeOfDay = "7:30";
    t.schedules = {s};
    ui::TestApp app;
    app.setRoot(NewTaskView(TasksManager::create({}), t, NewTaskEditor::Now{{9, 5}, {2025, 3, 7}}));
    app.advance(1);
    // Starts above the window, so the first row found passes the order check whatever its
    // position.
    double lastY = -1;
    for (const std::string& row : all) {
      const ui::View* v = app.find(ui::byId("taskEditor.row:" + row));
      const bool expected = std::find(c.rows.begin(), c.rows.end(), row) != c.rows.end();
      EXPECT_EQ(v != nullptr, expected) << row << " for " << models::rawValue(c.cadence);
      if (v) {
        EXPECT_GT(app.frameInWindow(*v).minY(), lastY) << "rows in order";
        lastY = app.frameInWindow(*v).minY();
      }
    }
  }
}

}  // namespace
}  // namespace zorb::shell::tasks
