// Cost of the per-chunk work of a streamed answer: decoding a chunk, encoding
// a turn request, comparing and hashing stored responses, and the JSON form.
#include <benchmark/benchmark.h>

#include <string>

#include "api/schema/message_coding.h"
#include "api/schema/message_equality.h"
#include "api/schema/message_json.h"
#include "zorb_api/chat.pb.h"

namespace {

// A short text fragment plus its ids, so fixed per-message costs weigh heavily against the few
// bytes of text.
zorb_api::AddResponseResponse tokenChunk() {
  zorb_api::AddResponseResponse c;
  c.set_token("the next few words of an answer ");
  c.set_response_id("0f8e7d6c-5b4a-3928-1706-f5e4d3c2b1a0");
  c.mutable_streaming_metadata()->set_stream_key("stream-key");
  c.mutable_streaming_metadata()->set_msg_id("42");
  return c;
}

// A long answer that fills strings, a nested timestamp, repeated messages and a map, so that each
// kind of field adds to the measured cost.
zorb_api::Response storedResponse() {
  zorb_api::Response r;
  r.set_response_id("0f8e7d6c-5b4a-3928-1706-f5e4d3c2b1a0");
  r.set_sender("assistant");
  // The text is 4,006 bytes but 4,005 characters: the final "é" takes two bytes in UTF-8, so the
  // message is not pure ASCII.
  r.set_message(std::string(4000, 'x') + " caf\xc3\xa9");
  r.mutable_create_time()->set_seconds(1700000000);
  for (int i = 0; i < 10; ++i) {
    auto* w = r.add_web_search_results();
    w->set_url("https://example.com/page/" + std::to_string(i));
    w->set_title("A page title");
    w->set_preview("A preview of the page that the answer cites.");
  }
  for (int i = 0; i < 3; ++i) {
    auto* step = r.add_steps();
    step->add_text("Searching for sources");
    step->add_tags("search");
  }
  (*r.mutable_metadata()->mutable_fields())["mode"].set_string_value("auto");
  return r;
}

void BM_DecodeTokenChunk(benchmark::State& state) {
  // Encoded once before the timed loop, so only decoding is measured.
  const std::string bytes = zorb::api::encodeMessage(tokenChunk());
  for (auto _ : state) {
    // A new message on each pass keeps its allocations and destruction in the measurement; a
    // reused protobuf message could keep memory from the pass before.
    zorb_api::AddResponseResponse c;
    benchmark::DoNotOptimize(zorb::api::decodeMessage(bytes, c));
  }
  // Total input bytes give a throughput figure: 1,000 passes over 120 bytes count as 120,000.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeTokenChunk);

// The same decoding with a whole stored response inside one chunk. Its bytes per second, set
// against the token chunk's, separate the cost per byte from the cost per message.
void BM_DecodeModelResponseChunk(benchmark::State& state) {
  zorb_api::AddResponseResponse chunk;
  *chunk.mutable_model_response() = storedResponse();
  const std::string bytes = zorb::api::encodeMessage(chunk);
  for (auto _ : state) {
    zorb_api::AddResponseResponse c;
    benchmark::DoNotOptimize(zorb::api::decodeMessage(bytes, c));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeModelResponseChunk);

void BM_EncodeTurnRequest(benchmark::State& state) {
  zorb_api::AddResponseRequest r;
  r.set_conversation_id("conv");
  r.set_message("What is the weather like tomorrow?");
  r.set_model_name("model");
  r.set_image_generation_count(4);
  r.set_enable_nsfw(false);
  r.set_is_kids_mode(false);
  r.mutable_tool_overrides()->set_web_search(true);
  // The request stays unchanged between passes; creating and freeing the encoded result is part of
  // the time.
  for (auto _ : state) benchmark::DoNotOptimize(zorb::api::encodeMessage(r));
}
BENCHMARK(BM_EncodeTurnRequest);

// Equal content is the costly case, since no difference allows an early exit. The two responses
// are built separately, so comparing addresses could not settle it.
void BM_CompareEqualResponses(benchmark::State& state) {
  const zorb_api::Response a = storedResponse();
  const zorb_api::Response b = storedResponse();
  for (auto _ : state) benchmark::DoNotOptimize(zorb::api::messagesEqual(a, b));
}
BENCHMARK(BM_CompareEqualResponses);

void BM_HashResponse(benchmark::State& state) {
  const zorb_api::Response a = storedResponse();
  for (auto _ : state) benchmark::DoNotOptimize(zorb::api::messageHash(a));
}
BENCHMARK(BM_HashResponse);

// Times the whole conversion, including building and freeing the result, over nested lists, a map
// and non-ASCII text.
void BM_ResponseToJson(benchmark::State& state) {
  const zorb_api::Response a = storedResponse();
  for (auto _ : state) benchmark::DoNotOptimize(zorb::api::toJson(a));
}
BENCHMARK(BM_ResponseToJson);

}  // namespace

// Defines `main`, so it stands outside the namespaces; it runs the benchmarks registered above
// during static initialization.
BENCHMARK_MAIN();
