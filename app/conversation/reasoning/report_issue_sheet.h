// ReportIssueSheet: the report-issue sheet drawn from its model: a top bar
// with the close button, the inline title and (unless it sits at the
// bottom) the Submit button; the category list when the sheet shows
// categories; the multi-line text field (4 to 8 lines with a reply, 8
// without), disabled while the report is on its way; the last failure's
// message; and the Submit button at the bottom when asked for. Submit shows
// its text at the start, a spinner while processing and a check once sent;
// it is drawn at 70 % while there is nothing to send.
//
// Declarative node; redrawn whenever the model changes. Main loop only.
//
//   Node sheet = ReportIssueSheet(model, [&] { presenter.dismiss(); });
#pragma once

#include <functional>
#include <memory>

#include "app/conversation/reasoning/report_issue_sheet_model.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation {

ui::Node ReportIssueSheet(std::shared_ptr<ReportIssueSheetModel> model, std::function<void()> close);

}  // namespace zorb::conversation
