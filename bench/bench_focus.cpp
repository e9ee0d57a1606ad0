// The focus measure on one luma plane of 1080p and 1440p pictures (lines padded as the
// decoder pads them): the program's measure against the plain implementation of the same
// definition, and each of its kernels.
#include "FocusReference.h"
#include "media/FocusMeasure.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

struct Plane {
    int lineSize;
    int height;
    std::vector<uint8_t> bytes;
};

// A picture-like plane: smooth areas, edges and some noise.
Plane MakePlane(int width, int height) {
    Plane p{(width + 63) / 64 * 64 + 64, height, {}};
    p.bytes.resize(size_t(p.lineSize) * height);
    std::mt19937 rng(42);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < p.lineSize; ++x)
            p.bytes[size_t(y) * p.lineSize + x] =
                uint8_t(((x / 40 + y / 40) % 2 ? 170 : 60) + (x * 40 / width) + int(rng() % 9));
    return p;
}

const Plane& PlaneOf(int height) {
    static const Plane p1080 = MakePlane(1920, 1080);
    static const Plane p1440 = MakePlane(2560, 1440);
    return height == 1080 ? p1080 : p1440;
}

void Fast(benchmark::State& state, FocusKernel kernel) {
    const Plane& p = PlaneOf(int(state.range(0)));
    FocusWork work;
    for (auto _ : state)
        benchmark::DoNotOptimize(FocusMeasure(p.bytes.data(), p.lineSize, p.height, work, kernel));
    state.SetLabel(FocusKernelName(kernel));
}

void Plain(benchmark::State& state) {
    const Plane& p = PlaneOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(FocusReference(p.bytes.data(), p.lineSize, p.height).value);
}

} // namespace

BENCHMARK_CAPTURE(Fast, auto, FocusKernel::Auto) -> Arg(1080) -> Arg(1440)
    -> Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Fast, avx2, FocusKernel::Avx2)
    ->Arg(1080)
    ->Arg(1440)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Fast, sse2, FocusKernel::Sse2)
    ->Arg(1080)
    ->Arg(1440)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Fast, scalar, FocusKernel::Scalar)
    ->Arg(1080)
    ->Arg(1440)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Plain)->Arg(1080)->Arg(1440)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
