#include "window_logic.h"

#include "cipher.h"
#include "repeats.h"

#include <initializer_list>
#include <new>
#include <utility>

const std::u32string& WindowFields::operator[](Field field) const {
    switch (field) {
    case Field::txtOtv:
        return txtOtv;
    case Field::txtKey:
        return txtKey;
    case Field::txtSifr:
        return txtSifr;
    case Field::txtPocetZnakov:
        return txtPocetZnakov;
    case Field::txtZnaky:
        break;
    }
    return txtZnaky;
}

std::u32string& WindowFields::operator[](Field field) {
    // The object is not const here, so dropping the const of the shared lookup is safe.
    return const_cast<std::u32string&>(std::as_const(*this)[field]);
}

char16_t* WindowServices::appendRoom(Field, std::size_t) {
    return nullptr;
}

WaitCursor::WaitCursor(WindowServices& services) : m_services(services) {
    m_services.setWaitCursor(true);
}

WaitCursor::~WaitCursor() {
    m_services.setWaitCursor(false);
}

void runEncrypt(WindowFields& fields, WindowServices& services) {
    if (fields.txtOtv.empty()) {
        services.showError(messages::emptyPlaintext);
        services.setFocus(Field::txtOtv);
        return;
    }
    if (fields.txtKey.empty()) {
        services.showError(messages::emptyKey);
        services.setFocus(Field::txtKey);
        return;
    }
    // Typing cannot put anything but letters into the key, but pasting can; such a key would
    // encipher into characters that are not letters, so it is refused as a typed one would be.
    for (char32_t c : fields.txtKey) {
        if (!isCipherLetter(c)) {
            services.showError(messages::wrongKeyChar);
            services.setFocus(Field::txtKey);
            return;
        }
    }
    WaitCursor busy(services);
    fields.txtSifr += encryptVigenere(fields.txtOtv, fields.txtKey);
}

std::optional<int> parseSequenceLength(std::u32string_view text) {
    const auto isSpace = [](char32_t c) { return c == U' ' || c == U'\t'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    int value = 0;
    for (char32_t c : text) {
        if (c < U'0' || c > U'9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<int>(c - U'0');
        if (value > 99) {
            return std::nullopt;
        }
    }
    if (value == 0) {
        return std::nullopt; // empty, or zeros only
    }
    return value;
}

void runSearch(WindowFields& fields, WindowServices& services) {
    const std::optional<int> n = parseSequenceLength(fields.txtPocetZnakov);
    if (!n) {
        services.showError(messages::wrongLength);
        services.setFocus(Field::txtPocetZnakov);
        return;
    }
    WaitCursor busy(services);
    const FoundRepeats found(fields.txtSifr, static_cast<std::size_t>(*n));
    if (found.empty()) {
        return;
    }
    // Written once, at its final size: a report can be ten times as long as the ciphertext.
    const std::size_t units = found.reportLength<char16_t>();
    if (char16_t* room = services.appendRoom(Field::txtZnaky, units)) {
        found.writeReport(room);
        return;
    }
    const std::size_t old = fields.txtZnaky.size();
    fields.txtZnaky.resize(old + found.reportLength<char32_t>());
    found.writeReport(fields.txtZnaky.data() + old);
}

void runExample(WindowFields& fields, WindowServices&) {
    // Built first and then moved in, so that running out of memory on the way changes no field
    // (and assigning a view directly trips a false -Wrestrict in GCC 12).
    std::u32string plaintext(example::plaintext);
    std::u32string key(example::key);
    std::u32string length(example::length);
    fields.txtOtv = std::move(plaintext);
    fields.txtKey = std::move(key);
    fields.txtPocetZnakov = std::move(length);
}

void runClear(WindowFields& fields, WindowServices& services) {
    fields.txtOtv.clear();
    fields.txtSifr.clear();
    fields.txtKey.clear();
    fields.txtZnaky.clear();
    services.setFocus(Field::txtOtv);
}

void runClose(WindowFields&, WindowServices& services) {
    services.closeWindow();
}

FieldsUsed fieldsUsed(Command command) {
    const auto set = [](std::initializer_list<Field> fields) {
        FieldSet out{};
        for (Field field : fields) {
            out[fieldIndex(field)] = true;
        }
        return out;
    };
    switch (command) {
    case Command::Encrypt:
        return {set({Field::txtOtv, Field::txtKey}), set({Field::txtSifr}), set({Field::txtSifr})};
    case Command::Search:
        return {set({Field::txtPocetZnakov, Field::txtSifr}), set({Field::txtZnaky}),
                set({Field::txtZnaky})};
    case Command::Example:
        return {{}, set({Field::txtOtv, Field::txtKey, Field::txtPocetZnakov})};
    case Command::Clear:
        return {{}, set({Field::txtOtv, Field::txtKey, Field::txtSifr, Field::txtZnaky})};
    case Command::Close:
        break;
    }
    return {};
}

bool runCommand(Command command, WindowFields& fields, WindowServices& services) {
    try {
        switch (command) {
        case Command::Encrypt:
            runEncrypt(fields, services);
            return true;
        case Command::Search:
            runSearch(fields, services);
            return true;
        case Command::Example:
            runExample(fields, services);
            return true;
        case Command::Clear:
            runClear(fields, services);
            return true;
        case Command::Close:
            runClose(fields, services);
            return true;
        }
    } catch (const std::bad_alloc&) {
        // A huge text: the commands write their fields last, and the strings' appends leave a
        // field as it was when they throw. Any other exception is a fault in the program, not
        // lack of memory, and goes on to the caller.
        services.showError(messages::outOfMemory);
        return false;
    }
    return true;
}

std::optional<char32_t> filterKeyChar(char32_t code, WindowServices& services) {
    if (code == controlChar::backspace) {
        return code; // backspace edits the key as usual
    }
    if (code == controlChar::carriageReturn) {
        return std::nullopt; // Enter neither inserts nor runs anything
    }
    if (code >= U'A' && code <= U'Z') {
        return code;
    }
    if (code >= U'a' && code <= U'z') {
        return code - 32;
    }
    services.showError(messages::wrongKeyChar);
    return std::nullopt;
}
