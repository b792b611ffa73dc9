// Overloaded: one visitor made of several lambdas, for std::visit over the
// declarative layer's variants (modifiers above all).
//
//   std::visit(Overloaded{[](const modifiers::Padding& p) { ... },
//                         [](const auto&) {}},  // every other modifier
//              modifier);
#pragma once

namespace zorb::ui {

template <typename... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <typename... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

}  // namespace zorb::ui
