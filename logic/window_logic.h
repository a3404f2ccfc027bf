#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The five text boxes of the window. Their texts are the program's whole state.
enum class Field { txtOtv, txtKey, txtSifr, txtPocetZnakov, txtZnaky };

// Every field once, in the order of the enum, so that a Field can index an array.
inline constexpr std::array<Field, 5> allFields = {Field::txtOtv, Field::txtKey, Field::txtSifr,
                                                   Field::txtPocetZnakov, Field::txtZnaky};

inline constexpr std::size_t fieldIndex(Field field) {
    return static_cast<std::size_t>(field);
}

// The name of each field's box, as the window names its controls.
inline constexpr std::string_view fieldName(Field field) {
    constexpr std::array<std::string_view, allFields.size()> names = {"txtOtv", "txtKey", "txtSifr",
                                                                      "txtPocetZnakov", "txtZnaky"};
    return names[fieldIndex(field)];
}

// Control characters that the key filter and the key box speak of, as a Windows text box
// receives them.
namespace controlChar {
inline constexpr char32_t backspace = 8;       // Backspace, Ctrl+H
inline constexpr char32_t lineFeed = 10;       // Ctrl+Enter, Ctrl+J
inline constexpr char32_t carriageReturn = 13; // Enter, Ctrl+M
inline constexpr char32_t escape = 27;         // Escape, Ctrl+[
inline constexpr char32_t deleteWord = 127;    // Ctrl+Backspace
} // namespace controlChar

// The texts as the commands see them. A line break in a multi-line box is the two characters
// CR LF, so positions count it twice, as a user on Windows expects.
struct WindowFields {
    std::u32string txtOtv;                // plaintext
    std::u32string txtKey;                // key
    std::u32string txtSifr;               // ciphertext: output of Encrypt, input of Search
    std::u32string txtPocetZnakov = U"3"; // length of the sequences Search looks for
    std::u32string txtZnaky;              // report of Search

    std::u32string& operator[](Field field);
    const std::u32string& operator[](Field field) const;
    bool operator==(const WindowFields&) const = default;
};

// What the commands need from the window toolkit.
class WindowServices {
public:
    virtual ~WindowServices() = default;
    // Application-modal box titled "Chyba" with one OK button; returns once dismissed.
    virtual void showError(std::u32string_view message) = 0;
    virtual void setFocus(Field field) = 0;
    // Application-wide busy pointer.
    virtual void setWaitCursor(bool on) = 0;
    // Unloads the only window, which ends the program.
    virtual void closeWindow() = 0;
    // Room for `units` UTF-16 units at the end of a field that the command only appends to
    // (FieldsUsed::appends), which the command fills before it returns: a window gives room in
    // its box's own string, so that a report of millions of characters is written once, where it
    // stays. Nothing where there is no such room; the command then appends to the field itself.
    virtual char16_t* appendRoom(Field field, std::size_t units);
};

// Shows the busy pointer for its lifetime, so that every way out of a command, an exception
// included, switches it off again.
class WaitCursor {
public:
    explicit WaitCursor(WindowServices& services);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    WindowServices& m_services;
};

namespace messages {
inline constexpr std::u32string_view emptyPlaintext =
    U"Musíte zadať text pre šifrovanie, alebo ho vložit cez schránku (CTRL+V).";
inline constexpr std::u32string_view emptyKey =
    U"Kľúč nebol zadaný. Pre kľúč používajte len písmená abecedy !";
inline constexpr std::u32string_view wrongKeyChar =
    U"Nesprávny znak. Používajte len písmená abecedy !";
inline constexpr std::u32string_view wrongLength = U"Počet znakov musí byť celé číslo od 1 do 99.";
inline constexpr std::u32string_view outOfMemory =
    U"Na túto operáciu nie je dosť pamäte. Skúste kratší text.";
} // namespace messages

// The sample exercise that Example loads.
namespace example {
inline constexpr std::u32string_view plaintext =
    U"ITWAS THEBE STOFT IMESI TWAST HEWOR STOFT IMESI TWAST HEAGE OFWIS DOMIT WASTH EAGEO FFOOL "
    U"ISHNE SSITW ASTHE EPOCH OFBEL IEFIT WASTH EEPOC HOFIN";
inline constexpr std::u32string_view key = U"TAMBURO";
inline constexpr std::u32string_view length = U"8";
} // namespace example

// The five commands, one per button. Each reads the fields it needs, reports input errors
// through the services and writes its results back into the fields.
void runEncrypt(WindowFields& fields, WindowServices& services);
void runSearch(WindowFields& fields, WindowServices& services);
void runExample(WindowFields& fields, WindowServices& services);
void runClear(WindowFields& fields, WindowServices& services);
void runClose(WindowFields& fields, WindowServices& services);

enum class Command { Encrypt, Search, Example, Clear, Close };

// A set of fields, indexed by Field.
using FieldSet = std::array<bool, allFields.size()>;

// The fields a command reads, and the ones it may change. A window need read no other box
// before the command and write back no other after it: Clear and Example read nothing, which
// keeps them instant on boxes of millions of characters. Of the fields written, `appends` are
// those that the command only appends to (Encrypt the ciphertext, Search the report): a window
// hands them over empty, neither reading nor comparing the box, and adds to the box whatever the
// command leaves in the field, and what it wrote into appendRoom().
struct FieldsUsed {
    FieldSet reads{};
    FieldSet writes{};
    FieldSet appends{};
};
FieldsUsed fieldsUsed(Command command);

// Runs one button's command. Running out of memory on a huge text (std::bad_alloc) is reported
// as an error, and false returned: the fields are then as they were before the command, and a
// window writes none back. Any other exception is a fault and passes through unreported.
bool runCommand(Command command, WindowFields& fields, WindowServices& services);

// Decides what a character typed into the key box inserts: the capital letter for a letter,
// backspace unchanged, nothing for Enter. Anything else is refused with a message and inserts
// nothing.
std::optional<char32_t> filterKeyChar(char32_t code, WindowServices& services);

// The whole number from 1 to 99 that the length box holds, spaces around it ignored; nothing
// when it holds anything else.
std::optional<int> parseSequenceLength(std::u32string_view text);
