/*
 * Bridges a simulated device core to a fake USB device through two callbacks. A command write runs
 * its frame through the core and queues the replies, a command read takes the oldest one off, and
 * the device ID is built once, at attach time.
 */
#include "devsim_usb.h"

#include <libusb.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "devsim_core.h"
#include "fakeusb.h"

namespace channeltest {

void attachSimulator(int index, devsim::DeviceCore* core)
{
    // Both callbacks share ownership of the queue and outlive this function. The core is held as a
    // bare pointer, so it must outlive them.
    auto replies = std::make_shared<std::deque<std::vector<uint8_t>>>();
    fakeusb::withDevice(index, [&](fakeusb::Device& d) {
        d.onCommandWrite = [core, replies](const uint8_t* data, int size) {
            devsim::Output out = core->handleFrame(data, static_cast<size_t>(size));
            if (out.reset)
                return static_cast<int>(LIBUSB_ERROR_PIPE);
            for (auto& m : out.messages)
                replies->push_back(m);
            return size;
        };
        d.onCommandRead = [replies](uint8_t* data, int size) {
            if (replies->empty())
                return static_cast<int>(LIBUSB_ERROR_TIMEOUT);
            std::vector<uint8_t> m = replies->front();
            replies->pop_front();
            // A reply longer than the buffer is cut, and its rest is lost with the popped entry.
            int n = std::min<int>(size, static_cast<int>(m.size()));
            std::memcpy(data, m.data(), static_cast<size_t>(n));
            return n;
        };
        d.deviceIdReply = fakeusb::deviceIdReply(core->deviceId());
    });
}

}  // namespace channeltest
