/*
 * Assembles the chat page of the main screen: chatContentMaker returns a function that fills one
 * ChatScreenParts from the app's parts, the chat's parts, the session and the main view model,
 * builds the content from it and wraps that in voice mode. The helpers above it translate between
 * modules: stored settings into picker and preset values, analytics into JSON, and the save, alert
 * and share services into what the lightbox calls. Many callbacks hold their owner weakly, look it
 * up when called and fall back to an empty or false answer. Order matters within the maker,
 * because some later parts copy values set earlier.
 */
#include "app/root/main_screen_parts.h"

#include "app/chat/assets_manager_attachment_store.h"
#include "app/chat/chat_view_model.h"
#include "app/conversation/conversation_view_controller.h"
#include "app/session/zorb_model.h"
#include "app/imagegen/feed/reply_picture_saver.h"
#include "app/imagegen/feed/save_buttons.h"
#include "app/shell/main/main_companions.h"
#include "app/shell/main/main_view_model.h"
#include "app/chat/user/appearance_settings.h"
#include "app/companions/screens/companion_grid_model.h"
#include "app/chat/user/companion_settings.h"
#include "app/chat/user/kids_mode_settings.h"
#include "app/chat/user/voice_settings.h"
#include "app/chat/user/chat_settings.h"
#include "app/shell/managers/education_manager.h"
#include "app/chat/user/privacy_settings.h"
#include "app/shell/managers/text_size_override.h"
#include "app/chat/user/user_settings.h"
#include "app/shell/settings/customize_zorb_view.h"
#include "app/shell/sidebar/sidebar_view.h"
#include "app/shell/tasks/tasks_screen.h"
#include "app/session/screens/app_shell_hooks.h"
#include "app/session/screens/push_notifications_permissions_view.h"
#include "app/imagegen/input/image_tab_intro_sheet_factory.h"
#include "app/imagegen/library/image_gallery_view.h"
#include "api/backend/zorb_backend.h"
#include "platform/foundation/uuid.h"
#include "app/shell/view_model.h"
#include "app/ui/alert_presenter.h"
#include "app/ui/authenticated_asset_requests.h"
#include "app/ui/image_lightbox_view.h"
#include "app/root/lightbox_save_buttons.h"
#include "platform/runtime/completion.h"
#include "platform/runtime/task_handle.h"
#include "app/ui/share_image_file.h"
#include "app/ui/ui_platform_image.h"
#include "app/voice/session/voice_manager.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_text.h"
#include "app/root/voice_mode.h"
#include "app/root/chat_screen.h"
#include "app/root/attachment_sources.h"
#include "app/root/companions_page.h"
#include "app/root/image_engine.h"
#include "app/root/whats_new_sheets.h"
#include "app/chat/model_selection.h"
#include "app/input/composition_manager.h"
#include "app/input/toolbar/toolbar_view_model.h"

namespace zorb::root {

namespace {

// The model picker's stored choice and config lists over the user's
// settings: a choice is stored as the user's "selectedModelID".
std::shared_ptr<chat::ModelSelection> modelSelection(const std::shared_ptr<chat::UserManager>& users) {
  auto selection = std::make_shared<chat::ModelSelection>();
  // Without users the selection is still returned, but empty and with no store function, so a
  // choice made on it is not written to the settings.
  if (!users) return selection;
  // The choice and both model lists are read once, here; this function sets up nothing that
  // follows later changes to them.
  selection->selectedModelID = users->get(chat::keys::selectedModelID);
  selection->authedZorbLanguageModels = users->authedZorbLanguageModels();
  selection->authlessZorbLanguageModels = users->authlessZorbLanguageModels();
  std::weak_ptr<chat::UserManager> weak = users;
  // Held weakly, so the selection does not keep the user's settings alive; a choice made after
  // they are gone is dropped.
  selection->storeSelectedModelID = [weak](const std::string& id) {
    if (auto u = weak.lock()) u->set(chat::keys::selectedModelID, std::optional<std::string>(id));
  };
  return selection;
}

// Typed analytics properties as the app's event hook takes them, an
// absent value as a null.
foundation::Json optionalEventProperties(const std::optional<telemetry::AnalyticsProperties>& properties) {
  // Starts as an object so that absent properties give {} and not null. Properties with "a" absent
  // and "b" equal to 3 give {"a": null, "b": 3}: the key is kept even where the value is missing.
  foundation::Json json = foundation::Json::object();
  if (!properties) return json;
  for (const auto& [key, value] : *properties) {
    if (!value) {
      json[key] = nullptr;
      continue;
    }
    std::visit(
        [&](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          // The variant has a null type of its own beside the absent optional; both end as a JSON
          // null. The other alternatives are assigned with their own type, so a number stays a
          // number and does not become text.
          if constexpr (std::is_same_v<V, telemetry::AnalyticsNull>) {
            json[key] = nullptr;
          } else {
            json[key] = v;
          }
        },
        *value);
  }
  return json;
}

// What a reply's picture lightbox reaches: Edit makes the picture the
// composer's image to edit, Share writes it into the temporary folder for
// the share sheet, and its events go to every destination.
std::shared_ptr<appui::LightboxServices> lightboxServices(const AppMainScreenParts& parts,
                                                          const std::shared_ptr<ChatParts>& chatParts,
                                                          std::shared_ptr<const appui::AlertPresenter> alerts) {
  auto services = std::make_shared<appui::LightboxServices>();
  std::weak_ptr<input::CompositionManager> composer = chatParts->composer;
  // The picture goes along with its id and url, wrapped in the type the composer takes. The
  // composer is held weakly, so an Edit after it has gone does nothing.
  services->addAttachment = [composer](const models::GeneratedImage& picture, const ui::Image& image) {
    if (auto c = composer.lock()) c->addAttachment(picture.id, picture.url, std::make_shared<const appui::UIPlatformImage>(image));
  };
  services->logEvent = [event = parts.event](const std::string& name,
                                             const std::optional<telemetry::AnalyticsProperties>& properties) {
    if (event) event(name, optionalEventProperties(properties));
  };
  // The folder is copied, while the loop is a pointer that must outlive the services; its clock
  // supplies the time, so the file is dated by the same clock as the rest of the app.
  services->writeImageToTemporaryFile = [folder = parts.temporaryFolder,
                                         loop = parts.loop](const ui::Image& image) -> std::optional<std::filesystem::path> {
    return appui::writeImageToTemporaryFile(image, folder, foundation::Date::now(loop->clock()));
  };
  // Shares ownership of the presenter and calls it without a test, so the caller has to pass one
  // that is set.
  services->presentShareSheet = [alerts](std::vector<std::string> items) { alerts->presentShareSheet(std::move(items)); };
  // Save and Download keep pictures in the photo library; a refused access
  // brings the "Save to Library" alert, whose Settings opens the app's page.
  imagegen::SaveButtonServices saving = parts.imageEngine->saveButtonServices();
  // Turns the saver's alert into the presenter's, button by button in the given order; only the
  // cancel button gets the cancel style, and each handler is the saver's own action.
  saving.presentAlert = [alerts](const imagegen::FeedPhotoSaving::Alert& alert) {
    std::vector<ui::AlertAction> actions;
    for (const auto& button : alert.buttons) {
      actions.push_back({.title = button.title,
                         .style = button.isCancel ? ui::AlertActionStyle::cancel : ui::AlertActionStyle::defaultStyle,
                         .handler = button.action});
    }
    alerts->presentAlert(alert.title, alert.message, std::move(actions));
  };
  // The capture lives in the function object and not in the coroutine's frame, so the services
  // that hold this function must outlive the task it returns. The url is taken by value and so
  // belongs to the frame.
  saving.loadImage = [load = parts.loadImage](std::string url) -> runtime::Task<Result<ui::Image>> {
    // Bridges the callback loader to a coroutine: the task sleeps until the loader calls `done`.
    auto picture = co_await runtime::awaitCompletion<std::optional<ui::Image>>(
        [&](runtime::Completion<std::optional<ui::Image>> done) {
          load(url, [done](std::optional<ui::Image> image) { done(std::move(image)); });
        });
    // Two layers are tested: whether the wait gave a result at all, and whether that result holds
    // a picture. Either one missing becomes the same error, and only then is the double
    // dereference below valid.
    if (!picture || !*picture) co_return Error("image", "the picture could not be loaded");
    co_return std::move(**picture);
  };
  runtime::MainLoop* loop = parts.loop;
  // `saving` is captured by value, so the function still works after this setup returns; the loop
  // is only pointed at and has to outlive the buttons.
  services->saveImageButton = [loop, saving](const ui::Image& image, double size, appui::LightboxServices::Label label) {
    return SaveImageView(*loop, saving, image, size, std::move(label));
  };
  services->downloadImageButton = [loop, saving, event = parts.event](
                                      std::vector<models::GeneratedImage> images,
                                      std::optional<telemetry::AnalyticsProperties> properties, double size,
                                      appui::LightboxServices::Label label) {
    // A copy for each button, because recordDownload below is bound to the properties of this one
    // set of pictures; writing it into the shared `saving` would mix the buttons up.
    imagegen::SaveButtonServices download = saving;
    // Ignores the argument and logs the captured analytics properties, which can hold numbers and
    // other types that the button's text-only map cannot.
    download.recordDownload = [event, properties](const DownloadProperties&) {
      if (event) event("chat_download_images", optionalEventProperties(properties));
    };
    // Passes on only whether there were properties: with some the button gets an empty map, with
    // none an absent one. The values themselves travel in recordDownload above.
    DownloadProperties shown;
    if (properties) shown.emplace();
    return DownloadImageView(*loop, std::move(download), std::move(images), std::move(shown), size, std::move(label));
  };
  return services;
}

// The education manager over the chat view model: the selected
// conversation, the pager's page, the composer's editing and focus, voice
// mode and the user's stored settings.
std::function<std::shared_ptr<shell::EducationManager>(const std::shared_ptr<chat::ChatViewModel>&)> educationMaker(
    const AppMainScreenParts& parts, const std::shared_ptr<shell::MainViewModel>& main) {
  // The maker and the callbacks it creates hold the main view model weakly, so the education
  // manager does not keep the main screen alive.
  std::weak_ptr<shell::MainViewModel> weakMain = main;
  return [parts, weakMain](const std::shared_ptr<chat::ChatViewModel>& chat) {
    auto m = weakMain.lock();
    shell::EducationManagerDependencies d;
    d.loop = parts.loop;
    // With the main view model gone the manager is still made, but without users and without the
    // sidebar's publisher.
    d.users = m ? m->userManager() : nullptr;
    d.selectedConversationChanged = chat->conversationsManager()->list().selectedConversationChanged();
    if (m) d.sidebarLayout = runtime::Publisher<appui::SidebarLayout>(m->sidebarsManager()->isSidebarShown);
    // The chat hands out its composer under a more general type. If it is not a CompositionManager
    // the pointer is empty: the editing publisher stays unset and the focus question answers
    // false.
    std::weak_ptr<input::CompositionManager> composer =
        std::dynamic_pointer_cast<input::CompositionManager>(chat->compositionManager());
    if (auto c = composer.lock()) {
      d.composerDidBeginEditing = runtime::Publisher<std::string>(c->resizableTextFieldModel().didBeginEditing);
    }
    // Asked at the moment of use, unlike the publisher above, which reports each start of editing.
    d.composerFocused = [composer] {
      auto c = composer.lock();
      return c && c->isFocused();
    };
    d.isVoicePresented = [weakMain] {
      auto mm = weakMain.lock();
      return mm && mm->presentation().isVoicePresented().value();
    };
    d.voiceSessionActive = [weakMain] {
      // Three things can be missing here: the main view model, its voice manager and an active
      // session. Each of them gives false.
      auto mm = weakMain.lock();
      voice::VoiceManager* voice = mm ? mm->voiceMode().voiceManager() : nullptr;
      return voice && voice->isActiveSession();
    };
    d.gate = parts.checkGate;
    d.event = [event = parts.event](const std::string& name) {
      if (event) event(name, foundation::Json::object());
    };
    auto education = shell::EducationManager::create(std::move(d));
    // Linked once the manager exists, so the image engine can work with the same one the chat
    // uses; without an engine the step is skipped.
    if (parts.imageEngine) parts.imageEngine->linkEducation(education);
    return education;
  };
}

// The gallery of the images generated in chat, as the main screen holds
// them: a tile shows its picture once the lightbox has it; a tap opens the
// chat's lightbox on it.
ui::Node chatImageGallery(const std::shared_ptr<shell::MainViewModel>& main,
                          const std::shared_ptr<chat::ChatViewModel>& chat) {
  // A copy of the list as it is now; the gallery built from it shows these pictures until it is
  // built again.
  std::vector<models::GeneratedImage> generated = main->generatedContentManager()->imageGenerations.value();
  std::vector<models::ImageGeneration> images;
  std::vector<models::GeneratedImage> shown;
  for (const auto& image : generated) {
    // Pictures without an address are left out of both lists, which keeps them parallel. With A, B
    // and C where B has none, the tiles are A and C, and tile 1 opens shown[1], which is C; an
    // index into `generated` would give B.
    if (!image.url) continue;
    images.push_back({.imageURL = *image.url});
    shown.push_back(image);
  }
  auto tile = [](const models::ImageGeneration& g) {
    // A tile without a cached picture, or with one of another kind, gets the default GalleryTile.
    auto picture = std::dynamic_pointer_cast<const appui::UIPlatformImage>(g.cachedImage);
    if (!picture) return imagegen::GalleryTile{};
    return imagegen::GalleryTile{imagegen::GalleryTile::State::loaded, picture->image()};
  };
  std::weak_ptr<chat::ChatViewModel> weak = chat;
  return imagegen::ImageGalleryView(std::move(images), tile, [weak, shown](std::size_t index) {
    // The tap handler carries its own copy of `shown`, so the index fits the tiles drawn even if
    // the generated list has grown since.
    auto c = weak.lock();
    if (!c) return;
    // A new random id for each tap makes opening the same picture twice two separate requests.
    c->conversationsManager()->channels().askToOpenImageLightbox(
        {.id = foundation::Uuid::random().uuidString(), .selectedIndex = static_cast<std::int64_t>(index), .images = shown});
  });
}

// The settings the presets row's companion tile follows; the last companion
// is the record the app keeps of the companion last talked to.
input::PresetCompanionSettings presetCompanionSettings(const std::shared_ptr<chat::UserManager>& users) {
  input::PresetCompanionSettings s;
  // No users: the row gets the settings' default values and no age check.
  if (!users) return s;
  s.enableCharacters = users->get(chat::keys::enableCharacters);
  s.enableKidsMode = users->get(chat::keys::enableKidsMode);
  s.enableNSFWVoice = users->get(chat::keys::enableNSFWVoice);
  // Set only when the year is known, so an unknown year stays apart from a real one.
  if (const auto year = users->knownBirthYear()) s.birthYear = *year;
  std::weak_ptr<chat::UserManager> weak = users;
  // A live question, while the values around it are copied once: the age is worked out by the user
  // manager when asked, and counts as not met once that manager is gone.
  s.birthYearMeetsMinimumAge = [weak](std::int64_t minimumAge, std::int64_t birthYear) {
    auto u = weak.lock();
    return u && u->birthYearMeetsMinimumAge(minimumAge, birthYear);
  };
  const auto last = users->get(chat::keys::lastConversationAvatar);
  // The record is free-form JSON, so its shape is tested before any field is read; without an
  // object the other settings still go back.
  if (!last || !last->is_object()) return s;
  const foundation::Json& record = *last;
  // A missing field and a field of the wrong type both read as an empty string, so an odd record
  // cannot throw here.
  auto text = [&record](const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  input::PresetCompanion companion{.id = text("id"), .name = text("name"), .imageName = text("imageName")};
  // Taken only from a real boolean; text such as "true" is ignored and the companion's default
  // stays.
  if (const auto nsfw = record.find("nsfw"); nsfw != record.end() && nsfw->is_boolean()) companion.nsfw = nsfw->get<bool>();
  // The id is what makes the record usable: {"name": "A"} alone reads as a companion with an empty
  // id and is dropped.
  if (!companion.id.empty()) s.lastConversationAvatar = std::move(companion);
  return s;
}

}  // namespace

// The returned function keeps parts, chatParts, session and main alive and ignores its own
// argument in favour of the captured main. It dereferences the image engine, the main view model
// and the chat's parts directly, so these must be set before it is called.
std::function<std::shared_ptr<ui::ViewController>(const std::shared_ptr<shell::MainViewModel>&)> chatContentMaker(
    const AppMainScreenParts& parts, const std::shared_ptr<ChatParts>& chatParts,
    const std::shared_ptr<session::ZorbModel>& session, const std::shared_ptr<shell::MainViewModel>& main) {
  return [parts, chatParts, session, main](const std::shared_ptr<shell::MainViewModel>&) {
    ChatScreenParts p;
    p.loop = parts.loop;
    p.chat = chatParts->chat;
    p.transcripts.assets = chatParts->assets;
    p.composer = chatParts->composer;
    p.toolbar = chatParts->toolbarModel;
    p.users = chatParts->users;
    // The settings callbacks below share this weak pointer, so the screen's parts do not prolong
    // the life of the user's settings.
    std::weak_ptr<chat::UserManager> settingsOwner = main->userManager();
    // Passes on a change to any key without saying which, so the receiver has to read again what
    // it needs. The returned Cancellable is the subscription; without users it is an empty one.
    p.transcripts.observeSettings = [settingsOwner](std::function<void()> changed) {
      auto users = settingsOwner.lock();
      if (!users) return runtime::Cancellable();
      return users->settings().store().observeAnyKey([changed = std::move(changed)](std::string_view) { changed(); });
    };
    p.session = session;
    p.main = chatParts->conversationMain;
    p.sizes = chatParts->toolbar;
    p.checkGate = parts.checkGate;
    // The app's time-to-first-token store lives as long as the app's view
    // model, which outlives every screen.
    if (parts.viewModel) p.transcripts.ttft = std::shared_ptr<conversation::TTFTTable>(std::shared_ptr<void>(), &parts.viewModel->ttftStore);
    // An aliasing pointer: it points at the library but counts as an owner of the image engine, so
    // the library cannot vanish while the screen holds it.
    p.photoLibrary = std::shared_ptr<photos::PhotoLibrary>(parts.imageEngine, &parts.imageEngine->photoLibrary());
    {
      // The image engine owns the library and the saving thread: the saver
      // keeps it alive.
      imagegen::SaveButtonServices saving = parts.imageEngine->saveButtonServices();
      // The deleter carries the engine. The saver is deleted inside the call and the capture is
      // released only afterwards, so the pool and library the saver refers to are still there
      // during its destructor.
      p.transcripts.pictureSaver = std::shared_ptr<conversation::PictureSaver>(
          new imagegen::ReplyPictureSaver(*parts.loop, *saving.pool, *saving.library, saving.logError),
          [engine = parts.imageEngine](conversation::PictureSaver* saver) { delete saver; });
    }
    p.transcripts.images = parts.images;
    p.transcripts.faviconOrigin = parts.faviconOrigin;
    p.transcripts.keyboard = parts.keyboard;
    // Asks for the credentials' owner anew for every address, so a change of that owner takes
    // effect with the next request. No function, no owner or an address it does not sign gives no
    // request.
    p.transcripts.imageRequest = [assets = parts.assetRequests](const std::string& url) -> std::optional<image::ImageRequest> {
      const appui::AuthenticatedAssetRequests* requests = assets ? assets() : nullptr;
      std::optional<appui::AuthenticatedRequest> authenticated =
          requests ? requests->makeAuthenticatedImageRequest(url) : std::nullopt;
      if (!authenticated) return std::nullopt;
      // The timeout comes as fractional seconds and is cut to whole milliseconds: 2.5 becomes
      // 2500.
      image::ImageRequest request{
          .url = authenticated->url.absoluteString(),
          .timeout = std::chrono::milliseconds(static_cast<std::int64_t>(authenticated->timeoutSeconds * 1000))};
      request.headers.assign(authenticated->headers.begin(), authenticated->headers.end());
      return request;
    };
    p.markdown = parts.markdown;
    // The same object makes the sheets and, just below, receives their dismissals, so both sides
    // work on one state.
    p.presented.whatsNew = [sheets = chatParts->whatsNew](const conversation::WhatsNewPresentation& sheet) {
      return sheets->sheet(sheet);
    };
    p.content.whatsNewDismissals = chatParts->whatsNew;
    p.presented.tasksScreen = [tasks = chatParts->tasks] {
      return shell::tasks::TasksContainerView(tasks, {.showNotificationsRequest = false});
    };
    // Without flags the config is an empty object and the store below an empty one under the
    // requested name, so readers need no test of their own and end up with their defaults.
    p.dynamicConfig = [flags = parts.flags](const std::string& name) {
      return flags ? foundation::orderedJson(flags->getDynamicConfig(name).value) : foundation::Json::object();
    };
    p.parameterStore = [flags = parts.flags](const std::string& name) {
      return flags ? flags->getParameterStore(name) : featureflags::ParameterStore(name);
    };
    std::weak_ptr<shell::MainViewModel> weakMain = main;
    // The toolbar's companion bar follows the page, the grid, the call and
    // a loading character.
    p.inputBars.mainScreen.isSidebarShown = main->sidebarsManager()->isSidebarShown;
    p.inputBars.mainScreen.isCharactersGridPresented = main->presentation().isCharactersGridPresented();
    p.inputBars.mainScreen.isCharacterPresented = main->presentation().isCharacterPresented();
    p.inputBars.mainScreen.isFullscreenModeEnabled = main->presentation().isFullscreenModeEnabled();
    // A question and not a publisher like the ones above: the loading state is read each time the
    // bar asks.
    p.inputBars.mainScreen.isLoadingAvatar = [weakMain] {
      auto m = weakMain.lock();
      return m && m->companionSessions().isLoadingAvatar().value();
    };
    // Searches only the visible companions, so a hidden or unknown id gives no name.
    p.inputBars.companionName = [weakMain](const std::string& id) -> std::optional<std::string> {
      auto m = weakMain.lock();
      shell::MainCompanions* companions = m ? m->context().companions() : nullptr;
      if (!companions) return std::nullopt;
      for (const auto& c : companions->visibleCharacters()) {
        if (c.id == id) return c.name;
      }
      return std::nullopt;
    };
    p.inputBars.sidebarLayout = [weakMain] {
      // With the main view model gone, the bar sees the layout that shows no sidebar.
      auto m = weakMain.lock();
      return m ? m->sidebarsManager()->isSidebarShown.value() : appui::SidebarLayout::none;
    };
    // The presets row: "Create Images" shows the image page as the top
    // bar's segment does, the companion tile calls its companion as the
    // companions page's tiles do, and that tile follows the user's settings.
    p.inputBars.showImagePage = [weakMain] {
      // Goes through the sidebar manager's trigger, so the pager itself moves and its published
      // layout stays in step with the page.
      if (auto m = weakMain.lock()) m->sidebarsManager()->triggerDetentShown.send(appui::SidebarLayout::lumora);
    };
    p.inputBars.startCompanionCall = [weakMain, loop = parts.loop](const std::string& companionID) {
      auto m = weakMain.lock();
      shell::MainCompanions* companions = m ? m->context().companions() : nullptr;
      if (!companions) return;
      for (const auto& c : companions->visibleCharacters()) {
        if (c.id != companionID) continue;
        // A stand-by character from the list's own fields, with the id doubling as the image name.
        // It is replaced whole when the stored record decodes, so a damaged record still allows a
        // call.
        companions::AvatarCharacter character{.id = c.id, .name = c.name, .imageName = c.id};
        if (auto decoded = foundation::JsonDecoder().decode<companions::AvatarCharacter>(c.recordJSON)) character = *decoded;
        // The grid's call: the session started, then the pager on the
        // companions page where the call shows. The start keeps its own
        // copy of the grid's services, so it outlives this grid.
        companions::CompanionsGridModel grid(companions::mainGridServices(m));
        // Detached because nobody here waits for the call to start; the loop runs it on after this
        // function has returned.
        runtime::spawnDetached(*loop, grid.startCall(std::move(character)));
        // Stops at the first match, so an id listed twice cannot start two calls.
        return;
      }
    };
    p.inputBars.presetCompanionSettings = [settingsOwner] { return presetCompanionSettings(settingsOwner.lock()); };
    // Voice mode's session, whose bars the toolbar draws, and the model
    // picker over the user's settings.
    p.inputBars.voice = chatParts->voice;
    // Made with the first screen and kept in chatParts, so a screen made later gets the same
    // selection, along with any choice held in it.
    if (!chatParts->modelSelection) chatParts->modelSelection = modelSelection(main->userManager());
    p.inputBars.modelSelection = chatParts->modelSelection;
    p.inputBars.closeAudioMode = [weakMain](bool companion) {
      if (auto m = weakMain.lock()) m->voiceMode().closeAudioMode(companion);
    };
    // The pages beside the chat: the image feed with its camera popover and
    // the toolbar's image controls over the app's engine, and the
    // companions page over the main view model and the companion calls.
    auto engine = parts.imageEngine;
    // The container's functions share ownership of the engine, so the pages can be made for as
    // long as the container may ask.
    p.container.makeFeed = [engine] { return engine->makeFeedPage(); };
    auto conversationMain = chatParts->conversationMain;
    p.container.makeCameraPopover = [engine, conversationMain] {
      return engine->makeCameraPopover(conversationMain->isPresentingCameraPopover);
    };
    // The sidebars and users are looked up when the controls are made; with the main view model
    // gone the engine gets null for both.
    p.inputBars.makeImageControls = [engine, weakMain](const std::shared_ptr<input::ToolbarViewModel>& toolbar) {
      auto m = weakMain.lock();
      return engine->makeImageControls({.toolbar = toolbar,
                                        .sidebars = m ? m->sidebarsManager() : nullptr,
                                        .users = m ? m->userManager() : nullptr});
    };
    auto calls = chatParts->companionCalls;
    // The call's Settings control: the voice settings over the app's voice
    // session, in the companion's mode while a character is presented. Their
    // environment points into a layer of the session's, made once and kept
    // as long as the page can present them.
    std::weak_ptr<AppVoiceMode> voiceMode = chatParts->voice;
    // A shared slot around the unique layer: the function below gets copied, which a unique
    // pointer alone would forbid, and all its copies have to fill and use the same layer.
    auto settingsLayer = std::make_shared<std::unique_ptr<AppVoiceMode::Layer>>();
    auto voiceSettings = [voiceMode, settingsLayer]() -> ui::Node {
      auto voice = voiceMode.lock();
      if (!voice) return ui::nodes::EmptyNode();
      // Made at the first request, not with the screen, so a page whose settings are never opened
      // makes no layer.
      if (!*settingsLayer) *settingsLayer = voice->makeLayer();
      return voice->settingsSheet(**settingsLayer);
    };
    // Holds the main view model strongly, unlike most callbacks here, since the companions page is
    // built over it. The conversation's maker comes from the container and is moved on.
    p.container.makeCompanions = [main, calls, log = parts.log, voiceSettings](std::function<std::shared_ptr<ui::ViewController>()> makeConversation) {
      return makeCompanionsPage({.main = main, .calls = calls, .makeConversation = std::move(makeConversation), .log = log,
                                 .voiceSettings = voiceSettings});
    };
    // The top bar's height reaches each transcript made.
    p.transcripts.transcriptMade = [chatParts](const std::shared_ptr<conversation::ConversationViewController>& transcript) {
      // Weak, because the subscription is kept in chatParts and would otherwise hold the
      // transcript there.
      std::weak_ptr<conversation::ConversationViewController> weak = transcript;
      // There is one slot for the subscription, so that of a newly made transcript takes the place
      // of the one before.
      chatParts->barHeight = chatParts->chat->navigationBarViewModel().navigationBarTotalContentWithSafeAreaSize.sink(
          [weak](const std::optional<ui::Size>& size) {
            // No size means the bar has not been measured; the transcript then keeps the height it
            // has.
            if (auto t = weak.lock(); t && size) t->setNavigationBarHeight(size->height);
          });
    };
    p.container.addWindow = parts.addWindow;
    // Set before the sidebar's sheet below, which copies the value when its function is made.
    p.textSize = shell::textSizeOverride(main->userManager());
    p.container.themeMode = [settingsOwner] {
      auto users = settingsOwner.lock();
      return users ? users->get(chat::keys::themeMode) : models::ThemeMode::normal;
    };
    // The publisher has to be taken from the users now, so it stays unset without them, while the
    // themeMode question above has a default.
    if (auto users = main->userManager()) {
      p.container.updateThemeMode = runtime::Publisher<models::ThemeMode>(users->updateThemeMode);
    }
    p.inputBars.enableImproveModel = [settingsOwner] {
      auto users = settingsOwner.lock();
      return users && users->get(chat::keys::enableImproveModel);
    };
    // These parts exist only with the app's view model. The check covers the sceneIsActive
    // callback too, which uses its captured view model without testing it again.
    if (parts.viewModel) {
      p.inputBars.featureFlagsUpdated = runtime::Publisher<std::monostate>(parts.viewModel->featureFlagsUpdated);
      p.sceneDidBecomeActive = runtime::Publisher<std::monostate>(parts.viewModel->sceneDidBecomeActive);
      p.container.sceneWillResignActive = runtime::Publisher<std::monostate>(parts.viewModel->sceneWillResignActive);
      p.container.sceneIsActive = [vm = parts.viewModel] { return vm->sceneIsActive.value(); };
      p.content.sceneActive = runtime::Publisher<bool>(parts.viewModel->sceneIsActive);
    }
    p.log = parts.log;
    p.event = [event = parts.event](const std::string& name) {
      if (event) event(name, foundation::Json::object());
    };
    p.inputBars.mic = chatParts->dictation.button;
    p.content.makePrivateChat = chatParts->makePrivateChat;
    p.content.webBase = "https://" + parts.webHost;
    // The window is looked up for each alert, since it can come later than this presenter or be
    // replaced; without one, or with a window of another type, the presenter gets null.
    p.content.alerts = std::make_shared<appui::AlertPresenter>(*parts.loop, [vm = parts.viewModel]() -> std::shared_ptr<ui::Window> {
      return vm ? std::dynamic_pointer_cast<ui::Window>(vm->window.lock()) : nullptr;
    });
    // Must follow the presenter's creation: the lightbox copies the pointer now, and would
    // otherwise hold an empty one and fail at the first alert.
    p.lightbox = lightboxServices(parts, chatParts, p.content.alerts);
    p.makeEducationManager = educationMaker(parts, main);
    // The share hand-off's files and pictures: the composer's attachments,
    // loaded and uploaded by the app's attachment store.
    p.content.sharedFilesFolder = parts.sharedFilesFolder;
    // The attachment store is a short-lived wrapper made for each call; what must last is the
    // assets manager behind it, held weakly here.
    p.content.addAttachments = [assets = std::weak_ptr<chat::AssetsManager>(chatParts->assets)](
                           const std::vector<models::MessageAttachment>& attachments) {
      if (auto store = assets.lock()) chat::AssetsManagerAttachmentStore(store).addAttachments(attachments);
    };
    // What the page presents when asked: Customize Zorb over the services
    // the settings' page has, the main screen's sidebar in a sheet, the
    // push-permission prompt, the chat's image gallery and the image tab's
    // intro.
    auto customize = std::make_shared<shell::settings::CustomizeZorbServices>();
    customize->loop = parts.loop;
    customize->userManager = main->userManager();
    customize->flags = parts.flags;
    // Asked for when needed, so the page follows the session's current backend and gets null once
    // the session is gone.
    customize->backend = [weakSession = std::weak_ptr<session::ZorbModel>(session)]()
        -> std::shared_ptr<backend::ZorbBackendProtocol> {
      auto s = weakSession.lock();
      return s ? s->backend() : nullptr;
    };
    p.presented.customizeZorb = customize;
    // The sidebar's controller is looked up when the sheet is built; if it is gone, the sheet is
    // empty.
    p.presented.sidebarSheet = [chatParts, loop = parts.loop, textSize = p.textSize]() -> ui::Node {
      auto controller = chatParts->sidebar.lock();
      if (!controller) return ui::nodes::EmptyNode();
      return appui::ZorbDynamicTypeSizeModifier(
          sidebar::SidebarRoot(controller, [loop] { return models::Date::now(loop->clock()); }, 0, false), textSize);
    };
    // `onboarding` is called without a test, here and in isPushAlertPresented, so the app must
    // supply the function; the context it returns may be null and gives an empty page.
    p.presented.pushPermission = [onboarding = parts.onboarding]() -> ui::Node {
      auto context = onboarding();
      if (!context) return ui::nodes::EmptyNode();
      return session::screens::PushNotificationsPermissionsView(std::move(context));
    };
    // Both owners are locked for the length of the build, because chatImageGallery dereferences
    // them; afterwards the gallery's tap handler keeps only a weak pointer to the chat.
    p.presented.imageGallery = [weakMain, weakChat = std::weak_ptr<chat::ChatViewModel>(chatParts->chat)]() -> ui::Node {
      auto m = weakMain.lock();
      auto c = weakChat.lock();
      if (!m || !c) return ui::nodes::EmptyNode();
      return chatImageGallery(m, c);
    };
    p.presented.imageTabIntroSheet = imagegen::imageTabIntroSheetFactory();
    // The intro is offered once the app has been opened often enough, as
    // the "lumora" parameters say, and never under the push prompt's alert.
    if (auto users = main->userManager()) {
      // Points at the settings' store while sharing ownership of the user manager that holds it,
      // so the store stays valid as long as the screen uses it.
      p.settings = std::shared_ptr<foundation::UserDefaults>(users, &users->settings().store());
    }
    // No flags or no such key gives no answer at all, which the caller can tell from a number. The
    // default openings are used only when the key exists but yields no integer.
    p.content.lumoraOpeningsParameter = [flags = parts.flags]() -> std::optional<int> {
      if (!flags) return std::nullopt;
      const featureflags::ParameterStore store = flags->getParameterStore("lumora");
      const char* key = "ios_lumora_bottom_sheet_after_app_opened_n_times";
      if (!store.has(key)) return std::nullopt;
      return static_cast<int>(store.getInt(key, conversation::screen::kLumoraIntroDefaultOpenings));
    };
    // False as long as the onboarding context or its notifications are missing, so their absence
    // does not hold back the intro.
    p.content.isPushAlertPresented = [onboarding = parts.onboarding] {
      auto context = onboarding();
      return context && context->notifications && context->notifications->isAlertPresented;
    };
    // `p` is moved away here, so everything the screen needs must have been set above.
    auto content = makeChatScreenContent(std::move(p));
    // Voice mode puts its own controller around the content. It receives the address of the
    // toolbar's size field, so the toolbar model, which chatParts owns, has to outlive the wrapped
    // screen.
    auto screen = chatParts->voice->wrap(content, &chatParts->toolbarModel->toolbarVoiceChatInputSize);
    // The add menu's pickers open over the chat screen.
    if (chatParts->attachmentSources) chatParts->attachmentSources->presentOver(screen);
    // The wrapped controller is returned, the same one the pickers were given, so what they
    // present also lies above voice mode.
    return screen;
  };
}

}  // namespace zorb::root
