#pragma once

#include "window_logic.h"

#include <array>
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

// Code points of UTF-16 text; a lone surrogate stays as it is.
inline std::u32string fromUtf16(std::u16string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c >= 0xd800 && c <= 0xdbff && i + 1 < text.size() && text[i + 1] >= 0xdc00 &&
            text[i + 1] <= 0xdfff) {
            out += 0x10000 + ((c - 0xd800) << 10) + (text[i + 1] - 0xdc00);
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

inline std::string utf8(std::u16string_view text) {
    return utf8(fromUtf16(text));
}

// Records every call in order, as one readable line each. With `giveRoom`, it gives room for
// what a command appends, as the window does, and keeps it in `appended`.
class FakeServices : public WindowServices {
public:
    char16_t* appendRoom(Field field, std::size_t units) override {
        if (!giveRoom) {
            return nullptr;
        }
        std::u16string& room = appended[fieldIndex(field)];
        const std::size_t old = room.size();
        room.resize(old + units, u'?');
        return room.data() + old;
    }
    bool giveRoom = false;
    std::array<std::u16string, allFields.size()> appended;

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
