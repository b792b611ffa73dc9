/*
 * Runs a share from the host's call to its completion, driven by callbacks. The entry point checks
 * its input, prepares the transfer folder and starts advance, which loads one attachment at a
 * time; onLoaded stores each answer as a representation and advances again. When none is left,
 * finish encodes the list, copying shared files on the way, and opens the link, after which
 * onOpened schedules the completion. The state is a heap-allocated Share that exists only while
 * liveShares lists it. That set has no lock, so callbacks must arrive on the host's one thread.
 */
#include "extensions/share/share_view_controller.h"

#include <atomic>
#include <fstream>
#include <set>
#include <system_error>

#include "extensions/handoff/app_group.h"
#include "extensions/handoff/share_handoff.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/percent_encoding.h"

namespace zorb::share {
namespace {

namespace fs = std::filesystem;

constexpr double kCompletionDelaySeconds = 0.5;
constexpr int kJpegQuality = 70;

void log(const ZorbShareExtensionContext& context, const std::string& line) {
  if (context.log != nullptr) context.log(context.host, line.c_str());
}

std::string describe(const char* description) { return description != nullptr ? description : "<item>"; }

std::string describeItems(const ZorbShareExtensionContext* context) {
  std::string out = "[";
  if (context != nullptr) {
    for (std::size_t i = 0; i < context->item_count; ++i) {
      if (i > 0) out += ", ";
      out += describe(context->items[i].description);
    }
  }
  return out + "]";
}

std::string describeRepresentations(const std::vector<ShareContentRepresentation>& list) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ", ";
    std::visit(
        [&out]<class T>(const T& value) {
          // Only the kind and the link: shared text and pictures stay out.
          if constexpr (std::is_same_v<T, ShareContentRepresentation::Url>) out += "url(" + value.value + ")";
          if constexpr (std::is_same_v<T, ShareContentRepresentation::Text>) out += "text";
          if constexpr (std::is_same_v<T, RgbaImage>) out += "image";
          if constexpr (std::is_same_v<T, ShareContentRepresentation::Unhandled>) out += "unhandled";
        },
        list[i].value());
  }
  return out + "]";
}

// One share in flight. Callbacks carry its address as their token; a token
// that is no longer live (the share ended) is ignored, so a late or repeated
// callback from the host changes nothing.
struct Share {
  // Shallow copies of the host's structs: the items, strings and callback targets behind their
  // pointers still belong to the host and must outlive the share.
  ZorbShareExtensionContext context;
  ZorbShareApplication application;
  // Empty when the transfer folder could not be set up; shared files are then encoded as
  // unhandled.
  std::optional<fs::path> folder;
  std::vector<ShareContentRepresentation> representations;
  // Together with `attachment`, the position of the load in progress. onLoaded uses it to find
  // which attachment answered, so it must not move while a load is pending.
  std::size_t item = 0;
  std::size_t attachment = 0;
  // True from just before load_item until its first answer, so a second answer to the same load is
  // dropped.
  bool awaitingLoad = false;
  // Set while advance's loop is on the stack; a nested call then only sets advanceAgain.
  bool advancing = false;
  bool advanceAgain = false;
  // Set by the first report on the open call, so a repeated one cannot schedule a second
  // completion.
  bool opened = false;
};

std::set<Share*>& liveShares() {
  static std::set<Share*> shares;
  return shares;
}

// Compares the address without dereferencing it, as the Share behind an old token has been
// deleted.
Share* live(void* token) {
  auto* share = static_cast<Share*>(token);
  return liveShares().contains(share) ? share : nullptr;
}

// Unregisters and deletes the share before telling the host, which may release its data inside
// complete_request; the context is copied out for that last call. Callers must not touch `share`
// afterwards.
void end(Share* share, const char* error) {
  liveShares().erase(share);
  const ZorbShareExtensionContext context = share->context;
  delete share;
  if (context.complete_request != nullptr) context.complete_request(context.host, error);
}

void advance(Share* share);

// Appends exactly one representation for each loaded item, whatever its kind, so the list keeps
// the order of the attachments.
void classify(Share* share, const ZorbShareLoadedItem& item) {
  auto& out = share->representations;
  const std::string text = item.text != nullptr ? item.text : "";
  switch (item.kind) {
    case ZORB_SHARE_ITEM_URL:
      log(share->context, "[ShareViewController] shared URL: " + text);
      out.push_back(ShareContentRepresentation::url(text));
      return;
    case ZORB_SHARE_ITEM_STRING:
      log(share->context, "[ShareViewController] shared text: " + text);
      out.push_back(ShareContentRepresentation::text(text));
      return;
    case ZORB_SHARE_ITEM_IMAGE: {
      RgbaImage image;
      const ZorbShareImage& source = item.image;
      // A picture without pixels stays 0 x 0; encodeJpeg refuses it later, so it adds no query
      // item.
      if (source.width > 0 && source.height > 0 && source.rgba != nullptr) {
        image.width = source.width;
        image.height = source.height;
        image.rgba.assign(source.rgba, source.rgba + static_cast<std::size_t>(source.width) * source.height * 4);
      }
      log(share->context, "[ShareViewController] shared image");
      out.push_back(ShareContentRepresentation::image(std::move(image)));
      return;
    }
    case ZORB_SHARE_ITEM_DATA: {
      // A null pointer becomes an empty view whatever `length` says, which decodeImage answers
      // with none.
      const std::string_view bytes(reinterpret_cast<const char*>(item.bytes), item.bytes ? item.length : 0);
      if (auto image = decodeImage(bytes)) {
        log(share->context, "[ShareViewController] shared image from data");
        out.push_back(ShareContentRepresentation::image(std::move(*image)));
      } else {
        log(share->context, "[ShareViewController] unhandled data: <" + std::to_string(bytes.size()) + " bytes>");
        out.push_back(ShareContentRepresentation::unhandled());
      }
      return;
    }
    case ZORB_SHARE_ITEM_OTHER:
      // Leaves the switch to share the unhandled ending below with any kind outside the enum.
      break;
  }
  log(share->context, "[ShareViewController] unhandled data: " + text);
  out.push_back(ShareContentRepresentation::unhandled());
}

void onLoaded(void* token, const ZorbShareLoadedItem* item, const char* error) {
  Share* share = live(token);
  if (share == nullptr || !share->awaitingLoad) return;
  share->awaitingLoad = false;
  const ZorbShareInputItem& input = share->context.items[share->item];
  const ZorbShareAttachment& attachment = input.attachments[share->attachment];
  // Steps past the attachment whether or not it loaded, so a failed load is logged and skipped,
  // not retried. The reference above was taken first because the log line needs the attachment
  // that answered.
  ++share->attachment;
  if (error != nullptr) {
    log(share->context, "[ShareViewController] error loading item " + describe(input.description) +
                            " with attachment " + describe(attachment.description) + ": " + error);
  } else if (item == nullptr) {
    // The provider answered with neither an item nor an error: the share
    // cannot know what was meant, so it ends rather than hang.
    end(share, "an attachment's load answered with neither an item nor an error");
    return;
  } else {
    classify(share, *item);
  }
  advance(share);
}

void completeLater(void* token) {
  if (Share* share = live(token)) end(share, nullptr);
}

void onOpened(void* token, int /*success*/) {
  Share* share = live(token);
  if (share == nullptr || share->opened) return;
  share->opened = true;
  // The reported success is not examined: the request completes either way.
  if (share->context.run_after != nullptr) {
    // The share stays registered during the delay, so completeLater can still find it by its
    // token.
    share->context.run_after(share->context.host, kCompletionDelaySeconds, completeLater, share);
  } else {
    end(share, nullptr);
  }
}

void finish(Share* share) {
  log(share->context, "[ShareViewController] got representations: " + describeRepresentations(share->representations));
  const EncodedShare encoded = encodeRepresentations(share->representations, share->folder, share->context);
  log(share->context, "[ShareViewController] encoded URL: " + encoded.url);
  // Has to be the last statement: the host may report back inside this call, and without run_after
  // that ends and deletes the share. `encoded` is a local, so the link's characters last through
  // the call either way.
  share->application.open_url(share->application.self, encoded.url.c_str(), onOpened, share);
}

// Starts the next attachment's load, or the hand-off when none is left.
// Loads answered at once re-enter here; the loop keeps the stack flat.
void step(Share* share) {
  const ZorbShareExtensionContext& context = share->context;
  while (share->item < context.item_count) {
    const ZorbShareInputItem& input = context.items[share->item];
    // Also passes over items whose list is empty; the attachment index restarts at 0 for the next
    // item.
    if (!input.has_attachments || share->attachment >= input.attachment_count) {
      ++share->item;
      share->attachment = 0;
      continue;
    }
    const ZorbShareAttachment& attachment = input.attachments[share->attachment];
    if (attachment.type_count == 0 || attachment.type_identifiers == nullptr || attachment.load_item == nullptr) {
      ++share->attachment;
      continue;
    }
    // Only the first type identifier is tried. An attachment that does not conform to it is
    // skipped without a representation.
    const char* type = attachment.type_identifiers[0];
    if (attachment.has_item_conforming == nullptr || !attachment.has_item_conforming(attachment.self, type)) {
      ++share->attachment;
      continue;
    }
    // Must come before the call: the host may answer inside load_item, and onLoaded would drop
    // that answer if the flag were not yet set.
    share->awaitingLoad = true;
    attachment.load_item(attachment.self, type, onLoaded, share);
    return;
  }
  finish(share);
}

// Turns nested calls into loop rounds. With two attachments answered at once, the first step loads
// one, its onLoaded calls back in here and only sets advanceAgain, the second round loads the
// other, and the third finds none left and calls finish.
void advance(Share* share) {
  if (share->advancing) {
    share->advanceAgain = true;
    return;
  }
  share->advancing = true;
  do {
    share->advanceAgain = false;
    step(share);
    // The step may have ended the share, and then even its flags are gone.
    if (!liveShares().contains(share)) return;
  } while (share->advanceAgain && !share->awaitingLoad);
  // Reached while a load is pending or the link is being opened. Clearing the flag lets a later
  // onLoaded start the loop afresh.
  share->advancing = false;
}

// The number goes before the last extension only: "photo.jpg" with 2 gives "photo 2.jpg", and
// "a.tar.gz" gives "a.tar 2.gz".
std::string withSuffix(const fs::path& name, int number) {
  return name.stem().string() + " " + std::to_string(number) + name.extension().string();
}

}  // namespace

// Leaves an existing, empty folder on success, so copies from earlier shares do not pile up.
std::variant<fs::path, ShareError, std::error_code> setUpTransferFolder(const char* appGroupContainer,
                                                                      const ZorbShareExtensionContext& context) {
  if (appGroupContainer == nullptr || *appGroupContainer == '\0') return ShareError::noAppGroup;
  const fs::path folder = handoff::transferFolder(appGroupContainer);
  std::error_code ec;
  // Looks at the entry itself without following a link, which the directory check below depends
  // on.
  const fs::file_status status = fs::symlink_status(folder, ec);
  if (!fs::exists(status)) {
    fs::create_directories(folder, ec);
  } else if (!fs::is_directory(status)) {
    // A link or a file in its place is not emptied: whatever it leads to
    // is not the extension's to delete.
    ec = std::make_error_code(std::errc::not_a_directory);
  } else {
    for (fs::directory_iterator it(folder, ec), endIt; !ec && it != endIt; it.increment(ec)) {
      fs::remove_all(it->path(), ec);
      // Leaves before the loop's increment, which would overwrite the error of the failed removal.
      if (ec) break;
    }
  }
  if (ec) {
    log(context, "[ShareViewController] error setting up transfer folder: " + ec.message());
    return ec;
  }
  return folder;
}

std::variant<fs::path, std::error_code> copyFileToTransferFolder(const fs::path& source, const fs::path& folder,
                                                                 const ZorbShareExtensionContext& context) {
  std::error_code ec;
  fs::path destination = folder / source.filename();
  // Finds a free name: with "a.txt" and "a 2.txt" present, the copy becomes "a 3.txt". A dangling
  // link counts as taken too, since links are not followed here.
  for (int number = 2; fs::exists(fs::symlink_status(destination, ec)); ++number) {
    destination = folder / withSuffix(source.filename(), number);
  }
  // Refuses folders and missing files. For a regular file, the successful check also clears `ec`,
  // which the search for a free name may have left at "not found"; the steps below run only while
  // it is clear.
  if (source.filename().empty() || !fs::is_regular_file(source, ec)) {
    ec = std::make_error_code(std::errc::invalid_argument);
  }
  static std::atomic<unsigned> counter{0};
  // The copy is made under a temporary name in the same folder and then renamed, so the final name
  // never shows a half-written file. The counter keeps these names distinct within the process.
  const fs::path partial = folder / (".partial-" + std::to_string(counter++) + "-" + source.filename().string());
  if (!ec) fs::copy_file(source, partial, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(partial, destination, ec);
  if (ec) {
    // A separate code, so the clean-up cannot replace the error that is logged and returned.
    std::error_code ignored;
    fs::remove(partial, ignored);
    log(context, "[ShareViewController] error copying file: " + ec.message());
    return ec;
  }
  return destination;
}

EncodedShare encodeRepresentations(const std::vector<ShareContentRepresentation>& representations,
                                   const std::optional<fs::path>& folder, const ZorbShareExtensionContext& context) {
  std::vector<handoff::ShareQueryItem> items;
  for (const ShareContentRepresentation& representation : representations) {
    if (const std::string* url = representation.url()) {
      // Only file URLs with an absolute path yield one here; other links travel as they are.
      const auto path = handoff::pathOfFileURL(*url);
      if (!path) {
        items.push_back({"web_url", *url});
        continue;
      }
      std::optional<fs::path> copy;
      if (folder) {
        auto copied = copyFileToTransferFolder(*path, *folder, context);
        if (auto* done = std::get_if<fs::path>(&copied)) copy = *done;
      }
      if (copy) {
        const std::string copyURL = handoff::fileURL(copy->string());
        log(context, "[ShareViewController] transfer " + *url + " to " + copyURL);
        items.push_back({"url", copyURL});
      } else {
        // A file that could not be copied still takes its place in the list, so the app can tell
        // that something was shared.
        items.push_back({"unhandled", "null"});
      }
    } else if (const std::string* text = representation.text()) {
      // This is the text's own encoding; encodeShareURL adds the second, so "a b" becomes "a%20b"
      // here and "a%2520b" in the link.
      items.push_back({"text", foundation::percentEncode(*text, foundation::UrlCharacterSet::queryAllowed())});
    } else if (const RgbaImage* image = representation.image()) {
      if (auto jpeg = encodeJpeg(*image, kJpegQuality)) items.push_back({"image", foundation::base64Encode(*jpeg)});
    } else {
      items.push_back({"unhandled", "null"});
    }
  }
  return {handoff::encodeShareURL(items)};
}

}  // namespace zorb::share

extern "C" __attribute__((visibility("default"))) int zorb_share_extension_present(
    const ZorbShareExtensionContext* context, const ZorbShareApplication* application) {
  using namespace zorb::share;
  if (context != nullptr) log(*context, "view did load with: " + describeItems(context));
  if (context == nullptr) return ZORB_SHARE_EXTENSION_ABI_VERSION;
  // All items are checked before a Share is created, so a refusal has nothing to clean up.
  for (std::size_t i = 0; i < context->item_count; ++i) {
    if (!context->items[i].is_extension_item) {
      if (context->complete_request != nullptr) context->complete_request(context->host, "a shared item is not an extension item");
      return ZORB_SHARE_EXTENSION_ABI_VERSION;
    }
  }
  if (application == nullptr || application->open_url == nullptr) {
    if (context->complete_request != nullptr) context->complete_request(context->host, "the app cannot be opened");
    return ZORB_SHARE_EXTENSION_ABI_VERSION;
  }
  // The values are positional and must follow the order of Share's fields.
  auto* share = new Share{*context, *application, std::nullopt, {}, 0, 0, false, false, false, false};
  // Registered before advance runs, because a load may be answered inside it and onLoaded accepts
  // only live tokens.
  liveShares().insert(share);
  auto folder = setUpTransferFolder(context->app_group_container, *context);
  // A failed set-up does not stop the share: links, texts and pictures need no folder.
  if (auto* path = std::get_if<std::filesystem::path>(&folder)) share->folder = *path;
  log(*context, "[ShareViewController] getting input items:  " + describeItems(context));
  // The share may already be deleted when this returns, so nothing after it may use the pointer.
  advance(share);
  return ZORB_SHARE_EXTENSION_ABI_VERSION;
}
