#pragma once
// Puts a simulated device's command core behind a fake USB device: each
// control OUT is one request frame, each control IN hands out one reply.
namespace devsim {
class DeviceCore;
}

namespace channeltest {

void attachSimulator(int fakeDeviceIndex, devsim::DeviceCore* core);

}  // namespace channeltest
