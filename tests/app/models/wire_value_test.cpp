/*
 * Pins down how a WireValue around a protobuf message behaves as a value. Copies must stay
 * independent whichever side is written, through whichever accessor, and on several threads at
 * once. Equality must tell unset from empty and count unknown fields, yet treat canonically
 * equivalent text as the same, with hashes that agree.
 */
#include "app/models/wire_value.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "zorb_api/media.pb.h"

namespace zorb::models {
namespace {

using Post = WireValue<zorb_api::MediaPost>;

TEST(WireValueTest, CopiesNeverSeeEachOthersChanges) {
  Post original;
  original->set_prompt("a lake");

  Post copy = original;
  copy->set_prompt("a hill");
  EXPECT_EQ(original->prompt(), "a lake");
  EXPECT_EQ(copy->prompt(), "a hill");

  // This time the source of the copy is written, not the copy, so isolation is checked in both
  // directions.
  Post second = original;
  original->set_mode("normal");
  EXPECT_FALSE(second->has_mode());
  EXPECT_EQ(original->mode(), "normal");

  // A change through `*` and `message()` is private too.
  Post a;
  a->set_id("first");
  Post b = a;
  (*b).set_id("second");
  // `mutable_original_post` creates the nested message on first use, so storage still shared with
  // `a` would give `a` a parent as well.
  b.message().mutable_original_post()->set_id("parent");
  EXPECT_EQ(a->id(), "first");
  EXPECT_FALSE(a->has_original_post());
  EXPECT_EQ(b->id(), "second");
  EXPECT_EQ(b->original_post().id(), "parent");
}

TEST(WireValueTest, DefaultValueReadsDefaultsAndEqualsAnEmptyMessage) {
  // Being const, `empty` can only be read, so these defaults must come without a write to create
  // the message first.
  const Post empty;
  EXPECT_EQ(empty->id(), "");
  EXPECT_EQ(empty->child_posts_size(), 0);
  EXPECT_EQ(empty, Post(zorb_api::MediaPost()));
  EXPECT_EQ(hashOf(empty), hashOf(Post(zorb_api::MediaPost())));

  Post moved;
  moved->set_prompt("a lake");
  Post target = std::move(moved);
  EXPECT_EQ(target->prompt(), "a lake");
}

TEST(WireValueTest, EqualityAndHashFollowTheSchemaRules) {
  const auto post = [](const std::function<void(zorb_api::MediaPost&)>& edit) {
    zorb_api::MediaPost m;
    edit(m);
    return Post(m);
  };
  // The two spellings of "café" differ in bytes: in UTF-8 the composed form takes 5 and the one
  // with a combining accent 6, so a bytewise comparison or hash would fail that case.
  static const struct {
    const char* name;
    std::function<void(zorb_api::MediaPost&)> a;
    std::function<void(zorb_api::MediaPost&)> b;
    bool equal;
  } cases[] = {
      {"unset differs from empty", [](auto&) {}, [](auto& m) { m.set_mode(""); }, false},
      {"set alike is equal", [](auto& m) { m.set_mode(""); }, [](auto& m) { m.set_mode(""); }, true},
      {"unknown fields count", [](auto&) {},
       [](auto& m) { ASSERT_TRUE(m.ParseFromString(std::string("\x98\x06\x01", 3))); }, false},
      {"canonically equivalent text is equal", [](auto& m) { m.set_prompt("caf\u00e9"); },
       [](auto& m) { m.set_prompt("cafe\u0301"); }, true},
      {"different text differs", [](auto& m) { m.set_prompt("tea"); }, [](auto& m) { m.set_prompt("coffee"); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Post a = post(c.a), b = post(c.b);
    EXPECT_EQ(a == b, c.equal);
    // Unequal values may share a hash, so hashes are compared only where equality is expected.
    if (c.equal) {
      EXPECT_EQ(hashOf(a), hashOf(b));
    }
  }
}

TEST(WireValueTest, CopiesChangedOnOtherThreadsStayApart) {
  Post shared;
  shared->set_prompt("base");
  // All four copies start from one value, so any storage they share is in use by every thread at
  // once.
  std::vector<Post> copies(4, shared);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < copies.size(); ++t) {
    threads.emplace_back([&copies, t] {
      for (int n = 0; n < 200; ++n) {
        // Each thread touches only its own element and the vector never grows, so the test adds no
        // data race of its own. Copying, changing and assigning back repeats the split from a
        // shared value 200 times.
        Post local = copies[t];
        local->set_prompt("thread " + std::to_string(t));
        copies[t] = local;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(shared->prompt(), "base");
  for (std::size_t t = 0; t < copies.size(); ++t) EXPECT_EQ(copies[t]->prompt(), "thread " + std::to_string(t));
}

}  // namespace
}  // namespace zorb::models
