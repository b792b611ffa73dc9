#include "tools/zorb/gallery.h"

#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "app/conversation/artifacts/artifact_gallery.h"
#include "app/companions/screens/caption_gallery.h"
#include "app/imagegen/feed/feed_screens.h"
#include "app/cards/sports/views/sports_screens.h"
#include "app/cards/weather/weather_screens.h"
#include "app/conversation/cells/reply_cells_screen.h"
#include "app/conversation/reasoning/reasoning_screens.h"
#include "app/conversation/response/reply_gallery.h"
#include "app/conversation/message/message_gallery.h"
#include "app/imagegen/input/image_input_gallery.h"
#include "app/shell/sidebar/sidebar_screens.h"
#include "app/shell/tasks/tasks_screen_gallery.h"
#include "app/shell/settings/settings_gallery.h"
#include "app/ui/ui_gallery_screens.h"
#include "platform/runtime/clock.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/layout_audit.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "app/cards/card_gallery_screens.h"
#include "tools/zorb/companion_screens.h"
#include "app/root/driver.h"
#include "app/companions/custom/custom_companion_gallery.h"
#include "app/companions/screens/companion_container_gallery.h"
#include "app/voice/screen/voice_gallery_screens.h"
#include "app/imagegen/library/library_gallery_screens.h"
#include "platform/ui/core/image_codec.h"
#include "tools/devbackend/scene_picture.h"
#include "app/imagegen/viewer/viewer_gallery_screens.h"
#include "app/voice/screen/voice_mode_gallery_screens.h"
#include "app/voice/screen/voice_bar_gallery_screens.h"

namespace zorb::tools {

namespace {

// The gallery's sample pictures: the development backend's scenes of their
// prompts, decoded once each.
imagegen::SamplePictures scenePictures() {
  return [](const std::string& prompt, int index, int width, int height) -> std::optional<ui::Image> {
    static std::mutex mutex;
    static std::map<std::string, std::optional<ui::Image>> drawn;
    const std::string key = prompt + "#" + std::to_string(index) + "@" + std::to_string(width) + "x" + std::to_string(height);
    std::lock_guard lock(mutex);
    if (auto it = drawn.find(key); it != drawn.end()) return it->second;
    const std::string png = devbackend::drawScenePng(prompt, index, width, height);
    auto image = ui::decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
    return drawn[key] = image ? std::optional(*image) : std::nullopt;
  };
}

}  // namespace

namespace {

using namespace ui::nodes;
namespace fs = std::filesystem;

ui::Node startScreen() {
  return Text("Zorb").font(ui::Font::preferred(ui::TextStyle::largeTitle));
}

}  // namespace

ui::TestAppOptions testAppOptions(const ScreenLook& look, const ui::FreeTypeTextMeasurer& fonts) {
  ui::TestAppOptions o;
  o.screen = look.size;
  const bool tablet = look.size.width >= 600;
  o.traits = tablet ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
  o.safeArea = tablet ? ui::EdgeInsets{24, 0, 20, 0} : ui::EdgeInsets{47, 0, 34, 0};
  o.traits.userInterfaceStyle = look.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
  o.measurer = &fonts;
  return o;
}

namespace {

// Draws `screen` to `file`; with `findings`, also audits the window drawn
// (in look `suffix`) into them.
Result<void> render(const GalleryScreen& screen, const ScreenLook& look, const ui::FreeTypeTextMeasurer& fonts,
                    const fs::path& file, std::vector<GalleryFinding>* findings = nullptr, const char* suffix = "") {
  root::useBundledCompanionPictures();
  ui::TestApp app(testAppOptions(look, fonts));
  app.setRoot(screen.content());
  app.advance(1);
  if (findings) replaceFindings(*findings, suffix, auditScreen({&app.window()}, suffix));
  return ui::ViewRenderer::writePng(app.window(), file, {.fonts = &fonts});
}

// Text for an HTML page: the markup characters escaped.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string withoutTabs(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

std::string figure(const std::string& file) {
  return "<figure><a href=\"" + file + "\"><img src=\"" + file + "\" alt=\"" + file + "\"></a><figcaption>" + file +
         "</figcaption></figure>\n";
}

}  // namespace

// The samples: screens the app's own views draw in fixed states, not from
// the assembled app; each says why the app cannot reach that state against
// the development backend. Every other screen is drawn from the app, by a
// scene (scenes.h).
const std::vector<GalleryScreen>& galleryScreens() {
  static const std::vector<GalleryScreen> kScreens = {
      {"start", startScreen,
       "the program's own title card, drawn before any app runs; no screen of the app"},
      {"controls", appui::controlsScreen,
       "every shared control in each of its variants on one page; the app shows each where it uses it"},
      {"control-menu", appui::menuScreen,
       "every kind of menu row at once; the app's menus each show a few"},
      {"attachments", appui::attachmentsScreen,
       "every attachment tile kind and state at once (loading, failed, each file type)"},
      {"background", appui::backgroundScreen,
       "the animated background at fixed moments of its animation"},
      {"banners", appui::bannersScreen,
       "every banner at once; the app shows one at a time, on conditions of the network and the store"},
      {"symbols", appui::symbolsScreen,
       "every symbol the app draws, as a catalogue"},
      {"assets", appui::assetsScreen,
       "every named-asset placeholder, as a catalogue"},
      {"text", appui::textScreen,
       "text in several scripts, directions and alignments side by side"},
      {"cards-chrome", cards::cardChromeScreen,
       "the answer cards' chrome in each variant at once"},
      {"cards-controls", cards::cardControlsScreen,
       "the cards' controls in each state at once"},
      {"cards-table", cards::cardTableScreen,
       "the table card in each layout at once"},
      {"sports-boxscores", cards::sportsBoxscoresScreen,
       "the box scores of several sports side by side; `zorb cards DIR` draws a reply's cards (\"sportscards\") from the app one by one"},
      {"sports-player", cards::sportsPlayerScreen,
       "each tab of the player card at once"},
      {"sports-team", cards::sportsTeamScreen,
       "each tab of the team card at once"},
      {"sports-lists", cards::sportsListsScreen,
       "the schedule collapsed and expanded at once"},
      {"weather-cards", weather::weatherCardsScreen,
       "cards in several conditions and times of day, collapsed and expanded, at once; `zorb cards DIR` draws a \"weathercard\" reply's from the app"},
      {"cards-stock-headers", cards::stockHeaderScreen,
       "every stock header variant at once"},
      {"map", cards::mapScreen,
       "the map card over fixed tiles, the same every run; `zorb cards DIR` draws a reply's place cards from the app"},
      {"weather-cards-celsius", weather::weatherCardsCelsiusScreen,
       "the same cards in Celsius at once; `zorb cards DIR` draws them from the app with its unit switched"},
      {"weather-scenes", weather::weatherScenesScreen,
       "frames of the weather animations on a stepped scene clock"},
      {"reply-cells", conversation::replyCellsScreen,
       "every reply cell kind in one list"},
      {"companion-puppet", companionPuppetScreen,
       "the companion puppet's poses side by side"},
      {"companion-clip-captions", companions::clipCaptionsGalleryScreen,
       "drawn from a real call by `zorb companion-screens`; the gallery holds no call with a recorded clip"},
      {"companion-clip-share-review", companions::clipShareReviewGalleryScreen,
       "the clip share sheet after a recorded call: `zorb companion-screens` draws it from the app"},
      {"companion-clip-share-exporting", companions::clipShareExportingGalleryScreen,
       "a moment of the clip's export, which passes as it shows"},
      {"companion-clip-export-saving", companions::clipExportSavingGalleryScreen,
       "a moment of the saving, which passes as it shows"},
      {"companion-clip-export-saved", companions::clipExportSavedGalleryScreen,
       "the export sheet of a saved clip, after a recorded call (`zorb companion-screens`)"},
      {"companion-clip-export-denied", companions::clipExportDeniedGalleryScreen,
       "the photo library refused, which the device here never does"},
      {"companion-clip-export-paused", companions::clipExportPausedGalleryScreen,
       "the export sheet's clip paused, after a recorded call (`zorb companion-screens`)"},
      {"companion-editor-outfit", companions::appearanceEditorOutfitGalleryScreen,
       "the appearance editor over a companion call; `zorb companion-screens` draws it from the app's call"},
      {"companion-editor-hair", companions::appearanceEditorHairGalleryScreen,
       "the editor's Hair tab over a companion call (`zorb companion-screens` draws it from the app)"},
      {"companion-editor-stage", companions::appearanceEditorStageGalleryScreen,
       "the editor's Stage tab over a companion call (`zorb companion-screens` draws it from the app)"},
      {"companion-grid", companions::companionGridGalleryScreen,
       "the grid over a fixed catalogue with sample pictures, the same every run"},
      {"companion-tile-downloading", companions::companionTileDownloadingGalleryScreen,
       "a tile part-way through its download, which passes on loopback"},
      {"companion-custom-row-empty", companions::customCompanionRowEmptyGalleryScreen,
       "the custom companions' row with none: nothing of the assembled app presents the custom companion views"},
      {"companion-custom-row-full", companions::customCompanionRowFullGalleryScreen,
       "three custom companions, the second chosen: nothing of the assembled app presents the custom companion views"},
      {"companion-custom-editor-new", companions::customCompanionEditorNewGalleryScreen,
       "the custom companion editor for a new companion: nothing of the assembled app presents it"},
      {"companion-custom-editor-editing", companions::customCompanionEditorEditingGalleryScreen,
       "the custom companion editor on an existing one: nothing of the assembled app presents it"},
      {"companion-download-overlay", companions::companionDownloadOverlayGalleryScreen,
       "the download overlay, which passes as it shows on loopback"},
      {"companion-download-overlay-black", companions::companionDownloadOverlayBlackGalleryScreen,
       "the download overlay while a companion opens, which passes as it shows"},
      {"companion-background", companions::companionBackgroundGalleryScreen,
       "the last companion's blurred background alone, without the page over it"},
      {"companion-clip-save-button", companions::clipShareSaveButtonGalleryScreen,
       "the Save button idle, exporting and ready at once"},
      {"companions-page-grid", companions::companionsPageGridGalleryScreen,
       "the companions page over a fixed catalogue; `zorb companion-screens` draws it from the app"},
      {"companions-page-downloading", companions::companionsPageDownloadingGalleryScreen,
       "a companion's assets part-way through their download, which passes on loopback"},
      {"companions-page-conversation", companions::companionsPageConversationGalleryScreen,
       "a companion conversation over fixed pictures; `zorb companion-screens` draws it from the app"},
      {"reasoning-leaves", conversation::reasoningLeavesScreen,
       "the step markers, previews and agent grids in each state at once"},
      {"reasoning-survey", conversation::reasoningSurveyScreen,
       "every survey kind and its thanks at once; a reply to \"surveyform\" asks one"},
      {"reasoning-report", conversation::reasoningReportScreen,
       "the report-issue sheet with and without categories, failed and sent, at once"},
      {"reasoning-research", conversation::reasoningResearchScreen,
       "a running and a finished research timeline side by side; the app draws its reply's live section as reasoning-turn-section"},
      {"reasoning-research-sheet", conversation::reasoningResearchSheetScreen,
       "the research timeline as a reasoning sheet lays it out, every row open: the app's reasoning sheet (reasoning-turn-trace) shows a trace as its summary lines instead"},
      {"reasoning-sources", conversation::reasoningSourcesScreen,
       "every kind of source row at once, an address that does not parse among them"},
      {"reasoning-card-preview", conversation::reasoningCardPreviewScreen,
       "the thinking preview before, during and after thinking at once"},
      {"reasoning-agents", conversation::reasoningAgentsScreen,
       "the multi-agent card running, finished and failed at once; a reply to \"brontalbar\" shows one"},
      {"reasoning-thinking", conversation::reasoningEnhancedThinkingScreen,
       "the enhanced thinking display streaming, turning into the card and finished, at once"},
      {"reasoning-thinking-header", conversation::reasoningThinkingHeaderScreen,
       "the thinking header in each of its states at once"},
      {"artifact-blocks", conversation::artifacts::artifactBlocksGalleryScreen,
       "the rich reply blocks streaming, finished and active at once"},
      {"reply-states", conversation::reply::replyStatesScreen,
       "every reply state one after another on one page"},
      {"reply-body", conversation::reply::replyBodyScreen,
       "a reply body with every kind of block at once"},
      {"reply-placeholder", [] { return conversation::reply::replyStateScreen("placeholder"); },
       "the placeholder before the first token, which passes as it shows"},
      {"reply-loading", [] { return conversation::reply::replyStateScreen("loading"); },
       "a moment of the loading animation"},
      {"reply-content-with-research", [] { return conversation::reply::replyStateScreen("content-with-research"); },
       "a reply's content under a fixed research summary"},
      {"reply-action-bar", [] { return conversation::reply::replyStateScreen("action-bar"); },
       "the action bar alone, without the reply above it"},
      {"reply-more-actions-menu", conversation::reply::replyMoreActionsMenuScreen,
       "the more-actions menu in each of its variants at once"},
      {"reply-feedback-menu", conversation::reply::replyFeedbackMenuScreen,
       "the feedback menu in each of its states at once"},
      {"reply-images-streaming", [] { return conversation::reply::replyStateScreen("images-streaming"); },
       "a moment of a picture streaming in, which passes as it shows (\"drawimages\" streams it in the app)"},
      {"reply-image-finished", [] { return conversation::reply::replyStateScreen("image-finished"); },
       "a finished picture in a reply, without the conversation around it"},
      {"user-messages", conversation::message::userMessagesScreen,
       "every kind of user bubble at once"},
      {"user-attachments", conversation::message::userAttachmentsScreen,
       "every attachment arrangement with loading and error tiles at once"},
      {"select-text", conversation::message::selectTextScreen,
       "the select-text sheet of the declarative message views; the assembled app's transcript cells offer Copy and Edit, no Select Text"},
      {"message-banners", conversation::message::messageBannersScreen,
       "the traffic, update and voice-quality banners at once"},
      {"sidebar-loading", sidebar::sidebarLoadingScreen,
       "the sidebar while its history loads, which passes as it shows on loopback"},
      {"sidebar-empty", sidebar::sidebarEmptyScreen,
       "the empty sidebar at a fixed date"},
      {"sidebar-empty-offline", sidebar::sidebarEmptyDisconnectedScreen,
       "the sidebar offline: the device here is never offline"},
      {"sidebar-list", sidebar::sidebarListScreen,
       "a sample history of 40 conversations at a fixed date, the same every day"},
      {"sidebar-search", sidebar::sidebarSearchScreen,
       "search results in the fixed sample history"},
      {"sidebar-search-bar", sidebar::sidebarSearchActiveScreen,
       "the active search bar over the fixed sample history"},
      {"sidebar-rename", sidebar::sidebarRenameScreen,
       "the rename alert over the fixed sample history"},
      {"sidebar-delete", sidebar::sidebarDeleteScreen,
       "the delete alert over the fixed sample history"},
      {"sidebar-context-menu", sidebar::sidebarContextMenuScreen,
       "a row's context menu over the fixed sample history"},
      {"voice-mode-companion-camera", voice::voiceModeCompanionCameraScreen,
       "a companion call with the camera on: the gallery's call runs without a camera"},
      {"voice-bar-companion-text", voice::voiceBarCompanionTextScreen,
       "the companion's voice bar in its text chat, on scripted sockets"},
      {"voice-bar-companion-call", voice::voiceBarCompanionCallScreen,
       "the companion's voice bar in a call, on scripted sockets"},
      {"camera-permission", voice::cameraPermissionScreen,
       "the camera permission sheet: the program's device has granted the camera"},
      {"camera-permission-denied", voice::cameraPermissionDeniedScreen,
       "camera access denied: the program's device has granted the camera"},
      {"camera-viewfinder", voice::cameraViewfinderScreen,
       "the viewfinder alone over the test pattern"},
      {"trim-bar", voice::trimBarScreen,
       "the clip trim bar in each of its states at once"},
      {"image-input-new", imagegen::imageInputNewScreen,
       "the image tab's bar alone, on an engine of its own"},
      {"image-input-placeholders", imagegen::imageInputPlaceholdersScreen,
       "the bar's placeholder for each connection state at once"},
      {"image-input-counter", imagegen::imageInputCounterScreen,
       "the bar's counter near its limit"},
      {"image-input-video", imagegen::imageInputVideoScreen,
       "the bar's video prompts"},
      {"image-input-uploaded", imagegen::imageInputUploadedScreen,
       "the bar editing an uploaded picture"},
      {"image-input-listening", imagegen::imageInputListeningScreen,
       "the bar while hold-to-speak listens, a moment of a held touch"},
      {"image-input-transcript", imagegen::imageInputTranscriptScreen,
       "the bar with a transcript and its undo"},
      {"image-input-speak-tip", imagegen::imageInputSpeakTipScreen,
       "the speak tip, shown once a device"},
      {"image-camera-popover", imagegen::imageCameraPopoverScreen,
       "the camera popover above its button"},
      {"image-tab-intro", imagegen::imageTabIntroScreen,
       "the chat page raises the intro on its gate's copy in the main view model, which the assembled app never sets"},
      {"feed-loading", [] { return imagegen::feedLoadingScreen(scenePictures()); },
       "the feed loading, which passes as it shows on loopback"},
      {"feed-failed", [] { return imagegen::feedFailedScreen(scenePictures()); },
       "the development feed fails only a prompt carrying \"[fault:error:CODE]\", which the feed would show as the person's own words"},
      {"feed-initial", [] { return imagegen::feedInitialScreen(scenePictures()); },
       "the feed over fixed sample pictures"},
      {"feed-prompts", [] { return imagegen::feedPromptsScreen(scenePictures()); },
       "prompts streaming with placeholders, a moment that passes"},
      {"feed-narrow", [] { return imagegen::feedNarrowScreen(scenePictures()); },
       "the feed's narrow content at every width"},
      {"feed-strip-full", [] { return imagegen::feedStripFullScreen(scenePictures()); },
       "the photo strip over fixed sample photos"},
      {"settings-instructions-editor", shell::settings::instructionsEditorGalleryScreen,
       "the instructions editor empty and full at once"},
      {"image-buttons", imagegen::imageButtonsGalleryScreen,
       "the image library's round buttons in every state at once"},
      {"image-toasts", imagegen::imageToastsGalleryScreen,
       "every toast kind at once"},
      {"library-button", imagegen::libraryButtonGalleryScreen,
       "the library button in each of its states at once"},
      {"media-share-sheet", imagegen::mediaShareSheetGalleryScreen,
       "the share sheet's destination sets and its copy row's states at once"},
      {"chat-image-gallery", imagegen::chatImageGalleryScreen,
       "the chat's picture gallery with loading and failed tiles at once"},
      {"viewer-upload-overlay", imagegen::viewerUploadOverlayGalleryScreen,
       "the upload overlay, which passes as it shows on loopback (`zorb imagine --png-viewer` catches it)"},
      {"viewer-speech-editor", imagegen::viewerSpeechEditorGalleryScreen,
       "the viewer's speech button, which opens the editor, stays hidden in the assembled app: nothing of it shows the button"},
      {"viewer-prompt-headers", imagegen::viewerPromptHeadersGalleryScreen,
       "short, long and open prompt headers at once"},
      {"media-tiles", imagegen::mediaTilesGalleryScreen,
       "every media tile face at once"},
      {"library-empty", [] { return imagegen::libraryEmptyGalleryScreen(scenePictures()); },
       "the library with nothing saved, over a store of its own"},
      {"library-one", [] { return imagegen::libraryOneGalleryScreen(scenePictures()); },
       "the library with one sample item"},
      {"library-many", [] { return imagegen::libraryManyGalleryScreen(scenePictures()); },
       "the library with many sample items"},
      {"library-generating", [] { return imagegen::libraryGeneratingGalleryScreen(scenePictures()); },
       "a video 37 % made, a moment that passes on loopback: the development backend holds no video part-made"},
  };
  return kScreens;
}

Result<void> writeScreen(const std::string& name, const ScreenLook& look, const ui::FreeTypeTextMeasurer& fonts,
                         const fs::path& file) {
  std::string names;
  for (const GalleryScreen& s : galleryScreens()) {
    if (s.name == name) return render(s, look, fonts, file);
    names += (names.empty() ? "" : ", ") + s.name;
  }
  return Error("usage", "no screen called " + name + "; the screens are " + names);
}

Result<void> writeScreen(const GalleryScreen& screen, const ScreenLook& look, const ui::FreeTypeTextMeasurer& fonts,
                         const fs::path& file) {
  return render(screen, look, fonts, file);
}

const std::vector<GalleryLook>& galleryLooks() {
  static const std::vector<GalleryLook> kLooks = {{"phone-light", {false, kPhoneSize}},
                                                  {"phone-dark", {true, kPhoneSize}},
                                                  {"tablet-light", {false, kTabletSize}},
                                                  {"tablet-dark", {true, kTabletSize}}};
  return kLooks;
}

Result<std::vector<GalleryEntry>> drawGalleryScreens(const fs::path& directory, const ui::FreeTypeTextMeasurer& fonts,
                                                     const std::vector<GalleryScreen>& screens,
                                                     const std::function<void()>& drawnOne) {
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (ec) return Error("gallery", "cannot make " + directory.string() + ": " + ec.message());
  std::vector<GalleryEntry> entries;
  entries.reserve(screens.size());
  for (const GalleryScreen& s : screens) {
    GalleryEntry entry{s.name, {}};
    for (const GalleryLook& v : galleryLooks()) {
      std::string file = s.name + "-" + v.suffix + ".png";
      if (auto written = render(s, v.look, fonts, directory / file, &entry.findings, v.suffix); !written) {
        return written.error();
      }
      entry.files.push_back(std::move(file));
    }
    entries.push_back(std::move(entry));
    if (drawnOne) drawnOne();
  }
  return entries;
}

Result<void> writeGalleryIndex(const fs::path& directory, const std::vector<GalleryEntry>& entries) {
  std::string html =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Zorb screens</title>\n"
      "<style>body{font-family:sans-serif;margin:24px}figure{display:inline-block;margin:8px;vertical-align:top}"
      "img{height:480px;border:1px solid #ccc}figcaption{font-size:12px;text-align:center}"
      ".findings{font-size:13px;color:#a30}</style></head><body>\n"
      "<h1>Zorb screens</h1>\n";
  std::size_t screensWithFindings = 0;
  std::string audit;
  for (const GalleryEntry& entry : entries) {
    if (!entry.findings.empty()) ++screensWithFindings;
    for (const GalleryFinding& f : entry.findings) {
      audit += entry.name + "\t" + f.look + "\t" + f.kind + "\t" + f.view + "\t" + f.detail + "\n";
    }
  }
  html += "<p>Layout audit: " + std::to_string(screensWithFindings) + " of " + std::to_string(entries.size()) +
          " screens with findings (" + kLayoutAuditFile + ").</p>\n";
  for (const GalleryEntry& entry : entries) {
    html += "<h2>" + entry.name + "</h2>\n";
    for (const std::string& file : entry.files) html += figure(file);
    if (entry.findings.empty()) continue;
    html += "<ul class=\"findings\">\n";
    for (const GalleryFinding& f : entry.findings) html += "<li>" + f.look + ": " + escaped(f.detail) + "</li>\n";
    html += "</ul>\n";
  }
  html += "</body></html>\n";
  for (const auto& [name, text] : {std::pair{"index.html", &html}, std::pair{kLayoutAuditFile, &audit}}) {
    std::ofstream out(directory / name);
    out << *text;
    if (!out) return Error("gallery", "cannot write " + (directory / name).string());
  }
  return {};
}

std::vector<GalleryFinding> auditScreen(const std::vector<const ui::View*>& windows, const std::string& look) {
  std::vector<GalleryFinding> found;
  for (const ui::View* window : windows) {
    for (const ui::LayoutFinding& f : ui::layoutAudit(*window)) {
      found.push_back({look, std::string(ui::layoutFindingKindName(f.kind)), withoutTabs(f.view),
                       withoutTabs(ui::describe(f))});
    }
  }
  return found;
}

void replaceFindings(std::vector<GalleryFinding>& findings, const std::string& look,
                     std::vector<GalleryFinding> found) {
  std::erase_if(findings, [&](const GalleryFinding& f) { return f.look == look; });
  findings.insert(findings.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
}

Result<std::vector<std::string>> writeGallery(const fs::path& directory, const ui::FreeTypeTextMeasurer& fonts,
                                              const std::vector<GalleryEntry>& drawn,
                                              const std::vector<GalleryScreen>& screens,
                                              const std::function<void()>& drawnOne) {
  auto entries = drawGalleryScreens(directory, fonts, screens, drawnOne);
  if (!entries) return entries.error();
  std::vector<std::string> files;
  for (const GalleryEntry& entry : *entries) files.insert(files.end(), entry.files.begin(), entry.files.end());
  entries->insert(entries->end(), drawn.begin(), drawn.end());
  if (auto written = writeGalleryIndex(directory, *entries); !written) return written.error();
  return files;
}

}  // namespace zorb::tools
