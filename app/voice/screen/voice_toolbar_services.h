// VoiceToolbarServices: the toolbar the voice input bars sit in: its
// measured bar size (read, and written by the bars), its hit-test regions,
// its own pieces built from above (the read-aloud bar, the chat and
// companion composers, the prompt presets row, the typeahead row and the
// companions' call control buttons), and the app window's theme.
//
// Lives on the main loop, inside VoiceScreenEnvironment (`env->toolbar`);
// the subjects and the region map it points at must outlive the
// environment.
//
//   env->toolbar.voiceChatInputSizeSink = &barSize;
//   env->toolbar.chatComposer = [&](input::CredentialsKind kind) { return composer(kind); };
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/input/input_bar_layout.h"
#include "app/models/theme_mode.h"
#include "app/models/typeaheads.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/ui/core/rect.h"
#include "platform/ui/core/size.h"
#include "platform/ui/declarative/node.h"

namespace zorb::voice {

struct VoiceToolbarServices {
  // The toolbar's measured bar size.
  const runtime::CurrentValueSubject<std::optional<ui::Size>>* voiceChatInputSize = nullptr;
  // The same size as the bars write it.
  runtime::CurrentValueSubject<std::optional<ui::Size>>* voiceChatInputSizeSink = nullptr;
  // The toolbar's hit-test regions by key, in the toolbar root's
  // coordinates (appui::readTouchRegion); none: nothing is recorded.
  std::map<std::string, ui::Rect>* allowHitTest = nullptr;
  // The toolbar's own pieces: the read-aloud bar, the chat and companion
  // composers, the prompt presets row and the typeahead row.
  std::function<ui::Node()> textToSpeechBar;
  std::function<ui::Node(input::CredentialsKind)> chatComposer;
  // The companion composer, its text field focused by the binding.
  std::function<ui::Node(input::CredentialsKind, ui::Binding<bool>)> companionComposer;
  std::function<ui::Node()> presetsView;
  std::function<ui::Node(const models::Typeaheads&)> typeaheadsView;
  // A companion call's microphone and camera button, in the companions' own
  // control look: its icon, whether it is selected (muted, camera on), its
  // action and its accessibility label. None: a plain round button.
  struct CallControl {
    std::string icon;
    bool isSelected = false;
    std::function<void()> action;
    std::string accessibilityLabel;
  };
  std::function<ui::Node(CallControl)> callControlButton;
  // The app window's appearance and the user's stored theme.
  std::function<models::ThemeMode()> storedThemeMode;
  std::function<void(models::ThemeMode)> updateThemeMode;
};

}  // namespace zorb::voice
