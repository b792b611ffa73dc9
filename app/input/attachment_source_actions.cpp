/*
 * Turns toolbar signals into composition changes and presentation flags, and takes in what the
 * presented views report back. Construction has two steps: create makes the object, then
 * subscribes it. Camera and file results go into the composition first, and storeAll then passes
 * the composition's attachments to the asset store if there is one. The toolbar and composer must
 * be set, while the function dependencies may be empty and are tested before use.
 */
#include "app/input/attachment_source_actions.h"

#include <algorithm>

#include "app/models/text_utils.h"
#include "app/models/tool_overrides.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::input {

using telemetry::LogLevel;

namespace {

// The uniform types the document picker knows by identifier.
bool isUniformTypeIdentifier(const std::string& id) {
  // allowedFileTypes drops every identifier that is not in this list, so a newly configured type
  // has no effect until it is added here too.
  static const char* const kKnown[] = {"public.png",       "public.jpeg",      "com.adobe.pdf",
                                       "public.text",      "public.plain-text", "public.image",
                                       "public.json",      "public.xml",       "public.comma-separated-values-text",
                                       "public.yaml",      "org.webmproject.webp", "public.data",
                                       "public.source-code", "public.content"};
  return std::find(std::begin(kKnown), std::end(kKnown), id) != std::end(kKnown);
}

std::string extensionOf(const std::string& url) {
  const auto slash = url.find_last_of('/');
  const std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

}  // namespace

std::shared_ptr<AttachmentSourceActions> AttachmentSourceActions::create(Dependencies dependencies) {
  // subscribe relies on weak_from_this, which yields nothing until a shared_ptr owns the object,
  // so the constructor cannot subscribe. The constructor is private, which rules out
  // std::make_shared here.
  std::shared_ptr<AttachmentSourceActions> actions(new AttachmentSourceActions(std::move(dependencies)));
  actions->subscribe();
  return actions;
}

AttachmentSourceActions::AttachmentSourceActions(Dependencies dependencies) : d_(std::move(dependencies)) {}

void AttachmentSourceActions::log(std::string_view line, LogLevel level) const {
  if (d_.log) d_.log(line, level);
}

void AttachmentSourceActions::event(const std::string& name, bool allTrackers) const {
  if (d_.logEvent) d_.logEvent(name, allTrackers);
}

void AttachmentSourceActions::subscribe() {
  std::weak_ptr<AttachmentSourceActions> weak = weak_from_this();
  auto on = [&](ToolbarViewModel::Signal& signal, std::function<void(AttachmentSourceActions&)> run) {
    // The sink outlives this call, so it copies weak and run rather than referring to them. The
    // subscription itself is kept in cancellables_, as long as this object lives.
    signal.sink([weak, run](std::monostate) {
      if (auto self = weak.lock()) run(*self);
    }).store(cancellables_);
  };
  auto& toolbar = *d_.toolbar;
  on(toolbar.makeImage, [](AttachmentSourceActions& self) {
    // The overrides are moved out, extended and assigned back within one change; the selected
    // capability is then cleared in a second one.
    self.d_.composer->changeComposition([](models::Composition& c) {
      c.properties.toolOverrides = models::withImageGeneration(std::move(c.properties.toolOverrides), true);
    });
    self.d_.composer->changeComposition([](models::Composition& c) { c.properties.capability.reset(); });
  });
  on(toolbar.editImage, [](AttachmentSourceActions& self) {
    // The editing flag is set before the picker appears. editImagePickerClosed takes it back if no
    // photo was chosen.
    self.d_.composer->changeComposition([](models::Composition& c) { c.properties.isEditingImage = true; });
    self.d_.composer->changeComposition([](models::Composition& c) { c.properties.capability.reset(); });
    self.isEditImagePresented_ = true;
  });
  on(toolbar.makeApp, [](AttachmentSourceActions& self) { self.log("TODO: make app", LogLevel::info); });
  on(toolbar.presentCamera, [](AttachmentSourceActions& self) {
    self.isCameraPresented_ = true;
    self.event("chat_camera_opened", true);
  });
  on(toolbar.presentPhotosPicker, [](AttachmentSourceActions& self) {
    self.isPhotosPresented_ = true;
    // Unlike the camera and files events, this one passes false for allTrackers.
    self.event("chat_photos_opened", false);
  });
  on(toolbar.presentFiles, [](AttachmentSourceActions& self) {
    self.isFilesPresented_ = true;
    self.event("chat_files_opened", true);
  });
}

std::vector<std::string> AttachmentSourceActions::allowedFileTypes() const {
  std::vector<std::string> ids = {"public.png", "public.jpeg", "com.adobe.pdf", "public.text"};
  if (d_.allowedTypeIdentifiers) {
    // A configured list replaces the defaults as a whole, even when it is empty. The filter below
    // then applies to either: "public.png" with "x.y" leaves just "public.png".
    if (auto configured = d_.allowedTypeIdentifiers()) ids = *configured;
  }
  std::erase_if(ids, [](const std::string& id) { return !isUniformTypeIdentifier(id); });
  return ids;
}

void AttachmentSourceActions::storeAll() {
  // The whole list is passed, not just the new items, so callers must change the composition
  // before calling this.
  if (auto store = d_.composer->assetStore()) store->addAttachments(d_.composer->composition().attachments);
}

void AttachmentSourceActions::cameraTook(std::shared_ptr<const models::PlatformImage> image) {
  ZORB_ASSERT_UI_THREAD();
  if (!image) return;  // no picture: the camera stays open
  models::MessageAttachment a;
  // Each photo gets a fresh id, so two pictures from the camera remain separate attachments.
  a.localID = d_.makeID ? d_.makeID() : models::newUUIDString();
  a.mimeType = models::FileMimeType(models::FileMimeType::Kind::image_jpg);
  a.source = models::MessageAttachmentSource::platformImage(std::move(image));
  d_.composer->changeComposition([&](models::Composition& c) { c.attachments.push_back(a); });
  isCameraPresented_ = false;
  storeAll();
}

void AttachmentSourceActions::filesPicked(const std::vector<std::string>& fileURLs) {
  ZORB_ASSERT_UI_THREAD();
  std::string list;
  for (const auto& u : fileURLs) list += (list.empty() ? "" : ", ") + u;
  log("Importing " + std::to_string(fileURLs.size()) + ": " + list, LogLevel::info);
  // Work happens on a copy, which is what makes the pick all-or-nothing: the return for an unknown
  // type leaves the composition untouched, even after earlier files were accepted.
  auto attachments = d_.composer->composition().attachments;
  for (const auto& url : fileURLs) {
    // The URL doubles as the local id. The copy grows during the loop, so this test also skips a
    // file listed twice in the same pick.
    const bool attached = std::any_of(attachments.begin(), attachments.end(),
                                      [&](const models::MessageAttachment& a) { return a.localID == url; });
    if (attached) continue;
    const auto type = models::FileMimeType::fromURL(url);
    if (!type) {
      if (d_.presentErrorAlert) d_.presentErrorAlert("The file type " + extensionOf(url) + " is not supported yet.");
      return;  // the whole pick is dropped
    }
    models::MessageAttachment a;
    a.localID = url;
    a.mimeType = type;
    a.source = models::MessageAttachmentSource::fileURL(url);
    attachments.push_back(std::move(a));
  }
  d_.composer->changeComposition([&](models::Composition& c) { c.attachments = attachments; });
  isFilesPresented_ = false;
  storeAll();
}

void AttachmentSourceActions::filesFailed(const Error& error) {
  ZORB_ASSERT_UI_THREAD();
  log("Error importing files: " + error.describe(), LogLevel::error);
  importError_ = error;
  isFilesPresented_ = false;
}

void AttachmentSourceActions::editImagePickerClosed() {
  ZORB_ASSERT_UI_THREAD();
  // A close reported when the picker is not presented changes nothing, so it cannot end an image
  // edit by accident.
  if (!isEditImagePresented_) return;
  isEditImagePresented_ = false;
  // An empty selection means the user backed out, which undoes the flag set by editImage. With a
  // photo selected, editing goes on and the composer is asked to take focus.
  if (d_.composer->photosPickerSelection().empty()) {
    d_.composer->changeComposition([](models::Composition& c) { c.properties.isEditingImage = false; });
  } else {
    d_.composer->becomeFirstResponder(true);
  }
}

}  // namespace zorb::input
