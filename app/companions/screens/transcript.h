// Transcript: what speech recognition heard in one audio buffer: phrases of
// timed words. A phrase's words point into its text by UTF-16 ranges, as the
// platform's string ranges count; times are seconds from the buffer's start.
//
// A value; any thread.
//
//   Transcript t;
//   t.phrases.push_back({.segments = {{{0, 5}, {0.2, 0.6}}}, .text = "hello"});
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zorb::companions {

struct Transcript {
  struct Phrase {
    struct Segment {
      // Where the word stands in the phrase's text, in UTF-16 code units;
      // never empty.
      struct TextRange {
        std::size_t location = 0;
        std::size_t length = 0;
        bool operator==(const TextRange&) const = default;
      };
      // Half-open: [lower, upper), lower ≤ upper.
      struct TimeRange {
        double lower = 0;
        double upper = 0;
        bool operator==(const TimeRange&) const = default;
      };
      TextRange textRange;
      TimeRange timeRange;
      bool operator==(const Segment&) const = default;
    };
    std::vector<Segment> segments;
    std::string text;  // UTF-8
    bool operator==(const Phrase&) const = default;
  };

  std::vector<Phrase> phrases;
  bool operator==(const Transcript&) const = default;
};

}  // namespace zorb::companions
