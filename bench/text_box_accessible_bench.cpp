// What a screen reader's query costs in a box holding 10,000,000 characters: the text at,
// before and after an offset by characters, words, sentences, lines and paragraphs, at the
// start, in the middle and at the end; in prose (words, sentences, one paragraph a line of the
// window's width apart) and in a cipher text (one run of letters without a space or a line
// break, a single word, sentence and paragraph). The whole text (no boundary) for comparison.
// The extents of the whole text as Qt's AT-SPI bridge asks for them, character by character, and
// the same loop over a text that answers nothing, for comparison. What a user's steps cost in
// such a box (a key typed and Backspace, the caret moved, everything after it selected and the
// selection dropped, 10,000,000 pasted and undone): on the accessibility bus, with a screen
// reader's listener attached when SIFROVANIE_LISTENER=1, as Orca attaches one.
//
// Usage: text_box_accessible_bench [Google Benchmark options]; offscreen unless QT_QPA_PLATFORM
// says otherwise. The steps with and without a listener:
//   tests/support/on-accessibility-bus.sh build/release/bench/text_box_accessible_bench
//       --benchmark_filter=steps   (on one line; SIFROVANIE_LISTENER=1 before it for the listener)

#include "text_box.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QRandomGenerator>
#ifdef SIFROVANIE_HAS_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#endif

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {
constexpr qsizetype size = 10'000'000;

// Words of 1 to 10 letters, a sentence every 12 words, a paragraph every 40 sentences.
QString prose() {
    QRandomGenerator random(11);
    QString text;
    text.reserve(size);
    int words = 0;
    while (text.size() < size - 20) {
        const int length = 1 + static_cast<int>(random.bounded(10));
        // A sentence starts with a capital, or Unicode does not end the one before.
        text += QChar((words % 12 == 0 ? u'A' : u'a') + random.bounded(26));
        for (int i = 1; i < length; ++i) {
            text += QChar(u'a' + random.bounded(26));
        }
        ++words;
        if (words % 480 == 0) {
            text += QStringLiteral(".\n");
        } else if (words % 12 == 0) {
            text += QStringLiteral(". ");
        } else {
            text += QLatin1Char(' ');
        }
    }
    return text;
}

QString cipher() {
    QRandomGenerator random(12);
    QString text(size, Qt::Uninitialized);
    for (QChar& c : text) {
        c = QChar(u'A' + random.bounded(26));
    }
    return text;
}

struct Box {
    std::unique_ptr<TextBox> box;
    QAccessibleTextInterface* text = nullptr;
};

Box makeBox(const QString& content) {
    Box made{std::make_unique<TextBox>(nullptr)};
    made.box->resize(393, 89); // the window's plaintext box
    made.box->show();
    QCoreApplication::processEvents();
    made.box->replaceText(content);
    made.text = QAccessible::queryAccessibleInterface(made.box.get())->textInterface();
    return made;
}

enum class Where { Before, At, After };

void query(benchmark::State& state, QAccessibleTextInterface* text, Where where,
           QAccessible::TextBoundaryType boundary, int offset) {
    int start = 0;
    int end = 0;
    qsizetype read = 0;
    for (auto _ : state) {
        QString answer;
        switch (where) {
        case Where::Before:
            answer = text->textBeforeOffset(offset, boundary, &start, &end);
            break;
        case Where::At:
            answer = text->textAtOffset(offset, boundary, &start, &end);
            break;
        case Where::After:
            answer = text->textAfterOffset(offset, boundary, &start, &end);
            break;
        }
        benchmark::DoNotOptimize(answer);
        read = answer.size();
    }
    state.counters["units"] = static_cast<double>(read);
}

// The bridge's loop alone: a text of `count` characters none of which has a place on screen.
class NowhereText : public QAccessibleTextInterface {
public:
    explicit NowhereText(int count) : m_count(count) {}
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int, int) const override { return {}; }
    int characterCount() const override { return m_count; }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = *end = -1;
        return {};
    }

private:
    int m_count;
};

// As Qt's AT-SPI bridge answers getRangeExtents: it asks for every character's rectangle.
void rangeExtents(benchmark::State& state, QAccessibleTextInterface* text, int start, int end) {
    QRect rect;
    for (auto _ : state) {
        rect = text->characterRect(start);
        for (int i = start + 1; i <= end; ++i) {
            rect = rect | text->characterRect(i);
        }
        benchmark::DoNotOptimize(rect);
    }
    state.counters["height"] = rect.height();
}
void key(TextBox* box, Qt::Key key, Qt::KeyboardModifiers modifiers = {},
         const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(box, &press);
}

// A user's step and the one that takes it back, each timed with what it sends to the screen
// reader's bridge; the events the bridge posts are handled between iterations, untimed.
void steps(benchmark::State& state, TextBox* box, const std::function<void()>& step,
           const std::function<void()>& back) {
    // In the middle of the text, and back at its start for the queries of what is shown.
    box->setCursorPosition(box->text().size() / 2);
    for (auto _ : state) {
        step();
        back();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["accessible"] = QAccessible::isActive() ? 1 : 0;
    box->setCursorPosition(0);
    QCoreApplication::processEvents();
}

#ifdef SIFROVANIE_HAS_DBUS
// A listener on the accessibility bus, as a screen reader attaches one: registered for every
// object event, so that Qt's bridge sends them, and matching them, so that the bus delivers them
// to it. Its own connection, as another process would have.
bool attachListener() {
    const QDBusMessage address = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
    if (address.type() != QDBusMessage::ReplyMessage || address.arguments().isEmpty()) {
        return false;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address.arguments().constFirst().toString(),
                                                        QStringLiteral("listener"));
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage match = QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "AddMatch");
    match << QStringLiteral("type='signal',interface='org.a11y.atspi.Event.Object'");
    bus.call(match);
    QDBusMessage registration =
        QDBusMessage::createMethodCall("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                       "org.a11y.atspi.Registry", "RegisterEvent");
    registration << QStringLiteral("object:");
    const QDBusMessage registered = bus.call(registration);
    if (registered.type() != QDBusMessage::ReplyMessage) {
        std::fprintf(stderr, "RegisterEvent: %s\n", qPrintable(registered.errorMessage()));
        return false;
    }
    // The bridge learns of it by a signal.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 500) {
        QCoreApplication::processEvents();
    }
    return true;
}
#endif
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsSet("SIFROVANIE_ON_BUS")) {
        // Qt turns its accessibility on once it has met the bus.
        QElapsedTimer waited;
        waited.start();
        while (!QAccessible::isActive() && waited.elapsed() < 5000) {
            QCoreApplication::processEvents();
        }
    }
    if (qEnvironmentVariableIsSet("SIFROVANIE_LISTENER")) {
#ifdef SIFROVANIE_HAS_DBUS
        if (!attachListener()) {
            std::fprintf(stderr, "no listener: not on the accessibility bus\n");
            return 1;
        }
#else
        std::fprintf(stderr, "no listener: built without D-Bus\n");
        return 1;
#endif
    }

    const Box boxes[] = {makeBox(prose()), makeBox(cipher())};
    if (QAccessible::isActive()) {
        // The bridge hands the texts set to D-Bus's own thread: that work is no step's.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 3000) {
            QCoreApplication::processEvents();
        }
    }
    const char* texts[] = {"prose", "cipher"};
    const struct {
        QAccessible::TextBoundaryType type;
        const char* name;
    } boundaries[] = {
        {QAccessible::CharBoundary, "char"},           {QAccessible::WordBoundary, "word"},
        {QAccessible::SentenceBoundary, "sentence"},   {QAccessible::LineBoundary, "line"},
        {QAccessible::ParagraphBoundary, "paragraph"}, {QAccessible::NoBoundary, "whole"}};
    const struct {
        Where where;
        const char* name;
    } wheres[] = {{Where::Before, "before"}, {Where::At, "at"}, {Where::After, "after"}};
    const Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
    for (int t = 0; t < 2; ++t) {
        QAccessibleTextInterface* text = boxes[t].text;
        const int count = text->characterCount();
        // getRangeExtents(0, -1): the whole text, shown at its start; and a line in view alone.
        benchmark::RegisterBenchmark(
            (std::string(texts[t]) + "/rangeExtents/whole").c_str(),
            [text, count](benchmark::State& state) { rangeExtents(state, text, 0, count); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            (std::string(texts[t]) + "/rangeExtents/first line").c_str(),
            [text](benchmark::State& state) { rangeExtents(state, text, 0, 40); })
            ->Unit(benchmark::kMillisecond);
        TextBox* box = boxes[t].box.get();
        const auto step = [&](const char* name, std::function<void()> there,
                              std::function<void()> back) {
            benchmark::RegisterBenchmark(
                (std::string(texts[t]) + "/steps/" + name).c_str(),
                [box, there, back](benchmark::State& state) { steps(state, box, there, back); })
                ->Unit(benchmark::kMillisecond);
        };
        step(
            "a key typed and Backspace", [box] { key(box, Qt::Key_X, {}, QStringLiteral("x")); },
            [box] { key(box, Qt::Key_Backspace); });
        step(
            "Right and Left", [box] { key(box, Qt::Key_Right); },
            [box] { key(box, Qt::Key_Left); });
        step(
            "Shift+Ctrl+End and Right", [box, shiftCtrl] { key(box, Qt::Key_End, shiftCtrl); },
            [box, count] {
                key(box, Qt::Key_Right);
                box->setCursorPosition(count / 2);
            });
        step(
            "the whole text pasted and undone",
            [box] {
                QApplication::clipboard()->setText(TextBox::withNewlines(box->text()));
                key(box, Qt::Key_A, Qt::ControlModifier);
                key(box, Qt::Key_V, Qt::ControlModifier);
            },
            [box] { key(box, Qt::Key_Z, Qt::ControlModifier); });
        const struct {
            int offset;
            const char* name;
        } offsets[] = {{0, "start"}, {count / 2, "middle"}, {count, "end"}};
        for (const auto& boundary : boundaries) {
            for (const auto& where : wheres) {
                for (const auto& offset : offsets) {
                    const std::string name = std::string(texts[t]) + "/" + boundary.name + "/" +
                                             where.name + "/" + offset.name;
                    benchmark::RegisterBenchmark(name.c_str(), [text, where, boundary,
                                                                offset](benchmark::State& state) {
                        query(state, text, where.where, boundary.type, offset.offset);
                    })->Unit(benchmark::kMicrosecond);
                }
            }
        }
    }
    static NowhereText nowhere(size);
    benchmark::RegisterBenchmark(
        "bridge loop alone/rangeExtents/whole",
        [](benchmark::State& state) { rangeExtents(state, &nowhere, 0, size); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
