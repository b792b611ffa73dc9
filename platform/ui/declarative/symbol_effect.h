// Symbol effects: the short animations the platform plays on a system
// symbol (a spin, a bounce, one symbol replaced by another). This layer
// draws the symbols without moving them; it records each effect that plays,
// so that tests and reviews can see what a person would have seen move.
//
// `symbolEffect(content, effect, trigger)` plays `effect` on `content` each
// time `trigger` changes (not for its first value). `contentTransition`
// marks a symbol whose changes of name play `effect` (a replace). Both
// record into the SymbolEffectLog of the environment; without one nothing
// is recorded.
//
// Declarative nodes; main loop.
//
//   auto log = std::make_shared<SymbolEffectLog>();
//   Node seek = symbolEffect(ImageNode(Image::systemNamed("15.arrow.trianglehead.clockwise")),
//                            {SymbolEffectKind::rotate, 3}, taps).environmentObject(log);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/declarative/node.h"

namespace zorb::ui {

using SymbolEffectKind = SymbolEffect::Kind;

// Each effect played, in order, with the label of the symbol it played on.
class SymbolEffectLog {
 public:
  struct Record {
    SymbolEffect effect;
    std::string label;
  };
  void record(SymbolEffect effect, std::string label) { records_.push_back({effect, std::move(label)}); }
  const std::vector<Record>& records() const { return records_; }
  // How many times `kind` played on `label`.
  int count(SymbolEffectKind kind, const std::string& label) const {
    int n = 0;
    for (const auto& r : records_) n += r.effect.kind == kind && r.label == label;
    return n;
  }

 private:
  std::vector<Record> records_;
};

namespace nodes {

Node symbolEffect(Node content, SymbolEffect effect, int trigger, std::string label);
// `symbol` is the name now shown; a new name plays the effect.
Node contentTransition(Node content, SymbolEffect effect, std::string symbol, std::string label);

}  // namespace nodes
}  // namespace zorb::ui
