/*
 * Keeps a text that one thread changes and hands each change out in order. An edit is checked or
 * computed first, applied under the value mutex, then queued with its revision and delivered once
 * the lock is released. The owner thread reads without locking, since no other thread writes.
 */
#include "platform/runtime/text_subject.h"

#include <mutex>
#include <utility>

#include "platform/runtime/check.h"

namespace zorb::runtime {

TextSubject::TextSubject(std::string initial)
    : TextSubject(SubjectReceivers<std::string>::withValue(std::move(initial))) {}

TextSubject::TextSubject(SubjectReceivers<std::string> texts)
    : Publisher<std::string>(texts.state(), &TextSubject::subscribeToText), texts_(std::move(texts)) {}

Cancellable TextSubject::subscribeToText(const std::shared_ptr<detail::SubjectState>& state, Receiver receive) {
  Cancellable subscription = SubjectReceivers<std::string>::subscribe(state, receive);
  // Only the owner thread writes the text, and this runs on it.
  receive(*static_cast<const std::string*>(state->value()));
  return subscription;
}

bool TextSubject::onOwnerThread() const {
  // A default id means no owner yet. The first caller swaps its own id in; later the exchange
  // fails and loads the owner into `none`, to be compared with the caller.
  std::thread::id none;
  const std::thread::id self = std::this_thread::get_id();
  return owner_.compare_exchange_strong(none, self) || none == self;
}

const std::string& TextSubject::text() const {
  ZORB_DCHECK(onOwnerThread());
  return texts_.currentValue();
}

std::string TextSubject::value() const {
  std::lock_guard lock(texts_.valueMutex());
  return texts_.currentValue();
}

std::uint64_t TextSubject::revision() const {
  ZORB_DCHECK(onOwnerThread());
  return revision_;
}

bool TextSubject::edit(TextEdit edit) {
  ZORB_DCHECK(onOwnerThread());
  std::string& text = texts_.currentValue();
  if (!edit.fits(text)) return false;
  {
    std::lock_guard lock(texts_.valueMutex());
    edit.applyTo(text);
  }
  publish(std::move(edit));
  return true;
}

void TextSubject::send(std::string next) {
  ZORB_DCHECK(onOwnerThread());
  std::string& text = texts_.currentValue();
  TextEdit edit = TextEdit::between(text, next);
  {
    std::lock_guard lock(texts_.valueMutex());
    // When nothing of the old text stays, as from "abc" to "xyz" (offset 0, removed 3), `next` is
    // moved in; the edit holds its own copy.
    if (edit.offset == 0 && edit.removed == text.size()) {
      text = std::move(next);
    } else {
      edit.applyTo(text);
    }
  }
  publish(std::move(edit));
}

void TextSubject::publish(TextEdit edit) {
  pending_.push_back(Change{std::move(edit), ++revision_});
  // An edit made by a receiver while revision 1 goes out stops here: revision 2 stays queued for
  // the loop below.
  if (delivering_) return;
  delivering_ = true;
  // Cleared however the delivery ends, so a later change is handed out.
  struct Done {
    TextSubject& subject;
    ~Done() {
      subject.delivering_ = false;
      subject.pending_.clear();
    }
  } done{*this};
  while (!pending_.empty()) {
    const Change change = std::move(pending_.front());
    pending_.pop_front();
    changes_.send(change);
    texts_.send(texts_.currentValue());
  }
}

}  // namespace zorb::runtime
