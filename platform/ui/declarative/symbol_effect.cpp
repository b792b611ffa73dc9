#include "platform/ui/declarative/symbol_effect.h"

#include "platform/ui/declarative/node_impl.h"

namespace zorb::ui::nodes {

namespace {

template <class T>
Node recordOnChange(Node content, SymbolEffect effect, T value, std::string label) {
  return Component([content = std::move(content), effect, value = std::move(value),
                    label = std::move(label)](BuildContext& ctx) {
    auto log = ctx.environmentObject<SymbolEffectLog>();
    return content.onChange<T>(value, [log, effect, label](const T&, const T&) {
      if (log) log->record(effect, label);
    });
  });
}

}  // namespace

Node symbolEffect(Node content, SymbolEffect effect, int trigger, std::string label) {
  return recordOnChange<int>(std::move(content), effect, trigger, std::move(label));
}

Node contentTransition(Node content, SymbolEffect effect, std::string symbol, std::string label) {
  return recordOnChange<std::string>(std::move(content), effect, std::move(symbol), std::move(label));
}

}  // namespace zorb::ui::nodes
