// The device table's sort by address for list sizes a search can reach.
//   bench_devicesort --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include "discovery/DeviceList.h"
#include "discovery/DeviceListModel.h"
#include "protocol/JsonText.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

enum Shape { Random, Descending, ManyTies };

TableString Device(quint32 address, int i) {
    const QString dotted = QStringLiteral("%1.%2.%3.%4")
                               .arg(address >> 24)
                               .arg((address >> 16) & 0xFF)
                               .arg((address >> 8) & 0xFF)
                               .arg(address & 0xFF);
    TableString t;
    t.NetWork_NetCommon_udp =
        QStringLiteral("\"NetWork.NetCommon\" : { \"GateWay\" : \"0x0101A8C0\", \"HostIP\" : "
                       "\"%1\", \"HostName\" : \"cam%2\", \"MAC\" : \"02:00:00:00:%3\", "
                       "\"TCPPort\" : 34567 }")
            .arg(IPToHex(dotted))
            .arg(i)
            .arg(i, 4, 16, QChar(u'0'));
    return t;
}

// Random: addresses spread over two private ranges (both signs of the key). Descending:
// every entry below the one before it. ManyTies: 16 addresses shared by all entries.
QList<TableString> List(Shape shape, int n) {
    QRandomGenerator rng(quint32(n) * 3 + quint32(shape));
    QList<TableString> list;
    list.reserve(n);
    for (int i = 0; i < n; ++i) {
        quint32 address = 0;
        switch (shape) {
        case Random:
            address = (rng.bounded(2) ? 0xC0A80000u : 0x0A000000u) | rng.bounded(1u << 16);
            break;
        case Descending:
            address = 0xC0A8FFFEu - quint32(i);
            break;
        case ManyTies:
            address = 0xC0A80100u + rng.bounded(16u);
            break;
        }
        list << Device(address, i);
    }
    return list;
}

void SortByAddressBench(benchmark::State& state) {
    const QList<TableString> input = List(Shape(state.range(0)), int(state.range(1)));
    QList<TableString> list;
    for (auto _ : state) {
        state.PauseTiming();
        list = input; // the copy and the release of the last one are not timed
        list.detach();
        state.ResumeTiming();
        SortByAddress(list);
        benchmark::DoNotOptimize(list.data());
    }
}

// The window's sort: the device list holding search results (each row its text), or the
// rows of a list file (each row its cells, the text made from them).
template <bool FileRows> void ListSortBench(benchmark::State& state) {
    const QList<TableString> input = List(Shape(state.range(0)), int(state.range(1)));
    QList<DeviceRow> rows;
    for (const TableString& e : input)
        rows << RowOf(e);
    DeviceListModel list;
    for (auto _ : state) {
        state.PauseTiming();
        list.Clear();
        if (FileRows)
            list.Append(rows);
        else
            list.Replace(input);
        state.ResumeTiming();
        list.SortByAddress();
    }
}

// The order alone, from keys already read.
void ExchangeSortOrderBench(benchmark::State& state) {
    std::vector<qint32> keys;
    for (const TableString& e : List(Shape(state.range(0)), int(state.range(1))))
        keys.push_back(SortKey(e));
    for (auto _ : state)
        benchmark::DoNotOptimize(ExchangeSortOrder(keys));
}

void Shapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"shape", "n"});
    for (int shape : {Random, Descending, ManyTies})
        for (int n : {250, 5000, 10000})
            b->Args({shape, n});
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(SortByAddressBench)->Apply(Shapes);
BENCHMARK(ExchangeSortOrderBench)->Apply(Shapes);
BENCHMARK(ListSortBench<false>)->Name("ListSortFound")->Apply(Shapes);
BENCHMARK(ListSortBench<true>)->Name("ListSortFile")->Apply(Shapes);
BENCHMARK_MAIN();
