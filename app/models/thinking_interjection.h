// ThinkingInterjection: an item shown inside a reply's thinking trace after a
// given paragraph: quick-feedback buttons or a message.
//
// Plain value; identity `id`. Equality over all fields; hashing feeds id,
// paragraph index, the number of contents and each content (0 and the
// feedback's case index, or 1 and the text).
//
//   ThinkingInterjection item{.id = "i1", .paragraphIndex = 2,
//       .contents = {ThinkingInterjection::Content::message("Noted")}};
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "app/models/hasher.h"

namespace zorb::models {

struct ThinkingInterjection {
  enum class QuickFeedback { thumbsUp, thumbsDown, accept };
  static constexpr std::array<QuickFeedback, 3> kAllQuickFeedback{
      QuickFeedback::thumbsUp, QuickFeedback::thumbsDown, QuickFeedback::accept};

  class Content {
   public:
    static Content quickFeedback(QuickFeedback feedback) { return Content(feedback); }
    static Content message(std::string text) { return Content(std::move(text)); }

    const QuickFeedback* feedback() const { return std::get_if<QuickFeedback>(&value_); }
    const std::string* text() const { return std::get_if<std::string>(&value_); }

    friend bool operator==(const Content&, const Content&) = default;
    void hashInto(Hasher& h) const {
      if (const auto* f = feedback()) {
        h.combine(0u);
        h.combine(static_cast<unsigned>(*f));
      } else {
        h.combine(1u);
        h.combine(*text());
      }
    }

   private:
    explicit Content(QuickFeedback f) : value_(f) {}
    explicit Content(std::string t) : value_(std::move(t)) {}
    std::variant<QuickFeedback, std::string> value_;
  };

  std::string id;
  std::int64_t paragraphIndex = 0;
  std::vector<Content> contents;

  friend bool operator==(const ThinkingInterjection&, const ThinkingInterjection&) = default;
  void hashInto(Hasher& h) const {
    h.combine(id);
    h.combine(paragraphIndex);
    h.combine(contents);
  }
};

}  // namespace zorb::models
