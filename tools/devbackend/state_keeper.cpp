#include "tools/devbackend/state_keeper.h"

#include <cerrno>
#include <chrono>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/foundation/file_utils.h"
#include "tools/devbackend/account_registry.h"
#include "tools/devbackend/anon_user_registry.h"
#include "tools/devbackend/chat_store.h"
#include "tools/devbackend/history_seeding.h"
#include "tools/devbackend/long_conversation.h"
#include "tools/devbackend/task_store.h"

namespace zorb::devbackend {
namespace {

constexpr int kStateVersion = 1;
constexpr auto kWriteInterval = std::chrono::milliseconds(250);
// The largest state file read. Each message is kept as one encoded record
// (a string), so the file is mostly long strings and parses into little
// more than its size; a run with a hundred thousand seeded conversations
// stores well under this.
constexpr std::size_t kMaxStateBytes = 64u << 20;
// Before the file is parsed whole, a pass that builds nothing checks its
// shape: an object, nested no deeper than the records go, with no more
// values than the records make. A file of many tiny values (which would
// parse into many times its size) is refused there.
constexpr std::size_t kMaxStateDepth = 16;
constexpr std::size_t kMaxStateValues = 4u << 20;

// Checks the shape of a JSON text without building it.
class ShapeCheck : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override { return open(true); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    problem = "not JSON";
    return false;
  }

  std::string problem;

 private:
  bool value() {
    if (depth_ == 0) return fail("not a JSON object");
    if (++values_ > kMaxStateValues) return fail("more than " + std::to_string(kMaxStateValues) + " values");
    return true;
  }
  bool open(bool object) {
    if (depth_ == 0 && !object) return fail("not a JSON object");
    if (depth_ > 0 && !value()) return false;
    if (++depth_ > kMaxStateDepth) return fail("nested deeper than " + std::to_string(kMaxStateDepth) + " levels");
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }
  bool fail(std::string why) {
    problem = std::move(why);
    return false;
  }

  std::size_t depth_ = 0;
  std::size_t values_ = 0;
};

// Why `text` is not of the shape of a state file; empty when it is.
std::string shapeProblem(const std::string& text) {
  ShapeCheck check;
  nlohmann::json::sax_parse(text, &check);
  return check.problem;
}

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
    problem_ = "the state folder " + folder_.string() + " cannot be made (" + made.error().message() + ")";
    log_(problem_ + "; this run keeps its state in memory only");
    return false;
  }
  auto lock = foundation::FileLock::tryAcquire(folder_ / kStateLockFile);
  if (!lock) {
    problem_ = "the state in " + folder_.string() + " cannot be locked (" + lock.error().message() + ")";
    log_(problem_ + "; this run keeps its state in memory only");
    return false;
  }
  if (!*lock) {
    heldByAnother_ = true;
    problem_ = "the state in " + folder_.string() + " is kept by another backend";
    log_(problem_ + "; this run keeps its state in memory only");
    return false;
  }
  lock_ = std::move(**lock);
  if (!read()) {
    lock_.reset();
    return false;
  }
  writtenRevisions_ = revisions();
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

StateKeeper::Revisions StateKeeper::revisions() const {
  return {stores_.users->revision(), stores_.accounts->revision(),
          stores_.store->revision(), stores_.tasks->revision(),
          stores_.history->revision(), stores_.longConversations->revision()};
}

std::string StateKeeper::snapshot() const {
  ++snapshots_;
  nlohmann::json state = {{"version", kStateVersion},
                          {"anonymousUsers", stores_.users->saved()},
                          {"accounts", stores_.accounts->saved()},
                          {"conversations", stores_.store->saved()},
                          {"tasks", stores_.tasks->saved()},
                          {"seeded",
                           {{"history", ownerList(stores_.history->seeded())},
                            {"longConversations", ownerList(stores_.longConversations->seeded())}}}};
  return state.dump();
}

bool StateKeeper::read() {
  const auto file = folder_ / "state.json";
  if (!foundation::fileExists(file)) return true;
  auto text = foundation::readRegularFile(file, kMaxStateBytes);
  std::string problem;
  if (!text) {
    problem = text.error().code() == EFBIG
                  ? "larger than the " + std::to_string(kMaxStateBytes >> 20) + " MB a state file may hold"
                  : text.error().message();
  } else if (problem = shapeProblem(*text); problem.empty()) {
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
    TaskStore tasks;
    // A file from before tasks were kept has no "tasks": it reads, with no
    // tasks. The member is optional, so the version stays 1 (a backend from
    // before reads this one's files too, passing over the tasks).
    const bool hasTasks = state.is_object() && state.contains("tasks");
    if (state.is_discarded()) {
      problem = "not JSON";
    } else if (!known) {
      problem = "not a state file of this backend";
    } else if (!history || !longConversations || !users.restore(member(state, "anonymousUsers")) ||
               !accounts.restore(member(state, "accounts")) || !store.restore(member(state, "conversations")) ||
               (hasTasks && !tasks.restore(state["tasks"]))) {
      problem = "its records do not read";
    } else {
      stores_.users->restore(state["anonymousUsers"]);
      stores_.accounts->restore(state["accounts"]);
      stores_.store->restore(state["conversations"]);
      if (hasTasks) stores_.tasks->restore(state["tasks"]);
      stores_.history->setSeeded(*history);
      stores_.longConversations->setSeeded(*longConversations);
      return true;
    }
  }
  const auto aside = folder_ / "state.json.unreadable";
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    // Left where it is, and never written over with an empty state.
    problem_ = "the state file " + file.string() + " does not read (" + problem + ") and cannot be set aside (" +
               ec.message() + ")";
    log_(problem_ + "; this run keeps its state in memory only");
    return false;
  }
  log_("the state file " + file.string() + " does not read (" + problem + "); starting empty, the file kept as " +
       aside.string());
  return true;
}

bool StateKeeper::write(const std::string& text) {
  if (text == written_) return true;
  if (auto written = foundation::writeFileAtomically(folder_ / "state.json", text); !written) {
    // Said once a failing spell (a full disk, say); the next round tries again.
    if (!failing_) log_("the state could not be written to " + folder_.string() + ": " + written.error().message());
    failing_ = true;
    return false;
  }
  if (failing_) log_("the state is written to " + folder_.string() + " again");
  failing_ = false;
  written_ = text;
  return true;
}

void StateKeeper::run() {
  std::unique_lock guard(mutex_);
  for (;;) {
    // A stop that came before this thread first ran still gets its last
    // write: the state a short run changed is kept too.
    const bool stopping = wake_.wait_for(guard, kWriteInterval, [this] { return stopping_; });
    guard.unlock();
    ++rounds_;
    // Read before the state is built: a change made while it is built
    // moves a revision past these, and is written in the next round.
    const Revisions seen = revisions();
    // The revisions stay behind until a write succeeds, so a failed one is
    // tried again with no further change. The last write builds the state
    // whatever they say.
    if ((stopping || seen != writtenRevisions_) && write(snapshot())) writtenRevisions_ = seen;
    if (stopping) return;
    guard.lock();
  }
}

}  // namespace zorb::devbackend
