// TTFTTable: the time-to-first-token texts of the replies (response id to a
// text such as "1.23s") that the message action bar shows, and where it
// hands the whole table after it adds one. It is this layer's view of the
// app's store (`shell::TTFTStore` in app/shell, which implements it and
// keeps the table in a file across launches); the composition root hands
// that store to the transcript's replies.
//
// Main loop only.
//
//   table->messageIDToTTFT["resp-1"] = "1.23s";
//   table->send(table->messageIDToTTFT);
#pragma once

#include <map>
#include <string>

namespace zorb::conversation {

class TTFTTable {
 public:
  using Table = std::map<std::string, std::string>;

  virtual ~TTFTTable() = default;

  // A response id to its formatted time to the first token.
  Table messageIDToTTFT;

  // Hands over the whole table after a change, to be kept.
  virtual void send(Table table) = 0;
};

}  // namespace zorb::conversation
