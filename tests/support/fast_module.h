// A simulated module that answers at once (no line pacing), started for a test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "tools/sim/sim_module.h"

namespace orvane::test {

// Starts a module with the given faults; fails the calling test when no pty can be had.
inline std::unique_ptr<sim::SimModule> StartFastModule(sim::SimFaults faults = {},
                                                      sim::SimPlugging plugging = {}) {
    sim::SimOptions options;
    options.pace = false;
    options.faults = std::move(faults);
    options.plugging = std::move(plugging);
    auto module = std::make_unique<sim::SimModule>(options);
    EXPECT_TRUE(module->Start()) << "no pseudo-terminal";
    return module;
}

}  // namespace orvane::test
