/*
 * Measures focus as the spread of edge strength in a luma plane. Each inner sample gets a Sobel
 * gradient magnitude, rounded and capped at 255, which is written into the work buffer's edge
 * image. The result is the integer part of the sample standard deviation over all width × height
 * entries of that image. Rows go through a vector row function where the processor has one (AVX2
 * or SSE2 on x86-64, chosen at run time), and scalar code finishes them; the entries at the edges
 * of the image are zero. FocusMeasureRegion clips a region to the picture and measures only that
 * window.
 */
#include "media/FocusMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#define TORVIN_FOCUS_X86 1
#include <immintrin.h>
#endif

namespace {

// round(sqrt(s)) capped at 255. s is a whole number, so sqrt(s) never lies halfway
// between two whole numbers and the rounding mode cannot matter.
inline uint8_t Magnitude(int a, int b) {
    const int s = a * a + b * b;
    // 255² + 255 = 65280 is the largest s whose root, 255.499…, still rounds to 255; 65281 would
    // round to 256.
    if (s > 255 * 255 + 255)
        return 255;
    return uint8_t(std::lrint(std::sqrt(double(s))));
}

struct Sums {
    uint64_t sum = 0;     // of the magnitudes
    uint64_t squares = 0; // of their squares
};

// Columns [from, to) of row y, written to out[x - 1].
void ScalarRow(const uint8_t* t, const uint8_t* m, const uint8_t* b, int from, int to, uint8_t* out,
               Sums& sums) {
    for (int x = from; x < to; ++x) {
        // a is the vertical gradient (bottom row minus top row, weights 1, 2, 1) and h the
        // horizontal one (right minus left). Each lies in −1020 .. 1020, so s stays at or below
        // 2,080,800.
        const int a = (b[x - 1] - t[x - 1]) + 2 * (b[x] - t[x]) + (b[x + 1] - t[x + 1]);
        const int h = (t[x + 1] - t[x - 1]) + 2 * (m[x + 1] - m[x - 1]) + (b[x + 1] - b[x - 1]);
        const uint8_t v = Magnitude(a, h);
        // The edge image is shifted by one column: the value for input column x is stored at x −
        // 1.
        out[x - 1] = v;
        sums.sum += v;
        sums.squares += uint64_t(v) * v;
    }
}

using RowFunction = int (*)(const uint8_t*, const uint8_t*, const uint8_t*, int, uint8_t*, Sums&);

// Each vector row function does what it can of columns 1 .. lineSize - 2 and returns the
// first column it left to the scalar code.
int ScalarOnly(const uint8_t*, const uint8_t*, const uint8_t*, int, uint8_t*, Sums&) {
    // Leaves every column, starting at 1, to ScalarRow.
    return 1;
}

#ifdef TORVIN_FOCUS_X86

int Sse2Row(const uint8_t* t, const uint8_t* m, const uint8_t* b, int lineSize, uint8_t* out,
            Sums& sums) {
    const __m128i zero = _mm_setzero_si128();
    __m128i sum = zero;
    __m128i squares = zero;
    // Example: a line of 40 samples is done in blocks at 1 and 17, and the function returns 33,
    // leaving columns 33 .. 38 to ScalarRow.
    int x = 1;
    // Reads columns x - 1 .. x + 16, so the last full block ends at lineSize - 1.
    for (; x + 16 <= lineSize - 1; x += 16) {
        auto load = [](const uint8_t* p) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        };
        const __m128i tl = load(t + x - 1), tc = load(t + x), tr = load(t + x + 1);
        const __m128i ml = load(m + x - 1), mr = load(m + x + 1);
        const __m128i bl = load(b + x - 1), bc = load(b + x), br = load(b + x + 1);
        __m128i mag8[2];
        __m128i halves[2];
        for (int half = 0; half < 2; ++half) {
            auto wide = [half, zero](__m128i v) {
                return half == 0 ? _mm_unpacklo_epi8(v, zero) : _mm_unpackhi_epi8(v, zero);
            };
            const __m128i dl = _mm_sub_epi16(wide(bl), wide(tl));
            const __m128i dc = _mm_sub_epi16(wide(bc), wide(tc));
            const __m128i dr = _mm_sub_epi16(wide(br), wide(tr));
            const __m128i a = _mm_add_epi16(_mm_add_epi16(dl, dr), _mm_add_epi16(dc, dc));
            const __m128i ht = _mm_sub_epi16(wide(tr), wide(tl));
            const __m128i hm = _mm_sub_epi16(wide(mr), wide(ml));
            const __m128i hb = _mm_sub_epi16(wide(br), wide(bl));
            const __m128i h = _mm_add_epi16(_mm_add_epi16(ht, hb), _mm_add_epi16(hm, hm));
            const __m128i lo = _mm_unpacklo_epi16(a, h);
            const __m128i hi = _mm_unpackhi_epi16(a, h);
            // madd gives a² + h² per sample as 32 bits. Converted to float it stays exact, being
            // below 2²⁴.
            const __m128i slo = _mm_madd_epi16(lo, lo);
            const __m128i shi = _mm_madd_epi16(hi, hi);
            const __m128i rlo = _mm_cvtps_epi32(_mm_sqrt_ps(_mm_cvtepi32_ps(slo)));
            const __m128i rhi = _mm_cvtps_epi32(_mm_sqrt_ps(_mm_cvtepi32_ps(shi)));
            // The roots reach at most 1443, which fits the signed 16-bit pack without loss.
            halves[half] = _mm_packs_epi32(rlo, rhi);
        }
        mag8[0] = _mm_packus_epi16(halves[0], halves[1]); // caps at 255
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x - 1), mag8[0]);
        // Summing absolute differences against zero adds the 16 magnitudes into the two 64-bit
        // halves.
        sum = _mm_add_epi64(sum, _mm_sad_epu8(mag8[0], zero));
        const __m128i c0 = _mm_unpacklo_epi8(mag8[0], zero);
        const __m128i c1 = _mm_unpackhi_epi8(mag8[0], zero);
        // Each 32-bit lane grows by at most 2 × 2 × 255² = 260100 per block, and these totals
        // start at zero on every call.
        squares =
            _mm_add_epi32(squares, _mm_add_epi32(_mm_madd_epi16(c0, c0), _mm_madd_epi16(c1, c1)));
    }
    alignas(16) uint64_t s[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(s), sum);
    alignas(16) uint32_t q[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(q), squares);
    sums.sum += s[0] + s[1];
    sums.squares += uint64_t(q[0]) + q[1] + q[2] + q[3];
    return x;
}

// Functions marked this way use AVX2 instructions and are reached only from Avx2Row, which is
// chosen only where __builtin_cpu_supports reports AVX2.
#define TORVIN_AVX2 __attribute__((target("avx2"), always_inline)) inline

TORVIN_AVX2 __m256i Load256(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Unpacking and packing stay inside each 128-bit lane, so the order comes back.
TORVIN_AVX2 __m256i Wide256(__m256i v, int half) {
    const __m256i zero = _mm256_setzero_si256();
    return half == 0 ? _mm256_unpacklo_epi8(v, zero) : _mm256_unpackhi_epi8(v, zero);
}

__attribute__((target("avx2"))) int Avx2Row(const uint8_t* t, const uint8_t* m, const uint8_t* b,
                                            int lineSize, uint8_t* out, Sums& sums) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i sum = zero;
    __m256i squares = zero;
    int x = 1;
    // The bounds match the SSE2 loop with 32-column blocks: reads reach up to x + 32 ≤ lineSize −
    // 1.
    for (; x + 32 <= lineSize - 1; x += 32) {
        const __m256i tl = Load256(t + x - 1), tc = Load256(t + x), tr = Load256(t + x + 1);
        const __m256i ml = Load256(m + x - 1), mr = Load256(m + x + 1);
        const __m256i bl = Load256(b + x - 1), bc = Load256(b + x), br = Load256(b + x + 1);
        __m256i halves[2];
        for (int half = 0; half < 2; ++half) {
            const __m256i dl = _mm256_sub_epi16(Wide256(bl, half), Wide256(tl, half));
            const __m256i dc = _mm256_sub_epi16(Wide256(bc, half), Wide256(tc, half));
            const __m256i dr = _mm256_sub_epi16(Wide256(br, half), Wide256(tr, half));
            const __m256i a = _mm256_add_epi16(_mm256_add_epi16(dl, dr), _mm256_add_epi16(dc, dc));
            const __m256i ht = _mm256_sub_epi16(Wide256(tr, half), Wide256(tl, half));
            const __m256i hm = _mm256_sub_epi16(Wide256(mr, half), Wide256(ml, half));
            const __m256i hb = _mm256_sub_epi16(Wide256(br, half), Wide256(bl, half));
            const __m256i h = _mm256_add_epi16(_mm256_add_epi16(ht, hb), _mm256_add_epi16(hm, hm));
            const __m256i lo = _mm256_unpacklo_epi16(a, h);
            const __m256i hi = _mm256_unpackhi_epi16(a, h);
            const __m256i slo = _mm256_madd_epi16(lo, lo);
            const __m256i shi = _mm256_madd_epi16(hi, hi);
            const __m256i rlo = _mm256_cvtps_epi32(_mm256_sqrt_ps(_mm256_cvtepi32_ps(slo)));
            const __m256i rhi = _mm256_cvtps_epi32(_mm256_sqrt_ps(_mm256_cvtepi32_ps(shi)));
            halves[half] = _mm256_packs_epi32(rlo, rhi);
        }
        const __m256i mag = _mm256_packus_epi16(halves[0], halves[1]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x - 1), mag);
        sum = _mm256_add_epi64(sum, _mm256_sad_epu8(mag, zero));
        const __m256i c0 = _mm256_unpacklo_epi8(mag, zero);
        const __m256i c1 = _mm256_unpackhi_epi8(mag, zero);
        squares = _mm256_add_epi32(
            squares, _mm256_add_epi32(_mm256_madd_epi16(c0, c0), _mm256_madd_epi16(c1, c1)));
    }
    alignas(32) uint64_t s[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(s), sum);
    alignas(32) uint32_t q[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(q), squares);
    sums.sum += s[0] + s[1] + s[2] + s[3];
    for (uint32_t v : q)
        sums.squares += v;
    return x;
}

#endif

RowFunction RowFor(FocusKernel kernel) {
    switch (kernel) {
#ifdef TORVIN_FOCUS_X86
    case FocusKernel::Sse2:
        return Sse2Row;
    case FocusKernel::Avx2:
        // An Avx2 request on a processor without AVX2 falls back to SSE2.
        return __builtin_cpu_supports("avx2") ? Avx2Row : Sse2Row;
#endif
    // Scalar, and on processors other than x86-64 every kernel, leaves the whole row to ScalarRow.
    default:
        return ScalarOnly;
    }
}

// The integer part of the sample standard deviation of n values with these sums, exactly:
// the largest k with k^2 <= (n * squares - sum^2) / (n * (n - 1)).
int StandardDeviationFloor(uint64_t n, const Sums& s) {
    if (n < 2)
        return 0;
#if defined(__SIZEOF_INT128__)
    using Wide = unsigned __int128;
#else
    using Wide = long double;
#endif
    // num / den is the sample variance. Example: for the values 0 and 2, n = 2, sum 2, squares 4,
    // so num 4, den 2 and the variance is 2.
    const Wide num = Wide(n) * s.squares - Wide(s.sum) * s.sum;
    const Wide den = Wide(n) * (n - 1);
    // The double root is only a first guess, and the two loops correct it with exact products. In
    // the example, √2 gives 1, 1 × 2 ≤ 4 keeps it, and 4 × 2 > 4 stops it, so k is 1.
    int k = int(std::sqrt(double(num) / double(den)));
    while (k > 0 && Wide(uint64_t(k) * uint64_t(k)) * den > num)
        --k;
    while (Wide(uint64_t(k + 1) * uint64_t(k + 1)) * den <= num)
        ++k;
    return k;
}

} // namespace

FocusKernel BestFocusKernel() {
#ifdef TORVIN_FOCUS_X86
    // Checked once and kept for all later calls.
    static const FocusKernel best =
        __builtin_cpu_supports("avx2") ? FocusKernel::Avx2 : FocusKernel::Sse2;
    return best;
#else
    return FocusKernel::Scalar;
#endif
}

const char* FocusKernelName(FocusKernel kernel) {
    switch (kernel) {
    case FocusKernel::Auto:
        // Auto is named after the kernel it resolves to on this processor.
        return FocusKernelName(BestFocusKernel());
    case FocusKernel::Scalar:
        return "scalar";
    case FocusKernel::Sse2:
        return "SSE2";
    case FocusKernel::Avx2:
        return "AVX2";
    }
    return "";
}

namespace {

// The measure on a plane of `width` x `height` samples whose lines start `stride` bytes
// apart; the edge image is width x height.
int MeasurePlane(const uint8_t* luma, int stride, int width, int height, FocusWork& work,
                 FocusKernel kernel) {
    if (width <= 0 || height <= 0) {
        work.edges.clear();
        return 0;
    }
    const size_t n = size_t(width) * size_t(height);
    // Every call sizes the buffer to width × height, whatever it held before.
    work.edges.resize(n);
    uint8_t* out = work.edges.data();
    const RowFunction row = RowFor(kernel == FocusKernel::Auto ? BestFocusKernel() : kernel);
    Sums sums;
    // Only rows with a row above and below get magnitudes. Output row y − 1 holds input row y, so
    // the image's last two rows are left for the memset.
    for (int y = 1; y + 1 < height; ++y) {
        const uint8_t* t = luma + size_t(y - 1) * stride;
        const uint8_t* m = t + stride;
        const uint8_t* b = m + stride;
        uint8_t* o = out + size_t(y - 1) * width;
        // Lines under 3 samples wide skip the vector code, and for a width of 1 or 2 ScalarRow
        // does nothing either.
        const int done = width >= 3 ? row(t, m, b, width, o, sums) : 1;
        ScalarRow(t, m, b, done, width - 1, o, sums);
        // The two entries skipped after each row: never magnitudes, always 0 (a buffer
        // reused after a size change must not keep the last picture's values there).
        for (int x = std::max(width - 2, 0); x < width; ++x)
            o[x] = 0;
    }
    // Example: width 4 and height 3 write one row of 4 and zero the other 8 entries. A height
    // under 3 leaves all n entries zero and the measure 0.
    const size_t written = size_t(std::max(height - 2, 0)) * width;
    std::memset(out + written, 0, n - written);
    // n counts the zeroed entries as values too, not only the computed magnitudes.
    return StandardDeviationFloor(n, sums);
}

} // namespace

int FocusMeasure(const uint8_t* luma, int lineSize, int height, FocusWork& work,
                 FocusKernel kernel) {
    // The line size serves as both width and stride, so any padding at a line's end is measured
    // with the picture.
    return MeasurePlane(luma, lineSize, lineSize, height, work, kernel);
}

FocusRegion ClipFocusRegion(const FocusRegion& region, int width, int height) {
    if (region.IsWhole())
        return {0, 0, width, height};
    const int left = std::clamp(region.x, 0, width);
    const int top = std::clamp(region.y, 0, height);
    // Clamping right and bottom to at least left and top keeps the sizes non-negative. Example: x
    // = −10 with width 50 in a 30-wide picture gives left 0 and width 30.
    const int right = std::clamp(region.x + region.width, left, width);
    const int bottom = std::clamp(region.y + region.height, top, height);
    return {left, top, right - left, bottom - top};
}

int FocusMeasureRegion(const uint8_t* luma, int lineSize, int width, int height,
                       const FocusRegion& region, FocusWork& work, FocusKernel kernel) {
    const FocusRegion r = ClipFocusRegion(region, width, height);
    // A region that clips to nothing clears the edge image and measures 0.
    if (r.width <= 0 || r.height <= 0) {
        work.edges.clear();
        return 0;
    }
    // The window starts at its top-left sample but keeps the picture's stride, so each of its rows
    // steps a whole picture line.
    return MeasurePlane(luma + size_t(r.y) * lineSize + r.x, lineSize, r.width, r.height, work,
                        kernel);
}
