#include "text_document.h"

#include <algorithm>
#include <utility>

namespace {
// Room for one more element, made before the text changes so that adding it cannot fail after.
template <class T> void reserveOneMore(std::vector<T>& steps) {
    if (steps.size() == steps.capacity()) {
        steps.reserve(std::max<std::size_t>(16, 2 * steps.capacity()));
    }
}

// Room for `more` units at the end of `text`, growing geometrically so that a long run of typing
// costs linear time.
void reserveAppend(QString& text, qsizetype more) {
    const qsizetype needed = text.size() + more;
    if (needed > text.capacity() || !text.isDetached()) {
        text.reserve(std::max(needed, 2 * text.capacity()));
    }
}
} // namespace

void TextDocument::exchange(qsizetype position, const QString& out, const QString& in) {
    const bool whole = position == 0 && out.size() == m_text.size();
    if (whole) {
        m_text = in; // shared, not copied
    } else {
        m_text.replace(position, out.size(), in);
    }
    try {
        if (m_follower) {
            m_follower(position, out.size(), in.size());
        }
    } catch (...) {
        if (whole) {
            m_text = out;
        } else {
            m_text.replace(position, in.size(), out);
        }
        throw;
    }
    ++m_revision;
}

std::optional<TextDocument::Change> TextDocument::replace(qsizetype position, qsizetype removeCount,
                                                          QString inserted, Join join,
                                                          bool sameStep) {
    if (removeCount == 0 && inserted.isEmpty()) {
        return std::nullopt;
    }
    // Everything that may run out of memory comes before the text changes.
    if (m_undo.size() == m_undo.capacity() && m_undoFirst > 0) {
        m_undo.erase(m_undo.begin(), m_undo.begin() + static_cast<std::ptrdiff_t>(m_undoFirst));
        m_undoFirst = 0;
    }
    reserveOneMore(m_undo);
    Step step;
    step.position = position;
    step.removed = m_text.mid(position, removeCount); // the whole text is shared, not copied
    const QChar paragraphSeparator(0x2029);
    const bool paragraphBreak =
        step.removed.contains(paragraphSeparator) || inserted.contains(paragraphSeparator);
    step.grows = (join == Join::Later || join == Join::Typing) && !inserted.isEmpty() &&
                 !inserted.endsWith(paragraphSeparator);
    step.deletion = join == Join::Deleting && inserted.isEmpty() && !paragraphBreak;

    enum class Merge { None, TypingOn, BackspaceAgain, DeleteAgain };
    Merge merge = Merge::None;
    Step* last = isUndoAvailable() && !sameStep ? &m_undo.back() : nullptr;
    QString mergedRemoved;
    if (last != nullptr && join == Join::Typing && removeCount == 0 && !paragraphBreak &&
        last->grows && last->written == m_written &&
        last->position + last->inserted.size() == position) {
        merge = Merge::TypingOn;
        reserveAppend(last->inserted, inserted.size());
    } else if (last != nullptr && step.deletion && last->deletion) {
        if (position + removeCount == last->position) {
            merge = Merge::BackspaceAgain;
            mergedRemoved.reserve(removeCount + last->removed.size());
            mergedRemoved.append(step.removed).append(last->removed);
        } else if (position == last->position) {
            merge = Merge::DeleteAgain;
            reserveAppend(last->removed, removeCount);
        }
    }

    exchange(position, step.removed, inserted);

    // From here on nothing allocates: the history takes the step as prepared.
    Change change{position, step.removed, inserted};
    step.inserted = std::move(inserted);
    if (!step.inserted.isEmpty()) {
        ++m_written;
    }
    for (const Step& dropped : m_redo) {
        m_historySize -= cost(dropped);
    }
    m_redo.clear();
    switch (merge) {
    case Merge::TypingOn:
        last->inserted.append(step.inserted);
        last->written = m_written;
        m_historySize += step.inserted.size();
        break;
    case Merge::BackspaceAgain:
        last->removed = std::move(mergedRemoved);
        last->position = position;
        m_historySize += removeCount;
        break;
    case Merge::DeleteAgain:
        last->removed.append(step.removed);
        m_historySize += removeCount;
        break;
    case Merge::None:
        if (sameStep && isUndoAvailable()) {
            m_undo.back().continues = true;
        }
        step.written = m_written;
        m_historySize += cost(step);
        m_undo.push_back(std::move(step));
        break;
    }
    trimHistory();
    return change;
}

std::optional<TextDocument::Restored> TextDocument::undo() {
    if (!isUndoAvailable()) {
        return std::nullopt;
    }
    // A step may be made of several changes: undone last first.
    Restored restored;
    do {
        reserveOneMore(m_redo);
        restored.changes.reserve(restored.changes.size() + 1);
        Step& step = m_undo.back();
        exchange(step.position, step.inserted, step.removed);
        restored.changes.push_back({step.position, step.inserted, step.removed});
        restored.cursor = step.position + step.removed.size();
        m_redo.push_back(std::move(step));
        m_undo.pop_back();
    } while (isUndoAvailable() && m_undo.back().continues);
    if (m_undo.size() == m_undoFirst) {
        m_undo.clear();
        m_undoFirst = 0;
    }
    return restored;
}

std::optional<TextDocument::Restored> TextDocument::redo() {
    if (m_redo.empty()) {
        return std::nullopt;
    }
    Restored restored;
    bool more = true;
    while (more) {
        reserveOneMore(m_undo);
        restored.changes.reserve(restored.changes.size() + 1);
        Step& step = m_redo.back();
        exchange(step.position, step.removed, step.inserted);
        restored.changes.push_back({step.position, step.removed, step.inserted});
        restored.cursor = step.position + step.inserted.size();
        more = step.continues && m_redo.size() > 1;
        m_undo.push_back(std::move(step));
        m_redo.pop_back();
    }
    return restored;
}

void TextDocument::setHistoryBudget(qsizetype units) {
    m_budget = std::max<qsizetype>(0, units);
    trimHistory();
}

void TextDocument::clearHistory() {
    m_undo.clear();
    m_undoFirst = 0;
    m_redo.clear();
    m_historySize = 0;
}

void TextDocument::trimHistory() {
    // Oldest first, down to none: a step larger than the whole budget goes too, rather than keep
    // its text twice, in the box and here.
    // A step made of several changes goes whole.
    bool partOfStep = false;
    while ((m_historySize > m_budget || partOfStep) && isUndoAvailable()) {
        Step& oldest = m_undo[m_undoFirst];
        partOfStep = oldest.continues;
        m_historySize -= cost(oldest);
        oldest = Step{}; // its texts go now
        ++m_undoFirst;
    }
    if (m_undo.size() == m_undoFirst) {
        m_undo.clear();
        m_undoFirst = 0;
    }
    if (m_historySize > m_budget) {
        clearHistory(); // only steps to redo are left, and they do not fit
    }
}
