#include "tools/zorb/gallery.h"

#include <fstream>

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
#include "app/companions/custom/custom_companion_gallery.h"
#include "app/companions/screens/companion_container_gallery.h"
#include "app/voice/voice_gallery_screens.h"
#include "app/imagegen/library/library_gallery_screens.h"
#include "app/imagegen/viewer/viewer_gallery_screens.h"
#include "app/voice/screen/voice_mode_gallery_screens.h"
#include "app/voice/screen/voice_bar_gallery_screens.h"

namespace zorb::tools {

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
  useBundledCompanionPictures();
  ui::TestApp app(testAppOptions(look, fonts));
  app.setRoot(screen.content());
  app.advance(1);
  ui::RenderOptions options;
  options.scale = 2;
  options.fonts = &fonts;
  if (findings) replaceFindings(*findings, suffix, auditScreen({&app.window()}, suffix));
  return ui::ViewRenderer::writePng(app.window(), file, options);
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

const std::vector<GalleryScreen>& galleryScreens() {
  static const std::vector<GalleryScreen> kScreens = {
      {"start", startScreen},   {"controls", appui::controlsScreen}, {"control-menu", appui::menuScreen},
      {"attachments", appui::attachmentsScreen}, {"background", appui::backgroundScreen},
      {"banners", appui::bannersScreen}, {"symbols", appui::symbolsScreen}, {"assets", appui::assetsScreen},
      {"text", appui::textScreen},
      {"cards-chrome", cards::cardChromeScreen}, {"cards-controls", cards::cardControlsScreen}, {"cards-table", cards::cardTableScreen},
      {"sports-boxscores", cards::sportsBoxscoresScreen},
      {"sports-player", cards::sportsPlayerScreen},
      {"sports-team", cards::sportsTeamScreen},
      {"sports-lists", cards::sportsListsScreen},
      {"weather-cards", weather::weatherCardsScreen},
      {"cards-stock-headers", cards::stockHeaderScreen},
      {"map", cards::mapScreen},
      {"weather-cards-celsius", weather::weatherCardsCelsiusScreen},
      {"weather-scenes", weather::weatherScenesScreen},
      {"reply-cells", conversation::replyCellsScreen},
      {"companion-puppet", companionPuppetScreen},
      {"companion-clip-captions", companions::clipCaptionsGalleryScreen},
      {"companion-clip-share-review", companions::clipShareReviewGalleryScreen}, {"companion-clip-share-exporting", companions::clipShareExportingGalleryScreen},
      {"companion-clip-export-saving", companions::clipExportSavingGalleryScreen}, {"companion-clip-export-saved", companions::clipExportSavedGalleryScreen}, {"companion-clip-export-denied", companions::clipExportDeniedGalleryScreen}, {"companion-clip-export-paused", companions::clipExportPausedGalleryScreen},
      {"companion-editor-outfit", companions::appearanceEditorOutfitGalleryScreen}, {"companion-editor-hair", companions::appearanceEditorHairGalleryScreen}, {"companion-editor-stage", companions::appearanceEditorStageGalleryScreen}, {"companion-editor-busy", companions::appearanceEditorBusyGalleryScreen},
      {"companion-grid", companions::companionGridGalleryScreen}, {"companion-tile-downloading", companions::companionTileDownloadingGalleryScreen},
      {"companion-custom-row-empty", companions::customCompanionRowEmptyGalleryScreen}, {"companion-custom-row-full", companions::customCompanionRowFullGalleryScreen}, {"companion-custom-editor-new", companions::customCompanionEditorNewGalleryScreen}, {"companion-custom-editor-editing", companions::customCompanionEditorEditingGalleryScreen},
      {"companion-download-overlay", companions::companionDownloadOverlayGalleryScreen}, {"companion-download-overlay-black", companions::companionDownloadOverlayBlackGalleryScreen}, {"companion-background", companions::companionBackgroundGalleryScreen}, {"companion-clip-save-button", companions::clipShareSaveButtonGalleryScreen},
      {"companions-page-grid", companions::companionsPageGridGalleryScreen}, {"companions-page-downloading", companions::companionsPageDownloadingGalleryScreen}, {"companions-page-conversation", companions::companionsPageConversationGalleryScreen},
      {"reasoning-leaves", conversation::reasoningLeavesScreen}, {"reasoning-survey", conversation::reasoningSurveyScreen}, {"reasoning-report", conversation::reasoningReportScreen},
      {"reasoning-research", conversation::reasoningResearchScreen}, {"reasoning-research-sheet", conversation::reasoningResearchSheetScreen},
      {"reasoning-sources", conversation::reasoningSourcesScreen}, {"reasoning-card-preview", conversation::reasoningCardPreviewScreen},
      {"reasoning-agents", conversation::reasoningAgentsScreen}, {"reasoning-thinking", conversation::reasoningEnhancedThinkingScreen},
      {"reasoning-thinking-header", conversation::reasoningThinkingHeaderScreen},
      {"artifact-blocks", conversation::artifacts::artifactBlocksGalleryScreen}, {"artifact-sheet", conversation::artifacts::artifactSheetGalleryScreen},
      {"reply-states", conversation::reply::replyStatesScreen}, {"reply-references", conversation::reply::memoryReferencesScreen}, {"reply-reference-detail", conversation::reply::memoryReferenceDetailScreen},
      {"reply-body", conversation::reply::replyBodyScreen},
      {"reply-placeholder", [] { return conversation::reply::replyStateScreen("placeholder"); }},
      {"reply-loading", [] { return conversation::reply::replyStateScreen("loading"); }},
      {"reply-content-with-research", [] { return conversation::reply::replyStateScreen("content-with-research"); }},
      {"reply-rate-limited", [] { return conversation::reply::replyStateScreen("rate-limited"); }},
      {"reply-timed-out", [] { return conversation::reply::replyStateScreen("timed-out"); }},
      {"reply-moderated", [] { return conversation::reply::replyStateScreen("moderated"); }},
      {"reply-offline", [] { return conversation::reply::replyStateScreen("offline"); }},
      {"reply-other-error", [] { return conversation::reply::replyStateScreen("other-error"); }},
      {"reply-action-bar", [] { return conversation::reply::replyStateScreen("action-bar"); }},
      {"reply-more-actions-menu", conversation::reply::replyMoreActionsMenuScreen},
      {"reply-feedback-menu", conversation::reply::replyFeedbackMenuScreen},
      {"reply-images-streaming", [] { return conversation::reply::replyStateScreen("images-streaming"); }},
      {"reply-images-veiled", [] { return conversation::reply::replyStateScreen("images-veiled"); }},
      {"reply-image-finished", [] { return conversation::reply::replyStateScreen("image-finished"); }},
      {"user-messages", conversation::message::userMessagesScreen}, {"user-attachments", conversation::message::userAttachmentsScreen}, {"select-text", conversation::message::selectTextScreen}, {"message-banners", conversation::message::messageBannersScreen},
      {"sidebar-loading", sidebar::sidebarLoadingScreen}, {"sidebar-empty", sidebar::sidebarEmptyScreen}, {"sidebar-empty-error", sidebar::sidebarEmptyErrorScreen}, {"sidebar-empty-offline", sidebar::sidebarEmptyDisconnectedScreen}, {"sidebar-list", sidebar::sidebarListScreen}, {"sidebar-search", sidebar::sidebarSearchScreen}, {"sidebar-search-bar", sidebar::sidebarSearchActiveScreen}, {"sidebar-rename", sidebar::sidebarRenameScreen}, {"sidebar-delete", sidebar::sidebarDeleteScreen}, {"sidebar-context-menu", sidebar::sidebarContextMenuScreen},
      // The companion's voice states, until a companion call is reached in the app.
      {"voice-mode-companion-camera", voice::voiceModeCompanionCameraScreen},
      {"voice-bar-companion-text", voice::voiceBarCompanionTextScreen}, {"voice-bar-companion-call", voice::voiceBarCompanionCallScreen},
      {"voice-settings-companion-sample", voice::voiceSettingsCompanionScreen}, {"voice-settings-companion", voice::voiceSettingsCompanionScreen},
      {"camera-permission", voice::cameraPermissionScreen}, {"camera-permission-denied", voice::cameraPermissionDeniedScreen}, {"camera-viewfinder", voice::cameraViewfinderScreen}, {"trim-bar", voice::trimBarScreen},
      {"tasks-list", shell::tasks::tasksListGalleryScreen}, {"tasks-empty", shell::tasks::tasksEmptyGalleryScreen}, {"task-editor", shell::tasks::taskEditorGalleryScreen}, {"task-editor-limit", shell::tasks::taskEditorLimitGalleryScreen},
      {"image-input-new", imagegen::imageInputNewScreen}, {"image-input-placeholders", imagegen::imageInputPlaceholdersScreen}, {"image-input-counter", imagegen::imageInputCounterScreen}, {"image-input-video", imagegen::imageInputVideoScreen}, {"image-input-uploaded", imagegen::imageInputUploadedScreen}, {"image-input-listening", imagegen::imageInputListeningScreen}, {"image-input-transcript", imagegen::imageInputTranscriptScreen}, {"image-input-speak-tip", imagegen::imageInputSpeakTipScreen}, {"image-camera-popover", imagegen::imageCameraPopoverScreen}, {"image-tab-intro", imagegen::imageTabIntroScreen},
      {"feed-loading", imagegen::feedLoadingScreen},
      {"feed-failed", imagegen::feedFailedScreen},
      {"feed-initial", imagegen::feedInitialScreen},
      {"feed-prompts", imagegen::feedPromptsScreen},
      {"feed-narrow", imagegen::feedNarrowScreen},
      {"feed-gate-tall", imagegen::feedGateTallScreen},
      {"feed-gate-collapsed", imagegen::feedGateCollapsedScreen},
      {"feed-gate-minimal", imagegen::feedGateMinimalScreen},
      {"feed-denied", imagegen::feedDeniedScreen},
      {"feed-strip-limited", imagegen::feedStripLimitedScreen},
      {"feed-strip-full", imagegen::feedStripFullScreen},
      {"settings-data-controls-sample", shell::settings::dataControlsGalleryScreen}, {"settings-kids-mode-locked", shell::settings::kidsModeLockedGalleryScreen}, {"settings-kids-mode-off", shell::settings::kidsModeOffGalleryScreen}, {"settings-shared-links-empty", shell::settings::sharedLinksEmptyGalleryScreen}, {"settings-companions", shell::settings::companionsGalleryScreen}, {"settings-customize-zorb", shell::settings::customizeZorbGalleryScreen},
      {"settings-instructions-editor", shell::settings::instructionsEditorGalleryScreen},
      {"settings-debug-off", shell::settings::debugOffGalleryScreen},
      {"settings-debug-on", shell::settings::debugOnGalleryScreen},
      {"image-buttons", imagegen::imageButtonsGalleryScreen}, {"image-toasts", imagegen::imageToastsGalleryScreen}, {"library-button", imagegen::libraryButtonGalleryScreen}, {"media-share-sheet", imagegen::mediaShareSheetGalleryScreen}, {"chat-image-gallery", imagegen::chatImageGalleryScreen},
      {"viewer-video-tracks", imagegen::viewerVideoTracksGalleryScreen}, {"viewer-video-speaker", imagegen::viewerVideoSpeakerGalleryScreen}, {"viewer-upload-overlay", imagegen::viewerUploadOverlayGalleryScreen}, {"viewer-speech-editor", imagegen::viewerSpeechEditorGalleryScreen}, {"viewer-unfavorite-sheet", imagegen::viewerUnfavoriteSheetGalleryScreen}, {"viewer-prompt-headers", imagegen::viewerPromptHeadersGalleryScreen}, {"viewer-share-sheet", imagegen::viewerShareSheetGalleryScreen},
      {"media-tiles", imagegen::mediaTilesGalleryScreen},
      {"library-empty", imagegen::libraryEmptyGalleryScreen}, {"library-one", imagegen::libraryOneGalleryScreen}, {"library-many", imagegen::libraryManyGalleryScreen}, {"library-generating", imagegen::libraryGeneratingGalleryScreen},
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
