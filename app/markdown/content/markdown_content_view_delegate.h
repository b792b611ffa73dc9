// MarkdownContentViewDelegate: what the reply content view tells the cell
// that hosts it. The message cell adopts it and passes a change of size on
// to the transcript, which lays the cell out again.
//
// Lives on the main loop; the content view holds its delegate weakly.
//
//   struct Cell : MarkdownContentViewDelegate {
//     void markdownContentViewDidResize(const std::string& messageId) override { relayout(messageId); }
//   };
#pragma once

#include <string>

namespace zorb::markdown {

class MarkdownContentViewDelegate {
 public:
  virtual ~MarkdownContentViewDelegate() = default;
  // A view inside the reply of `messageId` changed its size on its own (a
  // card grew or shrank).
  virtual void markdownContentViewDidResize(const std::string& messageId) = 0;
};

}  // namespace zorb::markdown
