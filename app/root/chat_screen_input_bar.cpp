#include "app/root/chat_screen_toolbar.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/chat/chat_view_model.h"
#include "app/input/composition_manager.h"
#include "app/input/toolbar/presets_view.h"
#include "app/input/toolbar/text_to_speech_bar.h"
#include "app/input/toolbar/toolbar_allow_hit_test.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/input/toolbar/typeaheads_view.h"
#include "app/input/toolbar_input_view.h"
#include "app/session/zorb_model.h"
#include "app/voice/screen/follow_publisher.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::root {

namespace {

using namespace ui::nodes;

input::CredentialsKind credentialsKind(const session::ZorbModel& session) {
  const auto credentials = session.credentials.value();
  if (!credentials) return input::CredentialsKind::none;
  return credentials->isAuthed() ? input::CredentialsKind::authed : input::CredentialsKind::authless;
}

// The typeahead suggestions for the composer's text, touchable through the
// toolbar's window; a chosen one is sent as the next message.
ui::Node typeaheadsRow(const ChatScreenParts& parts, const models::Typeaheads& typeaheads) {
  std::weak_ptr<chat::ChatViewModel> weakChat = parts.chat;
  runtime::MainLoop* loop = parts.loop;
  auto event = parts.event;
  input::TypeaheadsViewConfig config{.typeaheads = typeaheads,
                                     .composer = parts.composer,
                                     .send = [weakChat, loop](models::Composition composition) {
                                       auto chat = weakChat.lock();
                                       if (!chat) return;
                                       chat->willSendComposition.send({});
                                       runtime::spawnDetached(*loop, chat->sendComposition(std::move(composition), true));
                                     },
                                     .config = parts.toolbar->typeaheadsManager->typeaheadsConfig(),
                                     .log = parts.log};
  config.logEvent = [event](const std::string& name, const telemetry::AnalyticsProperties&, const telemetry::Trackers&) {
    if (event) event(name);
  };
  config.enableImproveModel = parts.enableImproveModel;
  return input::ToolbarAllowHitTest(input::TypeaheadsView(std::move(config)), parts.toolbar, "TypeaheadsView");
}

}  // namespace

ui::Node inputBar(const ChatScreenParts& parts, const std::shared_ptr<input::InputBarSending>& sending, bool presets,
                  bool typeaheads) {
  std::vector<ui::Node> rows;
  const auto shownTypeaheads = parts.composer->typeaheads().value();
  if (typeaheads && shownTypeaheads && parts.toolbar->typeaheadsManager) {
    rows.push_back(typeaheadsRow(parts, *shownTypeaheads));
  }
  const auto& readAloud = parts.toolbar->textToSpeechManager;
  if (auto player = readAloud->currentPlayer.value(); player && player->isOpen.value()) {
    rows.push_back(input::ToolbarAllowHitTest(input::TextToSpeechBar(player, readAloud), parts.toolbar, "TextToSpeechBar")
                       .padding(ui::Edge::horizontal, 12)
                       .padding(ui::Edge::bottom, 8));
  }
  if (presets) {
    auto config = parts.dynamicConfig;
    rows.push_back(input::ToolbarAllowHitTest(input::PresetsView({.composer = parts.composer,
                                                                  .toolbar = parts.toolbar,
                                                                  .gate = parts.checkGate,
                                                                  .dynamicConfig = [config](const std::string& name) {
                                                                    return config ? config(name) : foundation::Json();
                                                                  }}),
                                              parts.toolbar, "PresetsView")
                       .padding(ui::Edge::bottom, 8));
  }
  const std::string modelTitle = parts.users ? parts.users->selectedModel.modeTitle() : std::string("Auto");
  const input::ToolbarInputViewConfig composer{.composer = parts.composer,
                                               .sending = sending,
                                               .mic = parts.mic,
                                               .credentials = credentialsKind(*parts.session),
                                               .gate = parts.checkGate,
                                               .enableDictation = parts.mic != nullptr,
                                               .voiceModeEntryEnabled = static_cast<bool>(parts.voiceToggle),
                                               .isTemporaryChat = parts.chat->chatConversationManager.isTemporaryChat.value(),
                                               .modelTitle = modelTitle};
  ui::Node field = input::ToolbarInputView(composer);
  // Voice mode's toggle takes the place the composer keeps for it while
  // voice mode can start.
  if (parts.voiceToggle) {
    field = Component([composer, field, toggle = parts.voiceToggle, gate = parts.checkGate](ui::BuildContext& ctx) {
      ctx.observe(composer.composer);
      const bool shown = input::InputBarLayout::make(input::inputBarState(composer), gate).canStartVoiceMode;
      return ZStack(ui::Alignment::bottomTrailing(), {field, toggle().opacity(shown ? 1 : 0).allowsHitTesting(shown)});
    });
  }
  rows.push_back(input::ToolbarAllowHitTest(field, parts.toolbar, "ToolbarInputView")
                     .padding(ui::Edge::horizontal, 12)
                     .padding(ui::Edge::bottom, 8));
  ui::Node bar = VStack({.spacing = 0}, std::move(rows));
  // While voice mode is presented, its own bar takes this one's place.
  const runtime::CurrentValueSubject<bool>* voicePresented = &parts.main->isVoicePresented;
  return Component([bar, voicePresented](ui::BuildContext& ctx) {
    auto presented = ctx.state<bool>(voicePresented->value());
    return bar.opacity(presented.get() ? 0 : 1)
        .allowsHitTesting(!presented.get())
        .onReceive(voice::mirrorInto<bool>(*voicePresented, presented));
  });
}

}  // namespace zorb::root
