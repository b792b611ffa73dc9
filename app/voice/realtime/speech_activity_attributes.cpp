/*
 * Encodes, decodes and hashes the three flags of the activity's content state, and writes the
 * attributes as an empty object. decode and encode have to agree on the key strings, because what
 * one process writes another reads.
 */
#include "app/voice/realtime/speech_activity_attributes.h"

#include "app/models/hasher.h"
#include "platform/foundation/json_coding.h"

namespace zorb::voice {

std::size_t SpeechActivityAttributes::ContentState::hashValue() const {
  models::Hasher h;
  // Equality is defaulted and picks up a new field by itself; this list does not, and has to be
  // extended by hand.
  h.combine(speaking);
  h.combine(muted);
  h.combine(deafened);
  return h.finalize();
}

SpeechActivityAttributes::ContentState SpeechActivityAttributes::ContentState::decode(
    const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  ContentState s;
  s.speaking = d.require<bool>("speaking");
  s.muted = d.require<bool>("muted");
  s.deafened = d.require<bool>("deafened");
  return s;
}

void SpeechActivityAttributes::ContentState::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("speaking", speaking);
  e.set("muted", muted);
  e.set("deafened", deafened);
}

void SpeechActivityAttributes::encode(foundation::Encoder& encoder) const {
  // Sets the value directly, since there is no key to write and the result still has to be an
  // object.
  encoder.json() = foundation::Json::object();
}

}  // namespace zorb::voice
