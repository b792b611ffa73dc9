/*
 * Feeds a set of subjects into combineLatestAll and records each array it sends. The operator
 * holds back until all inputs have a value, then sends the latest values in input order after a
 * change. The subscription objects stay in scope while values are sent, because they keep the
 * sinks connected.
 */
#include "app/ui/combine_latest_all.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/runtime/passthrough_subject.h"

namespace zorb::appui {
namespace {

using runtime::PassthroughSubject;
using runtime::Publisher;
using Arrays = std::vector<std::vector<int>>;

struct Inputs {
  explicit Inputs(int count) {
    for (int i = 0; i < count; ++i) {
      // Subjects sit behind unique_ptr so that their addresses stay the same when the vector
      // grows, after publishers have been made from them.
      subjects.push_back(std::make_unique<PassthroughSubject<int>>());
      publishers.push_back(*subjects.back());
    }
  }
  std::vector<std::unique_ptr<PassthroughSubject<int>>> subjects;
  std::vector<Publisher<int>> publishers;
};

TEST(CombineLatestAllTest, ListsLatestValuesInInputOrderForManyInputs) {
  // The counts run from a single input to 17, with odd, even and power-of-two sizes, so uneven
  // groupings are covered too.
  for (int count : {1, 2, 3, 4, 5, 9, 17}) {
    SCOPED_TRACE(count);
    Inputs in(count);
    Arrays got;
    auto sub = combineLatestAll(in.publishers).sink([&](const std::vector<int>& v) { got.push_back(v); });
    // Sent in reverse so order comes from the tree, not from arrival.
    for (int i = count - 1; i >= 0; --i) in.subjects[i]->send(i * 10);
    std::vector<int> expected;
    for (int i = 0; i < count; ++i) expected.push_back(i * 10);
    // One array is expected, since the set is complete only after the last send. With three
    // inputs, 20, 10 and 0 arrive and give {0, 10, 20}.
    ASSERT_EQ(got, Arrays{expected});
    in.subjects[0]->send(7);
    expected[0] = 7;
    EXPECT_EQ(got.back(), expected);
  }
}

TEST(CombineLatestAllTest, NothingIsSentUntilEveryInputHasSent) {
  Inputs in(5);
  Arrays got;
  auto sub = combineLatestAll(in.publishers).sink([&](const std::vector<int>& v) { got.push_back(v); });
  // Twelve values arrive while input 4 is silent. Older ones are overwritten, so its first value
  // yields one array with the 2s of the last round.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 4; ++i) in.subjects[i]->send(round);
  }
  EXPECT_TRUE(got.empty());
  in.subjects[4]->send(9);
  EXPECT_EQ(got, (Arrays{{2, 2, 2, 2, 9}}));
}

TEST(CombineLatestAllTest, EmptyInputsNeverSendAndALoneReceiverIsWrapped) {
  Arrays got;
  auto none = combineLatestAll(std::vector<Publisher<int>>{}).sink([&](const auto& v) { got.push_back(v); });
  EXPECT_TRUE(got.empty());

  PassthroughSubject<int> lone;
  // With no other inputs there is nothing to wait for, so each value goes out at once as an array
  // of one.
  auto sub = combineLatestAll(Publisher<int>(lone), {}).sink([&](const auto& v) { got.push_back(v); });
  lone.send(1);
  lone.send(2);
  EXPECT_EQ(got, (Arrays{{1}, {2}}));

  // Without this, the send of 10 below would also reach the first sink and add {10} to the shared
  // list.
  sub.cancel();
  Inputs more(2);
  got.clear();
  auto withOthers =
      combineLatestAll(Publisher<int>(lone), more.publishers).sink([&](const auto& v) { got.push_back(v); });
  more.subjects[1]->send(30);
  more.subjects[0]->send(20);
  // The lone publisher sends last but still comes first in the array.
  lone.send(10);
  EXPECT_EQ(got, (Arrays{{10, 20, 30}}));
}

}  // namespace
}  // namespace zorb::appui
