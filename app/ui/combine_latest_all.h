// combineLatestAll: one publisher of arrays from any number of publishers of
// one type; each array holds the latest value of every input, in input order.
// The inputs are combined four at a time, pass after pass, into a tree of
// latest-value combinations, so the count is unbounded.
//
// Like its parts, it sends its first array once every input has sent, and a
// new one whenever any input sends after that. No inputs: it never sends.
// Threading and ownership as runtime::combineLatest.
//
//   combineLatestAll(std::vector{a, b, c, d, e})
//       .sink([](const std::vector<int>& all) { ... });
#pragma once

#include <vector>

#include "platform/runtime/combine_latest.h"

namespace zorb::appui {

namespace detail {

template <class T>
std::vector<T> concat(std::initializer_list<const std::vector<T>*> parts) {
  std::vector<T> out;
  for (const auto* part : parts) out.insert(out.end(), part->begin(), part->end());
  return out;
}

}  // namespace detail

template <class T>
runtime::Publisher<std::vector<T>> combineLatestAll(const std::vector<runtime::Publisher<T>>& inputs) {
  using Arrays = runtime::Publisher<std::vector<T>>;
  if (inputs.empty()) {
    return Arrays([](typename Arrays::Receiver) { return runtime::Cancellable(); });
  }
  std::vector<Arrays> work;
  work.reserve(inputs.size());
  for (const auto& input : inputs) work.push_back(input.map([](const T& v) { return std::vector<T>{v}; }));

  while (work.size() >= 2) {
    std::vector<Arrays> next;
    for (std::size_t i = 0; i < work.size(); i += 4) {
      const std::size_t left = work.size() - i;
      if (left >= 4) {
        next.push_back(runtime::combineLatest(work[i], work[i + 1], work[i + 2], work[i + 3]).map([](const auto& t) {
          return detail::concat<T>({&std::get<0>(t), &std::get<1>(t), &std::get<2>(t), &std::get<3>(t)});
        }));
      } else if (left == 3) {
        next.push_back(runtime::combineLatest(work[i], work[i + 1], work[i + 2]).map([](const auto& t) {
          return detail::concat<T>({&std::get<0>(t), &std::get<1>(t), &std::get<2>(t)});
        }));
      } else if (left == 2) {
        next.push_back(runtime::combineLatest(work[i], work[i + 1]).map([](const auto& t) {
          return detail::concat<T>({&std::get<0>(t), &std::get<1>(t)});
        }));
      } else {
        next.push_back(work[i]);
      }
    }
    work = std::move(next);
  }
  return work.front();
}

// The receiver first, then `others` in their order.
template <class T>
runtime::Publisher<std::vector<T>> combineLatestAll(const runtime::Publisher<T>& first,
                                                    const std::vector<runtime::Publisher<T>>& others) {
  std::vector<runtime::Publisher<T>> all{first};
  all.insert(all.end(), others.begin(), others.end());
  return combineLatestAll(all);
}

}  // namespace zorb::appui
