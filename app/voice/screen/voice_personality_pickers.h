// The Personality and Voice sections of the voice settings sheet: two
// horizontal rows of cards.
//  - The voice row picks the voice, stored by name. When it shows in
//    voice-assistant mode, a stored name that no configured voice has is
//    replaced by the first voice's name ("" without voices).
//  - The personality row picks the personality, stored by id: the user's
//    own personalities first (when the configuration allows them and kids
//    mode is off), then the offered ones. When it shows in voice-assistant
//    mode with none chosen, the first available personality (before
//    filtering) becomes the choice. A mature personality picked under the
//    gate "zorb_voice_check_age_if_none" needs a birth year 18 or more years
//    back; without a known year the user is asked first and the choice
//    waits for the answer.
//
// Declarative nodes and the steps they run; main loop.
//
//   Node voices = VoiceRow(env, isCharacterPresented);
#pragma once

#include <memory>
#include <vector>

#include "app/models/voice_mode_config.h"
#include "app/voice/screen/voice_screen_environment.h"
#include "platform/ui/declarative/node.h"

namespace zorb::voice {

// What a tap on a standard personality came to.
enum class PersonalitySelection { changed, askingForAge, denied };

// The personalities offered to this user, in order.
std::vector<models::VoicePersonality> offeredPersonalities(const VoiceScreenEnvironment& env);
void prepareVoiceRow(const VoiceScreenEnvironment& env, bool isCharacterPresented);
void selectVoice(const VoiceScreenEnvironment& env, const std::string& name);
void preparePersonalityRow(const VoiceScreenEnvironment& env, bool isCharacterPresented);
PersonalitySelection selectPersonality(const VoiceScreenEnvironment& env, const models::VoicePersonality& personality);
// After a stored custom personality was deleted: the first offered one.
void customPersonalityDeleted(const VoiceScreenEnvironment& env);

ui::Node VoiceRow(std::shared_ptr<VoiceScreenEnvironment> env, bool isCharacterPresented);
ui::Node PersonalityRow(std::shared_ptr<VoiceScreenEnvironment> env, bool isCharacterPresented);

}  // namespace zorb::voice
