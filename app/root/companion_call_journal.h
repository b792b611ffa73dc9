// The companion calls' journal: what a call does, one line of the
// app log each, for the people who follow a call in the log. The session
// adapter's traffic ("session update: ...", "instructions now: ..." for
// each line of the instructions the last update did not have, "said for
// the companion: ..." for the lines sent as the user's text, "music: ...",
// "ambient music: FILE (N bytes)", "sound effect: ..."), what the games ask
// of the scene ("scene: effects 4, 6", "scene: animation N", "scene: buff
// state N", "scene: background N", "scene: pictures A and B (a, b)"), the
// call's start and stop ("call started", "call stopped") and the voice
// model's tool calls ("tool call: ARGUMENTS"), and the haptics played
// ("haptic: N taps").
//
// Main loop; each journal piece forwards everything to the part it wraps.
//
//   deps.wrapSession = [log](auto inner) { return journaledSession(std::move(inner), log); };
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/companions/characters/character_voice_session.h"
#include "app/companions/characters/companion_call.h"
#include "app/companions/characters/game_scene.h"

namespace zorb::root {

using CallJournal = std::function<void(const std::string& line)>;

// The session adapter, its traffic written to `journal`.
std::unique_ptr<companions::CharacterVoiceSession> journaledSession(std::unique_ptr<companions::CharacterVoiceSession> inner,
                                                                    CallJournal journal);

// The games' scene over the engine, what they ask of it written to `journal`.
std::shared_ptr<companions::GameScene> journaledScene(companions::RenderingEngineManager* engine,
                                                      companions::CharacterVoiceSession* session, CallJournal journal);

// The call as the voice session sees it, its start, stop and tool calls
// written to `journal`; `call` is the wrapped one, owned by the result.
std::unique_ptr<voice::VoiceCompanions> journaledCall(std::unique_ptr<companions::CompanionCall> call, CallJournal journal);

}  // namespace zorb::root
