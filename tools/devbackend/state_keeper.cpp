#include "tools/devbackend/state_keeper.h"

#include <chrono>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/foundation/file_utils.h"
#include "tools/devbackend/account_registry.h"
#include "tools/devbackend/anon_user_registry.h"
#include "tools/devbackend/chat_store.h"
#include "tools/devbackend/history_seeding.h"
#include "tools/devbackend/long_conversation.h"

namespace zorb::devbackend {
namespace {

constexpr int kStateVersion = 1;
constexpr auto kWriteInterval = std::chrono::milliseconds(250);
// The largest state file read: far past what a development run stores.
constexpr std::size_t kMaxStateBytes = 512u << 20;

// The member `key` of `object`, or null when there is none.
nlohmann::json member(const nlohmann::json& object, const char* key) {
  return object.is_object() && object.contains(key) ? object[key] : nlohmann::json();
}

nlohmann::json ownerList(const std::set<std::string>& owners) { return nlohmann::json(owners); }

std::optional<std::set<std::string>> ownerSet(const nlohmann::json& value) {
  if (!value.is_array()) return std::nullopt;
  std::set<std::string> owners;
  for (const auto& owner : value) {
    if (!owner.is_string()) return std::nullopt;
    owners.insert(owner.get<std::string>());
  }
  return owners;
}

}  // namespace

StateKeeper::StateKeeper(std::filesystem::path folder, Stores stores, std::function<void(std::string_view)> log)
    : folder_(std::move(folder)), stores_(stores), log_(std::move(log)) {}

StateKeeper::~StateKeeper() { stop(); }

bool StateKeeper::start() {
  if (auto made = foundation::createFolder(folder_); !made) {
    log_("the state folder " + folder_.string() + " cannot be made (" + made.error().message() +
         "); this run keeps its state in memory only");
    return false;
  }
  auto lock = foundation::FileLock::tryAcquire(folder_ / "state.lock");
  if (!lock || !*lock) {
    log_("the state in " + folder_.string() + " is kept by another backend; this run keeps its state in memory only");
    return false;
  }
  lock_ = std::move(**lock);
  read();
  written_ = snapshot();
  writer_ = std::thread([this] { run(); });
  return true;
}

void StateKeeper::stop() {
  {
    std::lock_guard guard(mutex_);
    if (!writer_.joinable()) return;
    stopping_ = true;
  }
  wake_.notify_all();
  writer_.join();
  lock_.reset();
}

std::string StateKeeper::snapshot() const {
  nlohmann::json state = {{"version", kStateVersion},
                          {"anonymousUsers", stores_.users->saved()},
                          {"accounts", stores_.accounts->saved()},
                          {"conversations", stores_.store->saved()},
                          {"seeded",
                           {{"history", ownerList(stores_.history->seeded())},
                            {"longConversations", ownerList(stores_.longConversations->seeded())}}}};
  return state.dump();
}

void StateKeeper::read() {
  const auto file = folder_ / "state.json";
  if (!foundation::fileExists(file)) return;
  auto text = foundation::readRegularFile(file, kMaxStateBytes);
  std::string problem;
  if (!text) {
    problem = text.error().message();
  } else {
    const auto state = nlohmann::json::parse(*text, nullptr, false);
    const bool known = member(state, "version") == kStateVersion;
    const auto seeded = member(state, "seeded");
    const auto history = ownerSet(member(seeded, "history"));
    const auto longConversations = ownerSet(member(seeded, "longConversations"));
    // Each store is put back only once every part has read, so that a
    // file that does not read leaves the backend empty, not half restored.
    AnonUserRegistry users;
    AccountRegistry accounts;
    ChatStore store;
    if (state.is_discarded()) {
      problem = "not JSON";
    } else if (!known) {
      problem = "not a state file of this backend";
    } else if (!history || !longConversations || !users.restore(member(state, "anonymousUsers")) ||
               !accounts.restore(member(state, "accounts")) || !store.restore(member(state, "conversations"))) {
      problem = "its records do not read";
    } else {
      stores_.users->restore(state["anonymousUsers"]);
      stores_.accounts->restore(state["accounts"]);
      stores_.store->restore(state["conversations"]);
      stores_.history->setSeeded(*history);
      stores_.longConversations->setSeeded(*longConversations);
      return;
    }
  }
  const auto aside = folder_ / "state.json.unreadable";
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  log_("the state file " + file.string() + " does not read (" + problem + "); starting empty" +
       (ec ? std::string() : ", the file kept as " + aside.string()));
}

void StateKeeper::write(const std::string& text) {
  if (text == written_) return;
  if (auto written = foundation::writeFileAtomically(folder_ / "state.json", text); !written) {
    // Said once a failing spell (a full disk, say); the next change tries again.
    if (!failing_) log_("the state could not be written to " + folder_.string() + ": " + written.error().message());
    failing_ = true;
    return;
  }
  if (failing_) log_("the state is written to " + folder_.string() + " again");
  failing_ = false;
  written_ = text;
}

void StateKeeper::run() {
  std::unique_lock guard(mutex_);
  while (!stopping_) {
    wake_.wait_for(guard, kWriteInterval, [this] { return stopping_; });
    guard.unlock();
    write(snapshot());
    guard.lock();
  }
}

}  // namespace zorb::devbackend
