#include "platform/ui/text/attributed_string.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "platform/ui/text/utf16.h"

namespace zorb::ui {

// A store of shared text and runs. Its units and runs are only ever added
// at its end, in place (its storage never moves), so that every view of a
// first stretch of it reads the same while the string that shared it goes
// on filling it; adding, and the frontier up to which it is filled, are
// guarded by its mutex. A run is kept by where it starts: it ends where the
// next begins, or where the view reading it ends, so a run that the next
// addition continues needs no change.
struct AttributedString::Part {
  struct StoredRun {
    size_t start;
    TextAttributes attributes;
  };

  // `fillable`: a string may share more into it (a store of filled-in
  // runs is filled only with its original's).
  Part(std::shared_ptr<char16_t[]> text, size_t textCapacity, size_t runCapacity, bool fillable)
      : text(std::move(text)),
        textCapacity(textCapacity),
        runs(std::allocator<StoredRun>().allocate(runCapacity)),
        runCapacity(runCapacity),
        fillable(fillable) {}
  Part(const Part&) = delete;
  Part& operator=(const Part&) = delete;
  ~Part() {
    std::destroy_n(runs, runCount);
    std::allocator<StoredRun>().deallocate(runs, runCapacity);
  }

  // The index of the run holding `index` among the first `count`.
  size_t runHolding(size_t index, size_t count) const {
    const StoredRun* at = std::upper_bound(runs, runs + count, index,
                                           [](size_t i, const StoredRun& run) { return i < run.start; });
    return static_cast<size_t>(at - runs) - 1;
  }

  const std::shared_ptr<char16_t[]> text;
  const size_t textCapacity;
  StoredRun* const runs;
  const size_t runCapacity;
  const bool fillable;

  std::mutex mutex;
  size_t length = 0;    // units filled in
  size_t runCount = 0;  // runs filled in
  // The same text with attributes filled in (see fillAttributes) for the
  // runs before `filledUpTo`, made as views of it ask for it; none while
  // the fill changes none of those runs.
  std::shared_ptr<Part> filled;
  std::optional<TextAttributes> filledWith;
  size_t filledUpTo = 0;
};

namespace {
const TextAttributes& emptyAttributes() {
  static const TextAttributes kEmpty;
  return kEmpty;
}

// The index of the run holding `index`, which is within the text.
std::size_t runContaining(const std::vector<AttributedString::Run>& runs, std::size_t index) {
  auto it = std::upper_bound(runs.begin(), runs.end(), index,
                             [](std::size_t i, const AttributedString::Run& run) { return i < run.range.location; });
  return static_cast<std::size_t>(it - runs.begin()) - 1;
}

// Appends `runs` (located from 0) at `offset`, the first joining the last
// run of `into` when their attributes are equal.
void appendRuns(std::vector<AttributedString::Run>& into, const std::vector<AttributedString::Run>& runs,
                std::size_t offset) {
  auto run = runs.begin();
  if (run != runs.end() && !into.empty() && into.back().attributes == run->attributes) {
    into.back().range.length += run->range.length;
    ++run;
  }
  for (; run != runs.end(); ++run) into.push_back({{run->range.location + offset, run->range.length}, run->attributes});
}

// `view`, a view of shared content, with `attributes` filled in (see
// fillAttributes): the same units of its store's filled-in counterpart,
// which is made, or filled in further, as far as the view reaches. (A
// template, deduced from the view: the store's types are the string's own.)
//
// While filling in changes none of the store's runs (a text filled in
// again with attributes its runs all hold), the store is its own filled-in
// counterpart and the view is returned as it is: no copy is made.
// Otherwise the counterpart starts with the runs the fill left as they were,
// with room for the runs filled in so far, not for all the store may come
// to hold: a streamed reply's last store has room for twice the runs of the
// one before it, most of it never filled. When the store has grown past
// that room, the runs go on in a counterpart twice as large (copied once,
// so filling in as a text grows stays linear); the views made before keep
// the one they read.
template <class View>
View filledView(const View& view, const TextAttributes& attributes) {
  auto& part = *view.part;
  using Store = std::remove_reference_t<decltype(part)>;
  using StoredRun = std::remove_reference_t<decltype(*part.runs)>;
  std::lock_guard lock(part.mutex);
  const size_t reach = view.runBegin + view.runs;
  if (part.filledWith != attributes) {
    part.filled.reset();
    part.filledWith = attributes;
    part.filledUpTo = 0;
  }
  if (!part.filled) {
    for (; part.filledUpTo < reach; ++part.filledUpTo) {
      const TextAttributes& kept = part.runs[part.filledUpTo].attributes;
      TextAttributes a = kept;
      a.merge(attributes, MergePolicy::keepCurrent);
      if (a != kept) break;
    }
    if (part.filledUpTo >= reach) return view;
    part.filled = std::make_shared<Store>(part.text, part.textCapacity, reach, false);
    std::uninitialized_copy_n(part.runs, part.filledUpTo, part.filled->runs);
    part.filled->runCount = part.filledUpTo;
  } else if (const Store& was = *part.filled; was.runCapacity < reach) {
    // Each source run adds one filled run at most.
    const size_t room = std::min(part.runCapacity, std::max(reach, 2 * was.runCapacity));
    auto grown = std::make_shared<Store>(part.text, part.textCapacity, room, false);
    std::uninitialized_copy_n(was.runs, was.runCount, grown->runs);
    grown->runCount = was.runCount;
    part.filled = std::move(grown);
  }
  Store& filled = *part.filled;
  for (; part.filledUpTo < reach; ++part.filledUpTo) {
    const StoredRun& run = part.runs[part.filledUpTo];
    TextAttributes a = run.attributes;
    a.merge(attributes, MergePolicy::keepCurrent);
    if (filled.runCount > 0 && filled.runs[filled.runCount - 1].attributes == a) continue;
    std::construct_at(filled.runs + filled.runCount, StoredRun{run.start, std::move(a)});
    ++filled.runCount;
  }
  // The filled runs of the view: those starting within it (a run of the
  // store after the view starts where the view ends, or later).
  const size_t first = filled.runHolding(view.begin, filled.runCount);
  const size_t runs = filled.runHolding(view.begin + view.length - 1, filled.runCount) + 1 - first;
  return View{part.filled, view.begin, view.length, first, runs};
}
}  // namespace

// Runs are large (every attribute is held in place): they are built where
// they are stored, and moved rather than copied wherever the string they
// come from is not kept.
AttributedString::AttributedString(std::string_view utf8, TextAttributes attributes) : text_(toUtf16(utf8)) {
  if (!text_.empty()) runs_.emplace_back(TextRange{0, text_.size()}, std::move(attributes));
}

AttributedString AttributedString::fromUtf16(std::u16string text, TextAttributes attributes) {
  AttributedString s;
  s.text_ = std::move(text);
  if (!s.text_.empty()) s.runs_.emplace_back(TextRange{0, s.text_.size()}, std::move(attributes));
  return s;
}

AttributedString AttributedString::withAttachment(TextAttachment attachment,
                                                  TextAttributes attributes) {
  attributes.attachment = std::move(attachment);
  return fromUtf16(std::u16string(1, kObjectReplacementCharacter), std::move(attributes));
}

// --- Shared content --------------------------------------------------------------

std::pair<const AttributedString::PartView*, size_t> AttributedString::viewHolding(size_t index) const {
  const std::vector<size_t>& ends = state_->views->ends;
  const size_t i = static_cast<size_t>(std::upper_bound(ends.begin(), ends.end(), index) - ends.begin());
  return {&state_->views->parts[i], i == 0 ? 0 : ends[i - 1]};
}

const AttributedString::State& AttributedString::joined() const {
  State& state = *state_;
  std::call_once(state.once, [&] {
    state.text.reserve(length());
    std::size_t runs = runs_.size();
    for (const PartView& view : state.views->parts) runs += view.runs;
    state.runs.reserve(runs);
    for (const PartView& view : state.views->parts) {
      const size_t offset = state.text.size();
      state.text.append(view.part->text.get() + view.begin, view.length);
      const size_t last = view.runBegin + view.runs;
      for (size_t i = view.runBegin; i < last; ++i) {
        const Part::StoredRun& run = view.part->runs[i];
        const size_t start = std::max(run.start, view.begin);
        const size_t end = i + 1 < last ? view.part->runs[i + 1].start : view.begin + view.length;
        if (!state.runs.empty() && state.runs.back().attributes == run.attributes) {
          state.runs.back().range.length += end - start;
        } else {
          state.runs.push_back({{offset + start - view.begin, end - start}, run.attributes});
        }
      }
    }
    appendRuns(state.runs, runs_, state.text.size());
    state.text.append(text_);
  });
  return state;
}

char16_t AttributedString::unitAt(size_t index) const {
  const size_t shared = sharedLength();
  if (index >= shared) return text_[index - shared];
  const auto [view, start] = viewHolding(index);
  return view->part->text[view->begin + index - start];
}

AttributedString::PartView AttributedString::window(const PartView& view, size_t from, size_t to) {
  PartView part{view.part, view.begin + from, to - from, 0, 0};
  const size_t count = view.runBegin + view.runs;
  part.runBegin = view.part->runHolding(part.begin, count);
  part.runs = view.part->runHolding(part.begin + part.length - 1, count) + 1 - part.runBegin;
  return part;
}

void AttributedString::keepShared(size_t length) {
  text_.clear();
  runs_.clear();
  if (!state_) return;
  if (length == 0) {
    state_.reset();
    return;
  }
  auto views = std::make_shared<Views>();
  size_t start = 0;
  for (const PartView& view : state_->views->parts) {
    if (start >= length) break;
    const size_t end = std::min(start + view.length, length);
    views->parts.push_back(end - start == view.length ? view : window(view, 0, end - start));
    views->ends.push_back(end);
    start = end;
  }
  auto state = std::make_shared<State>();
  state->views = std::move(views);
  state_ = std::move(state);
}

template <class Fn>
void AttributedString::editShared(TextRange edited, Fn&& edit) {
  // Short views that the stretch cuts into are taken in whole, so that a
  // stretch edited again and again leaves no more views behind each time.
  constexpr size_t kShortView = 64;
  TextRange range = edited;
  if (const auto [view, start] = viewHolding(range.location); view->length <= kShortView) {
    range = {start, range.end() - start};
  }
  if (range.end() < sharedLength()) {
    if (const auto [view, start] = viewHolding(range.end()); start < range.end() && view->length <= kShortView) {
      range.length = start + view->length - range.location;
    }
  }
  const std::vector<PartView>& parts = state_->views->parts;
  const std::vector<size_t>& ends = state_->views->ends;
  // The views [first, last) overlap the stretch; those before and after it
  // are taken over as they are (only the ends after it move).
  const size_t first = static_cast<size_t>(std::upper_bound(ends.begin(), ends.end(), range.location) - ends.begin());
  size_t last = first;
  while (last < parts.size() && (last == 0 ? 0 : ends[last - 1]) < range.end()) ++last;
  // The stretch as a string of its own, and the windows of the views it
  // cuts into on either side.
  AttributedString stretch;
  std::optional<PartView> before, after;
  for (size_t i = first; i < last; ++i) {
    const PartView& view = parts[i];
    const size_t start = i == 0 ? 0 : ends[i - 1];
    const size_t end = ends[i];
    if (start < range.location) before = window(view, 0, range.location - start);
    const Part& part = *view.part;
    const size_t from = view.begin + std::max(start, range.location) - start;
    const size_t to = view.begin + std::min(end, range.end()) - start;
    const size_t offset = stretch.text_.size();
    stretch.text_.append(part.text.get() + from, to - from);
    const size_t lastRun = view.runBegin + view.runs;
    for (size_t k = part.runHolding(from, lastRun); k < lastRun && part.runs[k].start < to; ++k) {
      const size_t runStart = std::max(part.runs[k].start, from);
      const size_t runEnd = k + 1 < lastRun ? std::min(part.runs[k + 1].start, to) : to;
      if (runEnd == runStart) continue;
      // Views may meet between runs of equal attributes.
      if (!stretch.runs_.empty() && stretch.runs_.back().attributes == part.runs[k].attributes) {
        stretch.runs_.back().range.length += runEnd - runStart;
      } else {
        stretch.runs_.emplace_back(TextRange{offset + runStart - from, runEnd - runStart}, part.runs[k].attributes);
      }
    }
    if (end > range.end()) after = window(view, range.end() - start, view.length);
  }
  edit(stretch, edited.location - range.location);
  // The new views in one vector, made once.
  auto views = std::make_shared<Views>();
  views->parts.reserve(parts.size() + 2);
  views->ends.reserve(parts.size() + 2);
  views->parts.insert(views->parts.end(), parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(first));
  views->ends.insert(views->ends.end(), ends.begin(), ends.begin() + static_cast<std::ptrdiff_t>(first));
  size_t at = first == 0 ? 0 : ends[first - 1];
  auto push = [&](PartView view) {
    at += view.length;
    views->parts.push_back(std::move(view));
    views->ends.push_back(at);
  };
  if (before) push(std::move(*before));
  if (!stretch.text_.empty()) {
    const std::u16string& text = stretch.text_;
    auto part = std::make_shared<Part>(std::shared_ptr<char16_t[]>(new char16_t[text.size()]), text.size(),
                                       stretch.runs_.size(), false);
    std::copy(text.begin(), text.end(), part->text.get());
    for (Run& run : stretch.runs_) {
      std::construct_at(part->runs + part->runCount, Part::StoredRun{run.range.location, std::move(run.attributes)});
      ++part->runCount;
    }
    part->length = text.size();
    push({part, 0, part->length, 0, part->runCount});
  }
  if (after) push(std::move(*after));
  const size_t restStart = last == 0 ? 0 : ends[last - 1];
  views->parts.insert(views->parts.end(), parts.begin() + static_cast<std::ptrdiff_t>(last), parts.end());
  for (size_t i = last; i < ends.size(); ++i) views->ends.push_back(ends[i] - restStart + at);
  if (views->parts.empty()) {
    // Nothing shared is left: the own text is all there is.
    state_.reset();
    return;
  }
  auto state = std::make_shared<State>();
  state->views = std::move(views);
  state_ = std::move(state);
}

void AttributedString::replaceShared(TextRange range, const AttributedString& replacement) {
  editShared(range, [&](AttributedString& stretch, size_t at) {
    stretch.replaceOwn({at, range.length}, replacement);
  });
}

void AttributedString::unshare() {
  if (!state_) return;
  const State& whole = joined();
  // A state only this value holds gives up its joined text and runs.
  if (state_.use_count() == 1) {
    text_ = std::move(state_->text);
    runs_ = std::move(state_->runs);
  } else {
    text_ = whole.text;
    runs_ = whole.runs;
  }
  state_.reset();
}

TextRange AttributedString::ownRangeForEdit(TextRange range) {
  range = range.clamped(length());
  if (!state_) return range;
  const size_t shared = sharedLength();
  if (range.location < shared) {
    unshare();
    return range;
  }
  // The own text changes: the joined text and runs are those of another
  // value.
  auto state = std::make_shared<State>();
  state->views = state_->views;
  state_ = std::move(state);
  return {range.location - shared, range.length};
}

void AttributedString::share() {
  if (text_.empty()) return;
  auto views = std::make_shared<Views>();
  if (state_) {
    views->parts = state_->views->parts;
    views->ends = state_->views->ends;
  }
  // Into the last store when this string is where it was filled to and the
  // own text fits; otherwise into a new one, twice as large as the last.
  bool added = false;
  if (!views->parts.empty()) {
    PartView& last = views->parts.back();
    Part& part = *last.part;
    std::lock_guard lock(part.mutex);
    if (part.fillable && part.length == last.begin + last.length && part.runCount == last.runBegin + last.runs &&
        part.length + text_.size() <= part.textCapacity && part.runCount + runs_.size() <= part.runCapacity) {
      std::copy(text_.begin(), text_.end(), part.text.get() + part.length);
      for (std::size_t i = 0; i < runs_.size(); ++i) {
        // The first run may go on with the store's last one.
        if (i == 0 && part.runCount > 0 && part.runs[part.runCount - 1].attributes == runs_[0].attributes) continue;
        std::construct_at(part.runs + part.runCount, Part::StoredRun{part.length + runs_[i].range.location,
                                                                     std::move(runs_[i].attributes)});
        ++part.runCount;
      }
      part.length += text_.size();
      last.length = part.length - last.begin;
      last.runs = part.runCount - last.runBegin;
      views->ends.back() += text_.size();
      added = true;
    }
  }
  if (!added) {
    const Part* previous = views->parts.empty() ? nullptr : views->parts.back().part.get();
    const size_t textCapacity = std::max({text_.size(), previous ? 2 * previous->textCapacity : 0, size_t{256}});
    const size_t runCapacity = std::max({runs_.size(), previous ? 2 * previous->runCapacity : 0, size_t{16}});
    auto part = std::make_shared<Part>(std::shared_ptr<char16_t[]>(new char16_t[textCapacity]), textCapacity,
                                       runCapacity, true);
    std::copy(text_.begin(), text_.end(), part->text.get());
    for (Run& run : runs_) {
      std::construct_at(part->runs + part->runCount, Part::StoredRun{run.range.location, std::move(run.attributes)});
      ++part->runCount;
    }
    part->length = text_.size();
    views->parts.push_back({part, 0, part->length, 0, part->runCount});
    views->ends.push_back(sharedLength() + text_.size());
  }
  text_.clear();
  runs_.clear();
  auto state = std::make_shared<State>();
  state->views = std::move(views);
  state_ = std::move(state);
}

std::pair<size_t, size_t> AttributedString::sharedRunRoom() const {
  std::pair<size_t, size_t> room;
  if (!state_) return room;
  std::vector<const Part*> counted;
  for (const PartView& view : state_->views->parts) {
    if (std::find(counted.begin(), counted.end(), view.part.get()) != counted.end()) continue;
    counted.push_back(view.part.get());
    std::lock_guard lock(view.part->mutex);
    room.first += view.part->runCapacity;
    room.second += view.part->runCount;
  }
  return room;
}

// --- Reading -------------------------------------------------------------------------

std::string AttributedString::string() const { return toUtf8(utf16()); }

const TextAttributes& AttributedString::attributes(size_t index, TextRange* effective) const {
  const size_t n = length();
  if (n == 0) {
    if (effective) *effective = {0, 0};
    return emptyAttributes();
  }
  if (index >= n) index = n - 1;
  const size_t shared = sharedLength();
  // The attributes of a unit need no joining; a run's whole range may.
  const bool own = effective == nullptr || !state_;
  const std::vector<Run>& looked = own ? runs_ : runs();
  if (own && index < shared) {
    const auto [view, start] = viewHolding(index);
    return view->part->runs[view->part->runHolding(view->begin + index - start, view->runBegin + view->runs)].attributes;
  }
  if (own) index -= shared;
  const Run& run = looked[runContaining(looked, index)];
  if (effective) *effective = run.range;
  return run.attributes;
}

void AttributedString::enumerateRuns(
    TextRange range, const std::function<void(const TextAttributes&, TextRange)>& fn) const {
  range = range.clamped(length());
  for (const Run& run : runs()) {
    if (run.range.location >= range.end()) break;
    TextRange part = run.range.intersection(range);
    if (!part.empty()) fn(run.attributes, part);
  }
}

AttributedString AttributedString::substring(TextRange range) const {
  range = range.clamped(length());
  AttributedString out;
  out.text_ = utf16().substr(range.location, range.length);
  enumerateRuns(range, [&](const TextAttributes& a, TextRange r) {
    out.runs_.emplace_back(TextRange{r.location - range.location, r.length}, a);
  });
  return out;
}

bool operator==(const AttributedString& a, const AttributedString& b) {
  if (a.length() != b.length()) return false;
  const bool sameShared = a.state_ && b.state_ &&
                          (a.state_->views == b.state_->views || a.state_->views->parts == b.state_->views->parts);
  if ((!a.state_ && !b.state_) || sameShared) return a.text_ == b.text_ && a.runs_ == b.runs_;
  return a.utf16() == b.utf16() && a.runs() == b.runs();
}

// --- Editing -------------------------------------------------------------------------

size_t AttributedString::splitAt(size_t index) {
  // The run holding `index`: the last one starting at or before it.
  auto it = std::upper_bound(runs_.begin(), runs_.end(), index,
                             [](size_t i, const Run& run) { return i < run.range.location; });
  if (it == runs_.begin()) return 0;
  size_t i = static_cast<size_t>(it - runs_.begin()) - 1;
  Run& run = runs_[i];
  if (run.range.location == index) return i;
  if (!run.range.contains(index)) return i + 1;
  Run tail{{index, run.range.end() - index}, run.attributes};
  run.range.length = index - run.range.location;
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
  return i + 1;
}

void AttributedString::coalesce(size_t first, size_t last) {
  // Runs outside [first, last) already keep the invariant, so only that
  // stretch and one run on either side of it need looking at.
  const size_t begin = first > 0 ? first - 1 : 0;
  const size_t end = std::min(runs_.size(), last + 1);
  size_t out = begin;
  for (size_t i = begin; i < end; ++i) {
    if (runs_[i].range.empty()) continue;
    if (out > begin && runs_[out - 1].attributes == runs_[i].attributes) {
      runs_[out - 1].range.length += runs_[i].range.length;
      continue;
    }
    if (out != i) runs_[out] = std::move(runs_[i]);
    ++out;
  }
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(out), runs_.begin() + static_cast<std::ptrdiff_t>(end));
}

void AttributedString::replaceCharacters(TextRange range, std::string_view utf8) {
  range = range.clamped(length());
  std::u16string units = toUtf16(utf8);
  if (!runs_.empty()) {
    // The common edits keep every run but one as it is: text added at the
    // end takes the last run's attributes, and text of the same length in
    // place of characters of one run takes that run's. Both are made in
    // place, with the result the general path below gives.
    const size_t shared = sharedLength();
    if (range.length == 0 && range.location == length()) {
      ownRangeForEdit(range);
      text_.append(units);
      runs_.back().range.length += units.size();
      return;
    }
    if (range.length > 0 && units.size() == range.length && range.location >= shared &&
        range.end() - shared <= runs_[runContaining(runs_, range.location - shared)].range.end()) {
      const TextRange own = ownRangeForEdit(range);
      text_.replace(own.location, own.length, units);
      return;
    }
  }
  TextAttributes attrs;
  if (!empty()) {
    size_t from = range.length > 0 ? range.location
                  : range.location > 0 ? range.location - 1
                                       : 0;
    attrs = attributes(from);
  }
  replaceCharacters(range, fromUtf16(std::move(units), std::move(attrs)));
}

void AttributedString::append(AttributedString&& other) {
  if (other.empty()) return;
  if (other.state_) {
    append(static_cast<const AttributedString&>(other));
    other = AttributedString();
    return;
  }
  if (empty()) {
    *this = std::move(other);
    return;
  }
  ownRangeForEdit({length(), 0});
  if (runs_.empty()) {
    text_ = std::move(other.text_);
    runs_ = std::move(other.runs_);
    other = AttributedString();
    return;
  }
  const size_t first = runs_.size();
  const size_t offset = text_.size();
  text_.append(other.text_);
  for (Run& run : other.runs_) run.range.location += offset;
  // One insertion: the runs grow (and move) at most once. No two
  // neighbours among the other's runs are equal: only the seam is joined.
  runs_.insert(runs_.end(), std::make_move_iterator(other.runs_.begin()), std::make_move_iterator(other.runs_.end()));
  other = AttributedString();
  coalesce(first, std::min(first + 1, runs_.size()));
}

void AttributedString::replaceCharacters(TextRange range, const AttributedString& repl) {
  if (repl.state_) {
    AttributedString own = repl;
    own.unshare();
    replaceCharacters(range, own);
    return;
  }
  range = range.clamped(length());
  if (range.location < sharedLength() && range.end() <= sharedLength()) {
    // Within the shared content: the replacement is a store of its own
    // between the views before and after it.
    replaceShared(range, repl);
    return;
  }
  replaceOwn(ownRangeForEdit(range), repl);
}

void AttributedString::replaceOwn(TextRange range, const AttributedString& repl) {
  const size_t first = splitAt(range.location);
  const size_t last = splitAt(range.end());
  // Shift the runs after the replaced range.
  const std::ptrdiff_t delta =
      static_cast<std::ptrdiff_t>(repl.length()) - static_cast<std::ptrdiff_t>(range.length);
  if (delta != 0) {
    for (size_t i = last; i < runs_.size(); ++i) {
      runs_[i].range.location = static_cast<size_t>(
          static_cast<std::ptrdiff_t>(runs_[i].range.location) + delta);
    }
  }
  // The replaced runs are overwritten in place: the runs after them move
  // once, by the difference in count, however long the text goes on.
  const size_t removed = last - first, added = repl.runs_.size();
  if (added > removed) {
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(last), added - removed, Run{});
  } else if (added < removed) {
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first + added),
                runs_.begin() + static_cast<std::ptrdiff_t>(last));
  }
  for (size_t i = 0; i < added; ++i) {
    runs_[first + i] = repl.runs_[i];
    runs_[first + i].range.location += range.location;
  }
  text_.replace(range.location, range.length, repl.text_);
  coalesce(first, first + added);
}

void AttributedString::insert(const AttributedString& other, size_t index) {
  replaceCharacters({index, 0}, other);
}

void AttributedString::append(const AttributedString& other) {
  replaceCharacters({length(), 0}, other);
}

void AttributedString::append(std::string_view utf8) {
  replaceCharacters({length(), 0}, utf8);
}

void AttributedString::deleteCharacters(TextRange range) {
  range = range.clamped(length());
  if (range.length > 0 && range.end() == length() && range.location < sharedLength()) {
    // A suffix reaching into the shared content: the views end where it
    // begins.
    keepShared(range.location);
    return;
  }
  if (range.location < sharedLength() && range.end() <= sharedLength()) {
    if (range.length > 0) replaceShared(range, AttributedString());
    return;
  }
  range = ownRangeForEdit(range);
  if (range.length > 0 && range.end() == text_.size()) {
    // A suffix: the runs before it stay as they are.
    text_.resize(range.location);
    while (!runs_.empty() && runs_.back().range.location >= range.location) runs_.pop_back();
    if (!runs_.empty()) runs_.back().range.length = range.location - runs_.back().range.location;
    return;
  }
  replaceOwn(range, AttributedString());
}

template <class Fn>
void AttributedString::modifyRuns(TextRange range, Fn&& fn) {
  range = range.clamped(length());
  if (range.empty()) return;
  const size_t shared = sharedLength();
  if (range.location < shared) {
    const TextRange edited{range.location, std::min(range.end(), shared) - range.location};
    editShared(edited, [&](AttributedString& stretch, size_t at) { stretch.modifyRuns({at, edited.length}, fn); });
    if (range.end() <= shared) return;
    range = {shared, range.end() - shared};
  }
  range = ownRangeForEdit(range);
  size_t first = splitAt(range.location);
  size_t last = splitAt(range.end());
  for (size_t i = first; i < last; ++i) fn(runs_[i].attributes);
  coalesce(first, last);
}

void AttributedString::modifyAttributes(TextRange range,
                                        const std::function<void(TextAttributes&)>& fn) {
  modifyRuns(range, fn);
}

void AttributedString::setAttributes(const TextAttributes& attributes, TextRange range) {
  modifyRuns(range, [&](TextAttributes& a) { a = attributes; });
}

void AttributedString::addAttributes(const TextAttributes& attributes, TextRange range) {
  modifyRuns(range, [&](TextAttributes& a) { a.merge(attributes, MergePolicy::keepNew); });
}

void AttributedString::addAttributes(const std::vector<std::pair<TextRange, TextAttributes>>& edits) {
  editRuns(edits, [](TextAttributes& a, const TextAttributes& added) { a.merge(added, MergePolicy::keepNew); });
}

void AttributedString::setLinks(const std::vector<std::pair<TextRange, std::string>>& links) {
  editRuns(links, [](TextAttributes& a, const std::string& target) { a.link = target; });
}

template <class Value, class Apply>
void AttributedString::editRuns(const std::vector<std::pair<TextRange, Value>>& edits, Apply apply) {
  if (edits.empty()) return;
  const size_t to = std::min(edits.back().first.end(), length());
  if (!state_ || to > sharedLength()) {
    for (const auto& [range, value] : edits) modifyRuns(range, [&](TextAttributes& a) { apply(a, value); });
    return;
  }
  // Within the shared content: each stretch of edits close together (as
  // editShared takes a stretch in) is copied into a store of its own, the
  // views between them kept, in one pass over the views.
  constexpr size_t kShortView = 64;
  struct Stretch {
    TextRange range;
    size_t first = 0, last = 0;  // its edits
  };
  std::vector<Stretch> stretches;
  for (size_t i = 0; i < edits.size(); ++i) {
    TextRange range = edits[i].first.clamped(length());
    if (range.empty()) continue;
    if (const auto [view, start] = viewHolding(range.location); view->length <= kShortView) {
      range = {start, range.end() - start};
    }
    if (range.end() < sharedLength()) {
      if (const auto [view, start] = viewHolding(range.end()); start < range.end() && view->length <= kShortView) {
        range.length = start + view->length - range.location;
      }
    }
    if (!stretches.empty() && range.location <= stretches.back().range.end()) {
      Stretch& last = stretches.back();
      last.range.length = std::max(last.range.end(), range.end()) - last.range.location;
      last.last = i + 1;
    } else {
      stretches.push_back({range, i, i + 1});
    }
  }
  if (stretches.empty()) return;
  const std::vector<PartView>& parts = state_->views->parts;
  const std::vector<size_t>& ends = state_->views->ends;
  auto views = std::make_shared<Views>();
  views->parts.reserve(parts.size() + 2 * stretches.size() + 1);
  views->ends.reserve(parts.size() + 2 * stretches.size() + 1);
  // Views filled in before (see fillAttributes) stay filled in: those the
  // edits keep are taken over, the stretches edited are filled in anew, so
  // that filling in the edited string again costs what the edits changed.
  std::shared_ptr<const Views> wasFilled;
  std::optional<TextAttributes> filledWith;
  {
    std::lock_guard lock(state_->views->mutex);
    if (state_->views->filled) {
      wasFilled = state_->views->filled;
      filledWith = state_->views->filledWith;
    }
  }
  std::shared_ptr<Views> filled;
  if (wasFilled) {
    filled = std::make_shared<Views>();
    filled->parts.reserve(views->parts.capacity());
    filled->filledWith = filledWith;
  }
  size_t at = 0;
  auto push = [&](PartView view, std::optional<PartView> filledIn) {
    at += view.length;
    if (filled) filled->parts.push_back(filledIn ? std::move(*filledIn) : filledView(view, *filledWith));
    views->parts.push_back(std::move(view));
    views->ends.push_back(at);
  };
  // The cursor: view `v`, of which the first `taken` units are behind it.
  size_t v = 0, taken = 0;
  auto viewStart = [&](size_t i) { return i == 0 ? size_t{0} : ends[i - 1]; };
  // The views from the cursor up to `end`, each whole or its part.
  auto keepUpTo = [&](size_t end) {
    while (v < parts.size() && viewStart(v) + taken < end) {
      const size_t stop = std::min(ends[v], end) - viewStart(v);
      const bool whole = taken == 0 && stop == parts[v].length;
      std::optional<PartView> filledIn;
      if (filled) filledIn = whole ? wasFilled->parts[v] : window(wasFilled->parts[v], taken, stop);
      push(whole ? parts[v] : window(parts[v], taken, stop), std::move(filledIn));
      if (stop == parts[v].length) {
        ++v;
        taken = 0;
      } else {
        taken = stop;
      }
    }
  };
  // Each stretch goes straight into a store of its own: its units copied
  // once, and its runs made in one walk over the views' runs and the
  // stretch's edits, each run piece's attributes copied once (with the
  // edit's merged in where one covers it) and joined to the run before when
  // equal. Filled-in views give the filled-in store of the stretch the same
  // way, over the same units: a run filled in and then edited holds what
  // the run edited and then filled in holds (the edit's keys first, then
  // the run's, then the fill's).
  struct Segment {
    size_t view, from, until;  // the view, and the units of its store
  };
  std::vector<Segment> segments;
  for (const Stretch& stretch : stretches) {
    keepUpTo(stretch.range.location);
    segments.clear();
    while (v < parts.size() && viewStart(v) + taken < stretch.range.end()) {
      const PartView& view = parts[v];
      const size_t stop = std::min(ends[v], stretch.range.end()) - viewStart(v);
      segments.push_back({v, view.begin + taken, view.begin + stop});
      if (stop == view.length) {
        ++v;
        taken = 0;
      } else {
        taken = stop;
      }
    }
    const size_t units = stretch.range.length;
    auto editRange = [&](size_t i) {
      const TextRange range = edits[i].first.clamped(length());
      return TextRange{range.location - stretch.range.location, range.length};
    };
    // The store of the stretch read from `viewsOf` (the views or their
    // filled-in counterparts), over `text` when given (else copied).
    auto build = [&](const std::vector<PartView>& viewsOf, std::shared_ptr<char16_t[]> text) {
      // Calls `fn` with each run piece of the stretch: where it starts (in
      // the stretch), the store's run it is of and the edit over it (or
      // none).
      auto walk = [&](auto&& fn) {
        size_t e = stretch.first;  // the next edit to meet
        size_t offset = 0;
        for (const Segment& segment : segments) {
          const PartView& view = viewsOf[segment.view];
          const Part& source = *view.part;
          const size_t lastRun = view.runBegin + view.runs;
          for (size_t k = source.runHolding(segment.from, lastRun);
               k < lastRun && source.runs[k].start < segment.until; ++k) {
            const size_t runStart = std::max(source.runs[k].start, segment.from);
            const size_t runEnd = k + 1 < lastRun ? std::min(source.runs[k + 1].start, segment.until) : segment.until;
            size_t piece = offset + runStart - segment.from;
            const size_t end = offset + runEnd - segment.from;
            while (piece < end) {
              while (e < stretch.last && (editRange(e).empty() || editRange(e).end() <= piece)) ++e;
              const bool inEdit = e < stretch.last && editRange(e).location <= piece;
              fn(piece, source.runs[k], inEdit ? &edits[e].second : static_cast<const Value*>(nullptr));
              piece = inEdit ? std::min(end, editRange(e).end())
                             : std::min(end, e < stretch.last ? editRange(e).location : end);
            }
          }
          offset += segment.until - segment.from;
        }
      };
      // As many runs as pieces (fewer where equal ones join): a run is large.
      size_t pieces = 0;
      walk([&](size_t, const Part::StoredRun&, const Value*) { ++pieces; });
      const bool copyText = !text;
      if (copyText) text.reset(new char16_t[units]);
      auto part = std::make_shared<Part>(std::move(text), units, pieces, false);
      if (copyText) {
        size_t offset = 0;
        for (const Segment& segment : segments) {
          const char16_t* from = viewsOf[segment.view].part->text.get();
          std::copy(from + segment.from, from + segment.until, part->text.get() + offset);
          offset += segment.until - segment.from;
        }
      }
      walk([&](size_t start, const Part::StoredRun& run, const Value* edit) {
        TextAttributes attributes = run.attributes;
        if (edit) apply(attributes, *edit);
        if (part->runCount > 0 && part->runs[part->runCount - 1].attributes == attributes) return;
        std::construct_at(part->runs + part->runCount, Part::StoredRun{start, std::move(attributes)});
        ++part->runCount;
      });
      part->length = units;
      return part;
    };
    std::shared_ptr<Part> part = build(parts, nullptr);
    std::optional<PartView> filledIn;
    if (filled) {
      std::shared_ptr<Part> filledPart = build(wasFilled->parts, part->text);
      filledIn = PartView{filledPart, 0, units, 0, filledPart->runCount};
    }
    push({part, 0, units, 0, part->runCount}, std::move(filledIn));
  }
  keepUpTo(sharedLength());
  if (filled) {
    filled->ends = views->ends;
    views->filled = std::move(filled);
    views->filledWith = std::move(filledWith);
  }
  auto state = std::make_shared<State>();
  state->views = std::move(views);
  state_ = std::move(state);
}

void AttributedString::fillAttributes(const TextAttributes& attributes, TextRange range) {
  auto fill = [&](TextAttributes& a) { a.merge(attributes, MergePolicy::keepCurrent); };
  range = range.clamped(length());
  if (!state_ || range.location > 0 || range.length < length()) return modifyRuns(range, fill);
  // All of a string with shared content: each store filled in once, for
  // all the strings that read it (filling goes character by character, and
  // runs made equal where the views meet are joined when they are read),
  // and the views so filled made once for all the strings that share them.
  const std::shared_ptr<const Views>& views = state_->views;
  std::shared_ptr<const Views> filledViews;
  {
    std::lock_guard lock(views->mutex);
    if (views->filledWith == attributes) filledViews = views->filled ? views->filled : views;
  }
  if (!filledViews) {
    auto made = std::make_shared<Views>();
    made->ends = views->ends;
    made->parts.reserve(views->parts.size());
    made->filledWith = attributes;
    for (const PartView& view : views->parts) made->parts.push_back(filledView(view, attributes));
    std::lock_guard lock(views->mutex);
    views->filled = made;
    views->filledWith = attributes;
    filledViews = std::move(made);
  }
  auto state = std::make_shared<State>();
  state->views = std::move(filledViews);
  state_ = std::move(state);
  for (Run& run : runs_) fill(run.attributes);
  coalesce(0, runs_.size());
}

// --- Builder -------------------------------------------------------------------------

void AttributedStringBuilder::append(std::string_view utf8, const TextAttributes& attributes) {
  // ASCII, most of markdown text, is widened straight into the text.
  std::u16string& text = s_.text_;
  const size_t start = text.size();
  text.resize(start + utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0x80) {
      text.resize(start);
      append(std::u16string_view(toUtf16(utf8)), attributes);
      return;
    }
    text[start + i] = c;
  }
  if (utf8.empty()) return;
  std::vector<AttributedString::Run>& runs = s_.runs_;
  if (!runs.empty() && runs.back().attributes == attributes) {
    runs.back().range.length += utf8.size();
  } else {
    runs.emplace_back(TextRange{start, utf8.size()}, attributes);
  }
}

void AttributedStringBuilder::append(const AttributedString& other) {
  const std::u16string& text = other.utf16();
  for (const AttributedString::Run& run : other.runs()) {
    append(std::u16string_view(text).substr(run.range.location, run.range.length), run.attributes);
  }
}

void AttributedStringBuilder::append(AttributedString&& other) {
  if (other.state_) {
    append(static_cast<const AttributedString&>(other));
    other = AttributedString();
    return;
  }
  // The runs cover the other text in order, and no two neighbours are
  // equal: only the first can join the last run so far.
  std::vector<AttributedString::Run>& runs = s_.runs_;
  const size_t offset = s_.text_.size();
  s_.text_.append(other.text_);
  runs.reserve(runs.size() + other.runs_.size());
  bool seam = true;
  for (AttributedString::Run& run : other.runs_) {
    if (run.range.empty()) continue;
    if (seam && !runs.empty() && runs.back().attributes == run.attributes) {
      runs.back().range.length += run.range.length;
    } else {
      runs.emplace_back(TextRange{offset + run.range.location, run.range.length}, std::move(run.attributes));
    }
    seam = false;
  }
  other = AttributedString();
}

void AttributedStringBuilder::appendFilled(AttributedString&& other, const TextAttributes& fill) {
  if (other.state_) {
    other.fillAttributes(fill, {0, other.length()});
    append(std::move(other));
    return;
  }
  // Each run, filled, joins the last run so far when they are equal now,
  // as filling the other text would join its own runs first.
  std::vector<AttributedString::Run>& runs = s_.runs_;
  const size_t offset = s_.text_.size();
  s_.text_.append(other.text_);
  runs.reserve(runs.size() + other.runs_.size());
  for (AttributedString::Run& run : other.runs_) {
    if (run.range.empty()) continue;
    run.attributes.merge(fill, MergePolicy::keepCurrent);
    if (!runs.empty() && runs.back().attributes == run.attributes) {
      runs.back().range.length += run.range.length;
    } else {
      runs.emplace_back(TextRange{offset + run.range.location, run.range.length}, std::move(run.attributes));
    }
  }
  other = AttributedString();
}

void AttributedStringBuilder::append(std::u16string_view utf16, const TextAttributes& attributes) {
  if (utf16.empty()) return;
  s_.text_.append(utf16);
  std::vector<AttributedString::Run>& runs = s_.runs_;
  if (!runs.empty() && runs.back().attributes == attributes) {
    runs.back().range.length += utf16.size();
  } else {
    runs.emplace_back(TextRange{s_.text_.size() - utf16.size(), utf16.size()}, attributes);
  }
}

void AttributedStringBuilder::append(std::u16string_view utf16, TextAttributes&& attributes) {
  if (utf16.empty()) return;
  s_.text_.append(utf16);
  std::vector<AttributedString::Run>& runs = s_.runs_;
  if (!runs.empty() && runs.back().attributes == attributes) {
    runs.back().range.length += utf16.size();
  } else {
    runs.emplace_back(TextRange{s_.text_.size() - utf16.size(), utf16.size()}, std::move(attributes));
  }
}

}  // namespace zorb::ui
