/*
 * Checks the exact bytes a progress line sends to a pseudo-terminal, and that a pipe gets none,
 * reading them back once the stream is closed.
 */
#include "tools/zorb/gallery_progress.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace zorb::tools {
namespace {

// Everything written to `stream` so far, read back from `readEnd`.
std::string readAll(int readEnd) {
  std::string text;
  char buffer[256];
  // Ends at 0 or an error: a pipe gives 0 once its write end is closed, a pseudo-terminal's
  // controller fails with EIO on Linux. While a writer stays open and quiet, this blocks.
  for (ssize_t got; (got = ::read(readEnd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

TEST(GalleryProgressTest, OnATerminalOneLineIsRewrittenAndEndedOnce) {
  int controller = -1;
  int terminal = -1;
  termios raw{};
  ::cfmakeraw(&raw);
  // Raw settings turn off output processing, which could otherwise deliver the final newline as a
  // carriage return and a newline.
  ASSERT_EQ(::openpty(&controller, &terminal, nullptr, &raw, nullptr), 0);
  std::FILE* stream = ::fdopen(terminal, "w");
  ASSERT_NE(stream, nullptr);
  {
    GalleryProgress progress(stream, 3);
    progress.advance(2);
    progress.advance(5);  // never past the total
    EXPECT_EQ(progress.done(), 3u);
    progress.finish();
    // The second call must add no second newline.
    progress.finish();
  }
  std::fclose(stream);
  EXPECT_EQ(readAll(controller),
            "\rzorb: gallery: 0 of 3 screens\rzorb: gallery: 2 of 3 screens\rzorb: gallery: 3 of 3 screens\n");
  ::close(controller);
}

TEST(GalleryProgressTest, AStreamThatIsNoTerminalIsGivenNothing) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::FILE* stream = ::fdopen(ends[1], "w");
  ASSERT_NE(stream, nullptr);
  {
    GalleryProgress progress(stream, 3);
    progress.advance(1);
  }
  std::fclose(stream);
  EXPECT_EQ(readAll(ends[0]), "");
  ::close(ends[0]);
}

}  // namespace
}  // namespace zorb::tools
