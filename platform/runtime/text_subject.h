// TextSubject: a text that changes by edits and publishes each of them, for
// the state of a text input ("the composer's text"). Its followers keep
// their own copy current from the edits, so a keystroke in a long text moves
// a few bytes instead of copying and comparing the whole text.
//
// Two publishers:
//  - the subject itself is a Publisher<std::string> of whole texts, as a
//    CurrentValueSubject<std::string> is: a new receiver gets the text at
//    once, then the text after every change. Receivers are handed the
//    subject's own text by reference, never a copy.
//  - `changes()` publishes each edit with the revision it makes (the number
//    of changes so far). It hands nothing to a new receiver, which starts
//    from `text()` and `revision()`.
// Every `edit` and `send` is handed out, even one that changes nothing.
// Changes reach every receiver in the order they were made: one made by a
// receiver during a delivery is applied at once (`text()` shows it) and
// handed out when the delivery under way is over.
//
// Threading: lives on one thread, the first that changes or reads it
// (checked in debug builds): changes, subscriptions, `text()` and
// `revision()` happen there, and receivers run there. `value()` may be read
// from any thread.
// Ownership: as CurrentValueSubject; publishers made from it keep its
// receivers and text alive.
//
// Example:
//   TextSubject text;
//   auto sub = text.changes().sink([&](const TextSubject::Change& c) { c.edit.applyTo(copy); });
//   text.send("Hello");                                     // {0, 0, "Hello"}
//   text.edit({.offset = 5, .inserted = "!"});              // "Hello!"
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <thread>

#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/publisher.h"
#include "platform/runtime/subject_receivers.h"
#include "platform/runtime/text_edit.h"

namespace zorb::runtime {

class TextSubject : public Publisher<std::string> {
 public:
  // One change: the edit and the revision of the text it leaves (the first
  // change makes revision 1).
  struct Change {
    TextEdit edit;
    std::uint64_t revision = 0;
    bool operator==(const Change&) const = default;
  };

  explicit TextSubject(std::string initial = {});
  TextSubject(const TextSubject&) = delete;
  TextSubject& operator=(const TextSubject&) = delete;

  // The text now; valid until the next change.
  const std::string& text() const;
  // A copy of the text now, from any thread.
  std::string value() const;
  // The number of changes made so far.
  std::uint64_t revision() const;

  // The edits, as they are made.
  Publisher<Change> changes() const { return changes_; }

  // Applies `edit` and publishes it. An edit that does not fit the text
  // (TextEdit::fits) is refused: false, and nothing changes or is handed out.
  bool edit(TextEdit edit);
  // Makes `text` the whole text and publishes the smallest edit that does it
  // (TextEdit::between).
  void send(std::string text);

 private:
  explicit TextSubject(SubjectReceivers<std::string> texts);
  // The subscription of a whole-text receiver: added, then handed the text.
  static Cancellable subscribeToText(const std::shared_ptr<detail::SubjectState>& state, Receiver receive);
  // Binds the subject to the calling thread on first use; false on another.
  bool onOwnerThread() const;
  void publish(TextEdit edit);

  SubjectReceivers<std::string> texts_;
  PassthroughSubject<Change> changes_;
  std::deque<Change> pending_;
  bool delivering_ = false;
  std::uint64_t revision_ = 0;
  mutable std::atomic<std::thread::id> owner_{};
};

}  // namespace zorb::runtime
