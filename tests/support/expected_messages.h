#pragma once

#include <string_view>

// What the window shows a user, written out here rather than taken from the logic, so that a
// changed text in the program shows up in the tests. Code points, so that the logic tests can
// use them without Qt.
namespace expected {
inline constexpr std::u32string_view emptyPlaintext =
    U"Musíte zadať text pre šifrovanie, alebo ho vložit cez schránku (CTRL+V).";
inline constexpr std::u32string_view emptyKey =
    U"Kľúč nebol zadaný. Pre kľúč používajte len písmená abecedy !";
inline constexpr std::u32string_view wrongKeyChar =
    U"Nesprávny znak. Používajte len písmená abecedy !";
inline constexpr std::u32string_view wrongLength = U"Počet znakov musí byť celé číslo od 1 do 99.";
inline constexpr std::u32string_view outOfMemory =
    U"Na túto operáciu nie je dosť pamäte. Skúste kratší text.";

// The exercise that Príklad loads.
inline constexpr std::u32string_view examplePlaintext =
    U"ITWAS THEBE STOFT IMESI TWAST HEWOR STOFT IMESI TWAST HEAGE OFWIS DOMIT WASTH EAGEO FFOOL "
    U"ISHNE SSITW ASTHE EPOCH OFBEL IEFIT WASTH EEPOC HOFIN";
inline constexpr std::u32string_view exampleKey = U"TAMBURO";
inline constexpr std::u32string_view exampleLength = U"8";
} // namespace expected
