#include <algorithm>
#include <optional>

#include "app/markdown/components/view_hierarchy.h"

namespace zorb::markdown {

ComponentList::ComponentList(std::initializer_list<ViewComponent> items) : own_(items) {}

ComponentList::ComponentList(std::vector<ViewComponent> items) : own_(std::move(items)) {}

const ViewComponent& ComponentList::sharedAt(std::size_t i) const {
  const std::vector<Part>& parts = *shared_;
  auto part = std::upper_bound(parts.begin(), parts.end(), i, [](std::size_t index, const Part& p) { return index < p.end; });
  const std::size_t start = part == parts.begin() ? 0 : std::prev(part)->end;
  const std::size_t at = i - start;
  if (part->replaced) {
    const Replaced& replaced = *part->replaced;
    const auto it = std::lower_bound(replaced.begin(), replaced.end(), at,
                                     [](const auto& entry, std::size_t index) { return entry.first < index; });
    if (it != replaced.end() && it->first == at) return it->second;
  }
  return (*part->items)[at];
}

void ComponentList::appendPart(std::vector<ViewComponent>& into, const Part& part) {
  const std::size_t from = into.size();
  into.insert(into.end(), part.items->begin(), part.items->end());
  if (part.replaced) {
    for (const auto& [at, component] : *part.replaced) into[from + at] = component;
  }
}

void ComponentList::append(ComponentList&& more) {
  if (empty()) {
    *this = std::move(more);
    return;
  }
  if (more.sharedSize_ == 0) {
    own_.insert(own_.end(), std::make_move_iterator(more.own_.begin()), std::make_move_iterator(more.own_.end()));
    return;
  }
  own_.reserve(own_.size() + more.size());
  own_.insert(own_.end(), more.begin(), more.end());
}

void ComponentList::append(const ComponentList& more) {
  if (empty()) {
    *this = more;
    return;
  }
  own_.reserve(own_.size() + more.size());
  own_.insert(own_.end(), more.begin(), more.end());
}

void ComponentList::pop_back() {
  if (own_.empty()) mutableItems();
  own_.pop_back();
}

void ComponentList::clear() {
  shared_.reset();
  sharedSize_ = 0;
  own_.clear();
}

void ComponentList::appendShared(ComponentList more) {
  std::vector<ViewComponent> added = std::move(own_);
  own_.clear();
  std::vector<ViewComponent>& moreItems = more.mutableItems();
  if (added.empty()) {
    added = std::move(moreItems);
  } else {
    added.insert(added.end(), std::make_move_iterator(moreItems.begin()), std::make_move_iterator(moreItems.end()));
  }
  if (added.empty()) return;

  std::vector<Part> parts = shared_ ? *shared_ : std::vector<Part>();
  // Each part stays larger than all the parts after it together: the parts
  // from the first one that is not are joined with the new one. A joined
  // part is at least twice as large as any part it took in, so every
  // component is copied a logarithmic number of times, and the parts are
  // a logarithmic number.
  std::size_t from = parts.size();
  std::size_t after = added.size();
  for (std::size_t i = parts.size(); i-- > 0;) {
    if (parts[i].items->size() <= after) from = i;
    after += parts[i].items->size();
  }
  const std::size_t start = from == 0 ? 0 : parts[from - 1].end;
  if (from < parts.size()) {
    std::vector<ViewComponent> joined;
    joined.reserve(sharedSize_ - start + added.size());
    for (std::size_t i = from; i < parts.size(); ++i) appendPart(joined, parts[i]);
    joined.insert(joined.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    added = std::move(joined);
    parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(from), parts.end());
  }
  const std::size_t end = start + added.size();
  parts.push_back({std::make_shared<const std::vector<ViewComponent>>(std::move(added)), end});
  shared_ = std::make_shared<const std::vector<Part>>(std::move(parts));
  sharedSize_ = end;
}

std::vector<ViewComponent>& ComponentList::mutableItems() {
  if (sharedSize_ > 0) {
    std::vector<ViewComponent> all;
    all.reserve(size());
    for (const Part& part : *shared_) appendPart(all, part);
    all.insert(all.end(), std::make_move_iterator(own_.begin()), std::make_move_iterator(own_.end()));
    own_ = std::move(all);
    shared_.reset();
    sharedSize_ = 0;
  }
  return own_;
}

void ComponentList::replace(std::vector<std::pair<std::size_t, ViewComponent>> changes) {
  std::optional<std::vector<Part>> parts;
  // The replaced components of each part edited so far, by the part's place
  // among the parts.
  std::vector<std::pair<std::size_t, Replaced>> edited;
  for (auto& [index, component] : changes) {
    if (index >= sharedSize_) {
      own_[index - sharedSize_] = std::move(component);
      continue;
    }
    if (!parts) parts = *shared_;
    const auto part = std::upper_bound(parts->begin(), parts->end(), index,
                                       [](std::size_t i, const Part& p) { return i < p.end; });
    const std::size_t at = static_cast<std::size_t>(part - parts->begin());
    const std::size_t start = at == 0 ? 0 : (*parts)[at - 1].end;
    auto made = std::find_if(edited.begin(), edited.end(), [&](const auto& entry) { return entry.first == at; });
    if (made == edited.end()) {
      edited.emplace_back(at, part->replaced ? *part->replaced : Replaced());
      made = std::prev(edited.end());
    }
    Replaced& replaced = made->second;
    const std::size_t offset = index - start;
    const auto it = std::lower_bound(replaced.begin(), replaced.end(), offset,
                                     [](const auto& entry, std::size_t i) { return entry.first < i; });
    if (it != replaced.end() && it->first == offset) {
      it->second = std::move(component);
    } else {
      replaced.emplace(it, offset, std::move(component));
    }
  }
  for (auto& [at, replaced] : edited) {
    Part& part = (*parts)[at];
    // A part of which a good share is replaced is copied as replaced, for
    // its components to be found without a search.
    if (replaced.size() * 4 > part.items->size()) {
      std::vector<ViewComponent> items = *part.items;
      for (auto& [offset, component] : replaced) items[offset] = std::move(component);
      part.items = std::make_shared<const std::vector<ViewComponent>>(std::move(items));
      part.replaced.reset();
    } else {
      part.replaced = std::make_shared<const Replaced>(std::move(replaced));
    }
  }
  if (parts) shared_ = std::make_shared<const std::vector<Part>>(std::move(*parts));
}

std::size_t ComponentList::sharedPartCount() const { return shared_ ? shared_->size() : 0; }

bool operator==(const ComponentList& a, const ComponentList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

}  // namespace zorb::markdown
