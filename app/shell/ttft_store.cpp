/*
 * Reads the saved table once on construction, then writes later tables through a single pending
 * slot. send() fills the slot, a timer on the loop empties it into store(), and the destructor
 * writes what is left.
 */
#include "app/shell/ttft_store.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/foundation/file_utils.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/check.h"

namespace zorb::shell {

namespace {

constexpr auto kThrottle = std::chrono::seconds(1);

}  // namespace

TTFTStore::TTFTStore(std::optional<std::filesystem::path> documents, runtime::MainLoop* loop, Report report)
    : loop_(loop), report_(std::move(report)) {
  if (!documents) return;
  const std::filesystem::path path = *documents / "ttft.txt";
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    std::filesystem::create_directories(*documents, ec);
    // Append mode creates the file without truncating one that has appeared since the check.
    std::ofstream created(path, std::ios::app);
    if (!created) return;
  }
  if (!std::filesystem::is_regular_file(path, ec)) return;
  // Set only once the path is known to be a regular file; the returns above leave it none, and
  // store() then does nothing.
  file_ = path;
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  bool loaded = false;
  // An empty file (the one just made, or one no table was written to yet)
  // is an empty table.
  const bool empty = in && text.str().find_first_not_of(" \t\r\n") == std::string::npos;
  if (empty) {
    loaded = true;
  } else if (in) {
    auto document = foundation::parseJson(text.str());
    loaded = document && document->value.is_object();
    if (loaded) {
      for (const auto& [key, value] : document->value.items()) {
        if (!value.is_string()) {
          loaded = false;
          break;
        }
        messageIDToTTFT[key] = value.get<std::string>();
      }
    }
  }
  if (!loaded) {
    // Drops the entries read before a bad one, so a partly valid file does not leave half a table.
    messageIDToTTFT.clear();
    if (report_) report_("Could not load.");
  }
}

TTFTStore::~TTFTStore() {
  *alive_ = false;
  // A table still waiting out the throttle is written now, not lost.
  if (pending_) store(*pending_);
}

// Tables A, B and C sent within one second cause one write, of C: A starts the timer, and B and C
// only replace the pending table.
void TTFTStore::send(Table table) {
  ZORB_DCHECK(!loop_ || loop_->isCurrent());
  pending_ = std::move(table);
  if (!loop_) {
    store(*std::exchange(pending_, std::nullopt));
    return;
  }
  if (scheduled_) return;
  scheduled_ = true;
  // The callback holds its own share of the flag, so it can test it after the store is gone,
  // before touching any member.
  loop_->asyncAfter(kThrottle, [this, alive = alive_] {
    if (!*alive) return;
    scheduled_ = false;
    if (pending_) store(*std::exchange(pending_, std::nullopt));
  });
}

void TTFTStore::store(const Table& table) {
  if (!file_) return;
  foundation::Json object = foundation::Json::object();
  for (const auto& [key, value] : table) object[key] = value;
  std::string text;
  try {
    // Strict handling throws on invalid UTF-8, so nothing is written and the file keeps its
    // earlier table.
    text = object.dump(-1, ' ', false, foundation::Json::error_handler_t::strict);
  } catch (const std::exception&) {
    if (report_) report_("Could not store.");
    return;
  }
  if (!foundation::writeFileAtomically(*file_, text) && report_) report_("Could not store.");
}

}  // namespace zorb::shell
