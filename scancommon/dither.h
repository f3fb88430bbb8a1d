#pragma once
// Noise dither of scanned grey pages into black and white: a pixel is white when its grey
// value is at least the threshold drawn for it. Thresholds lie in 128..255 (or are 127), so
// greys up to 127 always come out black and 254 and 255 always white.

// Fills the table of noise amplitudes (percent), indexed by the grey level folded onto 0..127.
void InitThresholdTable();

// The threshold for one pixel of grey level `grey` (0..255); draws one number from rand().
int CalcNewThreshold(int grey);

// The same rule with the random number given (only its value modulo 128 counts).
int thresholdForNoise(int grey, int noise);

// The white-or-black decision that both the page pipeline and the driver use.
inline bool ditherIsWhite(int grey, int threshold) { return grey >= threshold; }
