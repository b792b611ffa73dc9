// The copy-link row on virtual time: Working, then Copied for 2.5 s or
// Failed until the next tap, with the haptic only when the setting is on.
#include "app/imagegen/share/copy_link_row.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/runtime/task_handle.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;

// The loop and the clock are declared before the row because its initializer takes both, and
// members are built top down. The two lambdas read `succeed` and `hapticsOn` when the row calls
// them, so a test can flip either flag between taps without building a new row.
struct CopyLinkRowTest : ::testing::Test {
  runtime::MainLoop loop;
  ui::ManualTimeline clock;
  bool succeed = true;
  bool hapticsOn = true;
  std::vector<ui::HapticKind> played;
  std::shared_ptr<CopyLinkRow> row = std::make_shared<CopyLinkRow>(
      loop, clock,
      [this]() -> runtime::Task<Result<void>> {
        const bool ok = succeed;
        co_return ok ? Result<void>() : Result<void>(Error("ZorbError", "noData"));
      },
      CopyLinkRow::Haptics{[this] { return hapticsOn; }, [this](ui::HapticKind k) { played.push_back(k); }});
  void settle() {
    // A tap only starts the copy; its outcome appears once the loop runs. Five milliseconds of
    // real time are enough for that, and the virtual clock does not move meanwhile.
    auto timer = loop.scheduleTimer(5ms, false, [&] { loop.stop(); });
    loop.run();
  }
};

TEST_F(CopyLinkRowTest, CopiedThenReadyAgain) {
  row->tap();
  EXPECT_EQ(row->state().title(), "Copy Link");
  EXPECT_TRUE(row->state().showsSpinner());
  settle();
  EXPECT_EQ(row->state().title(), "Link copied!");
  EXPECT_TRUE(row->state().showsCheckmark());
  EXPECT_EQ(played, std::vector<ui::HapticKind>{ui::HapticKind::notificationSuccess});
  // 2.49 and 0.01 bracket the 2.5 s: the copied face still shows just before the limit and is gone
  // on reaching it.
  clock.advance(2.49);
  EXPECT_EQ(row->state().title(), "Link copied!");
  clock.advance(0.01);
  EXPECT_EQ(row->state().title(), "Copy Link");
  EXPECT_EQ(row->state().icon(), "zorb-copy");
}

TEST_F(CopyLinkRowTest, FailedUntilTheNextTapWithoutHapticsWhenOff) {
  succeed = false;
  hapticsOn = false;
  row->tap();
  settle();
  EXPECT_EQ(row->state().title(), "Failed to copy. Tap to retry.");
  EXPECT_EQ(row->state().icon(), "zorb-regenerate");
  EXPECT_EQ(row->state().iconOpacity(), 1);
  EXPECT_TRUE(played.empty());
  succeed = true;
  row->tap();
  // The failure is cleared by the tap itself, before the loop has run the second copy.
  EXPECT_FALSE(row->state().failed);
  settle();
  EXPECT_TRUE(row->state().copied);
}

}  // namespace
}  // namespace zorb::imagegen
