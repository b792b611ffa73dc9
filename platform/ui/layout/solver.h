// Solver: an incremental linear constraint solver (the Cassowary simplex
// method) for the layout engine.
//
// Not thread-safe; the layout engine builds one per layout pass on the main
// loop. Variables are cheap shared handles; the solver never owns what they
// describe. Constraints are linear relations (==, <=, >=) between variables
// with a strength: required constraints must hold, weaker ones are satisfied
// as well as possible, a stronger one always winning over a weaker one.
//
//   Solver s;
//   Variable x("x"), w("w");
//   s.add(Expression(w) == 100);                       // required
//   s.add((Expression(x) + w <= 300));
//   s.add(Expression(x) == 250, Strength::fromPriority(250));
//   s.solve();  // x.value() == 200
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorb::ui {

class Variable {
 public:
  explicit Variable(std::string name = {});
  const std::string& name() const { return data_->name; }
  double value() const { return data_->value; }
  void setValue(double v) { data_->value = v; }
  // Identity, not value: two handles to the same variable compare equal.
  bool operator<(const Variable& o) const { return data_.get() < o.data_.get(); }
  bool operator==(const Variable& o) const { return data_ == o.data_; }

 private:
  struct Data {
    std::string name;
    double value = 0;
    int id = 0;
  };
  std::shared_ptr<Data> data_;
  friend class Solver;
  friend struct Expression;
};

// A linear expression: sum of coefficient * variable, plus a constant.
struct Expression {
  std::vector<std::pair<Variable, double>> terms;
  double constant = 0;

  Expression() = default;
  Expression(double c) : constant(c) {}  // NOLINT: implicit on purpose
  Expression(const Variable& v, double coefficient = 1) : terms{{v, coefficient}} {}

  Expression operator+(const Expression& o) const;
  Expression operator-(const Expression& o) const;
  Expression operator*(double k) const;
  double evaluate() const;
};

enum class Relation { lessThanOrEqual, equal, greaterThanOrEqual };

// How strongly a constraint is held. Priorities run 1..1000 as in the
// platform; 1000 is required. Below that the weight grows tenfold every 125
// priority points, so a constraint at 750 outweighs 250 by 10^4.
struct Strength {
  double priority = 1000;
  static Strength required() { return {1000}; }
  static Strength fromPriority(double p) { return {p}; }
  bool isRequired() const { return priority >= 1000; }
  double weight() const;
};

struct SolverConstraint {
  Expression expression;  // expression <relation> 0
  Relation relation = Relation::equal;
  Strength strength;
};

SolverConstraint operator==(const Expression& a, const Expression& b);
SolverConstraint operator<=(const Expression& a, const Expression& b);
SolverConstraint operator>=(const Expression& a, const Expression& b);

class Solver {
 public:
  Solver();
  ~Solver();
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  // Adds a constraint. A required constraint that contradicts the required
  // constraints already added is not added; the answer is false and the
  // solver keeps its previous, consistent state.
  bool add(SolverConstraint c);
  bool add(SolverConstraint c, Strength strength) {
    c.strength = strength;
    return add(std::move(c));
  }
  // Writes the current solution into every variable seen so far.
  void solve();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zorb::ui
