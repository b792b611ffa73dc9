#include "platform/runtime/executor.h"

#include "platform/runtime/executor_link.h"

namespace zorb::runtime {

Executor::Executor() : link_(std::make_shared<ExecutorLink>(*this)) {}

Executor::~Executor() {
  link_->close();
  link_->freeStrandedTasks();
}

void Executor::closeLink() { link_->close(); }

void Executor::freeStrandedTasks() { link_->freeStrandedTasks(); }

}  // namespace zorb::runtime
