#pragma once

#include "window_logic.h"

#include <string>
#include <vector>

// UTF-8 for readable failure messages; the logic itself works in code points.
inline std::string utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

// Records every call in order, as one readable line each.
class FakeServices : public WindowServices {
public:
    void showError(std::u32string_view message) override {
        calls.push_back("error: " + utf8(message));
    }
    void setFocus(Field field) override {
        calls.push_back("focus: " + std::string(fieldName(field)));
    }
    void setWaitCursor(bool on) override { calls.push_back(on ? "wait on" : "wait off"); }
    void closeWindow() override { calls.push_back("close"); }

    std::vector<std::string> calls;
};

inline std::string errorCall(std::u32string_view message) {
    return "error: " + utf8(message);
}
