#include "app/root/chat_screen.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/chat/chat_view_model.h"
#include "app/conversation/container/chat_view_controller.h"
#include "app/conversation/conversation_view_controller.h"
#include "app/conversation/screen/content_view_controller.h"
#include "app/input/toolbar/toolbar_supplementary_window.h"
#include "app/input/toolbar/model_selector.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/markdown/content/markdown_content_services.h"
#include "app/root/chat_screen_toolbar.h"
#include "app/conversation/response/reply_services.h"
#include "app/conversation/response/sources_bottom_sheet.h"
#include "app/conversation/screen/shared_conversation.h"
#include "api/backend/zorb_backend.h"
#include "app/session/zorb_model.h"
#include "app/shell/managers/education_manager.h"
#include "app/shell/settings/customize_zorb_view.h"
#include "app/ui/image_lightbox_view.h"
#include "app/ui/in_app_web_view.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/foundation/user_defaults.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/navigation_stack.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::root {

namespace {

// What the transcript's replies use: the app's gates, its markdown renderer
// services (formulas, code, answer cards, pictures), and for the speech
// buttons the toolbar's own read-aloud manager, so a tap opens the
// toolbar's read-aloud bar for that reply. The cells' few diagnostic lines
// go to the app log, never to standard output.
conversation::ZorbMessageCell::Services replyCellServices(const ChatScreenParts& parts) {
  conversation::ZorbMessageCell::Services services;
  services.checkGate = parts.checkGate;
  services.parameterStore = parts.parameterStore;
  services.markdown = parts.markdown;
  services.imageLoader = parts.markdown->imageLoader;
  services.print = [log = parts.log](const std::string& line) {
    if (log) log(line, telemetry::LogLevel::info);
  };
  services.actions.checkGate = parts.checkGate;
  services.actions.ttftStore = parts.transcripts.ttft;
  services.actions.photoLibrary = parts.photoLibrary;
  services.actions.pictureSaver = parts.transcripts.pictureSaver;
  if (parts.transcripts.images) services.actions.imageLoader = parts.transcripts.images();
  // The source chips' site icons load through the same pipeline.
  services.sources.loader = services.actions.imageLoader;
  services.sources.faviconOrigin = parts.transcripts.faviconOrigin;
  services.actions.imageRequest = parts.transcripts.imageRequest;
  services.actions.textToSpeech =
      std::dynamic_pointer_cast<conversation::TextToSpeechManager>(parts.toolbar->textToSpeechManager);
  return services;
}

// A transcript of `chat` over the chat screen's models, its replies'
// services and the transcripts' parts.
std::shared_ptr<conversation::ConversationViewController> makeTranscript(const ChatScreenParts& parts,
                                                                         std::shared_ptr<chat::ChatViewModel> chat,
                                                                         bool lendsScrollView, bool presentsSources) {
  const ChatTranscriptParts& transcripts = parts.transcripts;
  std::shared_ptr<conversation::KeyboardChanges> keyboard = transcripts.keyboard ? transcripts.keyboard() : nullptr;
  return conversation::ConversationViewController::create({.loop = *parts.loop,
                                                           .mainViewModel = parts.main,
                                                           .chatViewModel = std::move(chat),
                                                           .toolbar = parts.sizes,
                                                           .keyboard = std::move(keyboard),
                                                           .attachments = transcripts.assets,
                                                           .replyCells = replyCellServices(parts),
                                                           .lendsScrollView = lendsScrollView,
                                                           .presentsSources = presentsSources,
                                                           .observeSettings = transcripts.observeSettings});
}

// The chat screen container's pages made here: the transcript, the toolbar
// and the toolbar's panel window.
void completeChatScreen(const ChatScreenParts& parts, conversation::ChatViewController::Dependencies& screen) {
  screen.toolbar = parts.sizes;
  // The transcript is made first; the toolbar follows its bottom.
  auto transcriptSlot = std::make_shared<std::shared_ptr<conversation::ConversationViewController>>();
  screen.makeTranscript = [parts, transcriptSlot]() -> std::shared_ptr<ui::ViewController> {
    auto transcript = makeTranscript(parts, parts.chat, /*lendsScrollView=*/true, /*presentsSources=*/false);
    *transcriptSlot = transcript;
    if (parts.transcripts.transcriptMade) parts.transcripts.transcriptMade(transcript);
    return transcript;
  };
  screen.makeToolbar = [parts, transcriptSlot] { return makeToolbar(parts, *transcriptSlot); };
  screen.makeFeed = parts.container.makeFeed;
  // The companions page shows the selected companion's conversation in a
  // transcript of its own; the chat's scroll commands stay with the chat's.
  screen.makeCompanions = [parts] {
    return parts.container.makeCompanions([parts] {
      return makeTranscript(parts, parts.chat, /*lendsScrollView=*/false, /*presentsSources=*/false);
    });
  };
  screen.makeCameraPopover = parts.container.makeCameraPopover;
  screen.themeMode = parts.container.themeMode;
  screen.updateThemeMode = parts.container.updateThemeMode;
  if (parts.container.addWindow) {
    input::ToolbarSupplementaryWindowDependencies panel;
    panel.panel = {.toolbar = parts.toolbar, .composer = parts.composer, .loop = parts.loop};
    // "Recent photos" offers the library's newest pictures and stays open
    // or closed, as the person left it, in the user's stored settings.
    if (auto library = parts.photoLibrary) {
      panel.panel.recentPhotos = [library] { return input::Supplementary::recentPhotos(*library); };
    }
    if (auto settings = parts.settings) {
      panel.panel.isPhotosExpanded = [settings] {
        return settings->boolValue(input::Supplementary::kInlinePhotosExpandedKey);
      };
      panel.panel.setPhotosExpanded = [settings](bool expanded) {
        settings->set(input::Supplementary::kInlinePhotosExpandedKey, foundation::DefaultsValue(expanded));
      };
    }
    panel.textSize = parts.textSize;
    panel.sceneDidBecomeActive = parts.sceneDidBecomeActive;
    panel.sceneWillResignActive = parts.container.sceneWillResignActive;
    panel.sceneIsActive = parts.container.sceneIsActive;
    screen.makeToolbarSupplementaryWindow = [panel](ui::Window& beside) -> std::shared_ptr<ui::Window> {
      return input::ToolbarSupplementaryWindow::createBeside(beside, panel);
    };
    screen.addWindow = parts.container.addWindow;
  }
}

// A conversation shared by link: loaded into a chat view model of its own,
// shared again under the web address, continued into the user's history
// over the session's backend; the main transcript then scrolls to its end.
conversation::screen::SharedConversationModel::Dependencies sharedConversationDependencies(const ChatScreenParts& parts) {
  std::weak_ptr<session::ZorbModel> session = parts.session;
  std::weak_ptr<chat::ChatViewModel> main = parts.chat;
  return {.loop = *parts.loop,
          .makePrivateChat = parts.content.makePrivateChat,
          .backend = [session]() -> std::shared_ptr<backend::ZorbBackendProtocol> {
            auto s = session.lock();
            if (!s) return nullptr;
            return s->backend();
          },
          .webBase = parts.content.webBase,
          .alerts = parts.content.alerts,
          .scrollMainTranscriptToBottom =
              [main] {
                if (auto chat = main.lock()) chat->zorbScrollViewModel()->scrollToBottomThrottle.send(std::monostate{});
              }};
}

// The screens the page presents when asked: the in-app web page, a reply's
// sources over the replies' services, the pictures' lightbox, the
// Customize Zorb sheet and the screens the main screen hands in.
conversation::screen::ContentPresentations presentations(const ChatScreenParts& parts) {
  conversation::screen::ContentPresentations out;
  out.webPage = [](const std::string& url) { return appui::InAppWebView(url); };
  auto replies = std::make_shared<conversation::reply::ReplyServices>();
  replies->chat = parts.chat;
  replies->checkGate = parts.checkGate;
  replies->dynamicConfig = parts.dynamicConfig;
  replies->parameterStore = parts.parameterStore;
  replies->markdown = parts.markdown->views;
  replies->cardView = parts.markdown->cardView;
  replies->loop = parts.loop;
  out.sources = [replies](const chat::SourcesIDWrapper& item) {
    return conversation::reply::SourcesBottomSheet(item.webResults, item.posts, static_cast<int>(item.selectedSegment))
        .environmentObject(replies);
  };
  // A reply's pictures, paged full screen: Edit hands the picture to the
  // composer, Share writes it for the share sheet.
  out.lightbox = [services = parts.lightbox](const chat::ImageLightBoxIDWrapper& item) {
    auto model = std::make_shared<appui::GeneratedImagesViewModel>(static_cast<int>(item.selectedIndex), item.images,
                                                                   item.downloadedImages);
    return appui::ImageLightboxView(item.responseID, model).environmentObject(services);
  };
  // Customize Zorb as a sheet of its own: the settings' page, modal, in a
  // navigation stack, its controls blue in the dark.
  auto customize = std::make_shared<shell::settings::CustomizeZorbServices>(*parts.presented.customizeZorb);
  customize->isModalPresented = true;
  out.customize = [customize = std::shared_ptr<const shell::settings::CustomizeZorbServices>(customize)] {
    return ui::nodes::Component([customize](ui::BuildContext& ctx) {
      auto path = ctx.state<ui::nodes::NavigationPath>({});
      const bool dark = ctx.traits().userInterfaceStyle == ui::UserInterfaceStyle::dark;
      ui::Node stack = ui::nodes::NavigationStack(path.binding(), shell::settings::CustomizeZorbView(customize), {});
      return dark ? stack.tint(ui::Color::system(ui::SystemColor::systemBlue)) : stack;
    });
  };
  out.whatsNew = parts.presented.whatsNew;
  out.tasks = parts.presented.tasksScreen;
  out.sidebar = parts.presented.sidebarSheet;
  out.pushPermission = parts.presented.pushPermission;
  out.imageGallery = parts.presented.imageGallery;
  out.imageTabIntroSheet = parts.presented.imageTabIntroSheet;
  return out;
}

}  // namespace

std::shared_ptr<ui::ViewController> makeChatScreenContent(ChatScreenParts parts) {
  if (!parts.loop || !parts.chat || !parts.composer || !parts.toolbar || !parts.session || !parts.main) {
    std::fprintf(stderr, "zorb: the chat screen was made without its loop, models or session\n");
    std::abort();
  }
  markdown::requireRenderServices(parts.markdown.get(), "the chat screen");
  const ChatContainerParts& container = parts.container;
  if (!parts.inputBars.voice || !parts.inputBars.modelSelection || !container.makeFeed || !container.makeCompanions ||
      !container.makeCameraPopover || !parts.inputBars.makeImageControls) {
    std::fprintf(stderr, "zorb: the chat screen was made without its voice session, model picker or pages\n");
    std::abort();
  }
  if (!parts.checkGate || !parts.parameterStore || !container.themeMode || !container.updateThemeMode) {
    std::fprintf(stderr, "zorb: the chat screen was made without its feature gates, parameter stores or theme\n");
    std::abort();
  }
  if (!parts.content.makePrivateChat || !parts.content.alerts || parts.content.webBase.empty()) {
    std::fprintf(stderr, "zorb: the chat screen was made without the shared conversation's chat view model, alerts "
                         "or web address\n");
    std::abort();
  }
  if (!parts.lightbox || !parts.makeEducationManager) {
    std::fprintf(stderr, "zorb: the chat screen was made without the lightbox's services or the education manager\n");
    std::abort();
  }
  if (parts.content.sharedFilesFolder.empty() || !parts.content.addAttachments) {
    std::fprintf(stderr, "zorb: the chat screen was made without the share hand-off's folder or attachment store\n");
    std::abort();
  }
  const ChatPresentedScreens& presented = parts.presented;
  if (!presented.customizeZorb || !presented.whatsNew || !presented.tasksScreen || !presented.sidebarSheet ||
      !presented.pushPermission || !presented.imageGallery || !presented.imageTabIntroSheet) {
    std::fprintf(stderr, "zorb: the chat screen was made without one of the screens it presents (Customize Zorb, "
                         "what's new, tasks, the sidebar, the push-permission prompt, the image gallery or the image "
                         "tab's intro)\n");
    std::abort();
  }
  if (!parts.sizes) parts.sizes = std::make_shared<conversation::ToolbarSizes>();
  // The education manager is made with the chat page (before its chat
  // view); the chat view keeps its tip and the toolbar's rows yield to it.
  auto education = std::make_shared<std::weak_ptr<shell::EducationManager>>();
  parts.inputBars.mainScreen.isEducationPending = [education] {
    auto manager = education->lock();
    return manager && manager->showEducation.value().has_value();
  };
  conversation::ContentViewController::Dependencies d{
      .loop = *parts.loop, .mainViewModel = parts.main, .makeChatViewModel = [chat = parts.chat] { return chat; }};
  d.makeEducationManager = [make = parts.makeEducationManager,
                            education](const std::shared_ptr<chat::ChatViewModel>& chat) -> std::shared_ptr<void> {
    auto manager = make(chat);
    *education = manager;
    return manager;
  };
  d.completeChatView = [education, active = parts.sceneDidBecomeActive](conversation::ChatViewParts& view) {
    if (auto manager = education->lock()) {
      view.showEducation = runtime::Publisher<std::optional<std::string>>(manager->showEducation);
    }
    view.sceneDidBecomeActive = active;
  };
  d.makeContentParts = [parts](conversation::ContentViewController&) {
    conversation::screen::ContentViewParts content{.loop = *parts.loop, .session = parts.session};
    content.checkGate = parts.checkGate;
    content.textSize = parts.textSize;
    content.presentations = presentations(parts);
    // The share extension's content: files only from the folder the app
    // keeps the hand-off's files in, attached through the attachment
    // store once the scene is active; refused files are told in an alert.
    content.shareTransferFolder = parts.content.sharedFilesFolder;
    content.addAttachments = parts.content.addAttachments;
    content.sceneIsActive = parts.content.sceneActive;
    content.alert = [alerts = parts.content.alerts](const std::string& title, const std::string& message) {
      alerts->presentAlert(title, message, {ui::AlertAction{.title = "Ok", .style = ui::AlertActionStyle::cancel}});
    };
    content.whatsNewDismissals = parts.content.whatsNewDismissals;
    content.settings = parts.settings;
    content.lumoraOpeningsParameter = parts.content.lumoraOpeningsParameter;
    content.isPushAlertPresented = parts.content.isPushAlertPresented;
    content.sharedConversation = [parts] { return sharedConversationDependencies(parts); };
    // The shared conversation's transcript, over its own chat view model;
    // the chat's scroll commands stay with the chat's.
    content.makeTranscript = [parts](const std::shared_ptr<chat::ChatViewModel>& chat) -> std::shared_ptr<ui::ViewController> {
      return makeTranscript(parts, chat, /*lendsScrollView=*/false, /*presentsSources=*/true);
    };
    // The header's older model picker (the control menu's gate off): the
    // toolbar's popover flag, and the popover over the picker's neighbours.
    content.completeHeader = [parts](conversation::screen::WordmarkModel& header) {
      // The composer's text as the person edits it: the logo shows only
      // while it is empty.
      header.currentText = runtime::Publisher<std::string>(parts.composer->resizableTextFieldModel().currentText);
      header.isModelSelectorPresented = runtime::Publisher<bool>(parts.toolbar->isModelSelectorPresented);
      std::weak_ptr<input::ToolbarViewModel> toolbar = parts.toolbar;
      header.setModelSelectorPresented = [toolbar](bool presented) {
        if (auto t = toolbar.lock()) t->isModelSelectorPresented.send(presented);
      };
      header.modelSelectorSourceFrame = [toolbar](const std::string& namespaceID) -> std::optional<ui::Rect> {
        auto t = toolbar.lock();
        return t ? t->modelSelectorSourceFrame(namespaceID) : std::nullopt;
      };
      header.modelSelectorPopover = [parts](const std::string&) {
        return input::LegacyModelSelectorPopover(modelSelectorEnvironment(parts));
      };
    };
    return content;
  };
  d.completeChatScreen = [parts](conversation::ChatViewController::Dependencies& screen) {
    completeChatScreen(parts, screen);
  };
  return std::make_shared<conversation::ContentViewController>(std::move(d));
}

}  // namespace zorb::root
