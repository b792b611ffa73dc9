// Reading backend outcomes in tests: the value of an outcome the test expects
// to succeed, with the failure's description in the test's output when it
// did not (reading the value of a failed outcome then ends the test).
//
//   const models::UserProfile& profile = value(run(backend->account().getUser()));
#pragma once

#include <gtest/gtest.h>

#include "api/backend/backend_error.h"
#include "api/backend/tracked_call.h"

namespace zorb::backend::testing {

template <class T>
const T& value(const CallOutcome<T>& outcome) {
  EXPECT_TRUE(outcome.ok()) << (outcome.ok() ? std::string() : defaultDescription(outcome.error()));
  return outcome.value();
}

}  // namespace zorb::backend::testing
