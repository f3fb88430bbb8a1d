#pragma once
// A gtest suite on one BridgeRig shared by its tests: the suite's
// SetUpTestSuite builds `rig`; every test starts with devices that have no
// faults and no frames, or is skipped with the rig's reason.
#include <gtest/gtest.h>

#include "bridge_support.h"

namespace bridgetest {

class RigSuite : public ::testing::Test {
protected:
    // The last step of a SetUpTestSuite: the bridge on the rig's devices.
    static void startBridge(const std::function<void(BridgeOptions&)>& tune = {})
    {
        if (!rig->startBridge(tune))
            return;
        bridge = rig->bridge();
        probe = rig->probe();
    }
    static void TearDownTestSuite()
    {
        delete rig;
        rig = nullptr;
        bridge = nullptr;
        probe = nullptr;
    }
    void SetUp() override
    {
        if (!rig->skip().empty())
            GTEST_SKIP() << rig->skip();
        rig->resetDevices();
    }
    static inline BridgeRig* rig = nullptr;
    static inline VeKitBridge* bridge = nullptr;
    static inline Probe* probe = nullptr;
};

}  // namespace bridgetest
