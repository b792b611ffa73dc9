// The message tree's costs on a long branching conversation: building the
// index, computing the shown trail, switching siblings, and comparing and
// hashing messages (the transcript compares every published message).
#include <benchmark/benchmark.h>

#include "app/models/conversation.h"

namespace zorb::models {
namespace {

// A conversation of `turns` turns where every reply has two regenerations.
std::vector<Message> branchingConversation(int turns) {
  std::vector<Message> messages;
  // Empty for the first question, which makes it the root; each later question hangs from the
  // reply named at the end of the loop body.
  std::string parent;
  double time = 0;
  for (int turn = 0; turn < turns; ++turn) {
    Message question;
    question.localID = "q" + std::to_string(turn);
    question.parentLocalID = parent;
    question.message = "Question number " + std::to_string(turn);
    // The clock advances before every message, so creation times are distinct and follow list
    // order: turn 0 takes 1 for the question and 2, 3 and 4 for its replies, and turn 1 starts at
    // 5.
    question.createTime = Date::fromReferenceSeconds(time += 1);
    messages.push_back(question);
    for (int version = 0; version < 3; ++version) {
      Message reply;
      reply.localID = question.localID + "r" + std::to_string(version);
      reply.parentLocalID = question.localID;
      reply.sender = Sender::zorb;
      reply.message = std::string(400, 'x');
      reply.createTime = Date::fromReferenceSeconds(time += 1);
      messages.push_back(reply);
    }
    // The conversation continues under the last of the three replies, leaving r0 and r1 as leaves.
    // This id must match the one built above for version 2, or the next turn loses its parent.
    parent = question.localID + "r2";
  }
  return messages;
}

void BM_BuildTree(benchmark::State& state) {
  const auto messages = branchingConversation(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    MessageTree tree(messages);
    benchmark::DoNotOptimize(tree);
  }
  // Counts messages, not trees: four per turn, so 50 turns give 200 items an iteration and 500
  // give 2000.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(messages.size()));
}
BENCHMARK(BM_BuildTree)->Arg(50)->Arg(500);

void BM_CurrentTrail(benchmark::State& state) {
  MessageTree tree(branchingConversation(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(tree.currentTrail());
}
BENCHMARK(BM_CurrentTrail)->Arg(50)->Arg(500);

void BM_SwitchSibling(benchmark::State& state) {
  Conversation conversation({}, branchingConversation(static_cast<int>(state.range(0))),
                            Date::fromReferenceSeconds(0));
  bool forward = false;
  for (auto _ : state) {
    // q0r1 is the middle reply of the first turn, with a sibling on either side. Of those, q0r0 is
    // a leaf while q0r2 carries all later turns, so the reported time averages two unlike
    // switches.
    benchmark::DoNotOptimize(conversation.trailForSibling("q0r1", forward));
    forward = !forward;
  }
}
BENCHMARK(BM_SwitchSibling)->Arg(50)->Arg(500);

void BM_CompareAndHashMessage(benchmark::State& state) {
  const auto messages = branchingConversation(1);
  const Message a = messages.back();
  // An equal copy, so no differing field can end the comparison early.
  const Message b = a;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a == b);
    benchmark::DoNotOptimize(hashOf(a));
  }
}
BENCHMARK(BM_CompareAndHashMessage);

}  // namespace
}  // namespace zorb::models
BENCHMARK_MAIN();
