/*
 * Compares and hashes protobuf messages by walking their descriptors through reflection, so one
 * implementation serves every message type. Equality goes field by field, treats maps, lists and
 * single values separately, and recurses into nested messages; hashing takes the fields by number
 * and mixes them into one 64-bit state. The two halves must change together: whatever equality
 * accepts as the same, such as 0 and -0 or two spellings of an accented letter, has to feed the
 * hasher the same words. Unknown fields enter both as serialized bytes, after the known fields.
 */
#include "api/schema/message_equality.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/reflection.h>
#include <google/protobuf/unknown_field_set.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace zorb::api {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

bool isAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
}

// The canonical (NFC) form of valid UTF-8 text; text that is not valid UTF-8
// is returned unchanged, so such strings compare and hash byte for byte.
std::string canonicalText(std::string_view s) {
  // ASCII text is its own NFC form, so it skips the conversion to UTF-16 and back.
  if (isAscii(s)) return std::string(s);
  const icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  // ICU replaces ill-formed sequences with U+FFFD while reading, so invalid input comes back with
  // different bytes, and the comparison below detects it.
  std::string roundTrip;
  u.toUTF8String(roundTrip);
  if (roundTrip != s) return std::string(s);  // not valid UTF-8
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return std::string(s);
  const icu::UnicodeString normalized = nfc->normalize(u, status);
  if (U_FAILURE(status)) return std::string(s);
  std::string out;
  normalized.toUTF8String(out);
  return out;
}

bool textEqual(const std::string& a, const std::string& b) {
  if (a == b) return true;
  // Two different ASCII strings stay different under NFC. One ASCII side is not enough to decide,
  // because some other characters normalize to ASCII: the Kelvin sign U+212A becomes "K".
  if (isAscii(a) && isAscii(b)) return false;
  return canonicalText(a) == canonicalText(b);
}

std::string unknownBytes(const pb::Message& m) {
  std::string out;
  m.GetReflection()->GetUnknownFields(m).SerializeToString(&out);
  return out;
}

// Compares one non-repeated field, and also the value field of a map entry, which reflection
// presents as a small message. Both messages must have the descriptor that f belongs to. Presence
// is not looked at here: an unset field reads as its default, so fieldEqual checks presence first
// where it counts.
bool singularEqual(const pb::Message& a, const pb::Message& b, const FD* f) {
  const pb::Reflection* ra = a.GetReflection();
  const pb::Reflection* rb = b.GetReflection();
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32: return ra->GetInt32(a, f) == rb->GetInt32(b, f);
    case FD::CPPTYPE_INT64: return ra->GetInt64(a, f) == rb->GetInt64(b, f);
    case FD::CPPTYPE_UINT32: return ra->GetUInt32(a, f) == rb->GetUInt32(b, f);
    case FD::CPPTYPE_UINT64: return ra->GetUInt64(a, f) == rb->GetUInt64(b, f);
    case FD::CPPTYPE_DOUBLE: return ra->GetDouble(a, f) == rb->GetDouble(b, f);
    case FD::CPPTYPE_FLOAT: return ra->GetFloat(a, f) == rb->GetFloat(b, f);
    case FD::CPPTYPE_BOOL: return ra->GetBool(a, f) == rb->GetBool(b, f);
    case FD::CPPTYPE_ENUM: return ra->GetEnumValue(a, f) == rb->GetEnumValue(b, f);
    case FD::CPPTYPE_STRING:
      // Bytes and string fields share one C++ type; only the declared type tells them apart, and
      // bytes must not be normalized.
      if (f->type() == FD::TYPE_BYTES) return ra->GetString(a, f) == rb->GetString(b, f);
      return textEqual(ra->GetString(a, f), rb->GetString(b, f));
    case FD::CPPTYPE_MESSAGE: return messagesEqual(ra->GetMessage(a, f), rb->GetMessage(b, f));
  }
  return false;
}

// The list counterpart of singularEqual. The index must be valid in both messages, which
// fieldEqual ensures by comparing the sizes first.
bool elementEqual(const pb::Message& a, const pb::Message& b, const FD* f, int i) {
  const pb::Reflection* ra = a.GetReflection();
  const pb::Reflection* rb = b.GetReflection();
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32: return ra->GetRepeatedInt32(a, f, i) == rb->GetRepeatedInt32(b, f, i);
    case FD::CPPTYPE_INT64: return ra->GetRepeatedInt64(a, f, i) == rb->GetRepeatedInt64(b, f, i);
    case FD::CPPTYPE_UINT32: return ra->GetRepeatedUInt32(a, f, i) == rb->GetRepeatedUInt32(b, f, i);
    case FD::CPPTYPE_UINT64: return ra->GetRepeatedUInt64(a, f, i) == rb->GetRepeatedUInt64(b, f, i);
    case FD::CPPTYPE_DOUBLE: return ra->GetRepeatedDouble(a, f, i) == rb->GetRepeatedDouble(b, f, i);
    case FD::CPPTYPE_FLOAT: return ra->GetRepeatedFloat(a, f, i) == rb->GetRepeatedFloat(b, f, i);
    case FD::CPPTYPE_BOOL: return ra->GetRepeatedBool(a, f, i) == rb->GetRepeatedBool(b, f, i);
    case FD::CPPTYPE_ENUM: return ra->GetRepeatedEnumValue(a, f, i) == rb->GetRepeatedEnumValue(b, f, i);
    case FD::CPPTYPE_STRING:
      if (f->type() == FD::TYPE_BYTES) return ra->GetRepeatedString(a, f, i) == rb->GetRepeatedString(b, f, i);
      return textEqual(ra->GetRepeatedString(a, f, i), rb->GetRepeatedString(b, f, i));
    case FD::CPPTYPE_MESSAGE:
      return messagesEqual(ra->GetRepeatedMessage(a, f, i), rb->GetRepeatedMessage(b, f, i));
  }
  return false;
}

// A map key as bytes: keys are integers, bools or strings, compared exactly.
std::string mapKey(const pb::Message& entry) {
  // The integer 1, the string "1" and the bool true all give "1", but they cannot collide, since
  // the keys of one map field share one type.
  const FD* key = entry.GetDescriptor()->map_key();
  const pb::Reflection* r = entry.GetReflection();
  switch (key->cpp_type()) {
    case FD::CPPTYPE_STRING: return r->GetString(entry, key);
    case FD::CPPTYPE_INT32: return std::to_string(r->GetInt32(entry, key));
    case FD::CPPTYPE_INT64: return std::to_string(r->GetInt64(entry, key));
    case FD::CPPTYPE_UINT32: return std::to_string(r->GetUInt32(entry, key));
    case FD::CPPTYPE_UINT64: return std::to_string(r->GetUInt64(entry, key));
    case FD::CPPTYPE_BOOL: return r->GetBool(entry, key) ? "1" : "0";
    default: return {};
  }
}

// Entries by key; a key seen twice keeps its last entry, as decoding does.
std::map<std::string, const pb::Message*> mapEntries(const pb::Message& m, const FD* f) {
  std::map<std::string, const pb::Message*> out;
  const pb::Reflection* r = m.GetReflection();
  const int n = r->FieldSize(m, f);
  for (int i = 0; i < n; ++i) {
    const pb::Message& entry = r->GetRepeatedMessage(m, f, i);
    // The pointers borrow the entries from m, so the result is good only while m lives unchanged.
    out[mapKey(entry)] = &entry;
  }
  return out;
}

bool mapEqual(const pb::Message& a, const pb::Message& b, const FD* f) {
  const auto ea = mapEntries(a, f);
  const auto eb = mapEntries(b, f);
  // Repeated keys are already folded, so the sizes count distinct keys. With equal sizes, finding
  // every key of a in b proves that b has no extra key, and no second pass is needed.
  if (ea.size() != eb.size()) return false;
  const FD* value = f->message_type()->map_value();
  for (const auto& [key, entry] : ea) {
    auto it = eb.find(key);
    if (it == eb.end() || !singularEqual(*entry, *it->second, value)) return false;
  }
  return true;
}

bool fieldEqual(const pb::Message& a, const pb::Message& b, const FD* f) {
  const pb::Reflection* ra = a.GetReflection();
  const pb::Reflection* rb = b.GetReflection();
  // A map field also counts as repeated, so this test has to come first; the list comparison would
  // make the order of entries matter.
  if (f->is_map()) return mapEqual(a, b, f);
  if (f->is_repeated()) {
    const int n = ra->FieldSize(a, f);
    if (n != rb->FieldSize(b, f)) return false;
    for (int i = 0; i < n; ++i) {
      if (!elementEqual(a, b, f, i)) return false;
    }
    return true;
  }
  if (f->has_presence()) {
    const bool ha = ra->HasField(a, f);
    if (ha != rb->HasField(b, f)) return false;
    // Two unset fields are equal without reading a value; past the check above, ha speaks for both
    // sides.
    return !ha || singularEqual(a, b, f);
  }
  return singularEqual(a, b, f);
}

// 64-bit mixing in the style of FNV-1a over 8-byte words, finished with a
// splitmix step; only consistency with equality matters here.
class Hasher {
 public:
  explicit Hasher(uint64_t seed) : state_(seed ^ 0xcbf29ce484222325ULL) {}

  // Mixes in one word; the order of calls matters. Multiplication carries changes only towards the
  // higher bits, so the shift brings the high bits back down.
  void word(uint64_t v) {
    state_ ^= v;
    state_ *= 0x100000001b3ULL;
    state_ ^= state_ >> 29;
  }
  // Feeds the length, then the text in 8-byte pieces: 10 bytes give the word 10, one full word and
  // one word with the last 2 bytes and zero padding. Without the length, "a" and "a" followed by a
  // zero byte would hash alike. The pieces are loaded in the machine's byte order, so hashes
  // differ between little-endian and big-endian machines.
  void bytes(std::string_view s) {
    word(s.size());
    for (size_t i = 0; i < s.size(); i += 8) {
      uint64_t w = 0;
      std::memcpy(&w, s.data() + i, std::min<size_t>(8, s.size() - i));
      word(w);
    }
  }
  uint64_t finish() const {
    uint64_t z = state_ + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

 private:
  uint64_t state_;
};

// Serves float fields too: widening to double is exact, so equal floats still give equal bits.
void hashFloat(Hasher& h, double v) {
  if (v == 0) v = 0;  // -0 hashes as 0, since the two are equal
  h.word(std::bit_cast<uint64_t>(v));
}

// Each case must follow the notion of equality in singularEqual for the same type.
void hashSingular(Hasher& h, const pb::Message& m, const FD* f) {
  const pb::Reflection* r = m.GetReflection();
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32: h.word(static_cast<uint64_t>(r->GetInt32(m, f))); break;
    case FD::CPPTYPE_INT64: h.word(static_cast<uint64_t>(r->GetInt64(m, f))); break;
    case FD::CPPTYPE_UINT32: h.word(r->GetUInt32(m, f)); break;
    case FD::CPPTYPE_UINT64: h.word(r->GetUInt64(m, f)); break;
    case FD::CPPTYPE_DOUBLE: hashFloat(h, r->GetDouble(m, f)); break;
    case FD::CPPTYPE_FLOAT: hashFloat(h, r->GetFloat(m, f)); break;
    case FD::CPPTYPE_BOOL: h.word(r->GetBool(m, f) ? 1 : 0); break;
    case FD::CPPTYPE_ENUM: h.word(static_cast<uint64_t>(r->GetEnumValue(m, f))); break;
    case FD::CPPTYPE_STRING:
      if (f->type() == FD::TYPE_BYTES) {
        h.bytes(r->GetString(m, f));
      } else {
        // textEqual can accept different bytes, so the canonical form is hashed: a precomposed
        // e-acute (2 bytes) and "e" plus the combining accent (3 bytes) both feed the same 2
        // bytes.
        h.bytes(canonicalText(r->GetString(m, f)));
      }
      break;
    // The nested message is hashed on its own with seed 0 and enters as a single word, so its
    // fields cannot run into those of the outer message.
    case FD::CPPTYPE_MESSAGE: h.word(messageHash(r->GetMessage(m, f))); break;
  }
}

// Follows hashSingular for one list element. Elements equal to the default are hashed as well,
// since they count towards the list's length and positions.
void hashElement(Hasher& h, const pb::Message& m, const FD* f, int i) {
  const pb::Reflection* r = m.GetReflection();
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32: h.word(static_cast<uint64_t>(r->GetRepeatedInt32(m, f, i))); break;
    case FD::CPPTYPE_INT64: h.word(static_cast<uint64_t>(r->GetRepeatedInt64(m, f, i))); break;
    case FD::CPPTYPE_UINT32: h.word(r->GetRepeatedUInt32(m, f, i)); break;
    case FD::CPPTYPE_UINT64: h.word(r->GetRepeatedUInt64(m, f, i)); break;
    case FD::CPPTYPE_DOUBLE: hashFloat(h, r->GetRepeatedDouble(m, f, i)); break;
    case FD::CPPTYPE_FLOAT: hashFloat(h, r->GetRepeatedFloat(m, f, i)); break;
    case FD::CPPTYPE_BOOL: h.word(r->GetRepeatedBool(m, f, i) ? 1 : 0); break;
    case FD::CPPTYPE_ENUM: h.word(static_cast<uint64_t>(r->GetRepeatedEnumValue(m, f, i))); break;
    case FD::CPPTYPE_STRING:
      if (f->type() == FD::TYPE_BYTES) {
        h.bytes(r->GetRepeatedString(m, f, i));
      } else {
        h.bytes(canonicalText(r->GetRepeatedString(m, f, i)));
      }
      break;
    case FD::CPPTYPE_MESSAGE: h.word(messageHash(r->GetRepeatedMessage(m, f, i))); break;
  }
}

// Whether the binary encoding writes the field (and so hashing visits it).
bool isWritten(const pb::Message& m, const FD* f) {
  const pb::Reflection* r = m.GetReflection();
  // Reflection does not allow HasField on a repeated field, so lists and maps are judged by their
  // size.
  if (f->is_repeated()) return r->FieldSize(m, f) > 0;
  // An implicit-presence -0.0 is written but equals the default 0, so it is
  // skipped like 0 to keep equal messages hashing alike.
  if (!f->has_presence() && f->cpp_type() == FD::CPPTYPE_DOUBLE) return r->GetDouble(m, f) != 0;
  if (!f->has_presence() && f->cpp_type() == FD::CPPTYPE_FLOAT) return r->GetFloat(m, f) != 0;
  return r->HasField(m, f);  // for implicit-presence fields: differs from the default
}

}  // namespace

bool messagesEqual(const pb::Message& a, const pb::Message& b) {
  const pb::Descriptor* d = a.GetDescriptor();
  // Descriptors are compared by address, so a type of the same name from another descriptor pool
  // counts as different. The field helpers rely on this check, because they use one field
  // descriptor on both messages.
  if (d != b.GetDescriptor()) return false;
  for (int i = 0; i < d->field_count(); ++i) {
    if (!fieldEqual(a, b, d->field(i))) return false;
  }
  return unknownBytes(a) == unknownBytes(b);
}

uint64_t messageHash(const pb::Message& message, uint64_t seed) {
  Hasher h(seed);
  const pb::Descriptor* d = message.GetDescriptor();
  std::vector<const FD*> fields;
  fields.reserve(static_cast<size_t>(d->field_count()));
  for (int i = 0; i < d->field_count(); ++i) fields.push_back(d->field(i));
  // Descriptor order is declaration order; sorting by number keeps the hash independent of how the
  // schema arranges its fields.
  std::sort(fields.begin(), fields.end(), [](const FD* x, const FD* y) { return x->number() < y->number(); });

  const pb::Reflection* r = message.GetReflection();
  for (const FD* f : fields) {
    if (!isWritten(message, f)) continue;
    // The number separates equal values in different fields: 5 in field 1 feeds 1, 5 and in field
    // 2 feeds 2, 5.
    h.word(static_cast<uint64_t>(f->number()));
    if (f->is_map()) {
      // Order-independent: the sum of the entries' own hashes.
      uint64_t sum = 0;
      for (const auto& [key, entry] : mapEntries(message, f)) {
        // Each entry starts from the same fixed state, so its hash depends only on its key and
        // value. The unsigned sum wraps on overflow, which keeps it independent of order.
        Hasher eh(0);
        eh.bytes(key);
        hashSingular(eh, *entry, f->message_type()->map_value());
        sum += eh.finish();
      }
      h.word(sum);
    } else if (f->is_repeated()) {
      const int n = r->FieldSize(message, f);
      // The count marks where the list ends, so its elements cannot be taken for the words of a
      // following field.
      h.word(static_cast<uint64_t>(n));
      for (int i = 0; i < n; ++i) hashElement(h, message, f, i);
    } else {
      hashSingular(h, message, f);
    }
  }
  h.bytes(unknownBytes(message));
  return h.finish();
}

}  // namespace zorb::api
