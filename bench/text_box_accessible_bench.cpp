// What a screen reader's query costs in a box holding 10,000,000 characters: the text at,
// before and after an offset by characters, words, sentences, lines and paragraphs, at the
// start, in the middle and at the end; in prose (words, sentences, one paragraph a line of the
// window's width apart) and in a cipher text (one run of letters without a space or a line
// break, a single word, sentence and paragraph). The whole text (no boundary) for comparison.
// The extents of the whole text as Qt's AT-SPI bridge asks for them, character by character, and
// the same loop over a text that answers nothing, for comparison.
//
// Usage: text_box_accessible_bench [Google Benchmark options]; offscreen unless QT_QPA_PLATFORM
// says otherwise.

#include "text_box.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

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
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    const Box boxes[] = {makeBox(prose()), makeBox(cipher())};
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
