#pragma once

#include <QString>

#include <vector>

// Where grapheme clusters, words, sentences and paragraphs begin and end in a box's text, for
// its keys, its mouse, its line breaking and its accessibility alike. Each looks at a window of
// text around the position, not at the whole text, so that it costs the same in ten million
// characters as in ten: a cluster longer than the window is cut where the window ends. Positions
// are UTF-16 units; a paragraph or line separator (U+2029, U+2028) is one unit.
namespace boundaries {

struct Range {
    qsizetype start = 0;
    qsizetype end = 0;
    friend bool operator==(const Range&, const Range&) = default;
};

// Grapheme clusters: what a user sees as one character (a letter with its marks, an emoji with
// its modifiers, a flag, a Hangul syllable of jamo).
bool isGraphemeBoundary(const QString& text, qsizetype position);
qsizetype nextGrapheme(const QString& text, qsizetype position);
qsizetype previousGrapheme(const QString& text, qsizetype position);

// The same for the line breaker, which counts in its own index type, and where a line may break
// between two characters that are not white space: Unicode's line-breaking rules as Qt's layout
// applies them (after a hyphen, a slash, a zero-width space; before an ideograph; never inside a
// word of letters or digits). A breaker reads forward, so the opportunities are found a window
// at a time and kept until it reads past them.
class Graphemes {
public:
    explicit Graphemes(const QString& text) : m_text(text) {}
    long long startAtOrBefore(long long i) const;
    long long endAfter(long long i) const;
    bool breakBefore(long long i) const;

private:
    const QString& m_text;
    mutable qsizetype m_from = 0;      // where the window of found opportunities starts
    mutable qsizetype m_trustFrom = 0; // the part of it far enough from its ends to be right
    mutable qsizetype m_trustTo = 0;
    mutable std::vector<bool> m_breaks; // from m_from on
};

// Words as Ctrl+arrows move over them: a run of letters, digits and marks, or a run of other
// visible characters; white space after a word belongs to it, a paragraph's end (U+2029) is a
// word of its own and a line break inside a paragraph (U+2028) white space, as in Qt's box.
qsizetype nextWordStart(const QString& text, qsizetype position);
qsizetype previousWordStart(const QString& text, qsizetype position);
// The run that a double click selects, as Qt's box finds it: the word under the position, or
// before it at a word's end or in white space after it; empty at a paragraph's start or end.
Range wordAt(const QString& text, qsizetype position);

// The paragraph that holds the position, without its separator (U+2029; a line break made with
// Shift+Enter does not end a paragraph).
qsizetype paragraphStart(const QString& text, qsizetype position);
qsizetype paragraphEnd(const QString& text, qsizetype position);

// Units as screen readers read them, found within a few thousand units of the position, so that
// they cost the same in ten million characters as in ten. A unit longer than that comes in
// pieces of a few thousand units, which every position inside it finds alike.
//
// The run that holds a position inside the text: letters, digits and marks; other visible
// characters; or white space and separators, between words.
Range runAt(const QString& text, qsizetype position);
bool isWhiteSpaceRun(const QString& text, const Range& run);
// Sentences as Unicode finds them, each with the white space after it, inside the paragraph; and
// paragraphs, without their separator. At a separator or the end of the text, the unit that ends
// there; empty in an empty paragraph.
Range sentenceAt(const QString& text, qsizetype position);
Range paragraphAt(const QString& text, qsizetype position);

} // namespace boundaries
