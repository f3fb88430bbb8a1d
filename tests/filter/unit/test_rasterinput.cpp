// The block reader under the raster: whatever the block, request and arrival
// sizes, it hands out the input's bytes in order, and CUPS reads the same
// pages through it as straight from the file.
#include "filter_test_util.h"
#include "rasterinput.h"
#include "temp_home.h"

#include <cups/raster.h>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace filtertest;

namespace {

std::vector<uint8_t> numberedBytes(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(i * 131 + i / 251);
    return v;
}

// Writes `data` into the pipe in pieces of `chunk` bytes, then closes it.
void writeInChunks(int fd, const std::vector<uint8_t>& data, size_t chunk)
{
    for (size_t at = 0; at < data.size();) {
        const size_t n = std::min(chunk, data.size() - at);
        const ssize_t w = ::write(fd, data.data() + at, n);
        if (w <= 0)
            break;
        at += static_cast<size_t>(w);
    }
    ::close(fd);
}

}  // namespace

TEST(RasterInput, HandsOutTheInputsBytesInOrderWhateverTheSizes)
{
    struct Case {
        size_t total, block, request, chunk;
    } cases[] = {
        {0, 64, 10, 1},            // empty input: at once the end
        {1000, 64, 10, 7},         // requests smaller than the block, small arrivals
        {1000, 64, 64, 1000},      // requests of exactly one block go straight to the input
        {1000, 64, 200, 33},       // requests larger than the block
        {100000, 4096, 4960, 65536},  // lines larger than the block, as at 600 dpi
        {100000, 1 << 20, 4960, 3000},  // the filter's block, arrivals smaller than a line
        {777, 1, 5, 2},            // a block of one byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "total " << c.total << " block " << c.block << " request " << c.request
                                        << " chunk " << c.chunk);
        int p[2];
        ASSERT_EQ(::pipe(p), 0);
        const std::vector<uint8_t> data = numberedBytes(c.total);
        std::thread writer(writeInChunks, p[1], std::cref(data), c.chunk);
        RasterInput input(p[0], c.block);
        std::vector<uint8_t> got;
        std::vector<uint8_t> buf(c.request);
        ssize_t n;
        while ((n = input.read(buf.data(), buf.size())) > 0) {
            ASSERT_LE(static_cast<size_t>(n), c.request);
            got.insert(got.end(), buf.begin(), buf.begin() + n);
        }
        writer.join();
        EXPECT_EQ(n, 0);
        EXPECT_EQ(input.read(buf.data(), buf.size()), 0) << "the end stays the end";
        EXPECT_TRUE(got == data);
        ::close(p[0]);
    }
}

TEST(RasterInput, ANonBlockingInputWaitsForDataInsteadOfFailing)
{
    int p[2];
    ASSERT_EQ(::pipe2(p, O_NONBLOCK), 0);
    const std::vector<uint8_t> data = numberedBytes(5000);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::fcntl(p[1], F_SETFL, 0);
        writeInChunks(p[1], data, 999);
    });
    RasterInput input(p[0], 256);
    std::vector<uint8_t> got(data.size());
    size_t at = 0;
    ssize_t n;
    while (at < got.size() && (n = input.read(got.data() + at, got.size() - at)) > 0)
        at += static_cast<size_t>(n);
    writer.join();
    EXPECT_EQ(at, data.size());
    EXPECT_TRUE(got == data);
    ::close(p[0]);
}

TEST(RasterInput, AFailedReadIsReportedAsAFailure)
{
    RasterInput input(-1, 64);
    uint8_t buf[8];
    EXPECT_EQ(input.read(buf, sizeof buf), -1);
}

TEST(RasterInput, CupsReadsTheSamePagesThroughItAsFromTheFile)
{
    const std::string dir = testsupport::make_temp_dir("filter-rasterinput");
    ASSERT_FALSE(dir.empty());
    RasterPageSpec a;
    a.width = 4960;  // lines larger than the small block below
    a.height = 40;
    a.pixels = numberedBytes(size_t(a.width) * a.height);
    RasterPageSpec b;
    b.width = 100;
    b.height = 3;
    b.fill = 200;
    const std::string path = writeRasterFile(dir, "in.ras", {a, b, a});
    ASSERT_FALSE(path.empty());

    auto readAll = [](cups_raster_t* r) {
        std::vector<uint8_t> all;
        cups_page_header2_t h;
        while (r && cupsRasterReadHeader2(r, &h)) {
            all.insert(all.end(), reinterpret_cast<uint8_t*>(&h), reinterpret_cast<uint8_t*>(&h) + sizeof h);
            std::vector<uint8_t> line(h.cupsBytesPerLine);
            for (unsigned y = 0; y < h.cupsHeight; ++y) {
                if (cupsRasterReadPixels(r, line.data(), h.cupsBytesPerLine) != h.cupsBytesPerLine)
                    return std::vector<uint8_t>{};
                all.insert(all.end(), line.begin(), line.end());
            }
        }
        return all;
    };
    const int fd1 = ::open(path.c_str(), O_RDONLY);
    cups_raster_t* straight = cupsRasterOpen(fd1, CUPS_RASTER_READ);
    const std::vector<uint8_t> expected = readAll(straight);
    cupsRasterClose(straight);
    ::close(fd1);

    const int fd2 = ::open(path.c_str(), O_RDONLY);
    RasterInput input(fd2, 1000);
    cups_raster_t* blocked = cupsRasterOpenIO(RasterInput::readCallback, &input, CUPS_RASTER_READ);
    const std::vector<uint8_t> got = readAll(blocked);
    cupsRasterClose(blocked);
    ::close(fd2);

    testsupport::remove_tree(dir);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(got == expected);
}
