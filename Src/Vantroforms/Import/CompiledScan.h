#pragma once
// A compiled style: every field fragment of an SParseStyle turned once into a short
// list of operations, which the scanner then runs line after line without reading
// the format text again. Single-byte lines are scanned as their own bytes (no
// widening); wide lines as UTF-16.
//
// The compiled form covers the shape the style compilers produce: an optional group
// holding literals, blanks, nested groups of literals, «$C» marks and one field
// («%i», «%Ni», «%f», «%F», «%*s», «%*T», or an enumeration of literal alternatives).
// A style with any scanned fragment outside that shape is not compiled (Ready() is
// false) and its callers keep the interpreter (CLParser), which stays the reference:
// both give the same counts, cursor, stored values and errors for every line.
//
// Callers that only want a line's values (the bulk import) give a flat walk once
// (SetFlatWalk) and run it per line (ScanFlat): the same reads, resolved per item
// ahead of time and stored straight into the caller's slots.
//
// Ownership: the scanner copies what it needs of the style and of the flat walk;
// the line is copied in SetLine*; the slot arrays of ScanFlat are the caller's and
// must hold every slot its walk names. One scanner belongs to one caller thread. Errors are raised as the
// interpreter raises them (Qelpevent of module "CLParser::Scanf").
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <string>
#include <vector>

#include "ParsingStyles.h"

// What a caller passes to an item's fragment.
enum class ScanFieldArg : unsigned char {
    None,     // the item is never scanned (unknown tokens, the original-data column)
    Int,      // one int
    Double,   // one double
    Text      // a width, then a text
};

class CompiledScan
{
public:
    // argOf(kind) says what the caller passes for items of that kind.
    CompiledScan(const SParseStyle& style, ScanFieldArg (*argOf)(int kind));

    // False when some scanned fragment is outside the compiled shape.
    bool Ready() const { return m_ready; }

    // The line, each byte one character (cut at a NUL), cursor at its start.
    void SetLineLatin1(QByteArrayView bytes);
    // A wide line (cut at a NUL), cursor at its start.
    void SetLine(QStringView line);

    bool AtEnd() const { return m_cursor >= m_len; }
    qsizetype Cursor() const { return m_cursor; }
    QString LineText() const;
    // The line's character at i; NUL outside the line.
    char16_t At(qsizetype i) const
    {
        if (i < 0 || i >= m_len)
            return 0;
        return m_bytes ? char16_t(static_cast<unsigned char>(m_line8[size_t(i)])) : m_line16[size_t(i)];
    }

    // Scans item index of the style, as CLParser::Scanf with the matching
    // destinations would: returns the count and moves the cursor to the mark.
    int ScanInt(qsizetype index, int& value) { return Scan(index, ScanFieldArg::Int, &value, 0); }
    int ScanDouble(qsizetype index, double& value) { return Scan(index, ScanFieldArg::Double, &value, 0); }
    int ScanText(qsizetype index, int width, QString& text) { return Scan(index, ScanFieldArg::Text, &text, width); }

    struct Op {
        // OptRun: a group of nothing but literals and blanks, which are the next
        // count ops: it takes what matches up to the first mismatch and never fails
        // its parent.
        enum Code : std::uint8_t { Literal, Blank, Open, Close, Commit, Field, Enum, OptRun };
        Code code;
        char16_t upper = 0;        // Literal: the character in upper case
        std::uint16_t count = 0;   // OptRun: the literals that follow
    };
    enum class FieldType : std::uint8_t { None, Long, Digits, CDouble, Grouped, Text, TextT, Enum };
    struct Program {
        std::vector<Op> ops;
        ScanFieldArg arg = ScanFieldArg::None;
        FieldType field = FieldType::None;
        int width = 0;                          // Digits: at most this many
        std::vector<std::vector<Op>> choices;   // Enum: the alternatives (Literal and Blank only)
        int depth = 0;                          // deepest group below the outer one
        // The common shape «literals and optional literal groups, the field, $C» (no
        // nested group, no choice): run by RunSimple without the level machinery.
        // fieldAt is the field's op; -1 when the program has another shape.
        int fieldAt = -1;
    };
    // Compiles one fragment for one kind of destination; false when it is outside
    // the compiled shape.
    static bool CompileFragment(QStringView fragment, ScanFieldArg arg, Program& out);

    // One level of a scan: where it reads and whether it failed.
    struct Level {
        qsizetype input;
        bool failed;
    };

    // The flat walk, for callers that want a line's values and nothing else (no
    // preview): the listed items run in order, each read straight into a slot of the
    // caller's arrays by a routine chosen once per item, not looked up per line.
    struct FlatItem {
        qsizetype index = 0;   // the style's item; one never scanned reads nothing
        int slot = 0;          // among the ints, doubles or texts, as the item's arg says
        int width = 0;         // texts: as ScanText's width
        double scale = 0;      // doubles: a factor applied to the value read; 0 for none
    };
    struct FlatSlots {
        int* ints = nullptr;
        double* doubles = nullptr;
        QString* texts = nullptr;   // each set (read or emptied) when its item is reached
        int* intDigits = nullptr;   // when given, per int slot read: the digits that end where its
                                    // item left the cursor (those of a number field ending its fragment)
        unsigned intsRead = 0;      // bit n: int slot n was read (slots below 32)
        unsigned textsSet = 0;      // bit n: text slot n was set
    };
    // Sets the items of the flat walk (kept until the next call).
    void SetFlatWalk(const std::vector<FlatItem>& items);
    // Walks the line from its start, as the items' Scan* calls in turn would (a value
    // reaches its slot only when read): stops before an item once the line is used
    // up, and returns false at the first item that reads nothing (the line is
    // abandoned). Raises what those calls raise. The cursor ends where they leave it.
    bool ScanFlat(FlatSlots& out);

private:
    int Scan(qsizetype index, ScanFieldArg arg, void* dst, int width)
    {
        // A destination the item was not compiled for reads nothing.
        if (index < 0 || index >= qsizetype(m_programs.size()) || m_programs[size_t(index)].arg != arg)
            return 0;
        return Dispatch(m_programs[size_t(index)], dst, width);
    }
    int Dispatch(const Program& pr, void* dst, int width);
    template <bool kNested, class C>
    int Run(const Program& pr, const C* L, void* dst, int width);
    template <class C>
    int RunSimple(const Program& pr, const C* L, void* dst, int width);
    template <class C>
    void ReadField(const Program& pr, const C* L, Level& cur, void* dst, int width, int& count);
    template <class C>
    void ReadChoice(const Program& pr, const C* L, Level& cur, void* dst, qsizetype start, int& count);

    // One item of the flat walk, resolved once: the literals around its field and
    // how the field reads. An item of another shape runs as General (through
    // Dispatch); Nothing is an item never scanned.
    struct FlatLit {
        enum : std::uint8_t { kBlank = 1, kOptional = 2 };
        char16_t upper = 0;        // a literal in upper case
        std::uint8_t flags = 0;
    };
    struct FlatStep {
        enum Kind : std::uint8_t { Digits, Long, CDouble, Grouped, Text, TextT, Choice, General, Nothing };
        Kind kind = Nothing;
        ScanFieldArg arg = ScanFieldArg::None;
        std::uint8_t before = 0;   // lits before the field; the rest follow it (all optional)
        std::uint8_t count = 0;
        FlatLit lits[8];
        int program = 0;           // index into m_programs
        int slot = 0;
        int width = 0;             // Digits: the field's; Text: the caller's
        double scale = 0;
    };
    static bool EncodeLits(const Op* op, const Op* end, bool after, FlatStep& step);
    template <class C>
    static bool TakeLits(const FlatLit* lit, const FlatLit* end, const C* L, qsizetype len, qsizetype& q);
    template <class C>
    bool RunFlat(const C* L, FlatSlots& out);
    bool ReadGeneral(const FlatStep& s, FlatSlots& out);
    static void StoreInt(const FlatStep& s, FlatSlots& out, int v);
    template <class C>
    static void NoteDigits(const FlatStep& s, FlatSlots& out, const C* L, qsizetype from, qsizetype to);

    std::vector<FlatStep> m_flat;

    std::vector<Program> m_programs;   // one per item of the style; empty when not Ready
    std::vector<Level> m_levels;       // the stack of nested groups
    bool m_ready = false;
    bool m_bytes = true;               // the line is in m_line8, else in m_line16
    std::string m_line8;               // the line and two closing NULs (and what follows from longer lines)
    std::u16string m_line16;
    qsizetype m_len = 0;
    qsizetype m_cursor = 0;
    std::string m_scratch8;            // long numbers
};
