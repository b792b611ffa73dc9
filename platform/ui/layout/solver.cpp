/*
 * Keeps a simplex tableau that is optimised again after each accepted constraint, so that solve
 * merely reads constants out of it. add turns a constraint into a Row over non-basic symbols,
 * picks one symbol to become basic, substitutes it through the tableau and lowers the objective, a
 * weighted sum of error symbols. When no symbol can be picked directly, a temporary artificial
 * variable searches for a feasible start. Results reach the caller's variables through the data
 * their handles share.
 */
#include "platform/ui/layout/solver.h"

#include <cmath>
#include <limits>

namespace zorb::ui {

namespace {

constexpr double kEpsilon = 1.0e-8;
bool nearZero(double v) { return std::fabs(v) < kEpsilon; }

// Externals stand for the caller's variables and may take either sign; slack and error symbols
// must stay at or above zero. A dummy marks a required equality and is passed over by
// enteringSymbol.
enum class SymbolType { invalid, external, slack, error, dummy };

struct Symbol {
  long id = 0;
  SymbolType type = SymbolType::invalid;
  bool valid() const { return type != SymbolType::invalid; }
  // Ids grow in creation order, so map walks meet older symbols first; the pivot choices below
  // depend on that order.
  bool operator<(const Symbol& o) const { return id < o.id; }
  bool operator==(const Symbol& o) const { return id == o.id; }
};

// One row of the tableau: basic = constant + sum(cells).
struct Row {
  std::map<Symbol, double> cells;
  double constant = 0;

  void add(double v) { constant += v; }
  void insert(Symbol s, double coefficient) {
    double& c = cells[s];
    c += coefficient;
    // Dropping cancelled terms keeps rounding residue from being picked as a pivot, where dividing
    // by it would blow up the row.
    if (nearZero(c)) cells.erase(s);
  }
  void insert(const Row& other, double coefficient) {
    constant += other.constant * coefficient;
    for (const auto& [s, c] : other.cells) insert(s, c * coefficient);
  }
  void remove(Symbol s) { cells.erase(s); }
  void reverseSign() {
    constant = -constant;
    for (auto& [s, c] : cells) c = -c;
  }
  // Reads the row as 0 = constant + cells and isolates s, which must be present, since at throws
  // otherwise.
  void solveFor(Symbol s) {
    double coefficient = -1.0 / cells.at(s);
    cells.erase(s);
    constant *= coefficient;
    for (auto& [sym, c] : cells) c *= coefficient;
  }
  // Exchanges a basic symbol for one in its row: a = 10 - 2b becomes 0 = 10 - 2b - a, then b = 5 -
  // 0.5a.
  void solveFor(Symbol lhs, Symbol rhs) {
    insert(lhs, -1.0);
    solveFor(rhs);
  }
  double coefficientFor(Symbol s) const {
    auto it = cells.find(s);
    return it == cells.end() ? 0.0 : it->second;
  }
  void substitute(Symbol s, const Row& row) {
    auto it = cells.find(s);
    if (it == cells.end()) return;
    double coefficient = it->second;
    cells.erase(it);
    insert(row, coefficient);
  }
};

struct Tag {
  Symbol marker;
  Symbol other;
};

}  // namespace

Variable::Variable(std::string name) : data_(std::make_shared<Data>()) {
  data_->name = std::move(name);
}

// Terms are joined without merging, so x + x holds two terms; Row::insert sums them later.
Expression Expression::operator+(const Expression& o) const {
  Expression r = *this;
  r.terms.insert(r.terms.end(), o.terms.begin(), o.terms.end());
  r.constant += o.constant;
  return r;
}

Expression Expression::operator-(const Expression& o) const { return *this + o * -1.0; }

Expression Expression::operator*(double k) const {
  Expression r = *this;
  for (auto& t : r.terms) t.second *= k;
  r.constant *= k;
  return r;
}

double Expression::evaluate() const {
  double v = constant;
  for (const auto& [var, c] : terms) v += var.value() * c;
  return v;
}

// Priority 750 weighs 10^6 and 250 weighs 10^2. Required constraints put no weight in the
// objective.
double Strength::weight() const { return std::pow(10.0, priority / 125.0); }

// Yields a constraint, not a truth value: x == 250 is stored as x - 250 = 0.
SolverConstraint operator==(const Expression& a, const Expression& b) {
  return {a - b, Relation::equal, Strength::required()};
}
SolverConstraint operator<=(const Expression& a, const Expression& b) {
  return {a - b, Relation::lessThanOrEqual, Strength::required()};
}
SolverConstraint operator>=(const Expression& a, const Expression& b) {
  return {a - b, Relation::greaterThanOrEqual, Strength::required()};
}

// A symbol with a row is basic and must not appear in the cells of any row or of the objective.
// Non-basic symbols count as zero, so a basic symbol's value is its row's constant.
struct Solver::Impl {
  std::map<Symbol, Row> rows;
  std::map<Variable, Symbol> vars;
  std::unique_ptr<Row> objective = std::make_unique<Row>();
  std::unique_ptr<Row> artificial;
  long nextId = 1;

  Symbol make(SymbolType t) { return Symbol{nextId++, t}; }

  Symbol symbolFor(const Variable& v) {
    auto it = vars.find(v);
    if (it != vars.end()) return it->second;
    Symbol s = make(SymbolType::external);
    vars.emplace(v, s);
    return s;
  }

  Row createRow(const SolverConstraint& c, Tag& tag) {
    Row row;
    row.constant = c.expression.constant;
    for (const auto& [var, coefficient] : c.expression.terms) {
      // Skipped before symbolFor, so a variable with only such terms gets no symbol and solve
      // leaves its value alone.
      if (nearZero(coefficient)) continue;
      Symbol s = symbolFor(var);
      auto it = rows.find(s);
      if (it != rows.end()) {
        row.insert(it->second, coefficient);
      } else {
        row.insert(s, coefficient);
      }
    }
    bool required = c.strength.isRequired();
    double weight = c.strength.weight();
    switch (c.relation) {
      case Relation::lessThanOrEqual:
      case Relation::greaterThanOrEqual: {
        // The slack takes up the unused room: x - 300 <= 0 becomes x - 300 + slack = 0. The error
        // has the opposite sign, so it absorbs a violation at a cost.
        double coefficient = c.relation == Relation::lessThanOrEqual ? 1.0 : -1.0;
        Symbol slack = make(SymbolType::slack);
        tag.marker = slack;
        row.insert(slack, coefficient);
        if (!required) {
          Symbol error = make(SymbolType::error);
          tag.other = error;
          row.insert(error, -coefficient);
          objective->insert(error, weight);
        }
        break;
      }
      case Relation::equal:
        if (!required) {
          Symbol plus = make(SymbolType::error);
          Symbol minus = make(SymbolType::error);
          tag.marker = plus;
          tag.other = minus;
          // plus measures how far the expression lies above zero, minus how far below. For x ==
          // 250 at priority 250 with x held at 200, minus is 50 and costs 50 * 100 = 5000.
          row.insert(plus, -1.0);
          row.insert(minus, 1.0);
          objective->insert(plus, weight);
          objective->insert(minus, weight);
        } else {
          Symbol dummy = make(SymbolType::dummy);
          tag.marker = dummy;
          row.insert(dummy, 1.0);
        }
        break;
    }
    // A non-negative constant is what lets chooseSubject accept a negative coefficient: solving
    // for that symbol then gives it a value of at least zero.
    if (row.constant < 0.0) row.reverseSign();
    return row;
  }

  static Symbol chooseSubject(const Row& row, const Tag& tag) {
    for (const auto& [s, c] : row.cells) {
      if (s.type == SymbolType::external) return s;
    }
    auto pivotable = [&](Symbol s) {
      return (s.type == SymbolType::slack || s.type == SymbolType::error) &&
             row.coefficientFor(s) < 0.0;
    };
    if (pivotable(tag.marker)) return tag.marker;
    if (tag.other.valid() && pivotable(tag.other)) return tag.other;
    return {};
  }

  static bool allDummies(const Row& row) {
    for (const auto& [s, c] : row.cells) {
      if (s.type != SymbolType::dummy) return false;
    }
    return true;
  }

  static Symbol anyPivotableSymbol(const Row& row) {
    for (const auto& [s, c] : row.cells) {
      if (s.type == SymbolType::slack || s.type == SymbolType::error) return s;
    }
    return {};
  }

  void substitute(Symbol s, const Row& row) {
    for (auto& [basic, r] : rows) r.substitute(s, row);
    objective->substitute(s, row);
    if (artificial) artificial->substitute(s, row);
  }

  static Symbol enteringSymbol(const Row& objective) {
    for (const auto& [s, c] : objective.cells) {
      // Raising a symbol with a negative coefficient lowers the objective. Taking the lowest id,
      // as leavingRow does on ties, is Bland's rule against cycling.
      if (s.type != SymbolType::dummy && c < 0.0) return s;
    }
    return {};
  }

  std::map<Symbol, Row>::iterator leavingRow(Symbol entering) {
    double ratio = std::numeric_limits<double>::max();
    auto found = rows.end();
    for (auto it = rows.begin(); it != rows.end(); ++it) {
      if (it->first.type == SymbolType::external) continue;
      double c = it->second.coefficientFor(entering);
      // Only rows that shrink as the entering symbol grows limit it. With a = 10 - 2e and b = 3 -
      // e the ratios are 5 and 3, so b leaves; choosing a would drive b to -2.
      if (c < 0.0) {
        double r = -it->second.constant / c;
        if (r < ratio) {
          ratio = r;
          found = it;
        }
      }
    }
    return found;
  }

  // Returns false when the objective is unbounded, which well-formed layout
  // systems never produce.
  bool optimize(Row& objective) {
    // The row passed in must be one that substitute updates, the member objective or artificial,
    // or its entering symbol would never go away.
    for (int guard = 0; guard < 100000; ++guard) {
      Symbol entering = enteringSymbol(objective);
      if (!entering.valid()) return true;
      auto it = leavingRow(entering);
      if (it == rows.end()) return false;
      Symbol leaving = it->first;
      Row row = std::move(it->second);
      // Taken out of the map first, so substitute does not rewrite the row being inserted.
      rows.erase(it);
      row.solveFor(leaving, entering);
      substitute(entering, row);
      rows[entering] = std::move(row);
    }
    return false;
  }

  bool addWithArtificialVariable(const Row& row) {
    Symbol art = make(SymbolType::slack);
    rows[art] = row;
    // Minimising a copy of the row drives art towards zero; a minimum above zero means the
    // constraint cannot be met.
    artificial = std::make_unique<Row>(row);
    optimize(*artificial);
    bool success = nearZero(artificial->constant);
    artificial.reset();
    auto it = rows.find(art);
    if (it != rows.end()) {
      Row r = std::move(it->second);
      rows.erase(it);
      if (r.cells.empty()) return success;
      Symbol entering = anyPivotableSymbol(r);
      if (!entering.valid()) return false;
      // art can remain basic at zero, so it is exchanged for a lasting symbol before its column is
      // dropped.
      r.solveFor(art, entering);
      substitute(entering, r);
      rows[entering] = std::move(r);
    }
    for (auto& [basic, rr] : rows) rr.remove(art);
    objective->remove(art);
    return success;
  }
};

Solver::Solver() : impl_(std::make_unique<Impl>()) {}
Solver::~Solver() = default;

bool Solver::add(SolverConstraint c) {
  Impl& s = *impl_;
  Tag tag;
  // Keep a copy so a rejected required constraint leaves no trace.
  auto savedRows = s.rows;
  // Saved before createRow, which already adds error weights to the objective.
  auto savedObjective = *s.objective;
  Row row = s.createRow(c, tag);
  Symbol subject = Impl::chooseSubject(row, tag);
  if (!subject.valid() && Impl::allDummies(row)) {
    // Everything cancelled against required equalities. After w == 100, a second w == 100 leaves 0
    // and is accepted, while w == 120 leaves 20 and is rejected.
    if (!nearZero(row.constant)) {
      s.rows = std::move(savedRows);
      *s.objective = std::move(savedObjective);
      return false;
    }
    subject = tag.marker;
  }
  if (!subject.valid()) {
    if (!s.addWithArtificialVariable(row)) {
      s.rows = std::move(savedRows);
      *s.objective = std::move(savedObjective);
      return false;
    }
  } else {
    row.solveFor(subject);
    s.substitute(subject, row);
    s.rows[subject] = std::move(row);
  }
  s.optimize(*s.objective);
  return true;
}

void Solver::solve() {
  for (auto& [var, sym] : impl_->vars) {
    auto it = impl_->rows.find(sym);
    // Map keys are const, so a copied handle is used to write the shared value. A variable without
    // a row is non-basic and gets 0.
    Variable v = var;
    v.setValue(it == impl_->rows.end() ? 0.0 : it->second.constant);
  }
}

}  // namespace zorb::ui
