#include "app/voice/realtime/speech_activity_attributes.h"

#include "app/models/hasher.h"

namespace zorb::voice {

std::size_t SpeechActivityAttributes::ContentState::hashValue() const {
  models::Hasher h;
  h.combine(speaking);
  h.combine(muted);
  h.combine(deafened);
  return h.finalize();
}

}  // namespace zorb::voice
