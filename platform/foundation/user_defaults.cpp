#include "platform/foundation/user_defaults.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/foundation/file_utils.h"
#include "platform/foundation/iso8601.h"
#include "platform/foundation/json_document.h"

namespace zorb::foundation {
namespace fs = std::filesystem;

struct UserDefaults::Observers {
  std::mutex mutex;
  std::uint64_t nextId = 1;
  std::multimap<std::string, std::pair<std::uint64_t, std::shared_ptr<Observer>>, std::less<>> byKey;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<AnyKeyObserver>>> anyKey;
};

namespace {

// "20250101T000000Z" of a date, for file names.
std::string compactTimestamp(Date date) {
  std::string out;
  for (char c : formatIso8601(date)) {
    if (c != '-' && c != ':') out += c;
  }
  return out;
}

// The lock file that writers of `file` hold, beside it.
fs::path lockFileOf(const fs::path& file) {
  fs::path lock = file.parent_path() / ("." + file.filename().string() + ".lock");
  return lock;
}

}  // namespace

UserDefaults::UserDefaults(fs::path file, UserDefaultsOptions options)
    : file_(std::move(file)), options_(std::move(options)), observers_(std::make_shared<Observers>()) {}

UserDefaults::~UserDefaults() = default;

Result<std::unique_ptr<UserDefaults>> UserDefaults::open(fs::path file, UserDefaultsOptions options) {
  std::unique_ptr<UserDefaults> store(new UserDefaults(std::move(file), std::move(options)));
  if (store->file_.has_parent_path()) {
    if (Result<void> made = createFolder(store->file_.parent_path()); !made) return made.error();
  }
  std::optional<FileLock> held = store->lockAcrossProcesses();
  // Every writer holds the lock while its temporary file exists: with the
  // lock held here, the ones left are those of writers that died.
  if (held) store->removeStaleTemporaryFiles();
  Result<Loaded> loaded = store->load();
  if (!loaded) return loaded.error();
  store->values_ = std::move(loaded->values);
  if (loaded->problem.empty()) return store;

  // Keep the unreadable file for inspection and go on with what could be read.
  Result<fs::path> moved = store->moveAside(loaded->problem);
  if (!moved) return moved.error();
  store->movedAside_ = *moved;
  {
    std::lock_guard lock(store->mutex_);
    if (Result<void> saved = store->persistLocked(); !saved) store->report(saved.error());
  }
  return store;
}

Result<UserDefaults::Loaded> UserDefaults::load() const {
  Loaded loaded;
  Result<std::string> text = readRegularFile(file_, options_.maxFileSize);
  if (!text) {
    if (text.error().code() == ENOENT) return loaded;
    if (text.error().code() != EFBIG) return text.error();
    loaded.problem = text.error().message();
    return loaded;
  }
  Result<JsonDocument> doc = parseJson(*text);
  if (!doc) {
    loaded.problem = doc.error().message();
  } else if (!doc->value.is_object()) {
    loaded.problem = "the top level is not an object";
  } else {
    for (const auto& [key, json] : doc->value.get_ref<const Json::object_t&>()) {
      if (std::optional<DefaultsValue> value = DefaultsValue::fromJson(json)) {
        loaded.values.insert_or_assign(key, std::move(*value));
      } else if (loaded.problem.empty()) {
        loaded.problem = "the value of \"" + key + "\" is not a stored value";
      }
    }
  }
  return loaded;
}

Result<fs::path> UserDefaults::moveAside(const std::string& problem) const {
  const runtime::Clock& clock = options_.clock ? *options_.clock : runtime::RealClock::shared();
  fs::path aside = file_;
  aside += ".corrupt-" + compactTimestamp(Date::now(clock));
  for (int n = 2; fileExists(aside); ++n) {
    aside = file_;
    aside += ".corrupt-" + compactTimestamp(Date::now(clock)) + "-" + std::to_string(n);
  }
  if (std::rename(file_.c_str(), aside.c_str()) != 0) return ioError(errno, "move aside corrupt store", file_);
  report(Error(std::string(kIoErrorDomain),
               "corrupt store " + file_.string() + " moved to " + aside.string() + ": " + problem, EILSEQ));
  return aside;
}

std::optional<FileLock> UserDefaults::lockAcrossProcesses() const {
  Result<FileLock> held = FileLock::acquire(lockFileOf(file_));
  if (!held) {
    report(held.error());
    return std::nullopt;
  }
  return std::move(*held);
}

void UserDefaults::removeStaleTemporaryFiles() const {
  // writeFileAtomically names its temporary ".<name>.<random>.tmp"; a writer
  // killed before its rename leaves one behind.
  const fs::path folder = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
  const std::string prefix = "." + file_.filename().string() + ".";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > prefix.size() + 4 && name.starts_with(prefix) && name.ends_with(".tmp")) {
      fs::remove(entry.path(), ec);
    }
  }
}

std::optional<DefaultsValue> UserDefaults::object(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(std::string(key));
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool UserDefaults::boolValue(std::string_view key) const {
  auto v = object(key);
  return v ? v->asBool().value_or(false) : false;
}

std::int64_t UserDefaults::integer(std::string_view key) const {
  auto v = object(key);
  return v ? v->asInteger().value_or(0) : 0;
}

double UserDefaults::doubleValue(std::string_view key) const {
  auto v = object(key);
  return v ? v->asDouble().value_or(0.0) : 0.0;
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
  auto v = object(key);
  return v ? v->asString() : std::nullopt;
}

std::optional<Data> UserDefaults::data(std::string_view key) const {
  auto v = object(key);
  if (!v || !v->get<Data>()) return std::nullopt;
  return *v->get<Data>();
}

std::optional<DefaultsArray> UserDefaults::array(std::string_view key) const {
  auto v = object(key);
  if (!v || !v->get<DefaultsArray>()) return std::nullopt;
  return *v->get<DefaultsArray>();
}

std::optional<DefaultsDictionary> UserDefaults::dictionary(std::string_view key) const {
  auto v = object(key);
  if (!v || !v->get<DefaultsDictionary>()) return std::nullopt;
  return *v->get<DefaultsDictionary>();
}

void UserDefaults::set(std::string_view key, DefaultsValue value) { change(key, std::move(value)); }

void UserDefaults::remove(std::string_view key) { change(key, std::nullopt); }

void UserDefaults::change(std::string_view key, std::optional<DefaultsValue> value) {
  Result<void> saved;
  {
    std::lock_guard lock(mutex_);
    unwritten_.insert_or_assign(std::string(key), value);
    // What other processes wrote since this one last looked is kept: the
    // file is read again under the lock, and this process's changes go on
    // top of it.
    std::optional<FileLock> held = lockAcrossProcesses();
    Result<Loaded> loaded = load();
    if (loaded && loaded->problem.empty()) {
      values_ = std::move(loaded->values);
    } else if (loaded) {
      values_.merge(loaded->values);
      if (Result<fs::path> moved = moveAside(loaded->problem); !moved) report(moved.error());
    } else {
      report(loaded.error());
    }
    for (const auto& [k, v] : unwritten_) {
      if (v) {
        values_.insert_or_assign(k, *v);
      } else {
        values_.erase(k);
      }
    }
    saved = persistLocked();
    if (saved) unwritten_.clear();
  }
  if (!saved) report(saved.error());

  std::vector<std::shared_ptr<Observer>> toCall;
  std::vector<std::shared_ptr<AnyKeyObserver>> anyToCall;
  {
    std::lock_guard lock(observers_->mutex);
    auto [first, last] = observers_->byKey.equal_range(key);
    for (auto it = first; it != last; ++it) toCall.push_back(it->second.second);
    for (const auto& entry : observers_->anyKey) anyToCall.push_back(entry.second);
  }
  for (const auto& observer : toCall) (*observer)(value);
  for (const auto& observer : anyToCall) (*observer)(key);
}

Result<void> UserDefaults::persistLocked() {
  Json root = Json::object();
  for (const auto& [key, value] : values_) root[key] = value.toJson();
  // Text that is not UTF-8 is written with replacement characters rather
  // than failing every later write of the store.
  const std::string text = root.dump(-1, ' ', false, Json::error_handler_t::replace);
  Result<void> written = writeFileAtomically(file_, text);
  if (written) {
    lastWriteError_.reset();
  } else {
    lastWriteError_ = written.error();
  }
  return written;
}

std::optional<Error> UserDefaults::lastWriteError() const {
  std::lock_guard lock(mutex_);
  return lastWriteError_;
}

void UserDefaults::report(const Error& error) const {
  if (options_.onError) options_.onError(error);
}

runtime::Cancellable UserDefaults::observe(std::string key, Observer observer) {
  std::uint64_t id;
  {
    std::lock_guard lock(observers_->mutex);
    id = observers_->nextId++;
    observers_->byKey.emplace(std::move(key), std::make_pair(id, std::make_shared<Observer>(std::move(observer))));
  }
  std::weak_ptr<Observers> weak = observers_;
  return runtime::Cancellable([weak, id] {
    auto observers = weak.lock();
    if (!observers) return;
    std::lock_guard lock(observers->mutex);
    for (auto it = observers->byKey.begin(); it != observers->byKey.end(); ++it) {
      if (it->second.first == id) {
        observers->byKey.erase(it);
        return;
      }
    }
  });
}

runtime::Cancellable UserDefaults::observeAnyKey(AnyKeyObserver observer) {
  std::uint64_t id;
  {
    std::lock_guard lock(observers_->mutex);
    id = observers_->nextId++;
    observers_->anyKey.emplace_back(id, std::make_shared<AnyKeyObserver>(std::move(observer)));
  }
  std::weak_ptr<Observers> weak = observers_;
  return runtime::Cancellable([weak, id] {
    auto observers = weak.lock();
    if (!observers) return;
    std::lock_guard lock(observers->mutex);
    std::erase_if(observers->anyKey, [id](const auto& entry) { return entry.first == id; });
  });
}

}  // namespace zorb::foundation
