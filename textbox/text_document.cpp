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

// Shared with whoever gave it, or without room, a text that took the whole text's place would be
// copied into fresh memory by the first key after it (tens of milliseconds for ten million
// characters).
void giveRoom(QString& text) {
    const qsizetype room = TextDocument::roomFor(text.size());
    if (!text.isEmpty() && (!text.isDetached() || text.capacity() - text.size() < room)) {
        text.reserve(text.size() + room);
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

void TextDocument::exchange(qsizetype position, const QString& out, const QString& in,
                            const std::vector<Run>& inRuns) {
    // Room for the runs: at most two split, and those brought in.
    const std::size_t runsNeeded = m_runs.size() + inRuns.size() + 2;
    if (runsNeeded > m_runs.capacity()) {
        m_runs.reserve(std::max(runsNeeded, 2 * m_runs.capacity()));
    }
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
    placeRuns(position, out.size(), inRuns);
    ++m_revision;
}

std::vector<TextDocument::Run> TextDocument::runsOf(qsizetype position, qsizetype count) const {
    std::vector<Run> runs;
    qsizetype start = 0;
    for (const Run& run : m_runs) {
        const qsizetype end = start + run.length;
        if (end > position && start < position + count) {
            const qsizetype from = std::max(start, position);
            const qsizetype to = std::min(end, position + count);
            runs.push_back({to - from, run.store + (from - start)});
        }
        if (end >= position + count) {
            break;
        }
        start = end;
    }
    return runs;
}

void TextDocument::placeRuns(qsizetype position, qsizetype removed,
                             const std::vector<Run>& inRuns) noexcept {
    // Splits the run holding `at` so that a run starts there; returns that run's index.
    const auto splitAt = [this](qsizetype at) {
        qsizetype start = 0;
        std::size_t i = 0;
        while (i < m_runs.size() && start + m_runs[i].length <= at) {
            start += m_runs[i].length;
            ++i;
        }
        if (i < m_runs.size() && start < at) {
            const Run left{at - start, m_runs[i].store};
            m_runs[i] = {m_runs[i].length - left.length, m_runs[i].store + left.length};
            m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(i), left);
            ++i;
        }
        return i;
    };
    const std::size_t first = splitAt(position);
    const std::size_t last = splitAt(position + removed);
    const auto at = m_runs.begin() + static_cast<std::ptrdiff_t>(first);
    m_runs.erase(at, m_runs.begin() + static_cast<std::ptrdiff_t>(last));
    m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(first), inRuns.begin(),
                  inRuns.end());
    // Neighbours in the store as in the text become one run again.
    const auto joins = [](const Run& left, const Run& right) {
        return left.store + left.length == right.store;
    };
    std::size_t to = first > 0 ? first - 1 : 0;
    const std::size_t until = std::min(m_runs.size(), first + inRuns.size() + 1);
    for (std::size_t i = to + 1; i < until; ++i) {
        if (joins(m_runs[to], m_runs[i])) {
            m_runs[to].length += m_runs[i].length;
            m_runs[i].length = 0;
        } else {
            to = i;
        }
    }
    m_runs.erase(
        std::remove_if(m_runs.begin() + static_cast<std::ptrdiff_t>(first > 0 ? first - 1 : 0),
                       m_runs.begin() + static_cast<std::ptrdiff_t>(until),
                       [](const Run& run) { return run.length == 0; }),
        m_runs.begin() + static_cast<std::ptrdiff_t>(until));
    if (m_runs.size() > maxRuns) {
        m_runs.clear(); // the room stays: no allocation
        m_runs.push_back({m_text.size(), m_storeSize});
        m_storeSize += m_text.size();
    }
}

std::optional<TextDocument::Change> TextDocument::replace(qsizetype position, qsizetype removeCount,
                                                          QString inserted, Join join,
                                                          bool sameStep, qsizetype cursorBefore) {
    if (removeCount == 0 && inserted.isEmpty()) {
        return std::nullopt;
    }
    // Everything that may run out of memory comes before the text changes.
    if (position == 0 && removeCount == m_text.size()) {
        giveRoom(inserted);
    }
    Step step;
    step.position = position;
    step.cursorBefore = cursorBefore;
    step.removed = m_text.mid(position, removeCount); // the whole text is shared, not copied
    const QString removedWhole = step.removed;
    step.removedRuns = runsOf(position, removeCount);
    step.insertedAt = m_storeSize;
    const QChar paragraphSeparator(0x2029);
    const bool paragraphBreak =
        step.removed.contains(paragraphSeparator) || inserted.contains(paragraphSeparator);
    step.grows = (join == Join::Later || join == Join::Typing) && !inserted.isEmpty() &&
                 !inserted.endsWith(paragraphSeparator);
    step.deletion = join == Join::Deleting && inserted.isEmpty() && !paragraphBreak;
    // A deletion of text written at several times is a step for each writing, undone last
    // first, as Qt's document records it; only the first may join the step before.
    std::vector<Step> more;
    if (step.deletion && step.removedRuns.size() > 1) {
        more.reserve(step.removedRuns.size() - 1);
        qsizetype offset = step.removedRuns.front().length;
        for (std::size_t i = 1; i < step.removedRuns.size(); ++i) {
            Step part;
            part.position = position;
            part.removed = removedWhole.mid(offset, step.removedRuns[i].length);
            part.removedRuns = {step.removedRuns[i]};
            part.deletion = true;
            offset += step.removedRuns[i].length;
            more.push_back(std::move(part));
        }
        step.removed = removedWhole.left(step.removedRuns.front().length);
        step.removedRuns.resize(1);
    }
    if (m_undo.size() + more.size() + 1 > m_undo.capacity() && m_undoFirst > 0) {
        m_undo.erase(m_undo.begin(), m_undo.begin() + static_cast<std::ptrdiff_t>(m_undoFirst));
        m_undoFirst = 0;
    }
    if (m_undo.size() + more.size() + 1 > m_undo.capacity()) {
        m_undo.reserve(
            std::max<std::size_t>({16, 2 * m_undo.capacity(), m_undo.size() + more.size() + 1}));
    }
    std::vector<Run> insertedRuns;
    if (!inserted.isEmpty()) {
        insertedRuns.push_back({inserted.size(), m_storeSize});
    }

    enum class Merge { None, TypingOn, BackspaceAgain, DeleteAgain };
    Merge merge = Merge::None;
    Step* last = isUndoAvailable() && !sameStep ? &m_undo.back() : nullptr;
    QString mergedRemoved;
    if (last != nullptr && join == Join::Typing && removeCount == 0 && !paragraphBreak &&
        last->grows && last->insertedAt + last->inserted.size() == m_storeSize &&
        last->position + last->inserted.size() == position) {
        merge = Merge::TypingOn;
        reserveAppend(last->inserted, inserted.size());
    } else if (last != nullptr && step.deletion && last->deletion) {
        // Next to each other in the text and where they were written.
        const Run& was = last->removedRuns.front();
        const Run& now = step.removedRuns.front();
        if (position + now.length == last->position && now.store + now.length == was.store) {
            merge = Merge::BackspaceAgain;
            mergedRemoved.reserve(now.length + last->removed.size());
            mergedRemoved.append(step.removed).append(last->removed);
        } else if (position == last->position && was.store + was.length == now.store) {
            merge = Merge::DeleteAgain;
            reserveAppend(last->removed, now.length);
        }
    }

    exchange(position, removedWhole, inserted, insertedRuns);

    // From here on nothing allocates: the history takes the step as prepared.
    Change change{position, removedWhole, inserted};
    step.inserted = std::move(inserted);
    m_storeSize += step.inserted.size();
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
        last->removedRuns.front().store = step.removedRuns.front().store;
        last->removedRuns.front().length += step.removedRuns.front().length;
        m_historySize += step.removed.size();
        break;
    case Merge::DeleteAgain:
        last->removed.append(step.removed);
        last->removedRuns.front().length += step.removedRuns.front().length;
        m_historySize += step.removed.size();
        break;
    case Merge::None:
        if (sameStep && isUndoAvailable()) {
            m_undo.back().continues = true;
        }
        m_historySize += cost(step);
        m_undo.push_back(std::move(step));
        break;
    }
    for (Step& part : more) {
        m_historySize += cost(part);
        m_undo.push_back(std::move(part));
    }
    trimHistory();
    return change;
}

std::optional<TextDocument::Restored> TextDocument::undo() {
    if (!isUndoAvailable()) {
        return std::nullopt;
    }
    // A step may be made of several changes: undone last first. The cursor goes after what they
    // restore, as far as it is restored at one place (two deletions from the same place, as an
    // input method's commit over the selection, restore one text).
    Restored restored;
    qsizetype restoredAt = -1;
    qsizetype restoredLength = 0;
    do {
        reserveOneMore(m_redo);
        restored.changes.reserve(restored.changes.size() + 1);
        Step& step = m_undo.back();
        exchange(step.position, step.inserted, step.removed, step.removedRuns);
        restored.changes.push_back({step.position, step.inserted, step.removed});
        if (!step.inserted.isEmpty() || step.position != restoredAt) {
            restoredLength = 0;
        }
        restoredAt = step.position;
        restoredLength += step.removed.size();
        restored.cursor = step.cursorBefore >= 0 ? step.cursorBefore : restoredAt + restoredLength;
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
        std::vector<Run> insertedRuns;
        if (!step.inserted.isEmpty()) {
            insertedRuns.push_back({step.inserted.size(), step.insertedAt});
        }
        exchange(step.position, step.removed, step.inserted, insertedRuns);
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
