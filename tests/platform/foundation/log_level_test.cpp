#include "platform/foundation/log_level.h"

#include <gtest/gtest.h>

namespace zorb::foundation {
namespace {

TEST(LogLevelTest, EachLevelPrintsItsSymbolAndRawValuesAboveSevenPrintImportant) {
  static const struct { int raw; const char* bytes; } cases[] = {
      {0, "\xE2\x84\xB9\xEF\xB8\x8F"}, {1, "\xE2\x9A\xA0\xEF\xB8\x8F"},
      {2, "\xE2\x9D\x8C"},             {3, "\xE2\x9C\x85"},
      {4, "\xF0\x9F\x9B\x9C"},         {5, "\xE2\x86\x97\xEF\xB8\x8F"},
      {6, "\xE2\x8F\xAC\xEF\xB8\x8F"}, {7, "\xF0\x9F\x8E\xB7"},
      {8, "\xE2\xAD\x90\xEF\xB8\x8F"}, {9, "\xE2\xAD\x90\xEF\xB8\x8F"},
      {255, "\xE2\xAD\x90\xEF\xB8\x8F"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(logLevelSymbol(static_cast<LogLevel>(c.raw)), c.bytes) << "raw " << c.raw;
  }
}

}  // namespace
}  // namespace zorb::foundation
