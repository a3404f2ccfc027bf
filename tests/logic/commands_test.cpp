/*
 * Checks the five button commands against a WindowFields and a FakeServices whose recorded calls,
 * compared as strings such as "wait on" or "focus: txtKey", pin down the exact order of cursor,
 * message, focus and close calls. Each command's results, input errors and unchanged fields are
 * checked first. FieldsUsed is then tested by running each command on every mix of sample texts,
 * once with all fields and once with unread fields replaced. Out-of-memory handling is tested by
 * failing each allocation of a command in turn. The key box filter is tested last.
 */
#include "expected_messages.h"
#include "failing_allocation.h"
#include "fake_services.h"
#include "window_logic.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

using Calls = std::vector<std::string>;

// Each test gets fresh fields at their defaults, with "3" as the length, and a services object
// with no calls recorded.
class Commands : public testing::Test {
protected:
    WindowFields fields;
    FakeServices services;
};

TEST(WindowFields, StartWithThreeInTheLengthBoxOnly) {
    const WindowFields fresh;
    EXPECT_EQ(fresh.txtOtv, U"");
    EXPECT_EQ(fresh.txtKey, U"");
    EXPECT_EQ(fresh.txtSifr, U"");
    EXPECT_EQ(fresh.txtPocetZnakov, U"3");
    EXPECT_EQ(fresh.txtZnaky, U"");
}

// --- Encrypt

TEST_F(Commands, EncryptAppendsCipherLettersUnderTheWaitCursor) {
    fields.txtOtv = U"ab cd";
    fields.txtKey = U"BC";
    fields.txtSifr = U"OLD";
    // The cipher is appended to what the box holds, not written over it: "OLD" + "BDDF".
    runEncrypt(fields, services);
    EXPECT_EQ(fields.txtSifr, U"OLDBDDF");
    EXPECT_EQ(services.calls, (Calls{"wait on", "wait off"}));

    // A second run appends the same cipher again, so Encrypt neither consumes nor alters the
    // plaintext and the key.
    runEncrypt(fields, services);
    EXPECT_EQ(fields.txtSifr, U"OLDBDDFBDDF");
    EXPECT_EQ(fields.txtOtv, U"ab cd");
    EXPECT_EQ(fields.txtKey, U"BC");
}

TEST_F(Commands, EncryptAcceptsAPastedKeyOfSmallLetters) {
    fields.txtOtv = U"ab cd";
    // A pasted key never passes through filterKeyChar, so Encrypt itself must accept small letters
    // and treat them as capitals.
    fields.txtKey = U"bc";
    runEncrypt(fields, services);
    EXPECT_EQ(fields.txtSifr, U"BDDF");
}

TEST_F(Commands, EncryptOfAPlaintextWithoutLettersAppendsNothingAndSaysNothing) {
    // CR LF, spaces, digits and letters with diacritics all count as no letter. The empty result
    // is appended silently, unlike an empty plaintext, which is an error.
    fields.txtOtv = U"  \r\n 12 ščť";
    fields.txtKey = U"K";
    fields.txtSifr = U"X";
    runEncrypt(fields, services);
    EXPECT_EQ(fields.txtSifr, U"X");
    EXPECT_EQ(services.calls, (Calls{"wait on", "wait off"}));
}

TEST_F(Commands, EncryptWithAHugeKey) {
    fields.txtOtv = U"abc";
    // Only the first three key letters are used, each B shifting by one: a→B, b→C, c→D.
    fields.txtKey = std::u32string(100'000, U'B');
    runEncrypt(fields, services);
    EXPECT_EQ(fields.txtSifr, U"BCD");
}

struct EncryptError {
    const char* name;
    std::u32string_view plaintext;
    std::u32string_view key;
    std::u32string_view message;
    const char* focus;
};

// EmptyPlaintextAndKey shows the plaintext is checked before the key. Every key error moves focus
// to the key box, and the messages are compared with the copies in expected_messages.h.
const EncryptError encryptErrors[] = {
    {"EmptyPlaintext", U"", U"KEY", expected::emptyPlaintext, "focus: txtOtv"},
    {"EmptyPlaintextAndKey", U"", U"", expected::emptyPlaintext, "focus: txtOtv"},
    {"EmptyKey", U"text", U"", expected::emptyKey, "focus: txtKey"},
    {"KeyWithDigit", U"text", U"AB1", expected::wrongKeyChar, "focus: txtKey"},
    {"KeyWithSpace", U"text", U"A B", expected::wrongKeyChar, "focus: txtKey"},
    {"KeyWithDiacritics", U"text", U"ŠIFRA", expected::wrongKeyChar, "focus: txtKey"},
    {"KeyWithEmoji", U"text", U"AB\U0001F511", expected::wrongKeyChar, "focus: txtKey"},
    {"KeyWithLineBreak", U"text", U"AB\r\n", expected::wrongKeyChar, "focus: txtKey"},
    {"KeyWithCharacterBetweenZAnda", U"text", U"A[", expected::wrongKeyChar, "focus: txtKey"},
};

void PrintTo(const EncryptError& c, std::ostream* os) {
    *os << c.name;
}

class EncryptErrors : public testing::TestWithParam<EncryptError> {};

TEST_P(EncryptErrors, ShowMessageMoveFocusAndChangeNothing) {
    const EncryptError& e = GetParam();
    WindowFields fields;
    fields.txtOtv = e.plaintext;
    fields.txtKey = e.key;
    fields.txtSifr = U"CIPHER";
    fields.txtZnaky = U"REPORT";
    // Kept to show that an input error leaves every field as it was, the two result boxes
    // included.
    const WindowFields before = fields;
    FakeServices services;
    runEncrypt(fields, services);
    // Only the message and the focus are recorded, with no wait cursor, so the input is checked
    // before the cursor is shown.
    EXPECT_EQ(services.calls, (Calls{errorCall(e.message), e.focus}));
    EXPECT_EQ(fields, before);
}

INSTANTIATE_TEST_SUITE_P(Cases, EncryptErrors, testing::ValuesIn(encryptErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Search

TEST_F(Commands, SearchAppendsTheReportUnderTheWaitCursor) {
    // With the default length 3, ABC stands at the 1-based positions 1, 5 and 9. Each other triple
    // occurs once and is left out of the report. An entry is the sequence, then " - " and each
    // position, then "  ;  ".
    fields.txtSifr = U"ABCXABCYABC";
    fields.txtZnaky = U"old  ;  ";
    runSearch(fields, services);
    EXPECT_EQ(fields.txtZnaky, U"old  ;  ABC - 1 - 5 - 9  ;  ");
    EXPECT_EQ(services.calls, (Calls{"wait on", "wait off"}));

    runSearch(fields, services);
    EXPECT_EQ(fields.txtZnaky, U"old  ;  ABC - 1 - 5 - 9  ;  ABC - 1 - 5 - 9  ;  ");
}

// Both an empty ciphertext and one without a repeated triple append nothing, yet each run still
// shows and hides the wait cursor.
TEST_F(Commands, SearchWithoutRepeatsAppendsNothingButShowsTheWaitCursor) {
    fields.txtSifr = U"";
    runSearch(fields, services);
    fields.txtSifr = U"ABCD";
    runSearch(fields, services);
    EXPECT_EQ(fields.txtZnaky, U"");
    EXPECT_EQ(services.calls, (Calls{"wait on", "wait off", "wait on", "wait off"}));
}

TEST_F(Commands, SearchCountsALineBreakAsTwoPositions) {
    fields.txtSifr = U"AB\r\nAB"; // A, B, CR, LF: the second AB starts at 5
    fields.txtPocetZnakov = U"2";
    runSearch(fields, services);
    EXPECT_EQ(fields.txtZnaky, U"AB - 1 - 5  ;  ");
}

// With length 1, A stands at 1 and 3 and B at 2 and 4. The earlier report for length 2 stays,
// because Search only appends.
TEST_F(Commands, ChangingTheLengthChangesOnlyTheNextReport) {
    fields.txtSifr = U"ABAB";
    fields.txtPocetZnakov = U"2";
    runSearch(fields, services);
    fields.txtPocetZnakov = U"1";
    runSearch(fields, services);
    EXPECT_EQ(fields.txtZnaky, U"AB - 1 - 3  ;  A - 1 - 3  ;  B - 2 - 4  ;  ");
}

struct LengthCase {
    const char* name;
    std::u32string_view text;
    std::optional<int> value; // nothing: refused
};

// Spaces and tabs around the number are trimmed and a leading zero is accepted. A sign, a decimal
// point or comma, an inner space, a non-ASCII digit, 0, 100 and a number too big for any integer
// type are all refused.
const LengthCase lengthCases[] = {
    {"One", U"1", 1},
    {"NinetyNine", U"99", 99},
    {"SpaceBefore", U" 3", 3},
    {"SpacesAround", U"  8 ", 8},
    {"TabBefore", U"\t5", 5},
    {"LeadingZero", U"07", 7},
    {"Empty", U"", std::nullopt},
    {"OnlySpaces", U"  ", std::nullopt},
    {"Zero", U"0", std::nullopt},
    {"DoubleZero", U"00", std::nullopt},
    {"Negative", U"-1", std::nullopt},
    {"Plus", U"+3", std::nullopt},
    {"Letters", U"ab", std::nullopt},
    {"TrailingPoint", U"1.", std::nullopt},
    {"Fraction", U"1.5", std::nullopt},
    {"Comma", U"1,5", std::nullopt},
    {"Hundred", U"100", std::nullopt},
    {"HugeNumber", U"99999999999999999999999", std::nullopt},
    {"SpaceInside", U"1 2", std::nullopt},
    {"ArabicIndicDigit", U"\u0663", std::nullopt},
    {"FullwidthDigit", U"\uFF13", std::nullopt},
};

void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.name;
}

class SequenceLength : public testing::TestWithParam<LengthCase> {};

TEST_P(SequenceLength, IsAWholeNumberFromOneToNinetyNine) {
    const LengthCase& c = GetParam();
    EXPECT_EQ(parseSequenceLength(c.text), c.value);

    // The same text is also run through Search, so the parse and the command are seen to agree.
    WindowFields fields;
    fields.txtSifr = U"AAAAAAAAAAAAAAAAAAAA";
    fields.txtPocetZnakov = c.text;
    FakeServices services;
    runSearch(fields, services);
    // A refused length brings the message and focus on the length box, with no wait cursor and no
    // report.
    if (!c.value) {
        EXPECT_EQ(services.calls,
                  (Calls{errorCall(expected::wrongLength), "focus: txtPocetZnakov"}));
        EXPECT_EQ(fields.txtZnaky, U"");
    } else {
        EXPECT_EQ(services.calls, (Calls{"wait on", "wait off"}));
    }
    // The length box is never rewritten, not even trimmed.
    EXPECT_EQ(fields.txtPocetZnakov, c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, SequenceLength, testing::ValuesIn(lengthCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Example, Clear, Close

TEST_F(Commands, ExampleLoadsTheExerciseAndLeavesTheResults) {
    fields.txtSifr = U"CIPHER";
    fields.txtZnaky = U"REPORT";
    // Example records no service call: no focus and no wait cursor.
    runExample(fields, services);
    EXPECT_EQ(fields.txtOtv, expected::examplePlaintext);
    EXPECT_EQ(fields.txtKey, expected::exampleKey);
    EXPECT_EQ(fields.txtPocetZnakov, expected::exampleLength);
    EXPECT_EQ(fields.txtSifr, U"CIPHER");
    EXPECT_EQ(fields.txtZnaky, U"REPORT");
    EXPECT_TRUE(services.calls.empty());
}

// The example's length is 8. In the report, ZHPAEUBV repeats at 20, 83 and 104, and each entry
// starts at a later position than the one before it.
TEST_F(Commands, ExampleThenEncryptThenSearch) {
    runExample(fields, services);
    runEncrypt(fields, services);
    // Worked out by hand from the Vigenere table with the key TAMBURO.
    EXPECT_EQ(fields.txtSifr,
              U"BTIBMKVXBQTNFTMIYFMZHPAEUBVKHREUIWHBMQTCKKTSFIYRUXORXCJRHMUUQRGMHQBAVC"
              U"YFAPFZGANQTMZHPAEUBVSIOOIIWPXLUFZZHPAEUBVSIOOIIWWG");
    runSearch(fields, services);
    EXPECT_EQ(fields.txtZnaky,
              U"MZHPAEUB - 19 - 82  ;  ZHPAEUBV - 20 - 83 - 104  ;  HPAEUBVS - 84 - 105  ;  "
              U"PAEUBVSI - 85 - 106  ;  AEUBVSIO - 86 - 107  ;  EUBVSIOO - 87 - 108  ;  "
              U"UBVSIOOI - 88 - 109  ;  BVSIOOII - 89 - 110  ;  VSIOOIIW - 90 - 111  ;  ");
}

// Example first sets the length to 8; Clear then empties the other four boxes but keeps that 8.
// Moving focus to the plaintext is its only call.
TEST_F(Commands, ClearEmptiesFourBoxesKeepsTheLengthAndFocusesThePlaintext) {
    runExample(fields, services);
    fields.txtSifr = U"CIPHER";
    fields.txtZnaky = U"REPORT";
    runClear(fields, services);
    WindowFields expected;
    expected.txtPocetZnakov = U"8";
    EXPECT_EQ(fields, expected);
    EXPECT_EQ(services.calls, (Calls{"focus: txtOtv"}));
}

TEST_F(Commands, CloseClosesTheWindowAndChangesNothing) {
    runExample(fields, services);
    const WindowFields before = fields;
    runClose(fields, services);
    EXPECT_EQ(services.calls, (Calls{"close"}));
    EXPECT_EQ(fields, before);
}

// Only Encrypt and Search show the wait cursor; Example makes no call, Clear one focus call and
// Close one close call.
TEST_F(Commands, RunCommandRoutesEachButton) {
    runCommand(Command::Example, fields, services);
    EXPECT_EQ(fields.txtKey, U"TAMBURO");
    runCommand(Command::Encrypt, fields, services);
    // One cipher letter for each letter of the example plaintext.
    EXPECT_EQ(fields.txtSifr.size(), 120u);
    runCommand(Command::Search, fields, services);
    EXPECT_FALSE(fields.txtZnaky.empty());
    runCommand(Command::Clear, fields, services);
    EXPECT_EQ(fields.txtSifr, U"");
    runCommand(Command::Close, fields, services);
    EXPECT_EQ(services.calls,
              (Calls{"wait on", "wait off", "wait on", "wait off", "focus: txtOtv", "close"}));
}

// What a command neither reads nor writes is what a window may leave unread: over every mix of
// texts, the unread fields may hold anything without changing what the command does, and the
// fields it does not write keep their texts. A field it only appends to may be handed over empty,
// with room for the report: what it then leaves there and in the room is what it appends.
TEST(FieldsUsed, CoverWhatEachCommandReadsAndWrites) {
    // An empty text, a key with a digit ("k1") and a non-numeric length ("x") reach the error
    // paths. "\r\n" is a plaintext without letters. Each command thus runs on 3·3·3·3·2 = 162
    // mixes.
    const std::u32string_view otvs[] = {U"", U"HELLO world", U"\r\n"};
    const std::u32string_view keys[] = {U"", U"KEY", U"k1"};
    const std::u32string_view sifrs[] = {U"", U"ABAB", U"XYZXYZ"};
    const std::u32string_view lengths[] = {U"", U"2", U"x"};
    const std::u32string_view znakys[] = {U"", U"old  ;  "};
    for (Command command :
         {Command::Encrypt, Command::Search, Command::Example, Command::Clear, Command::Close}) {
        const FieldsUsed used = fieldsUsed(command);
        for (auto otv : otvs)
            for (auto key : keys)
                for (auto sifr : sifrs)
                    for (auto length : lengths)
                        for (auto znaky : znakys) {
                            WindowFields all{std::u32string(otv), std::u32string(key),
                                             std::u32string(sifr), std::u32string(length),
                                             std::u32string(znaky)};
                            // A field only appended to is handed over empty.
                            WindowFields readOnly = all;
                            // A field only appended to is emptied; a field not read gets a marker
                            // text, so any read of it would change the outcome.
                            for (Field field : allFields) {
                                if (used.appends[fieldIndex(field)]) {
                                    readOnly[field].clear();
                                } else if (!used.reads[fieldIndex(field)]) {
                                    readOnly[field] = U"not read";
                                }
                            }
                            const WindowFields allBefore = all;
                            const WindowFields readOnlyBefore = readOnly;
                            FakeServices allServices;
                            FakeServices readOnlyServices;
                            // Only the second run is given appendRoom space, so the room path is
                            // compared against appending to the field itself.
                            readOnlyServices.giveRoom = true;
                            runCommand(command, all, allServices);
                            runCommand(command, readOnly, readOnlyServices);
                            // An unread field must not change which messages, focus or cursor
                            // calls occur.
                            EXPECT_EQ(allServices.calls, readOnlyServices.calls);
                            for (Field field : allFields) {
                                SCOPED_TRACE(std::string(fieldName(field)));
                                const std::size_t i = fieldIndex(field);
                                if (used.appends[i]) {
                                    EXPECT_TRUE(used.writes[i]);
                                    // The full run's field must equal its old text, then what the
                                    // second run left in the field, then what it wrote into the
                                    // room, in that order.
                                    EXPECT_EQ(utf8(all[field]),
                                              utf8(allBefore[field] + readOnly[field]) +
                                                  utf8(readOnlyServices.appended[i]));
                                } else if (used.writes[i]) {
                                    // A field the command writes in full must come out the same
                                    // whichever inputs were left unread.
                                    EXPECT_EQ(all[field], readOnly[field]);
                                } else {
                                    // A field the command does not write keeps its text in both
                                    // runs, the marker text included.
                                    EXPECT_EQ(all[field], allBefore[field]);
                                    EXPECT_EQ(readOnly[field], readOnlyBefore[field]);
                                }
                            }
                        }
    }
}

// --- Failures the commands cannot handle themselves

TEST(WaitCursor, IsSwitchedOffWhenACommandThrows) {
    FakeServices services;
    try {
        // The exception unwinds through the destructor, which must switch the cursor off.
        WaitCursor busy(services);
        throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
    }
    EXPECT_EQ(services.calls, (Calls{"wait on", "wait off"}));
}

// Records the calls without taking part in the failing allocations: only the command's own
// allocations are made to fail.
class PausingServices : public FakeServices {
public:
    // The pause lasts the whole recording call, so only the command's own allocations are counted
    // and made to fail.
    void showError(std::u32string_view message) override {
        const failingAllocation::Pause pause;
        FakeServices::showError(message);
    }
    void setFocus(Field field) override {
        const failingAllocation::Pause pause;
        FakeServices::setFocus(field);
    }
    void setWaitCursor(bool on) override {
        const failingAllocation::Pause pause;
        FakeServices::setWaitCursor(on);
    }
};

// Every allocation of the commands that allocate is made to fail in turn: each time the user
// gets the out-of-memory message with the wait cursor off, and no field changes.
TEST(RunCommand, ReportsEachFailedAllocationAndKeepsTheFields) {
    struct Case {
        Command command;
        std::u32string_view expectedSifr;
        std::u32string_view expectedZnaky;
        Calls completedCalls;
        Calls failedCalls;
    };
    // On failure the cursor is already off when the message appears, so the message is shown
    // outside the busy state.
    const Calls busy = {"wait on", "wait off"};
    const std::string message = errorCall(expected::outOfMemory);
    const Case cases[] = {
        // H+K=R, E+E=I, L+Y=J, L+K=V, O+E=S.
        {Command::Encrypt, U"ABABRIJVS", U"old  ;  ", busy, {"wait on", "wait off", message}},
        {Command::Search,
         U"ABAB",
         U"old  ;  AB - 1 - 3  ;  ",
         busy,
         {"wait on", "wait off", message}},
        {Command::Example, U"ABAB", U"old  ;  ", {}, {message}},
    };
    for (const Case& c : cases) {
        WindowFields before;
        before.txtOtv = U"HELLO";
        before.txtKey = U"KEY";
        before.txtSifr = U"ABAB";
        before.txtPocetZnakov = U"2";
        before.txtZnaky = U"old  ;  ";
        // nth counts up until a run in which the nth allocation is never reached, that is, until
        // every allocation of the command has been made to fail once.
        for (std::size_t nth = 1;; ++nth) {
            SCOPED_TRACE("allocation " + std::to_string(nth));
            WindowFields fields = before;
            PausingServices services;
            services.calls.reserve(8);
            failingAllocation::arm(nth);
            const bool completed = runCommand(c.command, fields, services);
            // Disarmed before the checks, so the test's own allocations cannot fail.
            failingAllocation::disarm();
            // runCommand returns false exactly when an allocation failed.
            EXPECT_EQ(completed, !failingAllocation::fired());
            if (!failingAllocation::fired()) {
                EXPECT_EQ(services.calls, c.completedCalls);
                EXPECT_EQ(fields.txtSifr, c.expectedSifr);
                EXPECT_EQ(fields.txtZnaky, c.expectedZnaky);
                // If the very first run completed, the command never allocated and no failure was
                // tried.
                EXPECT_GT(nth, 1u); // the command allocates, so some failure was tried
                break;
            }
            EXPECT_EQ(services.calls, c.failedCalls);
            // A failed allocation must leave no field half changed, whatever step it hit.
            EXPECT_EQ(fields, before);
            // Stops at the first failing nth instead of repeating the same failure for every later
            // one.
            if (testing::Test::HasFailure()) {
                break;
            }
        }
    }
}

// The first message box fails with the row's exception, as a fault anywhere in a command would
// reach runCommand; the calls after it are recorded.
class FailingServices : public FakeServices {
public:
    explicit FailingServices(void (*fail)()) : m_fail(fail) {}
    void showError(std::u32string_view message) override {
        if (m_fail != nullptr) {
            // The pointer is cleared before the call, so only the first message throws. That
            // message is never recorded, while any later one is recorded normally.
            std::exchange(m_fail, nullptr)();
        }
        FakeServices::showError(message);
    }

private:
    void (*m_fail)();
};

struct ExceptionCase {
    const char* name;
    void (*fail)();
    bool outOfMemory; // reported to the user as lack of memory, or passed on as a fault
};

// std::bad_array_new_length derives from std::bad_alloc, so it counts as lack of memory.
// std::length_error and std::out_of_range are logic errors and must pass through.
const ExceptionCase exceptionCases[] = {
    {"BadAlloc", [] { throw std::bad_alloc(); }, true},
    {"ArrayTooLongForMemory", [] { throw std::bad_array_new_length(); }, true},
    {"LengthError", [] { throw std::length_error("basic_string::_M_create"); }, false},
    {"OutOfRange", [] { throw std::out_of_range("basic_string::at"); }, false},
};

void PrintTo(const ExceptionCase& c, std::ostream* os) {
    *os << c.name;
}

class ExceptionInACommand : public testing::TestWithParam<ExceptionCase> {};

// Only running out of memory brings up the out-of-memory message; a logic fault is never
// passed off as one.
TEST_P(ExceptionInACommand, IsReportedAsLackOfMemoryOnlyWhenItIsOne) {
    const ExceptionCase& c = GetParam();
    // With an empty plaintext, Encrypt's first service call is the message box, where the row's
    // exception is thrown.
    WindowFields fields; // Encrypt with no plaintext shows a message
    FailingServices services(c.fail);
    if (c.outOfMemory) {
        EXPECT_FALSE(runCommand(Command::Encrypt, fields, services));
        // The failing message is never recorded and no focus call follows, so the out-of-memory
        // message is the only call.
        EXPECT_EQ(services.calls, (Calls{errorCall(expected::outOfMemory)}));
    } else {
        EXPECT_ANY_THROW(runCommand(Command::Encrypt, fields, services));
        // The fault leaves runCommand before any other service call.
        EXPECT_EQ(services.calls, Calls{});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExceptionInACommand, testing::ValuesIn(exceptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Key filter

struct KeyCharCase {
    const char* name;
    char32_t code;
    std::optional<char32_t> result;
    bool refused;
};

// Enter (13) is swallowed silently, while line feed (10) is refused with a message. Backspace
// passes unchanged and small letters become capitals. Ctrl+V (22) is refused as a typed character.
const KeyCharCase keyCharCases[] = {
    {"CapitalA", U'A', U'A', false},
    {"CapitalZ", U'Z', U'Z', false},
    {"SmallA", U'a', U'A', false},
    {"SmallZ", U'z', U'Z', false},
    {"Backspace", 8, 8, false},
    {"EnterSwallowed", 13, std::nullopt, false},
    {"Digit", U'7', std::nullopt, true},
    {"Space", U' ', std::nullopt, true},
    {"At", U'@', std::nullopt, true},
    {"OpeningBracket", U'[', std::nullopt, true},
    {"Backtick", U'`', std::nullopt, true},
    {"OpeningBrace", U'{', std::nullopt, true},
    {"CtrlV", 22, std::nullopt, true},
    {"CtrlC", 3, std::nullopt, true},
    {"Tab", 9, std::nullopt, true},
    {"LineFeed", 10, std::nullopt, true},
    {"Escape", 27, std::nullopt, true},
    {"Delete", 127, std::nullopt, true},
    {"Null", 0, std::nullopt, true},
    {"SmallSWithCaron", U'š', std::nullopt, true},
    {"CapitalAWithAcute", U'Á', std::nullopt, true},
    {"Emoji", U'\U0001F511', std::nullopt, true},
    {"LetterAInLow16Bits", U'\U00010041', std::nullopt, true},
};

void PrintTo(const KeyCharCase& c, std::ostream* os) {
    *os << c.name;
}

class FilterKeyChar : public testing::TestWithParam<KeyCharCase> {};

TEST_P(FilterKeyChar, DecidesWhatTheKeyBoxInserts) {
    const KeyCharCase& c = GetParam();
    FakeServices services;
    EXPECT_EQ(filterKeyChar(c.code, services), c.result);
    // The message comes only for a refused character; Enter returns nothing without one.
    EXPECT_EQ(services.calls, c.refused ? Calls{errorCall(expected::wrongKeyChar)} : Calls{});
}

INSTANTIATE_TEST_SUITE_P(Cases, FilterKeyChar, testing::ValuesIn(keyCharCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
