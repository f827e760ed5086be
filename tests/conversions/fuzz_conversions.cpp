// libFuzzer target for the console's two conversions. Arbitrary bytes are a number text for "%f", judged by the
// oracle of scan_oracle.h; their first eight bytes are also a double for "%.3f", judged by fixed3_oracle.h.
// Built by clang with AddressSanitizer and UndefinedBehaviorSanitizer as the fuzz_conversions target; run by
// tests/conversions/fuzz.sh.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console_format.h"
#include "fixed3_oracle.h"
#include "scan_oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string mismatch = scan_mismatch(reinterpret_cast<const char*>(data), size);
    if (!mismatch.empty()) {
        std::fprintf(stderr, "%s\n", mismatch.c_str());
        std::abort();
    }
    if (size >= sizeof(double)) {
        double value;
        std::memcpy(&value, data, sizeof value);
        char text[format_fixed3_max];
        const std::string got(text, format_fixed3(value, text));
        const std::string want = fixed3_oracle(value);
        if (got != want) {
            std::fprintf(stderr, "%a: got %s, want %s\n", value, got.c_str(), want.c_str());
            std::abort();
        }
    }
    return 0;
}
