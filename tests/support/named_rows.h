// Table-driven tests over rows that carry a `name`: the row names the test
// case, and failure messages name the row instead of dumping its bytes.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

template <typename Row>
std::string RowName(const ::testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

// A case of testing::Combine over two tables of rows: "first_second".
template <typename First, typename Second>
std::string RowPairName(const ::testing::TestParamInfo<std::tuple<First, Second>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

template <typename Row>
    requires requires(const Row& row) { row.name; }
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}
