#pragma once

#include <QPlainTextEdit>
#include <QStringView>

// A multi-line box of the window: no border, Tab moves the focus, the vertical scroll bar always
// shown, lines wrapped at the box's width.
//
// Qt's word-boundary wrapping takes time quadratic in the length of a run that has no break
// opportunity (about a minute for 1,000,000 characters at the window's box width), while
// WrapAnywhere stays linear. A box that wraps at words therefore switches to WrapAnywhere before
// a long unbroken run is laid out, whether it is typed, pasted, dropped or written by a command,
// and back once its whole text has no such run.
class TextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    enum class Wrap { Anywhere, WordsUnlessLongRun };

    // From runs this long on a box wraps anywhere: a run of 500 fills eight lines of the box,
    // and 1,000,000 characters in runs just short of it lay out within about 0.15 s of
    // WrapAnywhere (layout_bench --runs).
    static constexpr qsizetype longRun = 500;

    TextBox(Wrap wrap, QWidget* parent);

    // Replaces the whole text, or appends at the end without touching what is there; both
    // choose the wrap mode before Qt lays the new text out.
    void replaceText(const QString& text);
    void appendText(const QString& text);

protected:
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Switches to WrapAnywhere ahead of an insertion that holds a long run; saves the second
    // layout that a switch after the insertion would cost.
    void prepareFor(QStringView inserted);
    void onContentsChange(int position, int charsRemoved, int charsAdded);

    const Wrap m_wrap;
};

// Whether text holds `longRun` or more consecutive characters among which Qt finds no place to
// break a line at a word boundary. Only white space other than the no-break spaces counts as a
// break here, which errs towards WrapAnywhere.
bool hasLongRun(QStringView text, qsizetype longRun = TextBox::longRun);
