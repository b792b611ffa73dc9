// Names of the JSON coding kit for headers that only mention them: the JSON
// tree type, the parsed document, the coders and the two customisation points.
//
// A header that declares `static T decode(const Decoder&)`, `void
// encode(Encoder&) const`, a RawEnum table or a JsonCoding specialisation, or
// passes Json values by reference, includes this instead of json_coding.h;
// the code that reads, writes or builds JSON includes json_coding.h (or
// json_document.h, json_decoder.h, json_encoder.h), which carry the JSON
// library itself.
//
// Example:
//   #include "platform/foundation/json_fwd.h"
//   struct Webpage {
//     static Webpage decode(const foundation::Decoder& decoder);  // body in webpage.cpp
//     void encode(foundation::Encoder& encoder) const;
//   };
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace zorb::foundation {

// A JSON tree whose objects keep their keys in the order written.
using Json = nlohmann::ordered_json;

struct JsonDocument;

class Decoder;
class KeyedDecoder;
class UnkeyedDecoder;
class Encoder;
class KeyedEncoder;
class UnkeyedEncoder;

// The coding of enumerations by raw value and of other types; see
// json_coding.h for how they are specialised.
template <class T>
struct RawEnum;
template <class T>
struct JsonCoding;

}  // namespace zorb::foundation
