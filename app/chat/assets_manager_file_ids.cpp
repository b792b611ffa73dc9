// The file ids of a send: the server ids of its attachments, waiting for
// uploads that are still running.
#include "app/chat/assets_manager.h"

#include <algorithm>

#include "app/telemetry/app_log.h"
#include "platform/runtime/completion.h"

namespace zorb::chat {
namespace {

using telemetry::LogLevel;
using Ids = std::vector<std::string>;

// Quotes each id: two ids give ["a", "b"], none gives [].
std::string joined(const Ids& ids) {
  std::string text = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) text += (i ? ", \"" : "\"") + ids[i] + "\"";
  return text + "]";
}

Ids localIDs(const std::vector<models::MessageAttachment>& attachments) {
  Ids ids;
  for (const auto& a : attachments) ids.push_back(a.localID);
  return ids;
}

}  // namespace

// Has three outcomes: an error, an empty optional while an id is still missing, or the ids in the
// order of the attachments. With one asset holding "r1" and another without a remote id, the
// result is the empty optional; with no attachments it is an empty list.
Result<std::optional<Ids>> AssetsManager::currentRemoteIDs(
    const std::vector<models::MessageAttachment>& messageAttachments) const {
  const auto list = assets.value();
  // These pointers refer into the local copy of the list, which stays unchanged until the method
  // returns.
  std::vector<const models::Asset*> found;
  for (const auto& attachment : messageAttachments) {
    for (const auto& asset : list) {
      if (asset.localID == attachment.localID) {
        found.push_back(&asset);
        break;
      }
    }
  }
  if (found.size() < messageAttachments.size()) return AssetsManagerError::invalidFileAttachments().error();
  // Errors are checked before ids, so one failed asset fails the send at once even if another is
  // still uploading.
  for (const auto* asset : found) {
    if (asset->error) return *asset->error;
  }
  Ids ids;
  for (const auto* asset : found) {
    if (!asset->remoteID) return std::optional<Ids>();
    ids.push_back(*asset->remoteID);
  }
  return std::optional<Ids>(std::move(ids));
}

runtime::Task<Result<Ids>> AssetsManager::getFileAttachmentIDs(
    std::vector<models::MessageAttachment> messageAttachments) {
  services_.loop->assertCurrent();
  auto weak = weak_from_this();
  auto current = currentRemoteIDs(messageAttachments);
  if (!current) {
    log("getFileAttachmentIDs error: " + current.error().describe(), LogLevel::error);
    co_return current.error();
  }
  // The outer Result has succeeded; the inner optional tells finished ids from uploads still
  // running.
  if (*current) co_return std::move(**current);
  log("getFileAttachmentIDs - waiting for messageAttachments: " + joined(localIDs(messageAttachments)),
      LogLevel::warning);
  // `this` is not touched after the wait: the store may be gone by then.
  auto waiting = waitForRemoteIDs(weak, std::move(messageAttachments));
  Result<Ids> ids = co_await std::move(waiting);
  auto self = weak.lock();
  auto logLine = [&](const std::string& line, LogLevel level) {
    if (self) {
      self->log(line, level);
    } else {
      telemetry::logMessage(line, level);
    }
  };
  if (!ids) {
    logLine("getFileAttachmentIDs error: " + ids.error().describe(), LogLevel::error);
    co_return ids.error();
  }
  logLine("getFileAttachmentIDs - received ids: " + joined(*ids), LogLevel::success);
  co_return ids;
}

// Rechecks the attachments through currentRemoteIDs when the list is published, until that gives
// ids or an error. The store is held weakly across the wait, so a pending send doesn't keep it
// alive.
runtime::Task<Result<Ids>> AssetsManager::waitForRemoteIDs(std::weak_ptr<AssetsManager> weak,
                                                           std::vector<models::MessageAttachment> messageAttachments) {
  std::uint64_t waitID = 0;
  runtime::MainLoop* loop = nullptr;
  {
    auto self = weak.lock();
    if (!self) co_return Error("AssetsManager", "Unknown error - memory issue");
    loop = self->services_.loop;
    const auto list = self->assets.value();
    for (const auto& attachment : messageAttachments) {
      const bool known = std::any_of(list.begin(), list.end(),
                                     [&](const models::Asset& a) { return a.localID == attachment.localID; });
      if (known) continue;
      if (!attachment.mimeType) {
        self->log("No mime type: " + attachment.localID, LogLevel::warning);
        continue;
      }
      self->log("Assets currently doesn't contain " + attachment.localID + " (" + attachment.mimeType->mimeType() +
                    "), trying to download again via " + attachment.remoteKey.value_or("nil"),
                LogLevel::info);
      if (attachment.remoteKey) self->downloadAsset(attachment.localID, *attachment.mimeType, *attachment.remoteKey);
    }
    // The serial is the key in cancellables_ under which this wait's subscriptions live, so ending
    // it leaves other waits alone.
    waitID = self->nextSerial_++;
  }

  // The wait ends once: with the ids, with the first failure, with an empty
  // list when the store is reset, or (nothing) when this task is cancelled or
  // the store goes away. Cancelling ends this wait only.
  auto observe = [weak, waitID, messageAttachments](runtime::Completion<Result<Ids>> done) {
    auto self = weak.lock();
    if (!self) return;  // dropping `done` ends the wait
    auto& subscriptions = self->cancellables_[waitID];
    // The store owns this subscription, so the callback holds it weakly; a strong pointer would
    // form a cycle.
    subscriptions.push_back(self->assets.sink([weak, done, messageAttachments](const std::vector<models::Asset>&) {
      if (!done.isPending()) return;
      auto store = weak.lock();
      if (!store) return;
      auto current = store->currentRemoteIDs(messageAttachments);
      if (!current) {
        done(current.error());
      } else if (*current) {
        done(std::move(**current));
      }
    }));
    subscriptions.push_back(self->cancelUpload.sink([done](const std::monostate&) { done(Ids{}); }));
  };
  // Cancelling posts to the loop, where cancellables_ is used; erasing the subscriptions there
  // drops their copies of done and ends the wait without a value.
  auto endOnCancel = [weak, loop, waitID] {
    loop->async([weak, waitID] {
      if (auto self = weak.lock()) self->endWait(waitID);
    });
  };
  auto completion = runtime::awaitCompletion<Result<Ids>>(std::move(observe), std::move(endOnCancel));
  std::optional<Result<Ids>> outcome = co_await completion;

  auto self = weak.lock();
  if (self) self->endWait(waitID);
  if (outcome) co_return std::move(*outcome);
  // A cancelled wait gives an empty list, not an error, even when the store is gone too; hence
  // this check comes before the one on self.
  if (co_await runtime::isCancelled()) co_return Ids{};
  if (!self) co_return Error("AssetsManager", "Unknown error - memory issue");
  co_return Ids{};
}

// An unknown id is ignored, as the cancel handler and the end of the wait can both get here. The
// subscriptions are moved out first, so what runs while they are destroyed finds the entry already
// gone.
void AssetsManager::endWait(std::uint64_t waitID) {
  auto it = cancellables_.find(waitID);
  if (it == cancellables_.end()) return;
  auto subscriptions = std::move(it->second);
  cancellables_.erase(it);
  subscriptions.clear();
}

}  // namespace zorb::chat
