// The recorder's own LAN search reply (FoundDevicesFrom).
//
// Input: the reply's bytes.
//
// Besides "no crash": every device listed gives an address and a TCP port, and its six
// cells.

#include "FuzzSupport.h"
#include "channels/NetLocalSearch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const FoundDevice& d : FoundDevicesFrom(fuzz::Text(fuzz::Bytes(data, size)))) {
        FUZZ_CHECK(!d.ip.isEmpty() && !d.port.isEmpty());
        FUZZ_CHECK(d.Cells().size() == 6);
    }
    return 0;
}
