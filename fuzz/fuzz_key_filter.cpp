// filterKeyChar against the plain rule of the key box: letters become capitals, backspace
// passes, Enter is swallowed silently, and everything else is refused with exactly one message.
// Every 16-bit code (and every other code point) is checked once at start-up; the fuzzer then
// tries arbitrary 32-bit values.

#include "fake_services.h"
#include "fuzz_support.h"
#include "window_logic.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace {

char32_t plainRule(char32_t code) {
    if (code == 8) {
        return 8;
    }
    if (code >= U'A' && code <= U'Z') {
        return code;
    }
    if (code >= U'a' && code <= U'z') {
        return code - U'a' + U'A';
    }
    return 0;
}

void check(char32_t code) {
    FakeServices services;
    const std::optional<char32_t> inserted = filterKeyChar(code, services);
    const char32_t result = inserted.value_or(0);
    const std::string where = "code " + std::to_string(static_cast<unsigned long>(code));
    if (inserted == char32_t{0}) {
        fail(where + " gives the character 0 instead of nothing");
    }
    if (result != plainRule(code)) {
        fail(where + " gives " + std::to_string(static_cast<unsigned long>(result)) +
             " instead of " + std::to_string(static_cast<unsigned long>(plainRule(code))));
    }
    const bool refused = result == 0 && code != 13;
    const std::vector<std::string> expected =
        refused ? std::vector<std::string>{errorCall(messages::wrongKeyChar)}
                : std::vector<std::string>{};
    if (services.calls != expected) {
        std::string calls;
        for (const std::string& call : services.calls) {
            calls += "\n  " + call;
        }
        fail(where + (refused ? " must show the message once" : " must not call anything") +
             "; calls:" + calls);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::uint64_t checked = 0;
    for (std::uint32_t code = 0; code <= 0x10FFFF; ++code) {
        check(code);
        ++checked;
    }
    // A signed 16-bit code read as 32 bits: the negative ones.
    for (std::uint32_t code = 0xFFFF8000; code != 0; ++code) {
        check(code);
        ++checked;
    }
    std::fprintf(stderr,
                 "fuzz_key_filter: all %llu codes up to U+10FFFF and the sign-extended "
                 "16-bit ones pass\n",
                 static_cast<unsigned long long>(checked));
    return 0;
}

// Up to four bytes, big-endian: a one-byte input is that byte's code.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint32_t code = 0;
    for (std::size_t k = 0; k < size && k < 4; ++k) {
        code = (code << 8) | data[k];
    }
    check(code);
    return 0;
}
