// Overloaded: one visitor made of several lambdas, for Modifier::visit and
// std::visit over the declarative layer's variants.
//
//   modifier.visit(Overloaded{[](const modifiers::Padding& p) { ... },
//                             [](const auto&) {}});  // every other modifier
#pragma once

namespace zorb::ui {

template <typename... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <typename... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

}  // namespace zorb::ui
