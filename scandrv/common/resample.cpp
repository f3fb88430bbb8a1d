/*
 * Resizes 8-bit images in two separable passes and, apart from that, merges scan lines that arrive
 * one by one. For an image, resize_image picks a kernel and runs the horizontal pass, the vertical
 * pass or both; each pass asks contributions_build which source pixels feed each destination pixel
 * and with what weights, then sums them into bytes. These functions keep no state between calls.
 * LineScaler does: it remembers the last row it gave out, so its lines must come in order, and
 * release or firstLine starts a new run.
 */
#include "resample.h"

#include <cmath>
#include <cstring>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

// Both edges count, so x of -0.5 and 0.5 each give 1.
double filter_box(double x) { return std::fabs(x) <= 0.5 ? 1.0 : 0.0; }

double filter_triangle(double x) {
    x = std::fabs(x);
    return x < 1.0 ? 1.0 - x : 0.0;
}

namespace {
// Two cubic pieces that meet at 1 and end at 2, with B and C setting the shape. At 0 the value is
// (6 - 2B) / 6 and at 1 it is B / 6, so B = 0 gives 1 and 0 and leaves samples at whole offsets
// unchanged, while B = 1 gives 2/3 and 1/6 and blurs.
double mitchellNetravali(double x, double B, double C) {
    x = std::fabs(x);
    if (x < 1.0)
        return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6.0;
    if (x < 2.0)
        return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6.0;
    return 0.0;
}
}  // namespace

double filter_mitchell(double x) { return mitchellNetravali(x, 1.0 / 3.0, 1.0 / 3.0); }
double filter_catmullrom(double x) { return mitchellNetravali(x, 0.0, 0.5); }
double filter_bspline(double x) { return mitchellNetravali(x, 1.0, 0.0); }

double filter_sinc(double x) {
    // The formula would be 0 / 0 here; 1 is its limit.
    if (x == 0.0) return 1.0;
    x *= kPi;
    return std::sin(x) / x;
}

// The second sinc, stretched three times, fades the first one out towards the cut at 3.
double filter_lanczos3(double x) {
    x = std::fabs(x);
    return x < 3.0 ? filter_sinc(x) * filter_sinc(x / 3.0) : 0.0;
}

// Runs from 0.42 + 0.5 + 0.08 = 1 in the middle to 0.42 - 0.5 + 0.08 = 0 at the edges.
double filter_blackman(double x) {
    return std::fabs(x) <= 0.5 ? 0.42 + 0.5 * std::cos(2 * kPi * x) + 0.08 * std::cos(4 * kPi * x) : 0.0;
}

double filter_value(ResampleKernel k, double x) {
    switch (k) {
    case ResampleKernel::Box: return filter_box(x);
    case ResampleKernel::Triangle: return filter_triangle(x);
    case ResampleKernel::Mitchell: return filter_mitchell(x);
    case ResampleKernel::CatmullRom: return filter_catmullrom(x);
    case ResampleKernel::Lanczos: return filter_lanczos3(x);
    case ResampleKernel::BSpline: return filter_bspline(x);
    case ResampleKernel::Blackman: return filter_blackman(x);
    default: return 0.0;
    }
}

// Must agree with filter_value: contributions_build looks no further than this radius, so too
// small a number would cut off part of the kernel.
double filter_support(ResampleKernel k) {
    switch (k) {
    case ResampleKernel::Box: return 0.5;
    case ResampleKernel::Triangle: return 1.0;
    case ResampleKernel::Mitchell: return 2.0;
    case ResampleKernel::CatmullRom: return 2.0;
    case ResampleKernel::Lanczos: return 3.0;
    case ResampleKernel::BSpline: return 2.0;
    case ResampleKernel::Blackman: return 0.5;
    default: return 0.0;
    }
}

// Here m is the destination size and n the source size. Box from 4 to 2 pixels has scale 0.5 and
// width 1; pixel 0 has its centre at 1, takes source pixels 0 and 1, and weighs each 0.5.
ContributionList contributions_build(ResampleKernel k, int m, int n) {
    ContributionList list;
    // The list has no pixels in this case, and the passes index it without a check, so they need
    // positive sizes; resize_image tests for that first.
    if (m <= 0 || n <= 0) return list;
    const double scale = double(m) / double(n);
    // When shrinking, f below 1 stretches the kernel over more source pixels, which keeps fine
    // detail from being skipped; when enlarging it stays 1.
    const double f = std::min(scale, 1.0);
    const double width = filter_support(k) / f;
    list.width = width;
    list.pixels.resize(size_t(m));
    for (int i = 0; i < m; ++i) {
        // Positions are pixel centres, hence the half; without it the picture would shift.
        const double centre = (i + 0.5) / scale;
        const int left = std::max(int(std::trunc(centre - width + 0.5)), 0);
        const int right = std::min(int(std::trunc(centre + width + 0.5)), n);
        Contribution& c = list.pixels[size_t(i)];
        c.first = left;
        double sum = 0;
        for (int j = left; j < right; ++j) {
            const double w = f * filter_value(k, f * (j + 0.5 - centre));
            c.weights.push_back(w);
            sum += w;
        }
        // Windows cut off at the image border add up to less or more than 1, and dividing by the
        // sum keeps the brightness even there.
        if (sum > 0 && sum != 1.0)
            for (double& w : c.weights) w /= sum;
        while (!c.weights.empty() && c.weights.back() == 0.0) c.weights.pop_back();
        if (c.weights.empty()) c.weights.push_back(0.0);  // a pixel that draws on nothing stays black
    }
    return list;
}

int contribution_first(const Contribution& c) { return c.first; }
// The last index is inclusive: first 2 with two weights gives 3.
int contribution_last(const Contribution& c) { return c.last(); }
const std::vector<double>& contribution_weights(const Contribution& c) { return c.weights; }
void contributions_free(ContributionList& list) {
    list.pixels.clear();
    list.pixels.shrink_to_fit();
}

namespace {
// Kernels with negative lobes, such as Lanczos, can overshoot near sharp edges, so the rounded sum
// is clamped instead of wrapping round.
inline uint8_t toByte(double v) { return uint8_t(clamp_int(int(v + 0.5), 0, 255)); }
}  // namespace

// The weights depend only on the column, so one list serves all rows. The buffers must not
// overlap, since pixels are written while later ones still need the source.
void resample_horizontal(ResampleKernel k, const uint8_t* src, int srcW, int h, int channels, uint8_t* dst, int dstW) {
    ContributionList list = contributions_build(k, dstW, srcW);
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src + size_t(y) * size_t(srcW) * size_t(channels);
        uint8_t* d = dst + size_t(y) * size_t(dstW) * size_t(channels);
        for (int x = 0; x < dstW; ++x) {
            const Contribution& c = list.pixels[size_t(x)];
            for (int ch = 0; ch < channels; ++ch) {
                double acc = 0;
                for (size_t j = 0; j < c.weights.size(); ++j)
                    acc += c.weights[j] * s[(size_t(c.first) + j) * size_t(channels) + size_t(ch)];
                d[size_t(x) * size_t(channels) + size_t(ch)] = toByte(acc);
            }
        }
    }
}

// Contributions count rows here. Samples in the same column and channel lie one row length apart,
// so channels need no loop of their own.
void resample_vertical(ResampleKernel k, const uint8_t* src, int w, int srcH, int channels, uint8_t* dst, int dstH) {
    ContributionList list = contributions_build(k, dstH, srcH);
    const size_t row = size_t(w) * size_t(channels);
    for (int y = 0; y < dstH; ++y) {
        const Contribution& c = list.pixels[size_t(y)];
        uint8_t* d = dst + size_t(y) * row;
        for (size_t i = 0; i < row; ++i) {
            double acc = 0;
            for (size_t j = 0; j < c.weights.size(); ++j) acc += c.weights[j] * src[(size_t(c.first) + j) * row + i];
            d[i] = toByte(acc);
        }
    }
}

// Only the width decides. A change of height alone therefore uses Mitchell, even when the image
// grows taller.
ResampleKernel resize_kernel_for(int srcW, int dstW) {
    return dstW <= srcW ? ResampleKernel::Mitchell : ResampleKernel::Lanczos;
}

bool resize_image(const uint8_t* src, int srcW, int srcH, int channels, uint8_t* dst, int dstW, int dstH) {
    if (!src || !dst || srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0 || (channels != 1 && channels != 3))
        return false;
    const ResampleKernel k = resize_kernel_for(srcW, dstW);
    const bool changeW = srcW != dstW, changeH = srcH != dstH;
    if (!changeW && !changeH) {
        std::memcpy(dst, src, size_t(srcW) * size_t(srcH) * size_t(channels));
        return true;
    }
    if (changeW && !changeH) {
        resample_horizontal(k, src, srcW, srcH, channels, dst, dstW);
        return true;
    }
    if (!changeW) {
        resample_vertical(k, src, srcW, srcH, channels, dst, dstH);
        return true;
    }
    // The middle image has one side already at its new size, and the second pass must be given
    // that size. Both passes use the same kernel, and each rounds to bytes, so swapping them can
    // change the output slightly.
    if (k == ResampleKernel::Mitchell) {
        std::vector<uint8_t> mid(size_t(dstW) * size_t(srcH) * size_t(channels));
        resample_horizontal(k, src, srcW, srcH, channels, mid.data(), dstW);
        resample_vertical(k, mid.data(), dstW, srcH, channels, dst, dstH);
    } else {
        std::vector<uint8_t> mid(size_t(srcW) * size_t(dstH) * size_t(channels));
        resample_vertical(k, src, srcW, srcH, channels, mid.data(), dstH);
        resample_horizontal(k, mid.data(), srcW, dstH, channels, dst, dstW);
    }
    return true;
}

int LineScaler::scale(bool firstLine, int lineIndex, const uint8_t* line, size_t size, int srcRes, int channels,
                      int dstRes, std::vector<uint8_t>* out) {
    if (!line || !out || srcRes <= 0 || dstRes <= 0 || channels <= 0 || size % size_t(channels) || lineIndex < 0)
        return -1;
    if (srcRes == dstRes) {
        out->assign(line, line + size);
        return lineIndex;
    }
    const int row = int(double(lineIndex) * double(dstRes) / double(srcRes) + 1e-5);
    if (firstLine || keptRow_ < 0 || row != keptRow_ || kept_.size() != size) {
        kept_.assign(line, line + size);
        keptRow_ = row;
        *out = kept_;
        return row;
    }
    // A second line for the same row: smooth it across neighbours and average it in.
    const size_t pixels = size / size_t(channels);
    // Neighbours are read from the new line, not from kept_, so updating kept_ in place does not
    // disturb them. With 10, 20, 30 around a pixel kept as 100, smooth is 82 / 4 = 20 and the
    // result 121 / 2 = 60.
    for (size_t p = 0; p < pixels; ++p) {
        for (int c = 0; c < channels; ++c) {
            const auto at = [&](size_t q) { return int(line[q * size_t(channels) + size_t(c)]); };
            int smooth;
            if (pixels == 1) smooth = at(0);
            else if (p == 0) smooth = (at(0) + at(1) + 1) / 2;
            else if (p + 1 == pixels) smooth = (at(p - 1) + at(p) + 1) / 2;
            else smooth = (at(p - 1) + 2 * at(p) + at(p + 1) + 2) / 4;
            uint8_t& k = kept_[p * size_t(channels) + size_t(c)];
            k = uint8_t((int(k) + smooth + 1) / 2);
        }
    }
    *out = kept_;
    return row;
}

void LineScaler::release() {
    kept_.clear();
    kept_.shrink_to_fit();
    keptRow_ = -1;
}
