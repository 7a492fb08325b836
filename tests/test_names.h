// Names parameterised cases after their `name` field, so a failure says which case it was.
#pragma once

#include <gtest/gtest.h>

#include <string>

struct CaseName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& param) const {
        return param.param.name;
    }
};
