// AttributedString: text with attribute runs, indexed in UTF-16 code units
// like the platform's attributed strings. It is also the mutable form:
// replace, insert, append, delete and the attribute setters change it in
// place.
//
// A value; any thread (copies are independent). The runs always cover the
// whole text, in order, and neighbouring runs never have equal attributes.
// Ranges beyond the end are clamped to the text. Replacement text given as
// plain text takes the attributes of the first replaced character, or of the
// character before an insertion point (the next one at index 0).
//
// A long text that keeps growing (a streamed reply) can share what it holds
// so far with its copies (`share`): copying it then costs what was added
// since, and so do appending to it, filling in attributes over all of it and
// deleting from its end or replacing a stretch of it or its attributes
// (the stretch then lies in a store of its own). Reading its whole text or
// runs joins them once per value; any other edit of the shared content (one
// that reaches past it) copies it back into the string.
//
//   AttributedString s("Hello world", {.font = Font::preferred(TextStyle::body)});
//   TextAttributes bold;
//   bold.font = Font::preferred(TextStyle::body).bold();
//   s.addAttributes(bold, {0, 5});
//   s.enumerateRuns([](const TextAttributes& a, TextRange r) { ... });
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/text/text_attributes.h"
#include "platform/ui/text/text_range.h"

namespace zorb::ui {

class AttributedString {
 public:
  struct Run {
    TextRange range;
    TextAttributes attributes;
    bool operator==(const Run&) const = default;
  };

  AttributedString() = default;
  explicit AttributedString(std::string_view utf8, TextAttributes attributes = {});
  static AttributedString fromUtf16(std::u16string text, TextAttributes attributes = {});
  // One U+FFFC character carrying `attachment`.
  static AttributedString withAttachment(TextAttachment attachment, TextAttributes attributes = {});

  size_t length() const { return sharedLength() + text_.size(); }
  bool empty() const { return length() == 0; }
  const std::u16string& utf16() const { return state_ ? joined().text : text_; }
  // The unit at `index`, which is within the text (shared text is not
  // joined for it).
  char16_t unitAt(size_t index) const;
  std::string string() const;

  // Attributes of the character at `index` (the last one when past the end;
  // empty attributes for an empty string); `effectiveRange` receives the run.
  const TextAttributes& attributes(size_t index, TextRange* effectiveRange = nullptr) const;
  const std::vector<Run>& runs() const { return state_ ? joined().runs : runs_; }
  // Calls `fn` for each run overlapping `range` (clipped to it), in order.
  void enumerateRuns(TextRange range,
                     const std::function<void(const TextAttributes&, TextRange)>& fn) const;
  void enumerateRuns(const std::function<void(const TextAttributes&, TextRange)>& fn) const {
    enumerateRuns({0, length()}, fn);
  }
  AttributedString substring(TextRange range) const;

  void replaceCharacters(TextRange range, std::string_view utf8);
  void replaceCharacters(TextRange range, const AttributedString& replacement);
  void insert(const AttributedString& other, size_t index);
  void append(const AttributedString& other);
  // The same, taking the runs of `other` instead of copying them.
  void append(AttributedString&& other);
  // Appends plain text with the attributes of the last character.
  void append(std::string_view utf8);
  void deleteCharacters(TextRange range);

  // Replaces every attribute over `range`.
  void setAttributes(const TextAttributes& attributes, TextRange range);
  // Adds attributes over `range`; given keys replace existing values.
  void addAttributes(const TextAttributes& attributes, TextRange range);
  // Adds each edit's attributes over its range (the ranges in order, apart),
  // as one edit: of shared content, only the stretches they lie in are
  // copied (each a few units about its edits), in one pass over its stores.
  void addAttributes(const std::vector<std::pair<TextRange, TextAttributes>>& edits);
  // The same with only links over the ranges, each with its target: as
  // adding attributes that hold the link alone, without making them.
  void setLinks(const std::vector<std::pair<TextRange, std::string>>& links);
  // Fills in attributes over `range`; runs that have a key keep their value.
  void fillAttributes(const TextAttributes& attributes, TextRange range);
  // Applies `fn` to the attributes of every run piece within `range`.
  void modifyAttributes(TextRange range, const std::function<void(TextAttributes&)>& fn);

  // Makes what the string holds shared with the copies made of it from now
  // on (see above). Shared content is kept in a few stores, each at least
  // twice as large as the one before; a string that shares more goes on
  // filling its last store in place while no copy has done so, so sharing
  // as a text grows copies nothing it shared before.
  void share();
  // The number of stores the shared content lies in (for tests).
  size_t sharedPartCount() const { return state_ ? state_->views->parts.size() : 0; }
  // The runs that the stores of the shared content have room for, and the
  // runs they hold, each store counted once (for tests).
  std::pair<size_t, size_t> sharedRunRoom() const;

  friend bool operator==(const AttributedString& a, const AttributedString& b);

 private:
  friend class AttributedStringBuilder;
  // A store of shared text and runs, only ever added to (see the .cpp).
  struct Part;
  // The `length` units from `begin` of a store (never none), and its `runs`
  // runs from `runBegin`: those that start within them, and the one before
  // that holds `begin` (located in the store, it may start before it).
  struct PartView {
    std::shared_ptr<Part> part;
    size_t begin = 0;
    size_t length = 0;
    size_t runBegin = 0;
    size_t runs = 0;
    friend bool operator==(const PartView&, const PartView&) = default;
  };
  // The views of shared content (never none), never changed once made:
  // the states of the strings that share all of it share them.
  struct Views {
    std::vector<PartView> parts;
    std::vector<size_t> ends;  // the index after each view's last unit
    // These views with attributes filled in (see fillAttributes), made
    // once for the strings that share them; for views made so,
    // `filledWith` alone, what they were filled with.
    mutable std::mutex mutex;
    mutable std::shared_ptr<const Views> filled;
    mutable std::optional<TextAttributes> filledWith;
  };
  // A value's shared content, and its whole text and runs, joined when
  // first read. A new state is made whenever the string's own text or runs
  // change; it takes over the views as they are.
  struct State {
    std::shared_ptr<const Views> views;
    std::once_flag once;
    std::u16string text;
    std::vector<Run> runs;
  };
  // The view of `at` and where it starts.
  std::pair<const PartView*, size_t> viewHolding(size_t index) const;
  // The units of `view` from `from` to `to` (located in the view), as a
  // view of its own.
  static PartView window(const PartView& view, size_t from, size_t to);
  // Keeps the first `length` units of the shared content, and none of the
  // own text.
  void keepShared(size_t length);
  // Calls `edit` with the shared content over `range` (within it), and
  // some around it, as a string of its own and where `range` begins in it;
  // the string then lies in a store of its own in its place among the
  // views, and the rest stays shared.
  template <class Fn>
  void editShared(TextRange range, Fn&& edit);
  // Puts `replacement` (with no shared content) in place of `range` of
  // the shared content (within it), as a store of its own; the rest stays
  // shared.
  void replaceShared(TextRange range, const AttributedString& replacement);

  size_t sharedLength() const { return state_ ? state_->views->ends.back() : 0; }
  const State& joined() const;
  // The string with its shared content copied back into its own text.
  void unshare();
  // The range of the string's own text that an edit of `range` (clamped to
  // the text) changes; an edit that reaches shared content unshares it.
  TextRange ownRangeForEdit(TextRange range);
  // Splits the own runs so that `index` (in the own text) is a run
  // boundary; returns the index of the run starting there (runs_.size() at
  // the end).
  size_t splitAt(size_t index);
  // Drops empty runs and joins equal neighbours among own runs [first, last)
  // and the runs on either side of them.
  void coalesce(size_t first, size_t last);
  // modifyAttributes with the function called directly.
  template <class Fn>
  void modifyRuns(TextRange range, Fn&& fn);
  // Edits the runs over each edit's range with `apply(attributes, value)`
  // (the ranges in order, apart), as addAttributes does.
  template <class Value, class Apply>
  void editRuns(const std::vector<std::pair<TextRange, Value>>& edits, Apply apply);
  // The own text's part of replaceCharacters, `range` located in it.
  void replaceOwn(TextRange range, const AttributedString& replacement);

  // With a state: the text and runs after the shared content, located from
  // its end; the first run may continue the shared content's last one.
  std::shared_ptr<State> state_;
  std::u16string text_;
  std::vector<Run> runs_;
};

// Builds an attributed string from pieces in time linear in its length
// (appending to a string re-checks all its runs): each piece joins the
// previous run when their attributes are equal.
//
//   AttributedStringBuilder b;
//   b.append("let ", keyword);
//   b.append("x", plain);
//   AttributedString s = std::move(b).build();
class AttributedStringBuilder {
 public:
  void reserve(size_t utf16Units, size_t runs = 0) {
    s_.text_.reserve(utf16Units);
    s_.runs_.reserve(runs);
  }
  void append(std::string_view utf8, const TextAttributes& attributes);
  void append(std::u16string_view utf16, const TextAttributes& attributes);
  void append(std::u16string_view utf16, TextAttributes&& attributes);
  void append(const AttributedString& other);
  void append(AttributedString&& other);
  // Appends `other` with `fill` filled in where its runs lack an attribute,
  // as other.fillAttributes(fill, whole) and then append(other) would.
  void appendFilled(AttributedString&& other, const TextAttributes& fill);
  size_t length() const { return s_.text_.size(); }
  AttributedString build() && { return std::move(s_); }

 private:
  AttributedString s_;
};

// The platform's name for the mutable form; the same type here.
using MutableAttributedString = AttributedString;

}  // namespace zorb::ui
