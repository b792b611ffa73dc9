// Bounded random-input test of decoding the streamed answer chunk: mutations
// of valid encodings (bit flips, truncation, cut-outs, inserted bytes, bumped
// lengths) must decode or fail cleanly, and whatever decodes must encode and
// decode again to the same content. Deterministic seed, so a failure repeats.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include "api/schema/message_coding.h"
#include "zorb_api/chat.pb.h"

namespace zorb::api {
namespace {

// The binary form with map entries in key order, so equal content gives equal
// bytes (NaN numbers, which never compare equal, included).
std::string canonicalBytes(const google::protobuf::Message& m) {
  std::string out;
  {
    google::protobuf::io::StringOutputStream stream(&out);
    google::protobuf::io::CodedOutputStream coded(&stream);
    coded.SetSerializationDeterministic(true);
    m.SerializeToCodedStream(&coded);
  }
  return out;
}

std::vector<std::string> seedChunks() {
  std::vector<std::string> out;
  zorb_api::AddResponseResponse token;
  token.set_token("Hello, w\xc3\xb6rld");
  token.set_is_thinking(true);
  token.set_message_tag("summary");
  token.set_message_step_id(2);
  token.set_response_id("resp-1");
  token.mutable_streaming_metadata()->set_stream_key("k");
  out.push_back(encodeMessage(token));

  zorb_api::AddResponseResponse model;
  auto* r = model.mutable_model_response();
  r->set_response_id("resp-1");
  r->set_message("An answer with **markdown**.");
  r->mutable_create_time()->set_seconds(1700000000);
  auto* post = r->add_vaneposts();
  post->set_text("post");
  post->mutable_quote()->mutable_parent()->set_username("deep");
  post->mutable_public_metrics()->set_view_count(-1);
  r->add_web_search_results()->set_url("https://example.com");
  (*r->mutable_metadata()->mutable_fields())["k"].set_number_value(1.5);
  r->mutable_ui_layout()->set_effort(zorb_api::UiLayout::HIGH);
  r->add_steps()->add_tool_usage_results()->mutable_vane_search_results()->add_results()->set_name("n");
  out.push_back(encodeMessage(model));

  zorb_api::AddResponseResponse meta;
  auto* fm = meta.mutable_final_metadata();
  fm->add_follow_up_suggestions()->set_label("more?");
  fm->mutable_tools_used()->set_web_search(false);
  fm->add_feedback_labels()->set_label_en("ok");
  meta.set_side_by_side_index(0);
  out.push_back(encodeMessage(meta));

  zorb_api::AddResponseResponse survey;
  survey.mutable_survey()->add_elements()->mutable_text_box()->set_placeholder("");
  survey.mutable_auth_notification()->add_providers(prod_auth::NOTION);
  out.push_back(encodeMessage(survey));
  return out;
}

std::string mutate(const std::string& in, std::mt19937& rng) {
  std::string s = in;
  auto pick = [&](size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  const int edits = 1 + static_cast<int>(pick(4));
  for (int e = 0; e < edits; ++e) {
    switch (pick(6)) {
      case 0:  // flip a bit
        if (!s.empty()) s[pick(s.size())] ^= static_cast<char>(1u << pick(8));
        break;
      case 1:  // truncate
        s.resize(pick(s.size() + 1));
        break;
      case 2: {  // cut a range out
        if (s.empty()) break;
        const size_t at = pick(s.size());
        s.erase(at, pick(s.size() - at) + 1);
        break;
      }
      case 3:  // insert a random byte
        s.insert(s.begin() + static_cast<std::ptrdiff_t>(pick(s.size() + 1)), static_cast<char>(pick(256)));
        break;
      case 4:  // set a byte to a varint or length extreme
        if (!s.empty()) s[pick(s.size())] = static_cast<char>(std::vector<int>{0x00, 0x7f, 0x80, 0xff}[pick(4)]);
        break;
      default:  // duplicate a tail, repeating fields and oneof members
        if (!s.empty()) s += s.substr(pick(s.size()));
        break;
    }
  }
  return s;
}

TEST(ChunkDecodeFuzz, MutatedInputDecodesOrFailsCleanly) {
  const auto seeds = seedChunks();
  std::mt19937 rng(20261216);
  int decoded = 0;
  int failed = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::string input = mutate(seeds[static_cast<size_t>(i) % seeds.size()], rng);
    zorb_api::AddResponseResponse chunk;
    chunk.set_response_id("untouched");
    auto r = decodeMessage(input, chunk);
    if (!r) {
      ++failed;
      EXPECT_EQ(chunk.response_id(), "untouched");
      continue;
    }
    ++decoded;
    auto again = decode<zorb_api::AddResponseResponse>(encodeMessage(chunk));
    ASSERT_TRUE(again) << "re-encoding a decoded chunk must decode";
    ASSERT_EQ(canonicalBytes(*again), canonicalBytes(chunk));
  }
  // Both outcomes occur, so the mutations reach past the first byte.
  EXPECT_GT(decoded, 0);
  EXPECT_GT(failed, 0);
}

TEST(ChunkDecodeFuzz, DeepNestingFailsWithoutCrashing) {
  // A post quoting a post ... far beyond the runtime's depth limit.
  std::string bytes;
  for (int i = 0; i < 5000; ++i) {
    std::string outer = "\x62";  // field 12 (quote), length-delimited
    uint32_t n = static_cast<uint32_t>(bytes.size());
    do {
      outer += static_cast<char>((n & 0x7f) | (n >= 0x80 ? 0x80 : 0));
      n >>= 7;
    } while (n != 0);
    bytes = outer + bytes;
  }
  zorb_api::VanePost post;
  EXPECT_FALSE(decodeMessage(bytes, post));
}

}  // namespace
}  // namespace zorb::api
