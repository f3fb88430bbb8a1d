/*
 * Maps control transfers onto the device core and keeps the answers between them. A command
 * transfer out runs the frame through the core and queues its messages; each transfer in then
 * takes one message from the front. The mutex guards the queue and the detached flag, which a
 * reset sets and reattach() clears; the device ID bypasses the queue.
 */
#include "devsim_usb.h"

#include <algorithm>
#include <cstring>

#include "devsim_status.h"

namespace devsim {

int UsbControlEndpoint::controlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t,
                                        uint8_t* data, uint16_t length)
{
    // The index is ignored, and value matters for the command out transfer alone.
    if (requestType == kCommandOutType && request == kCommandOutRequest && value == kCommandOutValue)
        return commandOut(data, length);
    if (requestType == kCommandInType && request == 0)
        return commandIn(data, length);
    if (requestType == kDeviceIdType && request == kDeviceIdRequest)
        return deviceId(data, length);
    return kErrorPipe;  // a request the device does not know stalls
}

int UsbControlEndpoint::commandOut(const uint8_t* data, int size)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (detached_)
            return kErrorNoDevice;
    }
    if (!data || size < 0)
        return kErrorIo;
    // Delays and pieces have no meaning on a control transfer: the answer is simply there.
    Output out = core_->handleFrame(data, size_t(size));
    // The lock is not held while the core handles the frame, so it is taken again here. Clearing
    // before the reset check means a reset leaves no old answers behind.
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.clear();
    if (out.reset) {
        detached_ = true;
        return kErrorNoDevice;
    }
    for (auto& m : out.messages)
        answers_.push_back(m);
    return size;
}

int UsbControlEndpoint::commandIn(uint8_t* data, int size)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (detached_)
        return kErrorNoDevice;
    if (answers_.empty())
        return kErrorTimeout;
    // The whole message leaves the queue even when size is smaller, so the part cut off cannot be
    // fetched by a later call.
    std::vector<uint8_t> m = std::move(answers_.front());
    answers_.pop_front();
    int n = std::min(size, int(m.size()));
    if (n > 0)
        std::memcpy(data, m.data(), size_t(n));
    return n;
}

int UsbControlEndpoint::deviceId(uint8_t* data, int size) const
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (detached_)
            return kErrorNoDevice;
    }
    std::vector<uint8_t> block = usb_device_id_block(core_->deviceId(), lengthCountsPrefix_);
    // A size of 2 yields just the length bytes, from which a caller can size its next request;
    // pending answers stay untouched.
    int n = std::min(size, int(block.size()));
    if (n > 0)
        std::memcpy(data, block.data(), size_t(n));
    return n;
}

void UsbControlEndpoint::reattach()
{
    std::lock_guard<std::mutex> lock(mutex_);
    detached_ = false;
    answers_.clear();
}

bool UsbControlEndpoint::detached() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return detached_;
}

int UsbControlEndpoint::pendingAnswers() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return int(answers_.size());
}

}  // namespace devsim
