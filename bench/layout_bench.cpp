// How long Qt's plain-text box and the window's own box take to lay out long texts at the
// window's box width, and how long the window's commands take with millions of characters in
// its boxes.
//
// Usage: layout_bench [--layout] [--box] [--window] [--memory] [--search] [--slow]
//                     [--screenshot FILE]
//   --layout  a bare QPlainTextEdit 393 pixels wide: 100,000 and 1,000,000 characters, with and
//             without spaces, in each wrap mode, and 1,000,000 appended to 1,000,000
//   --box     the window's TextBox at the same width: 1,000,000 and 10,000,000 characters set,
//             9,000,000 appended, a key typed at the start and at the end, selecting to the end
//             and back a line (on X11 with the primary selection), a paste into an empty box and
//             the keys after it, a text written by a command and the keys after it, everything
//             cleared
//   --window  the real window, every box full, Example, Encrypt, Search and Clear clicked, and
//             Clear after Search; then the peak resident memory per character in the boxes
//   --memory  the real window's resident memory fresh, with 10,000,000 characters pasted into
//             each multi-line box, and after Clear: what the boxes and their undo keep
//   --search  the real window's Search on 1,000,000 and 10,000,000 random capitals pasted into
//             the ciphertext box, length 3 and 20, each in a process of its own: seconds until
//             painted, against findRepeats alone on the same text; the growth of the resident
//             set during the Search per ciphertext character; Clear after it against the Search
//   --slow    also the cases that take minutes (word-boundary wrapping of long unbroken runs)
// Without a section option --layout, --box and --window run. Any platform: offscreen by default, or
// a display.

#include "repeats.h"
#include "sifrovanie.h"
#include "startup.h"
#include "text_box.h"
#include "text_conversion.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <functional>
#include <memory>

namespace {
struct Options {
    bool layout = false;
    bool box = false;
    bool window = false;
    bool memory = false;
    bool search = false;
    bool slow = false;
    QString screenshot;
};

// Capital letters; with a space after every 50th character when spaced (the figure) or
// at random word lengths for the window's prose.
QString letters(qsizetype size, qsizetype spaceEvery) {
    QRandomGenerator random(42);
    QString text(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        const bool space = spaceEvery > 0 && i % spaceEvery == spaceEvery - 1;
        text[i] = space ? QChar(u' ') : QChar(u'A' + random.bounded(26));
    }
    return text;
}

QString prose(qsizetype size) {
    QRandomGenerator random(7);
    QString text(size, Qt::Uninitialized);
    qsizetype nextSpace = 1 + random.bounded(10);
    for (qsizetype i = 0; i < size; ++i) {
        if (i == nextSpace) {
            text[i] = u' ';
            nextSpace = i + 2 + random.bounded(10);
        } else {
            text[i] = QChar(u'a' + random.bounded(26));
        }
    }
    return text;
}

// Seconds until the change is laid out and painted and the event loop is free again.
double timed(QWidget& shown, const std::function<void()>& change) {
    QElapsedTimer timer;
    timer.start();
    change();
    QCoreApplication::processEvents();
    shown.repaint();
    QCoreApplication::processEvents();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// A box set up as the window's multi-line boxes are.
std::unique_ptr<QPlainTextEdit> makeBox(QTextOption::WrapMode mode, bool shaping = true) {
    auto box = std::make_unique<QPlainTextEdit>();
    if (!shaping) {
        QFont font = box->font();
        font.setStyleStrategy(QFont::PreferNoShaping);
        box->setFont(font);
    }
    box->setFixedSize(393, 89);
    box->setFrameShape(QFrame::NoFrame);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setWordWrapMode(mode);
    box->show();
    QCoreApplication::processEvents();
    return box;
}

const char* modeName(QTextOption::WrapMode mode) {
    switch (mode) {
    case QTextOption::NoWrap:
        return "NoWrap";
    case QTextOption::WordWrap:
        return "WordWrap";
    case QTextOption::ManualWrap:
        return "ManualWrap";
    case QTextOption::WrapAnywhere:
        return "WrapAnywhere";
    case QTextOption::WrapAtWordBoundaryOrAnywhere:
        break;
    }
    return "WrapAtWordBoundaryOrAnywhere";
}

void layoutSection(const Options& options) {
    std::printf("\nQPlainTextEdit 393 px wide, setPlainText until painted (seconds)\n");
    std::printf("%-30s %10s %14s %14s\n", "wrap mode", "characters", "no spaces", "space every 50");
    const QTextOption::WrapMode modes[] = {QTextOption::NoWrap, QTextOption::WordWrap,
                                           QTextOption::WrapAnywhere,
                                           QTextOption::WrapAtWordBoundaryOrAnywhere};
    for (QTextOption::WrapMode mode : modes) {
        for (qsizetype size : {qsizetype(100'000), qsizetype(1'000'000)}) {
            std::printf("%-30s %10lld", modeName(mode), static_cast<long long>(size));
            for (qsizetype spaceEvery : {qsizetype(0), qsizetype(50)}) {
                // Word-boundary wrapping of a long unbroken run is quadratic: minutes at 1,000,000.
                const bool quadratic = spaceEvery == 0 && size > 100'000 &&
                                       mode == QTextOption::WrapAtWordBoundaryOrAnywhere;
                if (quadratic && !options.slow) {
                    std::printf(" %14s", "(--slow)");
                    continue;
                }
                const QString text = letters(size, spaceEvery);
                const auto box = makeBox(mode);
                std::printf(" %14.3f", timed(*box, [&] { box->setPlainText(text); }));
                std::fflush(stdout);
            }
            std::printf("\n");
        }
    }

    std::printf("\nThe same without kerning and ligatures (QFont::PreferNoShaping, as the window's "
                "boxes)\n");
    for (QTextOption::WrapMode mode :
         {QTextOption::WrapAnywhere, QTextOption::WrapAtWordBoundaryOrAnywhere}) {
        std::printf("%-30s %10d", modeName(mode), 1'000'000);
        for (qsizetype spaceEvery : {qsizetype(0), qsizetype(50)}) {
            if (spaceEvery == 0 && mode == QTextOption::WrapAtWordBoundaryOrAnywhere &&
                !options.slow) {
                std::printf(" %14s", "(--slow)");
                continue;
            }
            const QString text = letters(1'000'000, spaceEvery);
            const auto box = makeBox(mode, false);
            std::printf(" %14.3f", timed(*box, [&] { box->setPlainText(text); }));
            std::fflush(stdout);
        }
        std::printf("\n");
    }

    std::printf("\nAppending 1,000,000 characters at the end of a box holding 1,000,000 "
                "(seconds)\n");
    for (QTextOption::WrapMode mode :
         {QTextOption::WrapAnywhere, QTextOption::WrapAtWordBoundaryOrAnywhere}) {
        std::printf("%-30s", modeName(mode));
        for (qsizetype spaceEvery : {qsizetype(0), qsizetype(50)}) {
            if (spaceEvery == 0 && mode == QTextOption::WrapAtWordBoundaryOrAnywhere &&
                !options.slow) {
                std::printf(" %14s", "(--slow)");
                continue;
            }
            const QString text = letters(1'000'000, spaceEvery);
            const auto box = makeBox(mode);
            box->setPlainText(text);
            QCoreApplication::processEvents();
            std::printf(" %14.3f", timed(*box, [&] {
                            QTextCursor end(box->document());
                            end.movePosition(QTextCursor::End);
                            end.insertText(text);
                        }));
            std::fflush(stdout);
        }
        std::printf("   (no spaces, space every 50)\n");
    }
}

// The peak resident set of the process so far, in bytes (Linux; 0 elsewhere).
double peakResidentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024;
        }
    }
    return 0;
}

void boxSection() {
    std::printf("\nTextBox 393 px wide (seconds until painted)\n");
    std::printf("%-44s %14s %14s\n", "", "no spaces", "space every 50");
    const auto makeTextBox = [] {
        auto box = std::make_unique<TextBox>(nullptr);
        box->setFixedSize(393, 89);
        box->show();
        QCoreApplication::processEvents();
        return box;
    };
    const auto row = [&](const char* name, const std::function<double(const QString&)>& run,
                         qsizetype size) {
        std::printf("%-44s", name);
        for (qsizetype spaceEvery : {qsizetype(0), qsizetype(50)}) {
            std::printf(" %14.3f", run(letters(size, spaceEvery)));
            std::fflush(stdout);
        }
        std::printf("\n");
    };
    for (qsizetype size : {qsizetype(1'000'000), qsizetype(10'000'000)}) {
        const QByteArray name = QByteArray::number(size) + " characters set";
        row(
            name.constData(),
            [&](const QString& text) {
                const auto box = makeTextBox();
                return timed(*box, [&] { box->replaceText(text); });
            },
            size);
    }
    row(
        "9,000,000 appended to 1,000,000",
        [&](const QString& text) {
            const auto box = makeTextBox();
            box->replaceText(text.left(1'000'000));
            QCoreApplication::processEvents();
            return timed(*box, [&] { box->appendText(text.mid(1'000'000)); });
        },
        10'000'000);
    for (const bool atEnd : {false, true}) {
        row(
            atEnd ? "a key typed at the end of 10,000,000"
                  : "a key typed at the start of 10,000,000",
            [&](const QString& text) {
                const auto box = makeTextBox();
                box->replaceText(text);
                box->setFocus();
                box->setCursorPosition(atEnd ? text.size() : 0);
                QCoreApplication::processEvents();
                return timed(*box, [&] {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier,
                                    QStringLiteral("x"));
                    QCoreApplication::sendEvent(box.get(), &press);
                });
            },
            10'000'000);
    }
    // Selecting: where the platform has a primary selection (X11), each change of the selection
    // offers it there.
    const auto key = [](QWidget* box, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(box, &press);
    };
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    for (const bool thenUp : {false, true}) {
        row(
            thenUp ? "Shift+Up after it" : "Shift+Ctrl+End from the 2nd of 10,000,000",
            [&](const QString& text) {
                const auto box = makeTextBox();
                box->replaceText(text);
                box->setFocus();
                box->setCursorPosition(1); // from 0 it selects the whole text, which is shared
                if (thenUp) {
                    key(box.get(), Qt::Key_End, shift | Qt::ControlModifier);
                }
                QCoreApplication::processEvents();
                return timed(*box, [&] {
                    key(box.get(), thenUp ? Qt::Key_Up : Qt::Key_End,
                        thenUp ? shift : shift | Qt::ControlModifier);
                });
            },
            10'000'000);
    }
    // Ctrl+V into an empty box, then two keys; the clipboard holds the text, as after copying.
    for (const int keys : {0, 1, 2}) {
        const char* names[] = {"10,000,000 pasted into an empty box", "the first key after it",
                               "the next key"};
        row(
            names[keys],
            [&](const QString& text) {
                const auto box = makeTextBox();
                box->setFocus();
                QApplication::clipboard()->setText(text);
                const auto paste = [&] { key(box.get(), Qt::Key_V, Qt::ControlModifier); };
                const auto typeX = [&] {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier,
                                    QStringLiteral("x"));
                    QCoreApplication::sendEvent(box.get(), &press);
                };
                if (keys == 0) {
                    return timed(*box, paste);
                }
                paste();
                if (keys == 2) {
                    typeX();
                }
                QCoreApplication::processEvents();
                const double seconds = timed(*box, typeX);
                QApplication::clipboard()->clear();
                return seconds;
            },
            10'000'000);
    }
    // As the window's commands fill a box: the text converted for it and handed over; then two
    // keys in the middle.
    for (const int keys : {0, 1, 2}) {
        const char* names[] = {"10,000,000 written by a command", "the first key after it",
                               "the next key"};
        row(
            names[keys],
            [&](const QString& text) {
                const auto box = makeTextBox();
                box->setFocus();
                QString made = toBoxText(text.toStdU32String());
                if (keys == 0) {
                    return timed(*box, [&] { box->replaceText(std::move(made)); });
                }
                box->replaceText(std::move(made));
                box->setCursorPosition(text.size() / 2);
                const auto typeX = [&] {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier,
                                    QStringLiteral("x"));
                    QCoreApplication::sendEvent(box.get(), &press);
                };
                if (keys == 2) {
                    typeX();
                }
                QCoreApplication::processEvents();
                return timed(*box, typeX);
            },
            10'000'000);
    }
    row(
        "10,000,000 cleared",
        [&](const QString& text) {
            const auto box = makeTextBox();
            box->replaceText(text);
            QCoreApplication::processEvents();
            return timed(*box, [&] { box->replaceText(QString()); });
        },
        10'000'000);
}

// The resident set of the process now, in bytes (Linux; 0 elsewhere).
double residentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024;
        }
    }
    return 0;
}

// Bytes that the program holds on the heap (glibc; 0 elsewhere): unlike the resident set, not
// counting what the allocator keeps for later after it was freed.
double heapInUse() {
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd); // small blocks and mapped ones
#else
    return 0;
#endif
}

// What a window holds after its boxes were filled and cleared, against a fresh one: the texts
// must go, and the undo history must not keep them.
void memorySection() {
    auto window = showMainWindow();
    QCoreApplication::processEvents();
    const double fresh = residentBytes();
    const double freshHeap = heapInUse();
    // As a user fills them: select all and paste, a text of its own into each box, as pasting
    // from another program gives.
    char16_t first = u'A';
    for (const char* name : {"txtOtv", "txtSifr", "txtZnaky"}) {
        QString text = letters(10'000'000, 50);
        text[0] = QChar(first++);
        QApplication::clipboard()->setText(text);
        text.clear();
        auto* box = window->findChild<TextBox*>(QString::fromLatin1(name));
        box->selectAll();
        box->paste();
        QCoreApplication::processEvents();
    }
    // The clipboard keeps what was copied last; it is not the window's.
    QApplication::clipboard()->setText(QStringLiteral("x"));
    QCoreApplication::processEvents();
    const double full = residentBytes();
    const double fullHeap = heapInUse();
    window->findChild<QToolButton*>(QStringLiteral("cmdVymazat"))->click();
    QCoreApplication::processEvents();
    const double cleared = residentBytes();
    const double clearedHeap = heapInUse();
#if defined(__GLIBC__)
    malloc_trim(0); // what glibc keeps of freed memory goes back to the system
#endif
    const double trimmed = residentBytes();
    std::printf("\nThe window's memory (MB)        %10s %10s %14s %14s\n", "fresh", "3 x 10 M",
                "after Vymazat", "against fresh");
    std::printf("resident                        %10.1f %10.1f %14.1f %+14.1f\n", fresh / 1e6,
                full / 1e6, cleared / 1e6, (cleared - fresh) / 1e6);
    std::printf("resident, freed memory returned %10s %10s %14.1f %+14.1f\n", "", "", trimmed / 1e6,
                (trimmed - fresh) / 1e6);
    std::printf("heap in use                     %10.1f %10.1f %14.1f %+14.1f\n", freshHeap / 1e6,
                fullHeap / 1e6, clearedHeap / 1e6, (clearedHeap - freshHeap) / 1e6);
}

// One Search in a fresh window, in a process of its own so that its peak resident set is its
// own: prints one row of the table that searchSection() heads.
int searchOne(qsizetype size, int length) {
    auto window = showMainWindow();
    QCoreApplication::processEvents();
    const QString text = letters(size, 0);
    auto* txtSifr = window->findChild<TextBox*>(QStringLiteral("txtSifr"));
    auto* txtZnaky = window->findChild<TextBox*>(QStringLiteral("txtZnaky"));
    // As a user fills it: the text copied elsewhere, pasted into the box.
    QApplication::clipboard()->setText(text);
    txtSifr->setFocus();
    txtSifr->paste();
    QApplication::clipboard()->setText(QStringLiteral("x"));
    window->findChild<QLineEdit*>(QStringLiteral("txtPocetZnakov"))
        ->setText(QString::number(length));
    QCoreApplication::processEvents();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    // Resets the peak resident set to the present one (Linux 4.0 and later).
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    const bool peakReset = clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
    clearRefs.close();
    const double residentBefore = residentBytes();
    const double search = timed(
        *window, [&] { window->findChild<QToolButton*>(QStringLiteral("cmdVyhladat"))->click(); });
    const double peak = peakResidentBytes();
    const qsizetype reportSize = txtZnaky->text().size();
    const double clear = timed(
        *window, [&] { window->findChild<QToolButton*>(QStringLiteral("cmdVymazat"))->click(); });
    window.reset();

    const std::u32string cipher = text.toStdU32String();
    QElapsedTimer timer;
    timer.start();
    const RepeatTable table = findRepeats(cipher, static_cast<std::size_t>(length));
    const double core = static_cast<double>(timer.nsecsElapsed()) / 1e9;

    std::printf("%11lld %6d %12lld %9.3f %12.3f %7.2f %14s %9.3f %9.3f\n",
                static_cast<long long>(size), length, static_cast<long long>(reportSize), search,
                core, search / core,
                peakReset ? qPrintable(QString::number(
                                (peak - residentBefore) / static_cast<double>(size), 'f', 1))
                          : "n/a",
                clear, clear / search);
    std::fflush(stdout);
    return table.empty() == (reportSize == 0) ? 0 : 1;
}

void searchSection() {
    QFile loadAverage(QStringLiteral("/proc/loadavg"));
    QByteArray load = "unknown";
    if (loadAverage.open(QIODevice::ReadOnly)) {
        load = loadAverage.readAll().trimmed();
    }
    std::printf(
        "\nThe window's Search on random capitals pasted into the ciphertext box, each in a "
        "process of its own (load %s)\n",
        load.constData());
    std::printf("%11s %6s %12s %9s %12s %7s %14s %9s %9s\n", "characters", "length", "report",
                "Search s", "findRepeats", "ratio", "peak B/char", "Clear s", "/Search");
    std::fflush(stdout);
    const std::pair<qsizetype, int> cases[] = {{1'000'000, 3}, {10'000'000, 3}, {10'000'000, 20}};
    for (const auto& [size, length] : cases) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--search-one"), QString::number(size), QString::number(length)});
        child.waitForFinished(-1);
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::printf("(the case of %lld characters, length %d, failed)\n",
                        static_cast<long long>(size), length);
        }
    }
    std::printf("(findRepeats alone on the same text; peak: the resident set's growth during the "
                "Search; Clear after the Search)\n");
}

void windowSection(const Options& options) {
    auto window = showMainWindow();
    QCoreApplication::processEvents();
    const auto multiLine = [&](const char* name) {
        return window->findChild<TextBox*>(QString::fromLatin1(name));
    };
    const auto line = [&](const char* name) {
        return window->findChild<QLineEdit*>(QString::fromLatin1(name));
    };
    const auto button = [&](const char* name) {
        return window->findChild<QToolButton*>(QString::fromLatin1(name));
    };

    // Characters held in the five boxes, the most so far, for the memory figure.
    qsizetype mostHeld = 0;
    const auto noteHeld = [&] {
        qsizetype held = line("txtKey")->text().size() + line("txtPocetZnakov")->text().size();
        for (const char* name : {"txtOtv", "txtSifr", "txtZnaky"}) {
            held += multiLine(name)->text().size();
        }
        mostHeld = std::max(mostHeld, held);
    };

    std::printf("\nThe window: every box holding 1,000,000 characters (the key box letters); "
                "seconds from the click until painted\n");
    std::printf("%-34s %8s %8s %8s %8s %8s %14s\n", "text in the boxes", "paste", "Example",
                "Encrypt", "Search", "Clear", "Search, Clear");
    struct Case {
        const char* name;
        QString text;
        QString length;
        QString key;
    };
    const QString millionLetters = letters(1'000'000, 0);
    const Case cases[] = {
        {"no spaces, length 8", millionLetters, QStringLiteral("8"), millionLetters},
        {"words and spaces, length 8", prose(1'000'000), QStringLiteral("8"), millionLetters},
        {"no spaces, length 3", millionLetters, QStringLiteral("3"), millionLetters},
        {"words and spaces, length 3", prose(1'000'000), QStringLiteral("3"), millionLetters},
        {"10,000,000, key TAMBURO, length 8", letters(10'000'000, 0), QStringLiteral("8"),
         QStringLiteral("TAMBURO")},
    };
    for (const Case& c : cases) {
        // As a user fills them: select all and paste.
        const auto fill = [&] {
            QApplication::clipboard()->setText(c.text);
            for (const char* name : {"txtOtv", "txtSifr", "txtZnaky"}) {
                multiLine(name)->selectAll();
                multiLine(name)->paste();
            }
            line("txtKey")->setText(c.key);
            line("txtPocetZnakov")->setText(c.length);
            noteHeld();
        };
        const auto clickTimed = [&](const char* name) {
            const double seconds = timed(*window, [&] { button(name)->click(); });
            noteHeld();
            return seconds;
        };
        std::printf("%-34s", c.name);
        std::printf(" %8.3f", timed(*window, fill));
        std::fflush(stdout);
        for (const char* name : {"cmdPriklad", "cmdSifrovat", "cmdVyhladat", "cmdVymazat"}) {
            fill();
            QCoreApplication::processEvents();
            std::printf(" %8.3f", clickTimed(name));
            std::fflush(stdout);
        }
        // Clear after Search: the report box then holds the report too.
        fill();
        button("cmdVyhladat")->click();
        noteHeld();
        QCoreApplication::processEvents();
        std::printf(" %14.3f\n", clickTimed("cmdVymazat"));
    }
    std::printf("(Search appends a report of %s; with length 3 nearly every position repeats)\n",
                "every repeated sequence");
    const double peak = peakResidentBytes();
    std::printf("Peak resident memory %.0f MB, at most %lld characters in the boxes: %.1f bytes "
                "per character\n",
                peak / 1e6, static_cast<long long>(mostHeld),
                mostHeld > 0 ? peak / static_cast<double>(mostHeld) : 0.0);

    if (!options.screenshot.isEmpty()) {
        // The window with long texts in its boxes, scrolled to their ends, after Encrypt.
        for (const char* name : {"txtOtv", "txtSifr", "txtZnaky"}) {
            QApplication::clipboard()->setText(name == QLatin1String("txtOtv") ? cases[0].text
                                                                               : cases[1].text);
            multiLine(name)->setFocus();
            multiLine(name)->selectAll();
            multiLine(name)->paste();
        }
        line("txtKey")->setText(QStringLiteral("TAMBURO"));
        button("cmdSifrovat")->click();
        for (const char* name : {"txtOtv", "txtSifr", "txtZnaky"}) {
            multiLine(name)->setCursorPosition(multiLine(name)->text().size());
        }
        QCoreApplication::processEvents();
        window->grab().save(options.screenshot);
    }
}
} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    useSlovak(app);

    Options options;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--layout")) {
            options.layout = true;
        } else if (argument == QLatin1String("--box")) {
            options.box = true;
        } else if (argument == QLatin1String("--window")) {
            options.window = true;
        } else if (argument == QLatin1String("--memory")) {
            options.memory = true;
        } else if (argument == QLatin1String("--search")) {
            options.search = true;
        } else if (argument == QLatin1String("--search-one") && i + 2 < arguments.size()) {
            return searchOne(arguments[i + 1].toLongLong(), arguments[i + 2].toInt());
        } else if (argument == QLatin1String("--slow")) {
            options.slow = true;
        } else if (argument == QLatin1String("--screenshot") && i + 1 < arguments.size()) {
            options.screenshot = arguments[++i];
        } else {
            std::fprintf(stderr, "usage: layout_bench [--layout] [--box] [--window] [--memory] "
                                 "[--search] [--slow] [--screenshot FILE]\n");
            return 2;
        }
    }
    if (!options.layout && !options.box && !options.window && !options.memory && !options.search) {
        options.layout = options.box = options.window = true;
    }
    std::printf("Qt %s, platform %s\n", qVersion(), qPrintable(QGuiApplication::platformName()));
    if (options.layout) {
        layoutSection(options);
    }
    if (options.box) {
        boxSection();
    }
    if (options.window) {
        windowSection(options);
    }
    if (options.memory) {
        memorySection();
    }
    if (options.search) {
        searchSection();
    }
    return 0;
}
