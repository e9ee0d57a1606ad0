// Loading a settings file with many keys (as one from another PC may hold), up to the size
// the program accepts: the time should grow with the number of keys, not with its square.
#include "app/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

static void LoadSettings(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Torvin_LQ.ini"));
    QByteArray text = "[UDP]\n";
    for (int i = 0; i < state.range(0); ++i)
        text += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    f.close();
    for (auto _ : state) {
        IniFile ini(path);
        benchmark::DoNotOptimize(ini.Load());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(LoadSettings)->RangeMultiplier(2)->Range(3000, 48000)->Complexity();

BENCHMARK_MAIN();
