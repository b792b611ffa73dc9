#include "app/markdown/content_updater.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"

namespace zorb::markdown {
namespace {

using namespace std::chrono_literals;

TEST(ContentUpdaterTest, DeliversOnlyTheLastTextAfterAQuietPeriod) {
  runtime::VirtualClock clock;
  runtime::MainLoop main(clock);
  ContentUpdater updater(main);
  std::vector<std::string> seen;
  auto subscription = updater.textUpdater().sink([&](const std::string& t) { seen.push_back(t); });
  for (const char* t : {"a", "ab", "abc"}) {
    updater.relay().send(t);
    main.advance(200ms);
  }
  EXPECT_TRUE(seen.empty());
  main.advance(100ms);
  EXPECT_EQ(seen, std::vector<std::string>{"abc"});
}

}  // namespace
}  // namespace zorb::markdown
