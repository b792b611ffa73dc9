// Throughput of the JSON coding kit on a conversation-sized payload, of URL
// parsing and of regular-expression matching over long text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"
#include "platform/foundation/regular_expression.h"
#include "platform/foundation/url.h"

namespace zorb::foundation {
namespace {

struct Item {
  std::string id;
  std::optional<std::string> parentId;
  std::string text;
  std::int64_t effort = 0;
  double ratio = 0;
  std::optional<Date> createTime;
  std::vector<std::string> tags;

  static Item decode(const Decoder& decoder) {
    KeyedDecoder d(decoder);
    Item m;
    m.id = d.require<std::string>("id");
    m.parentId = d.optional<std::string>("parentId");
    m.text = d.require<std::string>("text");
    m.effort = d.valueOr<std::int64_t>("effort", 0);
    m.ratio = d.require<double>("ratio");
    m.createTime = d.optional<Date>("createTime");
    m.tags = d.valueOr<std::vector<std::string>>("tags", {});
    return m;
  }
  void encode(Encoder& encoder) const {
    KeyedEncoder e(encoder);
    e.set("id", id);
    e.setOrNull("parentId", parentId);
    e.set("text", text);
    e.set("effort", effort);
    e.set("ratio", ratio);
    e.setIfPresent("createTime", createTime);
    e.set("tags", tags);
  }
};

std::vector<Item> sampleItems(int count) {
  std::vector<Item> items;
  for (int i = 0; i < count; ++i) {
    items.push_back({"id-" + std::to_string(i), i ? std::optional("id-" + std::to_string(i - 1)) : std::nullopt,
                     std::string(400, 'x'), i, i * 0.25, Date::fromReferenceSeconds(7e8 + i), {"a", "b"}});
  }
  return items;
}

void BM_DecodeItems(benchmark::State& state) {
  const std::string text = *JsonEncoder().encode(sampleItems(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    auto items = JsonDecoder().decode<std::vector<Item>>(text);
    benchmark::DoNotOptimize(items);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeItems)->Arg(200);

void BM_DecodeItemsSnakeCase(benchmark::State& state) {
  const std::string text = *JsonEncoder({.keys = KeyEncodingStrategy::kConvertToSnakeCase})
                                .encode(sampleItems(static_cast<int>(state.range(0))));
  const JsonDecoder decoder({.keys = KeyDecodingStrategy::kConvertFromSnakeCase});
  for (auto _ : state) {
    auto items = decoder.decode<std::vector<Item>>(text);
    benchmark::DoNotOptimize(items);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeItemsSnakeCase)->Arg(200);

void BM_EncodeItems(benchmark::State& state) {
  const auto items = sampleItems(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto text = JsonEncoder().encode(items);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_EncodeItems)->Arg(200);

void BM_ParseUrl(benchmark::State& state) {
  for (auto _ : state) {
    auto url = Url::parse("https://zorb.app/chat/0F3A9C2E-1B7D-4E8A-9C3B-5D6E7F8A9B0C?m=fast&q=hello%20there#top");
    benchmark::DoNotOptimize(url);
  }
}
BENCHMARK(BM_ParseUrl);

void BM_RegexFindAll(benchmark::State& state) {
  const auto re = *RegularExpression::compile(R"(\[(\d+)\])");
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "Some words \U0001F600 with a citation [" + std::to_string(i) + "]. ";
  for (auto _ : state) {
    auto matches = re.matches(text);
    benchmark::DoNotOptimize(matches);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RegexFindAll);

}  // namespace
}  // namespace zorb::foundation
BENCHMARK_MAIN();
