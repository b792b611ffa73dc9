// ViewChangeJournal: hears the changes of views' animatable properties
// (bounds, centre, alpha, transform, background colour) and of their places
// in the tree while it is active, so an animator learns what a block of
// changes touched without walking every view before and after it.
//
// Lives on the main loop. Journals nest: one made active inside another's
// scope hears the changes with it, and the outer one hears them too. The
// journal is told before a view's first change of any kind; it keeps what
// it needs.
//
//   struct Touched : ViewChangeJournal {
//     void willChange(View& v) override { views.insert(&v); }
//     void willLeave(View& v) override { views.insert(&v); }
//     void didJoin(View&) override {}
//     std::set<View*> views;
//   } touched;
//   {
//     ViewChangeJournal::Scope scope(touched);
//     card->setAlpha(0);
//   }
#pragma once

namespace zorb::ui {

class View;

class ViewChangeJournal {
 public:
  virtual ~ViewChangeJournal() = default;
  // Before `v` changes its bounds, centre, alpha, transform, background
  // colour or hue rotation.
  virtual void willChange(View& v) = 0;
  // Before `v` (and the views below it) leaves its superview.
  virtual void willLeave(View& v) = 0;
  // After `v` joined a superview (a new one, or the same one again).
  virtual void didJoin(View& v) = 0;

  // Makes a journal active for the scope's life.
  class Scope {
   public:
    explicit Scope(ViewChangeJournal& journal) : journal_(journal) {
      journal.outer_ = active_;
      active_ = &journal;
    }
    ~Scope() { active_ = journal_.outer_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ViewChangeJournal& journal_;
  };

  // Whether any journal listens (checked before each change is told).
  static bool listening() { return active_ != nullptr; }
  static void noteChange(View& v) {
    for (ViewChangeJournal* j = active_; j; j = j->outer_) j->willChange(v);
  }
  static void noteLeave(View& v) {
    for (ViewChangeJournal* j = active_; j; j = j->outer_) j->willLeave(v);
  }
  static void noteJoin(View& v) {
    for (ViewChangeJournal* j = active_; j; j = j->outer_) j->didJoin(v);
  }

 private:
  ViewChangeJournal* outer_ = nullptr;
  static inline ViewChangeJournal* active_ = nullptr;
};

}  // namespace zorb::ui
