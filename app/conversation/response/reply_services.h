// ReplyServices: what the declarative reply views use of the app around
// them: the chat view model (conversation store, user manager, backend,
// log and analytics, main loop), the feature flags and dynamic configs, the
// main screen's voice-mode flag and conversation switch, and the image
// pipeline with the user's credentials. The host places one in the view
// environment; every reply view takes it from there.
//
// Lives on the main loop; shared by every reply view of a transcript.
//
//   auto services = std::make_shared<ReplyServices>();
//   services->chat = chatViewModel;
//   root.environmentObject(services);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/chat/chat_view_model.h"
#include "app/markdown/content/markdown_content_services.h"
#include "app/markdown/markdown_view_wrapper.h"
#include "app/telemetry/analytics_value.h"
#include "platform/featureflags/parameter_store.h"
#include "platform/foundation/json_fwd.h"
#include "platform/image/image_request.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/result.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::reply {

struct ReplyServices {
  std::shared_ptr<chat::ChatViewModel> chat;
  // Feature-flag gate; off when unset.
  std::function<bool(const std::string&)> checkGate;
  // A dynamic config's value (null when unknown).
  std::function<foundation::Json(const std::string&)> dynamicConfig;
  // A parameter store of the feature-flag client by name; an empty store
  // (every read gives its default) when unset.
  std::function<featureflags::ParameterStore(const std::string&)> parameterStore;
  // The markdown views of the reply text; unset, the text shows through the
  // legacy view with the oldest renderer's default services.
  std::shared_ptr<const markdown::MarkdownViewServices> markdown;
  // The views of the reply's answer cards (the app's card library). A reply
  // with cards drawn without them is a fault of its host: checks stop the
  // program, and builds without checks show no cards.
  markdown::CardViewProvider cardView;
  // Whether the session's credentials are signed-in ones; unset, the
  // process-wide session model answers.
  std::function<bool()> isSignedIn;
  // The main loop the views' timers run on; the chat view model's when
  // unset.
  runtime::MainLoop* loop = nullptr;
  // The favicon service ("https://host", a setting).
  std::string faviconServiceOrigin = "https://www.google.com";
  // Whether voice mode is on screen.
  std::shared_ptr<runtime::CurrentValueSubject<bool>> isVoicePresented =
      std::make_shared<runtime::CurrentValueSubject<bool>>(false);
  // The app-wide view model whose scene activations the e-mail prompt
  // checks on; absent, the prompt relies on the host's own hook.
  std::shared_ptr<chat::AppViewModel> appViewModel;
  // Opens a conversation by its server id in the main screen; absent while
  // there is no main screen.
  std::function<void(const std::string&)> switchToConversation;
  // An image request with the user's credentials for an address, or none
  // (after logging why) for an invalid address or missing credentials.
  std::function<std::optional<image::ImageRequest>(const std::string&)> imageRequest;
  // Loads a request through the shared image pipeline; completes once, on
  // the main loop.
  std::function<void(image::ImageRequest, std::function<void(Result<ui::Image>)>)> loadImage;

  // The stored setting "hapticFeedbackMessageStartAndCompletion"; unset
  // while there is no user manager (no haptics then).
  std::function<bool()> hapticFeedbackMessageStartAndCompletion;
  // The stored setting "hapticFeedbackGeneral"; unset while there is no
  // user manager (no haptics then).
  std::function<bool()> hapticFeedbackGeneral;
  // The content loader: a reply without text or with pictures came on
  // screen (its id goes to the loaded, then the appeared signal).
  std::function<void(const std::string& localID)> contentLoaded;

  runtime::MainLoop* mainLoop() const { return loop ? loop : chat ? &chat->loop() : nullptr; }
  bool gate(const std::string& name) const { return checkGate && checkGate(name); }
  featureflags::ParameterStore store(const std::string& name) const {
    return parameterStore ? parameterStore(name) : featureflags::ParameterStore(name);
  }
  // Where events go; the chat view model's host when unset.
  std::function<void(const std::string&, const foundation::Json&, const telemetry::Trackers&)> eventLogger;
  void logEvent(const std::string& name, const foundation::Json& properties, const telemetry::Trackers& trackers) const {
    if (eventLogger) {
      eventLogger(name, properties, trackers);
    } else if (chat) {
      chat->host().logEvent(name, properties, trackers);
    }
  }
  void log(const std::string& line, telemetry::LogLevel level) const {
    if (chat) chat->host().log(line, level);
  }
};

}  // namespace zorb::conversation::reply
