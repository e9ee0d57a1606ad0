// The Wi-Fi scan reply (ReadWifiScan).
//
// Input: the reply's bytes.
//
// Besides "no crash": no more rows than MaxWifiRows, whatever number the device claims; no
// rows without a number of access points; five cells in every row.

#include "FuzzSupport.h"
#include "maintenance/WifiScan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const WifiScan scan = ReadWifiScan(fuzz::Text(fuzz::Bytes(data, size)));
    FUZZ_CHECK(scan.rows.size() <= MaxWifiRows);
    FUZZ_CHECK(scan.found || scan.rows.isEmpty());
    for (const QStringList& row : scan.rows)
        FUZZ_CHECK(row.size() == 5);
    return 0;
}
