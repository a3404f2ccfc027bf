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
                                                          QString inserted, qsizetype cursorBefore,
                                                          qsizetype anchorBefore, bool typing) {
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
    step.cursorBefore = cursorBefore;
    step.anchorBefore = anchorBefore;
    step.typing = typing;

    enum class Merge { None, TypingOn, BackspaceAgain, DeleteAgain };
    Merge merge = Merge::None;
    Step* last = isUndoAvailable() ? &m_undo.back() : nullptr;
    QString mergedRemoved;
    if (typing && m_mergeTyping && last != nullptr && last->typing) {
        if (removeCount == 0 && last->position + last->inserted.size() == position) {
            merge = Merge::TypingOn;
            reserveAppend(last->inserted, inserted.size());
        } else if (inserted.isEmpty() && last->inserted.isEmpty() &&
                   position + removeCount == last->position) {
            merge = Merge::BackspaceAgain;
            mergedRemoved.reserve(removeCount + last->removed.size());
            mergedRemoved.append(step.removed).append(last->removed);
        } else if (inserted.isEmpty() && last->inserted.isEmpty() && position == last->position) {
            merge = Merge::DeleteAgain;
            reserveAppend(last->removed, removeCount);
        }
    }

    exchange(position, step.removed, inserted);

    // From here on nothing allocates: the history takes the step as prepared.
    Change change{position, step.removed, inserted};
    step.inserted = std::move(inserted);
    for (const Step& dropped : m_redo) {
        m_historySize -= cost(dropped);
    }
    m_redo.clear();
    switch (merge) {
    case Merge::TypingOn:
        last->inserted.append(step.inserted);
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
        m_historySize += cost(step);
        m_undo.push_back(std::move(step));
        break;
    }
    m_mergeTyping = typing;
    trimHistory();
    return change;
}

std::optional<TextDocument::Restored> TextDocument::undo() {
    if (!isUndoAvailable()) {
        return std::nullopt;
    }
    reserveOneMore(m_redo);
    Step& step = m_undo.back();
    exchange(step.position, step.inserted, step.removed);
    Restored restored{{step.position, step.inserted, step.removed},
                      std::min(step.cursorBefore, m_text.size()),
                      std::min(step.anchorBefore, m_text.size())};
    m_redo.push_back(std::move(step));
    m_undo.pop_back();
    if (m_undo.size() == m_undoFirst) {
        m_undo.clear();
        m_undoFirst = 0;
    }
    m_mergeTyping = false;
    return restored;
}

std::optional<TextDocument::Restored> TextDocument::redo() {
    if (m_redo.empty()) {
        return std::nullopt;
    }
    reserveOneMore(m_undo);
    Step& step = m_redo.back();
    exchange(step.position, step.removed, step.inserted);
    const qsizetype after = step.position + step.inserted.size();
    Restored restored{{step.position, step.removed, step.inserted}, after, after};
    m_undo.push_back(std::move(step));
    m_redo.pop_back();
    m_mergeTyping = false;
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
    m_mergeTyping = false;
}

void TextDocument::trimHistory() {
    // Oldest first, down to none: a step larger than the whole budget goes too, rather than keep
    // its text twice, in the box and here.
    while (m_historySize > m_budget && isUndoAvailable()) {
        m_historySize -= cost(m_undo[m_undoFirst]);
        m_undo[m_undoFirst] = Step{}; // its texts go now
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
