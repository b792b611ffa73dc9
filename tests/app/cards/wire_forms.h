// The texts sample cards encode to, kept in tests/app/cards/wire_forms/ (one
// card per line): what the app stores and sends for each card, byte for
// byte, so that a change to a payload's coding that changes its stored form
// fails a test.
#pragma once

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#ifndef ZORB_CARD_WIRE_FORMS_DIR
#error "ZORB_CARD_WIRE_FORMS_DIR names the folder of the wire-form files"
#endif

namespace zorb::cards {

// The lines of wire_forms/`name`; none when the file is missing.
inline std::vector<std::string> readWireForms(std::string_view name) {
  std::ifstream in(std::string(ZORB_CARD_WIRE_FORMS_DIR) + "/" + std::string(name), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace zorb::cards
