// Checks of what a job of the program wrote to standard output: what the
// job was asked for, never a line of the app's log, which goes to standard
// error (or the log file in the home on a terminal).
//
//   Ran ran = run({"imagine", "a fox", "--out", dir});
//   EXPECT_TRUE(testing::holdsNoLogLine(ran.out));
//   EXPECT_TRUE(testing::holdsOnlyPrefixedLines(ran.err));
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace zorb::tools::testing {

// A line of the app's log ("[12/29, 9:05:01.042 AM UTC ℹ️] - ...", the
// markdown renderer's "[MarkdownView ...").
inline const std::regex& logLinePattern() {
  static const std::regex pattern(R"(\[\d\d/\d\d, \d+:\d\d:\d\d\.\d{3} [AP]M |\[MarkdownView )");
  return pattern;
}

// Success when `output` holds no log line; else a failure naming the first
// one found, whole.
inline ::testing::AssertionResult holdsNoLogLine(const std::string& output) {
  std::smatch found;
  if (!std::regex_search(output, found, logLinePattern())) return ::testing::AssertionSuccess();
  const auto at = static_cast<std::size_t>(found.position(0));
  const auto start = output.rfind('\n', at);
  const auto from = start == std::string::npos ? 0 : start + 1;
  const auto end = output.find('\n', at);
  return ::testing::AssertionFailure() << "a log line on standard output: "
                                       << output.substr(from, end == std::string::npos ? end : end - from);
}

// Success when every line of `errors` (a job's standard error) is one of
// the program's own, "zorb: ...", or a line of the app's log; else a failure
// naming the first other line, blank lines included.
inline ::testing::AssertionResult holdsOnlyPrefixedLines(const std::string& errors) {
  static const std::regex logLineStart(R"(^\[\d\d/\d\d, \d+:\d\d:\d\d\.\d{3} [AP]M |^\[MarkdownView )");
  std::size_t from = 0;
  for (int number = 1; from < errors.size(); ++number) {
    auto end = errors.find('\n', from);
    if (end == std::string::npos) end = errors.size();
    const std::string line = errors.substr(from, end - from);
    if (!line.starts_with("zorb: ") && !std::regex_search(line, logLineStart)) {
      return ::testing::AssertionFailure() << "line " << number << " of standard error is neither the program's nor "
                                           << "the app's log: \"" << line << "\"";
    }
    from = end + 1;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zorb::tools::testing
