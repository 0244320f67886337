#pragma once
// Table rows with a `name` field: the name names the generated test and is
// what gtest prints for the row.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kavlor {
namespace {  // the unnamed namespace of the test rows, so that gtest finds PrintTo

template <typename Case>
concept NamedCase = requires(const Case& row) {
  row.name;
};

struct CaseName {
  template <NamedCase Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

template <NamedCase Case>
void PrintTo(const Case& row, std::ostream* out) {
  *out << row.name;
}

}  // namespace
}  // namespace kavlor
