/*
 * Converts the wire's task usage message into the plain value.
 */
#include "app/models/task_usage.h"

#include "zorb_api_v2/tasks.pb.h"

namespace zorb::models {

TaskUsage TaskUsage::fromProto(const zorb_api_v2::TaskUsage& wire) {
  // Filled by position, so the order must match TaskUsage's fields.
  return {wire.usage(),          wire.limit(),            wire.frequent_usage(),
          wire.frequent_limit(), wire.occasional_usage(), wire.occasional_limit()};
}

}  // namespace zorb::models
