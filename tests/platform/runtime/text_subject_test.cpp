#include "platform/runtime/text_subject.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/check.h"

namespace zorb::runtime {
namespace {

// Keeps its own copy of a subject's text from the changes alone, as the
// subject's followers do, and records the revisions it was handed.
struct Follower {
  explicit Follower(TextSubject& subject) : copy(subject.text()) {
    subscription = subject.changes().sink([this](const TextSubject::Change& change) {
      revisions.push_back(change.revision);
      ASSERT_TRUE(change.edit.fits(copy));
      change.edit.applyTo(copy);
    });
  }
  std::string copy;
  std::vector<std::uint64_t> revisions;
  Cancellable subscription;
};

TEST(TextSubjectTest, WholeTextReceiversGetItsOwnTextAtOnceThenAfterEveryChange) {
  TextSubject subject("Hi");
  std::vector<std::string> seen;
  bool handedItsOwn = true;
  Cancellable sub = subject.sink([&](const std::string& text) {
    seen.push_back(text);
    handedItsOwn = handedItsOwn && &text == &subject.text();
  });
  EXPECT_TRUE(subject.edit({.offset = 2, .inserted = "!"}));
  subject.send("Hi!");  // unchanged, yet handed out
  subject.send("Bye");
  EXPECT_EQ(seen, (std::vector<std::string>{"Hi", "Hi!", "Hi!", "Bye"}));
  EXPECT_TRUE(handedItsOwn);
  EXPECT_EQ(subject.value(), "Bye");
  EXPECT_EQ(subject.revision(), 3u);
}

TEST(TextSubjectTest, SendPublishesTheSmallestEditAndAnEditThatDoesNotFitIsRefused) {
  TextSubject subject;
  std::vector<TextSubject::Change> changes;
  Cancellable sub = subject.changes().sink([&](const TextSubject::Change& c) { changes.push_back(c); });
  subject.send("Hello");
  subject.send("Hello!");
  EXPECT_FALSE(subject.edit({.offset = 7, .inserted = "x"}));
  subject.send("\u72d0");
  EXPECT_FALSE(subject.edit({.offset = 1, .removed = 1}));  // inside the character
  EXPECT_EQ(changes, (std::vector<TextSubject::Change>{
                         {{0, 0, "Hello"}, 1}, {{5, 0, "!"}, 2}, {{0, 6, "\u72d0"}, 3}}));
  EXPECT_EQ(subject.text(), "\u72d0");
  EXPECT_EQ(subject.revision(), 3u);
}

// A receiver that edits the text while a change is handed out: the later
// receivers still get every change in the order made, so their copies stay
// right, and the text shows the second edit at once.
TEST(TextSubjectTest, AnEditMadeDuringADeliveryIsHandedOutAfterIt) {
  TextSubject subject("ab");
  std::vector<std::string> textsSeenByEditor;
  Cancellable editor = subject.changes().sink([&](const TextSubject::Change& change) {
    if (change.revision != 1) return;
    subject.edit({.offset = 0, .inserted = ">"});
    textsSeenByEditor.push_back(subject.text());
  });
  Follower follower(subject);
  std::vector<std::string> texts;
  Cancellable whole = subject.sink([&](const std::string& text) { texts.push_back(text); });
  subject.edit({.offset = 2, .inserted = "c"});
  EXPECT_EQ(textsSeenByEditor, std::vector<std::string>{">abc"});
  EXPECT_EQ(follower.revisions, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(follower.copy, ">abc");
  EXPECT_EQ(texts, (std::vector<std::string>{"ab", ">abc", ">abc"}));
}

// Random edits and whole-text sends against a plain string: after each, the
// subject's text, a follower's copy and the model agree.
TEST(TextSubjectTest, AFollowerOfTheChangesKeepsTheTextThroughRandomEdits) {
  static const std::string pieces[] = {"a", "b", " ", "\u00e9", "\u72d0", "\U0001f600", "ab"};
  std::mt19937 random(7);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(random); };
  auto piece = [&] { return pieces[pick(std::size(pieces) - 1)]; };
  TextSubject subject;
  Follower follower(subject);
  std::string model;
  std::uint64_t accepted = 0;
  for (int step = 0; step < 2000; ++step) {
    if (pick(9) == 0) {
      // A whole new text sharing a start with the old one.
      std::size_t kept = pick(model.size());
      while (!TextEdit{.offset = kept}.fits(model)) --kept;
      model = model.substr(0, kept) + piece() + piece();
      subject.send(model);
      ++accepted;
    } else {
      TextEdit edit{.offset = pick(model.size() + 1), .removed = pick(4), .inserted = pick(2) ? piece() : ""};
      const bool fits = edit.fits(model);
      ASSERT_EQ(subject.edit(edit), fits) << step;
      if (fits) {
        edit.applyTo(model);
        ++accepted;
      }
    }
    ASSERT_EQ(subject.text(), model) << step;
    ASSERT_EQ(follower.copy, model) << step;
  }
  EXPECT_EQ(subject.revision(), accepted);
  EXPECT_EQ(follower.revisions.size(), accepted);
}

TEST(TextSubjectTest, ChangingItFromASecondThreadStopsTheProgram) {
  if constexpr (!kDCheckIsOn) GTEST_SKIP() << "checks are off in this build";
  EXPECT_DEATH(
      {
        TextSubject subject;
        subject.send("here");
        std::thread([&] { subject.send("there"); }).join();
      },
      "check failed: onOwnerThread");
}

}  // namespace
}  // namespace zorb::runtime
