// Table-driven tests over rows that carry a `name`: the row names the test
// case, and failure messages name the row instead of dumping its bytes.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

template <typename Row>
std::string RowName(const ::testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

template <typename Row>
    requires requires(const Row& row) { row.name; }
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}
