#pragma once

#include <QObject>
#include <QStringView>

class QPlainTextEdit;

// Qt's word-boundary wrapping takes time quadratic in the length of a run that has no break
// opportunity (about a minute for 1,000,000 characters at the window's box width), while
// WrapAnywhere stays linear. A box with this guard wraps at word boundaries as long as its text
// has no long unbroken run, and switches to WrapAnywhere before such a run is laid out.
class WrapGuard : public QObject {
    Q_OBJECT
public:
    // Runs this long or longer are wrapped anywhere; layout_bench shows the cost of the choice.
    static constexpr qsizetype longRun = 2000;

    explicit WrapGuard(QPlainTextEdit* box);

private:
    void onContentsChange(int position, int charsRemoved, int charsAdded);

    QPlainTextEdit* m_box;
};

// Whether text holds longRun or more consecutive characters among which Qt finds no place to
// break a line at a word boundary. Only white space other than the no-break spaces counts as a
// break here, which errs towards WrapAnywhere.
bool hasLongRun(QStringView text, qsizetype longRun = WrapGuard::longRun);
