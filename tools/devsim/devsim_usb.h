#pragma once
// The simulator as the command path of a USB device sees it: a vendor control
// transfer out carries one whole frame, a vendor control transfer in takes the
// device's next answer, and the class request GET_DEVICE_ID returns the device
// ID. A libusb fake hands its control transfers to controlTransfer().
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "devsim_core.h"

namespace devsim {

class UsbControlEndpoint {
public:
    // Results in the shape of libusb's negative error numbers.
    static constexpr int kErrorIo = -1;
    static constexpr int kErrorNoDevice = -4;
    static constexpr int kErrorTimeout = -7;
    static constexpr int kErrorPipe = -9;

    // The transfers of the command path.
    static constexpr uint8_t kCommandOutType = 0x41;
    static constexpr uint8_t kCommandOutRequest = 0x4D;
    static constexpr uint16_t kCommandOutValue = 0x3C2B;
    static constexpr uint8_t kCommandInType = 0xC1;
    static constexpr uint8_t kDeviceIdType = 0xA1;
    static constexpr uint8_t kDeviceIdRequest = 0;

    explicit UsbControlEndpoint(DeviceCore* core) : core_(core) {}

    // Dispatches one control transfer; bytes moved or a negative error.
    int controlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                        uint16_t length);

    // One frame out: a new request replaces whatever answer was still pending.
    int commandOut(const uint8_t* data, int size);
    // The next answer, cut to `size`; kErrorTimeout when the device has nothing to say.
    int commandIn(uint8_t* data, int size);
    // The GET_DEVICE_ID answer: two length bytes (big-endian), then the text.
    int deviceId(uint8_t* data, int size) const;

    // IEEE 1284 counts the two length bytes in the length (the default).
    void setDeviceIdLengthCountsPrefix(bool counts) { lengthCountsPrefix_ = counts; }
    // After a reset fault every transfer fails with kErrorNoDevice until this is called.
    void reattach();
    bool detached() const;
    int pendingAnswers() const;

private:
    DeviceCore* core_;
    mutable std::mutex mutex_;
    std::deque<std::vector<uint8_t>> answers_;
    bool detached_ = false;
    bool lengthCountsPrefix_ = true;
};

}  // namespace devsim
