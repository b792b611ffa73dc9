// Where the main loops' jobs come from, for tools that look for what keeps
// a resting app busy (the app explorer names them in its reports).
//
// A tracer set here is called for every job any MainLoop queues, on the
// posting thread, and what it returns (if anything) is called on the loop
// just before that job runs. Off by default: then posting costs one relaxed
// load more. Any thread; the tracer must be safe to call from any thread.
//
//   setMainLoopPostTracer([] {
//     auto site = captureBacktrace();             // on the posting thread
//     return [site] { note(site); };              // on the loop, as it runs
//   });
//   setMainLoopPostTracer(nullptr);               // off again
#pragma once

#include <functional>

namespace zorb::runtime {

using MainLoopPostTracer = std::function<std::function<void()>()>;

void setMainLoopPostTracer(MainLoopPostTracer tracer);

}  // namespace zorb::runtime
