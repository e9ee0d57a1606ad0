#pragma once

#include <cstdint>
#include <vector>

// The sharpness of a picture from its luma plane: a 3 x 3 edge filter over every sample,
// then the spread of the edge magnitudes. A pure function of the plane; the caller keeps
// the work buffer between pictures so that it is only resized.
struct FocusWork {
    // The edge image, one byte per luma sample (line size x height): row y's magnitudes
    // start at (y - 1) x line size; the last two entries of each row and the last two rows
    // stay 0. It has the luma plane's line size and height, so it can replace that plane.
    std::vector<uint8_t> edges;
};

enum class FocusKernel { Auto, Scalar, Sse2, Avx2 };

// Runs the measure on a plane of `height` lines of `lineSize` bytes (the whole line,
// padding included: the line size, not the picture width, bounds the columns). Returns
// the integer part of the sample standard deviation of the lineSize x height magnitudes.
int FocusMeasure(const uint8_t* luma, int lineSize, int height, FocusWork& work,
                 FocusKernel kernel = FocusKernel::Auto);

// A rectangle of the picture, in luma samples. One with no width or no height stands for
// the whole picture.
struct FocusRegion {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool IsWhole() const { return width <= 0 || height <= 0; }
    bool operator==(const FocusRegion&) const = default;
};

// The part of `region` inside a width x height picture (the whole picture for a whole
// region); empty when the two do not overlap.
FocusRegion ClipFocusRegion(const FocusRegion& region, int width, int height);

// The measure over a region only: the same as FocusMeasure on a plane that holds just the
// region's samples (line size = the region's width), so the picture's padding and the
// samples around the region play no part. `width` is the picture's width (the region is
// clipped to it), `lineSize` how far apart its lines lie. The edge image is the region's.
int FocusMeasureRegion(const uint8_t* luma, int lineSize, int width, int height,
                       const FocusRegion& region, FocusWork& work,
                       FocusKernel kernel = FocusKernel::Auto);

// The kernel Auto picks on this processor (AVX2 when it has it, else SSE2 on x86-64).
FocusKernel BestFocusKernel();
const char* FocusKernelName(FocusKernel kernel);
