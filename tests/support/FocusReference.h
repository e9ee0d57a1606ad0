#pragma once

// The focus measure written the plain way, straight from its definition: a table of row
// starts, a byte and a double per luma sample, the 3 x 3 kernel applied term by term, the
// magnitude rounded half to even, and the sample standard deviation in two passes. The
// tests and the benchmarks hold the fast version against it.

#include <cmath>
#include <cstdint>
#include <vector>

struct FocusReferenceResult {
    int value = 0;
    std::vector<uint8_t> bytes;
    std::vector<double> doubles;
};

inline FocusReferenceResult FocusReference(const uint8_t* luma, int lineSize, int height) {
    static const int K[3][3] = {{-1, 0, 1}, {-2, 0, 2}, {-1, 0, 1}};
    FocusReferenceResult r;
    const size_t n = size_t(lineSize) * size_t(height);
    r.bytes.assign(n, 0);
    r.doubles.assign(n, 0.0);
    std::vector<const uint8_t*> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = luma + size_t(y) * size_t(lineSize);
    size_t at = 0;
    for (int y = 1; y <= height - 2; ++y) {
        for (int x = 1; x <= lineSize - 2; ++x) {
            int a = 0;
            int b = 0;
            for (int i = -1; i <= 1; ++i)
                for (int j = -1; j <= 1; ++j) {
                    const int p = rows[size_t(y + i)][x + j];
                    a += K[j + 1][i + 1] * p;
                    b += K[i + 1][j + 1] * p;
                }
            double m = std::nearbyint(std::sqrt(double(a) * a + double(b) * b));
            if (m > 255)
                m = 255;
            r.bytes[at] = uint8_t(m);
            r.doubles[at] = m;
            ++at;
        }
        at += 2;
    }
    if (n < 2)
        return r;
    double mean = 0;
    for (double d : r.doubles)
        mean += d;
    mean /= double(n);
    double sq = 0;
    for (double d : r.doubles)
        sq += (d - mean) * (d - mean);
    r.value = int(std::sqrt(sq / double(n - 1)));
    return r;
}
