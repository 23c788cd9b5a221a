// Readable names for the rows of a parameterised test. Give INSTANTIATE_TEST_SUITE_P a RowName
// when the row type has a `name` (letters and digits only, as test names allow); give the row
// type a PrintTo as well, or ctest's list shows the row's bytes beside its name.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace wegnetz::testing {

struct RowName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
        return std::string(row.param.name);
    }
};

}  // namespace wegnetz::testing
