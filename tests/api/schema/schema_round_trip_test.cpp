// Walks every message type of every schema file and checks, for each, the
// rules all wire messages share: a default value encodes to nothing, a value
// with every field set survives the binary and the JSON form, and fields the
// schema does not know survive decoding and encoding.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/reflection.h>

#include <memory>
#include <string>
#include <vector>

#include "api/schema/message_coding.h"
#include "api/schema/message_equality.h"
#include "api/schema/message_json.h"

namespace zorb::api {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

// The included file is spliced in as the initialiser list, so it has to hold comma-separated
// string literals and nothing else.
const char* const kSchemaFiles[] = {
#include "zorb_schema_files.inc"
};

// Adds a type before the types nested in it, at any depth. The generator represents each map field
// as a hidden nested entry type, recognisable by its key field, and those are skipped here and
// reached through their map in fillField.
void collect(const pb::Descriptor* d, std::vector<const pb::Descriptor*>& out) {
  if (d->map_key() != nullptr) return;  // map entries are not messages of their own
  out.push_back(d);
  for (int i = 0; i < d->nested_type_count(); ++i) collect(d->nested_type(i), out);
}

std::vector<const pb::Descriptor*> allMessages() {
  std::vector<const pb::Descriptor*> out;
  for (const char* name : kSchemaFiles) {
    const pb::FileDescriptor* file = pb::DescriptorPool::generated_pool()->FindFileByName(name);
    // EXPECT is used because the ASSERT macros return without a value and so cannot be used in a
    // function that returns a vector. The check that follows skips the missing file and lets the
    // others be collected.
    EXPECT_NE(file, nullptr) << name << " is not linked in";
    if (file == nullptr) continue;
    for (int i = 0; i < file->message_type_count(); ++i) collect(file->message_type(i), out);
  }
  return out;
}

// Declared ahead because fillField and fill call each other.
void fill(pb::Message& m, int depth);

// Well-known types get values their JSON mapping accepts.
bool fillWellKnown(pb::Message& m) {
  // Returns true when the message is finished and fill must not walk its fields, false when it
  // should be filled like an ordinary message.
  const std::string& name = m.GetDescriptor()->full_name();
  const pb::Reflection* r = m.GetReflection();
  const pb::Descriptor* d = m.GetDescriptor();
  if (name == "google.protobuf.Timestamp" || name == "google.protobuf.Duration") {
    // The same seconds value suits both types: as a Timestamp it falls in 2023, and as a Duration
    // it is far below the limit of 315,576,000,000 seconds. The nanos give a fraction of .000005.
    r->SetInt64(&m, d->FindFieldByName("seconds"), 1700000000);
    r->SetInt32(&m, d->FindFieldByName("nanos"), 5000);
    return true;
  }
  if (name == "google.protobuf.FieldMask") {
    // In JSON a mask is one string of camelCase paths, "givenName,familyName", and reading turns
    // it back into snake_case. Paths that do not survive that conversion cannot be written.
    r->AddString(&m, d->FindFieldByName("paths"), "given_name");
    r->AddString(&m, d->FindFieldByName("paths"), "family_name");
    return true;
  }
  if (name == "google.protobuf.Value") {
    // A Value needs one of its kinds set, because one with no kind has no JSON form.
    r->SetString(&m, d->FindFieldByName("string_value"), "v");
    return true;
  }
  if (name == "google.protobuf.ListValue") {
    pb::Message* v = r->AddMessage(&m, d->FindFieldByName("values"));
    v->GetReflection()->SetDouble(v, v->GetDescriptor()->FindFieldByName("number_value"), 2.5);
    return true;
  }
  if (name == "google.protobuf.Struct") {
    // Reflection shows a map as a repeated field of entry messages, so an entry is added first and
    // its key and value are then set through the entry's own reflection.
    pb::Message* entry = r->AddMessage(&m, d->FindFieldByName("fields"));
    const pb::Descriptor* ed = entry->GetDescriptor();
    entry->GetReflection()->SetString(entry, ed->map_key(), "key");
    pb::Message* value = entry->GetReflection()->MutableMessage(entry, ed->map_value());
    value->GetReflection()->SetBool(value, value->GetDescriptor()->FindFieldByName("bool_value"), true);
    return true;
  }
  if (name == "google.protobuf.Any") return true;  // left empty: no type to resolve
  // What remains is a prefix test: a type of this package without fields, such as Empty, is
  // finished as it is, while one with fields goes back to fill.
  return name.rfind("google.protobuf.", 0) == 0 && d->field_count() == 0;
}

// The salt makes the two elements of a list differ, so a swapped or lost element shows: an int32
// list gets -7 and -8. Singular fields use salt 0.
void setScalar(pb::Message& m, const FD* f, int salt) {
  const pb::Reflection* r = m.GetReflection();
  const bool rep = f->is_repeated();
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32: rep ? r->AddInt32(&m, f, -7 - salt) : r->SetInt32(&m, f, -7 - salt); break;
    case FD::CPPTYPE_INT64: rep ? r->AddInt64(&m, f, -5000000000LL - salt) : r->SetInt64(&m, f, -5000000000LL - salt); break;
    case FD::CPPTYPE_UINT32: rep ? r->AddUInt32(&m, f, 4294967295u - salt) : r->SetUInt32(&m, f, 4294967295u - salt); break;
    case FD::CPPTYPE_UINT64: rep ? r->AddUInt64(&m, f, 1ull << 60) : r->SetUInt64(&m, f, 1ull << 60); break;
    case FD::CPPTYPE_DOUBLE: rep ? r->AddDouble(&m, f, 1.25 + salt) : r->SetDouble(&m, f, 1.25 + salt); break;
    case FD::CPPTYPE_FLOAT: rep ? r->AddFloat(&m, f, 0.5f + salt) : r->SetFloat(&m, f, 0.5f + salt); break;
    case FD::CPPTYPE_BOOL: rep ? r->AddBool(&m, f, true) : r->SetBool(&m, f, true); break;
    case FD::CPPTYPE_ENUM: {
      // An unrecognised number in lists, a named non-zero value otherwise.
      const pb::EnumDescriptor* e = f->enum_type();
      // The value field of a map entry is not repeated, so it takes the last declared enum value
      // even when salt is 1.
      const int v = rep && salt == 1 ? 77 : e->value(e->value_count() - 1)->number();
      rep ? r->AddEnumValue(&m, f, v) : r->SetEnumValue(&m, f, v);
      break;
    }
    case FD::CPPTYPE_STRING: {
      // The length 3 keeps the leading zero byte, and FF 80 is not valid UTF-8, so a bytes field
      // handled as text would fail. Text fields hold a two-byte character plus their own name,
      // which exposes values that land in the wrong field.
      const std::string v = f->type() == FD::TYPE_BYTES ? std::string("\x00\xff\x80", 3) + char('a' + salt)
                                                         : "caf\xc3\xa9 " + f->name() + std::to_string(salt);
      rep ? r->AddString(&m, f, v) : r->SetString(&m, f, v);
      break;
    }
    case FD::CPPTYPE_MESSAGE: break;
  }
}

void fillField(pb::Message& m, const FD* f, int depth) {
  const pb::Reflection* r = m.GetReflection();
  if (f->is_map()) {
    // String keys come out as "café key0" and "café key1", so both entries survive decoding
    // instead of the second replacing the first.
    for (int salt = 0; salt < 2; ++salt) {
      pb::Message* entry = r->AddMessage(&m, f);
      setScalar(*entry, entry->GetDescriptor()->map_key(), salt);
      const FD* value = entry->GetDescriptor()->map_value();
      if (value->cpp_type() == FD::CPPTYPE_MESSAGE) {
        fill(*entry->GetReflection()->MutableMessage(entry, value), depth + 1);
      } else {
        setScalar(*entry, value, salt);
      }
    }
    return;
  }
  if (f->cpp_type() == FD::CPPTYPE_MESSAGE) {
    if (f->is_repeated()) {
      for (int i = 0; i < 2; ++i) fill(*r->AddMessage(&m, f), depth + 1);
    } else {
      fill(*r->MutableMessage(&m, f), depth + 1);  // present even when left empty
    }
    return;
  }
  if (f->is_repeated()) {
    setScalar(m, f, 0);
    setScalar(m, f, 1);
  } else {
    setScalar(m, f, 0);
  }
}

// Sets every field (the first member of each oneof), nesting up to depth 3.
void fill(pb::Message& m, int depth) {
  // The order of the two tests matters: a Timestamp or Value at depth 4 still gets a value its
  // JSON form accepts, whereas any other message there stays present but empty. The depth limit is
  // what ends the recursion for types that contain themselves, such as a post quoting a post.
  if (fillWellKnown(m) || depth > 3) return;
  const pb::Descriptor* d = m.GetDescriptor();
  for (int i = 0; i < d->field_count(); ++i) {
    const FD* f = d->field(i);
    // An optional scalar sits in a synthetic oneof of its own, which this accessor ignores, so
    // such fields are filled like plain ones. In a real oneof only the first member is set, as
    // setting a later one would clear it.
    const pb::OneofDescriptor* oneof = f->real_containing_oneof();
    if (oneof != nullptr && oneof->field(0) != f) continue;
    fillField(m, f, depth);
  }
}

// A field number no schema message uses, as a varint field with value 1.
const std::string kUnknownField("\xf8\xff\xff\xff\x0f\x01", 6);  // field 536870911

TEST(SchemaRoundTrip, EveryMessageKeepsItsValueThroughBinaryAndJson) {
  const auto messages = allMessages();
  // Guards against passing with nothing to check, for example when the list of schema files is
  // nearly empty.
  ASSERT_GT(messages.size(), 100u);
  for (const pb::Descriptor* d : messages) {
    SCOPED_TRACE(d->full_name());
    const pb::Message* prototype = pb::MessageFactory::generated_factory()->GetPrototype(d);
    ASSERT_NE(prototype, nullptr);

    // The factory keeps ownership of the prototype, but each message from New belongs to the
    // caller, hence the unique_ptr.
    std::unique_ptr<pb::Message> empty(prototype->New());
    EXPECT_EQ(encodeMessage(*empty), "");
    std::unique_ptr<pb::Message> fromNothing(prototype->New());
    ASSERT_TRUE(decodeMessage("", *fromNothing));
    EXPECT_TRUE(messagesEqual(*fromNothing, *empty));

    std::unique_ptr<pb::Message> full(prototype->New());
    fill(*full, 0);
    const std::string bytes = encodeMessage(*full);

    std::unique_ptr<pb::Message> decoded(prototype->New());
    ASSERT_TRUE(decodeMessage(bytes, *decoded));
    EXPECT_TRUE(messagesEqual(*decoded, *full));
    EXPECT_EQ(messageHash(*decoded), messageHash(*full));
    // For a type without fields the full and the empty message are the same, so the difference is
    // only demanded where there is something to fill.
    if (d->field_count() > 0) {
      EXPECT_FALSE(messagesEqual(*decoded, *empty));
    }

    auto json = toJson(*full);
    ASSERT_TRUE(json) << json.error().describe();
    std::unique_ptr<pb::Message> fromJson(prototype->New());
    auto parsed = messageFromJson(*json, *fromJson);
    ASSERT_TRUE(parsed) << parsed.error().describe() << "\n" << *json;
    EXPECT_TRUE(messagesEqual(*fromJson, *full)) << *json;

    std::unique_ptr<pb::Message> withUnknown(prototype->New());
    // Concatenating encodings merges them, so the extra field can simply be appended. Its tag is
    // 536870911 * 8 + 0, which takes five varint bytes, and the sixth byte is the value 1.
    ASSERT_TRUE(decodeMessage(bytes + kUnknownField, *withUnknown));
    EXPECT_FALSE(messagesEqual(*withUnknown, *full));
    const std::string again = encodeMessage(*withUnknown);
    // Stops the test before the subtraction below could wrap around to a huge offset.
    ASSERT_GE(again.size(), kUnknownField.size());
    // Unknown fields are written after the known ones, so the tail must be the appended bytes.
    // Only the tail is compared because map entries may be written in a different order each time.
    EXPECT_EQ(again.substr(again.size() - kUnknownField.size()), kUnknownField);
  }
}

}  // namespace
}  // namespace zorb::api
