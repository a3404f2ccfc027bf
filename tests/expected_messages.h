#pragma once

#include <QString>

// The window's messages as a user reads them, written out here rather than taken from the
// logic, so that a changed text in the program shows up in the window tests.
namespace expected {
inline const QString emptyPlaintext =
    QStringLiteral("Musíte zadať text pre šifrovanie, alebo ho vložit cez schránku (CTRL+V).");
inline const QString emptyKey =
    QStringLiteral("Kľúč nebol zadaný. Pre kľúč používajte len písmená abecedy !");
inline const QString wrongKeyChar =
    QStringLiteral("Nesprávny znak. Používajte len písmená abecedy !");
inline const QString wrongLength = QStringLiteral("Počet znakov musí byť celé číslo od 1 do 99.");
} // namespace expected
