#include "app/markdown/formula_typesetter.h"

#include <list>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <utility>

namespace zorb::markdown {

namespace {

// The formulas already reported, the oldest first; shared by the copies of
// one reporting typesetter.
class ReportedFormulas {
 public:
  explicit ReportedFormulas(std::function<void(const std::string&)> report) : report_(std::move(report)) {}

  void failed(const std::string& tex, bool display, const Error& error) {
    {
      std::lock_guard lock(mutex_);
      if (!seen_.insert(tex).second) return;
      order_.push_back(tex);
      if (order_.size() > FormulaTypesetter::kReportedFormulas) {
        seen_.erase(order_.front());
        order_.pop_front();
      }
    }
    if (report_) {
      report_(std::string(display ? "Display" : "Inline") + " LaTeX warning: could not typeset a formula of " +
              std::to_string(tex.size()) + " bytes: " + error.describe());
    }
  }

 private:
  std::function<void(const std::string&)> report_;
  std::mutex mutex_;
  std::unordered_set<std::string> seen_;
  std::list<std::string> order_;
};

}  // namespace

FormulaTypesetter FormulaTypesetter::reporting(FormulaTypesetter typesetter,
                                               std::function<void(const std::string& line)> report) {
  auto reported = std::make_shared<ReportedFormulas>(std::move(report));
  auto inner = std::make_shared<const FormulaTypesetter>(std::move(typesetter));
  // Only what the typesetter has: a wrapper of one that is not set is not set.
  FormulaTypesetter t;
  if (inner->inlineSVG) {
    t.inlineSVG = [inner, reported](const std::string& tex, double scale) {
      Result<SVG> svg = inner->inlineSVG(tex, scale);
      if (!svg.ok()) reported->failed(tex, false, svg.error());
      return svg;
    };
  }
  if (inner->displayImage) {
    t.displayImage = [inner, reported](const std::string& tex) {
      Result<ui::Image> image = inner->displayImage(tex);
      if (!image.ok()) reported->failed(tex, true, image.error());
      return image;
    };
  }
  return t;
}

}  // namespace zorb::markdown
