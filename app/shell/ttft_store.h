// TTFTStore: the time-to-first-token text of each reply (response id to a
// text such as "0.84s"), kept across launches in "ttft.txt" in the app's
// documents folder as one JSON object of strings.
//
// It is the message action bar's table (`conversation::TTFTTable`): the
// bar changes `messageIDToTTFT` and then sends the whole table on `send`;
// writes are throttled to one a second and each writes the latest complete
// table (atomically: a crash leaves the old or the new
// file). A file not there yet is made empty, and an empty file is an empty
// table; an unreadable or malformed one reports "Could not load." and the
// store starts empty, so the next write replaces it; a failed write reports
// "Could not store." and keeps the table in memory. Without a documents
// folder it works in memory only, silently.
//
// Lives on the main loop (writes are posted there). A table still waiting
// for its write when the store goes is written then.
//
//   TTFTStore store(home.documents(), &loop, print);
//   store.messageIDToTTFT["r-1"] = "0.84s";
//   store.send(store.messageIDToTTFT);
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/conversation/cells/reply/ttft_table.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"

namespace zorb::shell {

class TTFTStore : public conversation::TTFTTable {
 public:
  using Report = std::function<void(std::string_view)>;

  // `documents` none: memory only. `loop` null: every table is written at
  // once (tests of the file format).
  TTFTStore(std::optional<std::filesystem::path> documents, runtime::MainLoop* loop, Report report);
  ~TTFTStore() override;
  TTFTStore(const TTFTStore&) = delete;
  TTFTStore& operator=(const TTFTStore&) = delete;

  // Hands over a whole table to be written (throttled).
  void send(Table table) override;
  // The file, or none when it could not be opened or created.
  const std::optional<std::filesystem::path>& file() const { return file_; }

 private:
  void store(const Table& table);

  std::optional<std::filesystem::path> file_;
  runtime::MainLoop* loop_;
  Report report_;
  std::optional<Table> pending_;
  bool scheduled_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::shell
