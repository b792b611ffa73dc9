#include "platform/foundation/json_decoder.h"

#include "platform/foundation/json_encoder.h"

#include <gtest/gtest.h>

namespace zorb::foundation {
namespace {

enum class Sender { kUser, kZorb };
enum class Theme { kNormal, kLight, kDark };

}  // namespace

template <>
struct RawEnum<Sender> {
  static constexpr std::pair<Sender, std::string_view> kValues[] = {{Sender::kUser, "user"},
                                                                    {Sender::kZorb, ""}};
};
template <>
struct RawEnum<Theme> {
  static constexpr std::pair<Theme, int> kValues[] = {{Theme::kNormal, 0}, {Theme::kLight, 1}, {Theme::kDark, 2}};
};

namespace {

struct Attachment {
  std::string fileId;
  std::optional<double> aspectRatio;

  static Attachment decode(const Decoder& decoder) {
    KeyedDecoder d(decoder);
    Attachment a;
    a.fileId = d.require<std::string>("fileId");
    a.aspectRatio = d.optional<double>("aspectRatio");
    return a;
  }
};

struct Message {
  std::string id;
  Sender sender = Sender::kUser;
  std::optional<std::string> title;
  std::int64_t effort = 0;
  std::optional<Date> createTime;
  std::vector<Attachment> attachments;
  std::vector<std::string> tags;

  static Message decode(const Decoder& decoder) {
    KeyedDecoder d(decoder);
    Message m;
    m.id = d.require<std::string>("id");
    m.sender = d.require<Sender>("sender");
    m.title = d.optional<std::string>("title");
    m.effort = d.valueOr<std::int64_t>("effort", 0);
    m.createTime = d.optional<Date>("createTime");
    m.attachments = d.valueOr<std::vector<Attachment>>("attachments", {});
    m.tags = d.valueOr<std::vector<std::string>>("tags", {});
    return m;
  }
};

struct Conversation {
  std::vector<Message> messages;
  static Conversation decode(const Decoder& decoder) {
    KeyedDecoder d(decoder);
    return {d.require<std::vector<Message>>("messages")};
  }
};

TEST(JsonDecoderTest, ReadsARecordIgnoringUnknownKeysAndTreatingNullAsAbsent) {
  const auto r = JsonDecoder().decode<Message>(R"({
      "id": "m1", "sender": "", "title": null, "effort": 3, "createTime": 10.5,
      "attachments": [{"fileId": "f", "aspectRatio": 2}], "somethingNew": {"x": 1}})");
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(r->id, "m1");
  EXPECT_EQ(r->sender, Sender::kZorb);
  EXPECT_FALSE(r->title.has_value());
  EXPECT_EQ(r->effort, 3);
  EXPECT_EQ(r->createTime, Date::fromReferenceSeconds(10.5));
  ASSERT_EQ(r->attachments.size(), 1u);
  EXPECT_EQ(r->attachments[0].aspectRatio, 2.0);  // an integer where a double is expected
  EXPECT_TRUE(r->tags.empty());
}

TEST(JsonDecoderTest, FailsTheWholeRecordWithTheKindAndPathOfTheFirstFault) {
  static const struct {
    const char* json;
    CodingErrorKind kind;
    const char* path;
  } cases[] = {
      {R"({"messages":[{"id":"a","sender":"user"},{"id":"b"}]})", CodingErrorKind::kKeyNotFound,
       "messages[1].sender"},
      {R"({"messages":[{"id":"a","sender":"bot"}]})", CodingErrorKind::kDataCorrupted, "messages[0].sender"},
      {R"({"messages":[{"id":"a","sender":"User"}]})", CodingErrorKind::kDataCorrupted, "messages[0].sender"},
      {R"({"messages":[{"id":null,"sender":"user"}]})", CodingErrorKind::kValueNotFound, "messages[0].id"},
      {R"({"messages":[{"id":7,"sender":"user"}]})", CodingErrorKind::kTypeMismatch, "messages[0].id"},
      {R"({"messages":[{"id":"a","sender":"user","title":5}]})", CodingErrorKind::kTypeMismatch,
       "messages[0].title"},
      {R"({"messages":[{"id":"a","sender":"user","effort":1.5}]})", CodingErrorKind::kDataCorrupted,
       "messages[0].effort"},
      {R"({"messages":[{"id":"a","sender":"user","effort":1e40}]})", CodingErrorKind::kDataCorrupted,
       "messages[0].effort"},
      {R"({"messages":[{"id":"a","sender":"user","attachments":[{"fileId":"x"},{}]}]})",
       CodingErrorKind::kKeyNotFound, "messages[0].attachments[1].fileId"},
      {R"({"messages":[{"id":"a","sender":"user","attachments":{}}]})", CodingErrorKind::kTypeMismatch,
       "messages[0].attachments"},
      {R"({"messages":[null]})", CodingErrorKind::kValueNotFound, "messages[0]"},
      {R"({"messages":{}})", CodingErrorKind::kTypeMismatch, "messages"},
      {R"([])", CodingErrorKind::kTypeMismatch, ""},
      {R"({"messages":[{"id":"a",)", CodingErrorKind::kDataCorrupted, ""},
      {"", CodingErrorKind::kDataCorrupted, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto r = JsonDecoder().decode<Conversation>(c.json);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(codingErrorKind(r.error()), c.kind) << r.error().message();
    const std::string where = std::string(" at ") + (*c.path ? c.path : "<root>") + ": ";
    EXPECT_NE(r.error().message().find(where), std::string::npos) << r.error().message();
  }
}

TEST(JsonDecoderTest, MalformedTextCarriesTheParserMessage) {
  const auto r = JsonDecoder().decode<Conversation>(R"({"messages": [1,})");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().domain(), "json");
  EXPECT_NE(r.error().message().find("syntax error"), std::string::npos) << r.error().message();
  // Text that is not UTF-8 inside a string is malformed too.
  const auto bytes = JsonDecoder().decode<std::string>("\"ab\xff\"");
  ASSERT_FALSE(bytes.ok());
  EXPECT_EQ(codingErrorKind(bytes.error()), CodingErrorKind::kDataCorrupted);
}

TEST(JsonDecoderTest, DeepNestingIsAnErrorNotACrash) {
  const std::string deep(100000, '[');
  const auto r = JsonDecoder().decode<Json>(deep);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(codingErrorKind(r.error()), CodingErrorKind::kDataCorrupted);
}

struct Profile {
  std::string userId;
  std::string urlString;
  std::optional<std::string> privateKey;
  static Profile decode(const Decoder& decoder) {
    KeyedDecoder d(decoder);
    Profile p;
    p.userId = d.require<std::string>("userId");
    p.urlString = d.require<std::string>("urlString");
    p.privateKey = d.optional<std::string>("_privateKey");
    return p;
  }
};

TEST(JsonDecoderTest, ConvertsSnakeCaseKeysAndNamesTheRecordsKeyInErrors) {
  const JsonDecoder decoder({.keys = KeyDecodingStrategy::kConvertFromSnakeCase});
  auto r = decoder.decode<Profile>(R"({"user_id":"u","url_STRING":"x","_private_key":"k"})");
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(r->userId, "u");
  EXPECT_EQ(r->urlString, "x");
  EXPECT_EQ(r->privateKey, "k");

  // Camel-case keys without underscores read the same.
  r = decoder.decode<Profile>(R"({"userId":"u","urlString":"x"})");
  ASSERT_TRUE(r.ok());

  r = decoder.decode<Profile>(R"({"user_id":1,"url_string":"x"})");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().message().find("at userId:"), std::string::npos) << r.error().message();
}

struct Stamped {
  Date at;
  static Stamped decode(const Decoder& decoder) { return {KeyedDecoder(decoder).require<Date>("at")}; }
};

TEST(JsonDecoderTest, ReadsDatesInEachForm) {
  const Date expected = Date::fromUnixSeconds(1700000000);
  static const struct {
    DateCoding coding;
    const char* json;
  } cases[] = {
      {DateCoding::kSecondsSinceReferenceDate, R"({"at":721692800})"},
      {DateCoding::kSecondsSince1970, R"({"at":1700000000})"},
      {DateCoding::kMillisecondsSince1970, R"({"at":1700000000000})"},
      {DateCoding::kIso8601, R"({"at":"2023-11-14T22:13:20Z"})"},
      {DateCoding::kIso8601FractionalSeconds, R"({"at":"2023-11-14T22:13:20.000Z"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto r = JsonDecoder({.dates = c.coding}).decode<Stamped>(c.json);
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(r->at, expected);
  }
  const auto bad = JsonDecoder({.dates = DateCoding::kIso8601}).decode<Stamped>(R"({"at":"2023-11-14T22:13:20.5Z"})");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(codingErrorKind(bad.error()), CodingErrorKind::kDataCorrupted);
}

TEST(JsonDecoderTest, DecimalKeepsTheNumberTextAsWritten) {
  const auto r = JsonDecoder().decode<std::vector<Decimal>>(
      R"([0.10, 12345678901234567890.123456789, 7, -0.0, 1e2])");
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ((*r)[0].text(), "0.10");
  EXPECT_EQ((*r)[1].text(), "12345678901234567890.123456789");
  EXPECT_EQ((*r)[2].text(), "7");
  EXPECT_EQ((*r)[3], *Decimal::parse("0"));
  EXPECT_EQ((*r)[4], *Decimal::parse("100"));

  // The texts are found through objects with keys that need escaping.
  const auto nested = JsonDecoder().decode<std::map<std::string, std::vector<Decimal>>>(
      R"({"a/b~c": [1.50, 2.250]})");
  ASSERT_TRUE(nested.ok());
  EXPECT_EQ(nested->at("a/b~c")[1].text(), "2.250");
}

TEST(JsonDecoderTest, DataIsBase64AndJsonPassesThrough) {
  const auto r = JsonDecoder().decode<std::map<std::string, Json>>(R"({"a":null,"b":{"c":[1]}})");
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r->at("a").is_null());
  EXPECT_EQ(r->at("b")["c"][0], 1);

  EXPECT_EQ(*JsonDecoder().decode<Data>(R"("aGk=")"), (Data{'h', 'i'}));
  const auto bad = JsonDecoder().decode<Data>(R"("a*k=")");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(codingErrorKind(bad.error()), CodingErrorKind::kDataCorrupted);
}

// The one-key object form of an enumeration, read with a custom error.
enum class Mode { kAuto, kFast, kUnknown };

struct ModeBox {
  Mode mode = Mode::kUnknown;
  static ModeBox decode(const Decoder& decoder) {
    KeyedDecoder d(decoder);
    static const std::pair<std::string_view, Mode> kCases[] = {{"auto", Mode::kAuto}, {"fast", Mode::kFast}};
    int found = 0;
    Mode mode = Mode::kUnknown;
    for (const auto& [name, value] : kCases) {
      if (d.contains(name)) {
        ++found;
        mode = value;
      }
    }
    if (found != 1) {
      decoder.fail(CodingErrorKind::kTypeMismatch, "Invalid number of keys found, expected one.");
      return {};
    }
    d.nested(mode == Mode::kAuto ? "auto" : "fast");
    return {mode};
  }
};

TEST(JsonDecoderTest, CustomRecordsReportTheirOwnErrors) {
  EXPECT_EQ(JsonDecoder().decode<ModeBox>(R"({"fast":{}})")->mode, Mode::kFast);
  const auto two = JsonDecoder().decode<ModeBox>(R"({"fast":{},"auto":{}})");
  ASSERT_FALSE(two.ok());
  EXPECT_EQ(codingErrorKind(two.error()), CodingErrorKind::kTypeMismatch);
  EXPECT_NE(two.error().message().find("Invalid number of keys found, expected one."), std::string::npos);
  const auto notObject = JsonDecoder().decode<ModeBox>(R"({"fast":1})");
  ASSERT_FALSE(notObject.ok());
  EXPECT_NE(notObject.error().message().find("at fast:"), std::string::npos) << notObject.error().message();
}

TEST(JsonDecoderTest, EnumerationsReadOnlyTheirExactRawValues) {
  EXPECT_EQ(*JsonDecoder().decode<std::vector<Theme>>("[2, 0, 1.0]"), (std::vector<Theme>{Theme::kDark, Theme::kNormal, Theme::kLight}));
  EXPECT_EQ(*JsonEncoder().encode(std::vector<Theme>{Theme::kLight}), "[1]");
  EXPECT_EQ(*JsonEncoder().encode(std::vector<Sender>{Sender::kZorb, Sender::kUser}), R"(["","user"])");
  static const struct {
    const char* json;
    CodingErrorKind kind;
  } cases[] = {
      {"[5]", CodingErrorKind::kDataCorrupted},
      {"[4294967297]", CodingErrorKind::kDataCorrupted},  // would wrap to 1 as an int
      {R"(["1"])", CodingErrorKind::kTypeMismatch},
      {"[null]", CodingErrorKind::kValueNotFound},
  };
  for (const auto& c : cases) {
    const auto r = JsonDecoder().decode<std::vector<Theme>>(c.json);
    ASSERT_FALSE(r.ok()) << c.json;
    EXPECT_EQ(codingErrorKind(r.error()), c.kind) << c.json << " " << r.error().message();
  }
}

TEST(JsonDecoderTest, IntegerRangesAreChecked) {
  EXPECT_EQ(*JsonDecoder().decode<std::uint8_t>("255"), 255);
  EXPECT_FALSE(JsonDecoder().decode<std::uint8_t>("256").ok());
  EXPECT_FALSE(JsonDecoder().decode<std::uint32_t>("-1").ok());
  EXPECT_EQ(*JsonDecoder().decode<std::uint64_t>("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(*JsonDecoder().decode<std::int64_t>("-9223372036854775808"), INT64_MIN);
  EXPECT_FALSE(JsonDecoder().decode<std::int64_t>("9223372036854775808").ok());
  EXPECT_EQ(*JsonDecoder().decode<int>("2.0"), 2);
  EXPECT_FALSE(JsonDecoder().decode<bool>("1").ok());
  EXPECT_FALSE(JsonDecoder().decode<float>("1e300").ok());
  const auto huge = JsonDecoder().decode<std::vector<double>>("[1e400]");
  ASSERT_FALSE(huge.ok());
  EXPECT_EQ(codingErrorKind(huge.error()), CodingErrorKind::kDataCorrupted);
}

}  // namespace
}  // namespace zorb::foundation
