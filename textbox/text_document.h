#pragma once

#include <QString>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// A box's text and its edit history, without a widget. Every change goes through replace(),
// undo() or redo(): each either changes the text whole, with whatever follows the text (the line
// layout) brought up to date, or, when memory runs out on the way, leaves it as it was.
//
// The history keeps the removed and inserted texts of its steps within a budget: past it the
// oldest steps go, and a step larger than the whole budget empties the history rather than
// keeping a huge text twice.
class TextDocument {
public:
    // What one change did: `removed` replaced by `inserted` at `position`.
    struct Change {
        qsizetype position = 0;
        QString removed;
        QString inserted;
    };
    // A step undone or redone: its changes in the order made, and where the caret goes (as in
    // Qt's box: after what undo put back, after what redo inserted; no selection).
    struct Restored {
        std::vector<Change> changes;
        qsizetype cursor = 0;
    };
    // Whether a change may join the undo step before it, as Qt's document joins its commands.
    enum class Join {
        Never,    // a step of its own, and nothing joins it (Enter, a command's write)
        Later,    // a step of its own that typing may go on (a paste, a drop)
        Typing,   // joins a step whose insertion ends where it inserts
        Deleting, // Backspace or Delete: joins a deletion next to it
    };

    // Room to type on beyond a text of `size` units that replaces the whole text. A text handed
    // over with this much room, and kept nowhere else, is taken as it is; any other is given
    // room (a copy if it is shared), so that the first key after it is as fast as the next.
    static constexpr qsizetype roomFor(qsizetype size) { return size / 16 + 16; }

    // UTF-16 units of removed and inserted text that the history keeps at most.
    static constexpr qsizetype defaultHistoryBudget = 4'000'000;
    // What a step costs besides its texts, in the same units: a long run of one-character
    // steps is bounded too.
    static constexpr qsizetype stepCost = 64;

    TextDocument() = default;
    TextDocument(const TextDocument&) = delete;
    TextDocument& operator=(const TextDocument&) = delete;

    const QString& text() const { return m_text; }
    qsizetype size() const { return m_text.size(); }
    // Counts every change of the text, undo and redo included.
    quint64 revision() const { return m_revision; }

    // Called after each change of the text with (position, removed, added), before the change
    // counts as made; if it throws, the text is put back and the exception goes on.
    void setFollower(std::function<void(qsizetype, qsizetype, qsizetype)> follower) {
        m_follower = std::move(follower);
    }

    // Replaces `removeCount` units at `position` by `inserted` as one undo step, or as part of
    // the last one when `sameStep` (a move by drag and drop is one step). Typing joins the step
    // before it when it goes on where that step's insertion ended and nothing was written
    // elsewhere since, whatever the caret did in between. Backspace and Delete join a deletion
    // next to theirs when what they remove was also written next to it (see Run); what they
    // remove of several writings is a step for each. A paragraph break joins nothing. Undone,
    // the step leaves the cursor after what it restores, or at `cursorBefore` if given (an edit
    // made away from the cursor). Returns the change, or nothing when there was none.
    std::optional<Change> replace(qsizetype position, qsizetype removeCount, QString inserted,
                                  Join join = Join::Never, bool sameStep = false,
                                  qsizetype cursorBefore = -1);
    std::optional<Restored> undo();
    std::optional<Restored> redo();
    bool isUndoAvailable() const { return m_undo.size() > m_undoFirst; }
    bool isRedoAvailable() const { return !m_redo.empty(); }

    void setHistoryBudget(qsizetype units);
    qsizetype historyBudget() const { return m_budget; }
    // What the history holds now, in the budget's units.
    qsizetype historySize() const { return m_historySize; }
    std::size_t undoSteps() const { return m_undo.size() - m_undoFirst; }
    std::size_t redoSteps() const { return m_redo.size(); }

private:
    // Every text written is numbered on, as if appended to a store that only grows (Qt's
    // document keeps one): undo and redo bring text back with the numbers it had. Two deletions
    // join only where their texts are neighbours there as well as in the text, so a deletion
    // next to one undone and brought back, or to text written at another time, is a step of
    // its own. A run: `length` units numbered on from `store`.
    struct Run {
        qsizetype length = 0;
        qint64 store = 0;
    };
    struct Step {
        qsizetype position = 0;
        QString removed;
        QString inserted;
        std::vector<Run> removedRuns; // where the removed text was written; one for a deletion
        qint64 insertedAt = 0;        // the store number of the inserted text's first unit
        bool grows = false;           // typing where its insertion ends may join it
        bool deletion = false;        // Backspace or Delete next to it may join it
        bool continues = false;       // the step after it in the history belongs to it
        qsizetype cursorBefore = -1;  // where undo leaves the cursor, if not after the step
    };
    // Runs beyond a step's first cost as much as a few units of text.
    static constexpr qsizetype runCost = 8;
    // The text's runs kept at most: past them the whole text counts as written anew at once,
    // so that edits at a million places cost no more than this (deletions in it then join as
    // neighbours in the text, none the step before).
    static constexpr std::size_t maxRuns = 65'536;
    static qsizetype cost(const Step& step) {
        const auto runs = static_cast<qsizetype>(step.removedRuns.size());
        return step.removed.size() + step.inserted.size() + stepCost +
               runCost * std::max<qsizetype>(0, runs - 1);
    }

    // Puts `in`, written at `inRuns`, in place of `out` at `position` and lets the follower
    // catch up, or leaves the text as it was.
    void exchange(qsizetype position, const QString& out, const QString& in,
                  const std::vector<Run>& inRuns);
    // Where the `count` units at `position` were written, in order.
    std::vector<Run> runsOf(qsizetype position, qsizetype count) const;
    // Brings m_runs up to date with an exchange; room is made beforehand.
    void placeRuns(qsizetype position, qsizetype removed, const std::vector<Run>& inRuns) noexcept;
    void clearHistory();
    void trimHistory();

    QString m_text;
    std::function<void(qsizetype, qsizetype, qsizetype)> m_follower;
    quint64 m_revision = 0;
    // The undo steps from m_undoFirst on, oldest first: the oldest go without moving the rest
    // each time.
    std::vector<Step> m_undo;
    std::size_t m_undoFirst = 0;
    std::vector<Step> m_redo;
    // The text's runs, in order, neighbours in the store joined; and the store's size: typing
    // joins only the step that wrote last, as text written one after the other.
    std::vector<Run> m_runs;
    qint64 m_storeSize = 0;
    qsizetype m_budget = defaultHistoryBudget;
    qsizetype m_historySize = 0;
};
