#pragma once
// Image resampling helpers: the noise threshold of black-and-white pages (scancommon's
// table and rule) and a separable resampler with its filter kernels and a line scaler.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dither.h"  // InitThresholdTable, CalcNewThreshold

enum class ResampleKernel { Box, Triangle, Mitchell, CatmullRom, Lanczos, BSpline, Blackman, Unknown };

double filter_box(double x);
double filter_triangle(double x);
double filter_mitchell(double x);  // B = C = 1/3
double filter_catmullrom(double x);
double filter_sinc(double x);
double filter_lanczos3(double x);
double filter_bspline(double x);
double filter_blackman(double x);
double filter_value(ResampleKernel k, double x);
// The kernel's support radius; 0 for an unknown kernel.
double filter_support(ResampleKernel k);

// The source pixels and weights of one destination pixel.
struct Contribution {
    int first = 0;  // first source index
    std::vector<double> weights;
    int last() const { return first + int(weights.size()) - 1; }
};
struct ContributionList {
    double width = 0;  // the kernel's radius in source pixels
    std::vector<Contribution> pixels;
};
ContributionList contributions_build(ResampleKernel k, int dstSize, int srcSize);
int contribution_first(const Contribution& c);
int contribution_last(const Contribution& c);
const std::vector<double>& contribution_weights(const Contribution& c);
void contributions_free(ContributionList& list);

// Rows packed without padding; 1 or 3 interleaved 8-bit channels.
void resample_horizontal(ResampleKernel k, const uint8_t* src, int srcW, int h, int channels, uint8_t* dst, int dstW);
void resample_vertical(ResampleKernel k, const uint8_t* src, int w, int srcH, int channels, uint8_t* dst, int dstH);
// Shrinking (not wider): Mitchell, horizontal pass first; widening: Lanczos, vertical first.
ResampleKernel resize_kernel_for(int srcW, int dstW);
bool resize_image(const uint8_t* src, int srcW, int srcH, int channels, uint8_t* dst, int dstW, int dstH);

// Scales a stream of lines from one vertical resolution to another. Each call gives the
// line as it now stands for its destination row and returns that row (lines that map to
// one row are merged: smoothed across neighbours and averaged with the kept line); -1
// for bad input. Equal resolutions leave lines untouched.
class LineScaler {
public:
    int scale(bool firstLine, int lineIndex, const uint8_t* line, size_t size, int srcRes, int channels, int dstRes,
              std::vector<uint8_t>* out);
    void release();

private:
    std::vector<uint8_t> kept_;
    int keptRow_ = -1;
};

// Small helpers.
inline int resample_identity(int v) { return v; }
inline int clamp_int(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
inline void swap_u32(uint32_t& a, uint32_t& b) {
    const uint32_t t = a;
    a = b;
    b = t;
}
