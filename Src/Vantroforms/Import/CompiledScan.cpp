#include "CompiledScan.h"

#include "ScanFieldReaders.h"

#include <algorithm>
#include <cstring>

namespace CompiledScan_detail {

using Op = CompiledScan::Op;
using FieldType = CompiledScan::FieldType;
using Level = CompiledScan::Level;
using namespace ScanFieldReaders;

// Longer fragments stay with the interpreter, whose step budget only they could reach.
constexpr qsizetype kMaxFragment = 1 << 16;

// A literal of the format; a blank also swallows the raw blanks right after it, as
// the interpreter does once it has matched blank input (and as it does anyway,
// one by one on a failed level, when it has not).
void AddLiteral(std::vector<Op>& ops, char16_t lit, QStringView f, qsizetype& p)
{
    if (lit == u' ') {
        ops.push_back({Op::Blank});
        while (p < f.size() && f[p] == u' ')
            ++p;
    } else {
        ops.push_back({Op::Literal, Upper(lit)});
    }
}

// The alternatives of «$E{...}» from p (just after the brace) to the closing «}»:
// literals only. False for anything else.
bool CompileChoices(QStringView f, qsizetype& p, std::vector<std::vector<Op>>& choices)
{
    std::vector<Op> cur;
    while (p < f.size()) {
        const char16_t d = f[p].unicode();
        if (d == u'|' || d == u'}') {
            choices.push_back(std::move(cur));
            cur.clear();
            ++p;
            if (d == u'}')
                return true;
        } else if (d == u'$' || d == u'%' || d == u'[' || d == u']' || d == u'^') {
            return false;
        } else if (d == u'\\') {
            if (p + 1 >= f.size())
                return false;
            const char16_t lit = f[p + 1].unicode();
            p += 2;
            AddLiteral(cur, lit, f, p);
        } else {
            ++p;
            AddLiteral(cur, d, f, p);
        }
    }
    return false;
}

template <class C>
QString Text(const C* s, qsizetype n)
{
    if constexpr (sizeof(C) == 1)
        return QString::fromLatin1(reinterpret_cast<const char*>(s), n);
    else
        return QString(reinterpret_cast<const QChar*>(s), n);
}

// A literal or a blank of the format at q: moves q past what it takes (a blank
// takes every blank and tab there); false, with q untouched, when it does not match.
template <class C>
inline bool TakeLiteral(const Op& op, const C* L, qsizetype len, qsizetype& q)
{
    if (op.code == Op::Blank) {
        if (!IsBlankOrTab(L[q]))
            return false;
        do
            ++q;
        while (IsBlankOrTab(L[q]));
        return true;
    }
    if (q < len && Upper(L[q]) == op.upper) {
        ++q;
        return true;
    }
    return false;
}

// A literal or a blank on one level (all levels here are optional or alternatives:
// a mismatch fails the level, it never raises).
template <class C>
inline void Match(const Op& op, Level& lv, const C* L, qsizetype len)
{
    if (!lv.failed && !TakeLiteral(op, L, len, lv.input))
        lv.failed = true;
}

// The outer group becomes the scan's own level (its opening and closing go; the
// cursor only ever moves to a mark), and every group of literals only becomes one
// OptRun, the shape of «[ ]» and «[,]».
void Peephole(CompiledScan::Program& pr)
{
    std::vector<Op> ops(pr.ops.begin() + 1, pr.ops.end() - 1);
    std::vector<Op> out;
    out.reserve(ops.size());
    int depth = 0, deepest = 0;
    for (size_t i = 0; i < ops.size(); ++i) {
        if (ops[i].code == Op::Open) {
            size_t j = i + 1;
            while (j < ops.size() && (ops[j].code == Op::Literal || ops[j].code == Op::Blank))
                ++j;
            const size_t n = j - i - 1;
            if (j < ops.size() && ops[j].code == Op::Close && n < 0xffff) {
                Op run{Op::OptRun};
                run.count = std::uint16_t(n);
                out.push_back(run);
                out.insert(out.end(), ops.begin() + qsizetype(i) + 1, ops.begin() + qsizetype(j));
                i = j;
                continue;
            }
            deepest = std::max(deepest, ++depth);
        } else if (ops[i].code == Op::Close) {
            --depth;
        }
        out.push_back(ops[i]);
    }
    pr.ops = std::move(out);
    pr.depth = deepest;
    // The simple shape: nothing but literals and literal runs before the field,
    // exactly «$C» after it.
    pr.fieldAt = -1;
    if (deepest == 0 && pr.field != FieldType::Enum && pr.ops.size() >= 2
        && pr.ops[pr.ops.size() - 2].code == Op::Field && pr.ops.back().code == Op::Commit) {
        bool plain = true;
        for (size_t i = 0; i + 2 < pr.ops.size() && plain; ++i) {
            const Op::Code c = pr.ops[i].code;
            plain = c == Op::Literal || c == Op::Blank || c == Op::OptRun;
            if (c == Op::OptRun)
                i += pr.ops[i].count;
        }
        if (plain)
            pr.fieldAt = int(pr.ops.size()) - 2;
    }
}

// A group of literals only (op and the op.count literals after it): it keeps what
// matched up to its first mismatch and leaves its level's failure alone.
template <class C>
inline void OptRun(const Op* op, Level& lv, const C* L, qsizetype len)
{
    if (lv.failed)
        return;
    for (const Op *k = op + 1, *end = k + op->count; k < end && TakeLiteral(*k, L, len, lv.input); ++k) {
    }
}

// The literals and literal runs of [op, end) from in: false at a literal that does
// not match (which fails the level); else in moves past what they took.
template <class C>
inline bool MatchLiterals(const Op* op, const Op* end, const C* L, qsizetype len, qsizetype& in)
{
    qsizetype q = in;
    while (op < end) {
        if (op->code == Op::OptRun) {
            const Op* k = op + 1;
            op = k + op->count;
            while (k < op && TakeLiteral(*k, L, len, q))
                ++k;
        } else if (!TakeLiteral(*op++, L, len, q)) {
            return false;
        }
    }
    in = q;
    return true;
}

// The op of the field in a program of the flat walk's plain shape: literals and
// literal runs, the field, literal runs, the closing «$C» (a choice: nothing between
// it and the «$C», since a choice that matches nothing leaves its level standing).
// -1 for any other shape.
int PlainFieldAt(const CompiledScan::Program& pr)
{
    const std::vector<Op>& ops = pr.ops;
    if (pr.depth != 0 || ops.empty() || ops.back().code != Op::Commit)
        return -1;
    size_t i = 0;
    for (; i < ops.size(); ++i) {
        const Op::Code c = ops[i].code;
        if (c == Op::OptRun)
            i += ops[i].count;
        else if (c != Op::Literal && c != Op::Blank)
            break;
    }
    if (i >= ops.size() || (ops[i].code != Op::Field && ops[i].code != Op::Enum))
        return -1;
    const size_t field = i;
    for (++i; i + 1 < ops.size(); i += ops[i].count + 1) {
        if (ops[i].code != Op::OptRun || pr.field == FieldType::Enum)
            return -1;
    }
    return i + 1 == ops.size() ? int(field) : -1;
}

// A number field into an int: «%Ni» at most width digits, «%i» as the C library.
template <class C>
inline bool ReadIntField(FieldType field, int width, const C* L, qsizetype in, qsizetype& end, int& v)
{
    return field == FieldType::Digits ? ReadDigits(L, in, width, end, v) : ReadLong(L, in, end, v);
}

// «%f» or «%F» the long way: quotes around a C-library number, grouped thousands.
template <class C>
[[gnu::noinline]] bool ReadDoubleSlow(bool grouped, const C* L, qsizetype len, qsizetype in, qsizetype& end,
                                      double& value, std::string& scratch)
{
    return ReadInQuotes(L, in, end, value, [&](qsizetype q, qsizetype& e, double& v) {
        if (grouped)
            return ReadGrouped(L, q, e, v);
        if constexpr (sizeof(C) == 1)
            return ReadCDoubleBytes(L, len, q, e, v, scratch);
        else
            return ReadCDouble(L, q, e, v, scratch);
    });
}

// «%f» or «%F» from in; false when nothing is read. An unquoted short decimal (every
// price in a price file) is read in line.
template <class C>
inline bool ReadDoubleField(bool grouped, const C* L, qsizetype len, qsizetype in, qsizetype& end, double& value,
                            std::string& scratch)
{
    if (!grouped && L[in] != u'"') {
        qsizetype q = in;
        while (IsCSpace(L[q]))
            ++q;
        if (ReadShortDecimal(L, q, end, value))
            return true;
    }
    return ReadDoubleSlow(grouped, L, len, in, end, value, scratch);
}

// «%*s» (blankEnds) or «%*T» the long way: quotes, overrun.
template <class C>
[[gnu::noinline]] qsizetype ReadTextSlow(bool blankEnds, const C* L, qsizetype len, qsizetype in, int width,
                                         QString& text)
{
    // Straight into the destination's own buffer, which the caller keeps from line
    // to line: no allocation once it is large enough.
    text.resize(len);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    qsizetype n = 0;
    const qsizetype q = ReadText(L, len, in, blankEnds, width, out, n);
    if (q < 0) {
        text.truncate(0);
        Raise(OverrunText(width));
    }
    if (!blankEnds)
        n = TrimmedLength(out, n);
    text.truncate(n);
    return q;
}

// A text field from in into text; returns where it ends (a text is always read).
template <class C>
inline qsizetype ReadTextField(bool blankEnds, const C* L, qsizetype len, qsizetype in, int width, QString& text)
{
    if constexpr (sizeof(C) == 1) {
        // The usual text, unquoted and within its width: measured first, so the
        // destination is sized once and the bytes widened straight into it.
        qsizetype q = in;
        while (q < len && L[q] != '"' && L[q] != ',' && L[q] != '\t' && !(blankEnds && L[q] == ' '))
            ++q;
        const qsizetype n = q - in;
        if (L[q] != '"' && n < width) {
            text.resize(n);
            char16_t* out = reinterpret_cast<char16_t*>(text.data());
            for (qsizetype k = 0; k < n; ++k)
                out[k] = L[in + k];
            if (!blankEnds)
                text.truncate(TrimmedLength(out, n));
            return q;
        }
    }
    return ReadTextSlow(blankEnds, L, len, in, width, text);
}

} // namespace CompiledScan_detail

bool CompiledScan::CompileFragment(QStringView f, ScanFieldArg arg, Program& out)
{
    using namespace CompiledScan_detail;
    out = Program();
    out.arg = arg;
    const qsizetype n = f.size();
    if (arg == ScanFieldArg::None || n < 2 || n > kMaxFragment || f[0] != u'[')
        return false;
    out.ops.push_back({Op::Open});
    int depth = 1;
    out.depth = 1;
    bool field = false;
    qsizetype p = 1;
    while (p < n) {
        const char16_t ch = f[p].unicode();
        if (depth == 0)
            return false;   // the outer group closed before the end
        if (ch == u'$') {
            const char16_t c = p + 1 < n ? f[p + 1].unicode() : char16_t(0);
            if (c == u'C' || c == u'S') {
                out.ops.push_back({Op::Commit});
                p += 2;
                continue;
            }
            if (c == u'E' && p + 2 < n && f[p + 2] == u'{' && arg == ScanFieldArg::Int && !field) {
                p += 3;
                if (!CompileChoices(f, p, out.choices))
                    return false;
                out.ops.push_back({Op::Enum});
                out.field = FieldType::Enum;
                field = true;
                continue;
            }
            return false;
        }
        if (ch == u'%') {
            if (field)
                return false;
            qsizetype q = p + 1;
            bool star = false;
            int width = 0;
            if (q < n && f[q] == u'*') {
                star = true;
                ++q;
            } else {
                while (q < n && IsDigit(f[q].unicode())) {
                    if (width < 100'000'000)
                        width = width * 10 + (f[q].unicode() - u'0');
                    ++q;
                }
            }
            if (q >= n)
                return false;
            const char16_t type = f[q].unicode();
            p = q + 1;
            if (type == u'i' && arg == ScanFieldArg::Int && !star) {
                out.field = width > 0 ? FieldType::Digits : FieldType::Long;
                out.width = width;
            } else if ((type == u'f' || type == u'F') && arg == ScanFieldArg::Double && !star) {
                out.field = type == u'f' ? FieldType::CDouble : FieldType::Grouped;
            } else if ((type == u's' || type == u'T') && arg == ScanFieldArg::Text && star) {
                out.field = type == u's' ? FieldType::Text : FieldType::TextT;
            } else {
                return false;
            }
            out.ops.push_back({Op::Field});
            field = true;
            continue;
        }
        if (ch == u'[') {
            out.ops.push_back({Op::Open});
            out.depth = std::max(out.depth, ++depth);
            ++p;
            continue;
        }
        if (ch == u']') {
            if (depth == 1 && p != n - 1)
                return false;
            out.ops.push_back({Op::Close});
            --depth;
            ++p;
            continue;
        }
        if (ch == u'|' || ch == u'}')
            return false;
        if (ch == u'\\') {
            if (p + 1 >= n)
                return false;
            const char16_t lit = f[p + 1].unicode();
            p += 2;
            AddLiteral(out.ops, lit, f, p);
            continue;
        }
        ++p;
        AddLiteral(out.ops, ch, f, p);
    }
    if (depth != 0 || !field)
        return false;
    Peephole(out);
    return true;
}

CompiledScan::CompiledScan(const SParseStyle& style, ScanFieldArg (*argOf)(int kind))
{
    m_programs.resize(size_t(style.items.size()));
    m_ready = true;
    int depth = 0;
    for (qsizetype i = 0; i < style.items.size(); ++i) {
        const SParseItem& item = style.items[i];
        const ScanFieldArg arg = argOf(item.nKind);
        if (arg == ScanFieldArg::None)
            continue;
        if (!CompileFragment(item.sFragment, arg, m_programs[size_t(i)])) {
            m_ready = false;
            m_programs.clear();
            return;
        }
        depth = std::max(depth, m_programs[size_t(i)].depth);
    }
    m_levels.resize(size_t(depth) + 1);
    m_line8.reserve(512);
    m_line8.assign(2, '\0');
}

void CompiledScan::SetLineLatin1(QByteArrayView bytes)
{
    const void* nul = bytes.isEmpty() ? nullptr : std::memchr(bytes.data(), 0, size_t(bytes.size()));
    const qsizetype n = nul ? static_cast<const char*>(nul) - bytes.data() : bytes.size();
    // The buffer only grows: the line and its two NULs are written over what the
    // last one left, and nothing reads past them.
    if (m_line8.size() < size_t(n) + 2)
        m_line8.resize(size_t(n) + 2);
    char* dst = m_line8.data();
    if (n > 0)
        std::memcpy(dst, bytes.data(), size_t(n));
    dst[n] = dst[n + 1] = '\0';
    m_len = n;
    m_cursor = 0;
    m_bytes = true;
}

void CompiledScan::SetLine(QStringView line)
{
    m_len = ScanFieldReaders::AssignLine(m_line16, line);
    m_cursor = 0;
    m_bytes = false;
}

QString CompiledScan::LineText() const
{
    using CompiledScan_detail::Text;
    return m_bytes ? Text(reinterpret_cast<const unsigned char*>(m_line8.data()), m_len) : Text(m_line16.data(), m_len);
}

int CompiledScan::Dispatch(const Program& pr, void* dst, int width)
{
    if (m_bytes) {
        const auto* L = reinterpret_cast<const unsigned char*>(m_line8.data());
        if (pr.fieldAt >= 0)
            return RunSimple(pr, L, dst, width);
        return pr.depth == 0 ? Run<false>(pr, L, dst, width) : Run<true>(pr, L, dst, width);
    }
    const char16_t* L = m_line16.data();
    if (pr.fieldAt >= 0)
        return RunSimple(pr, L, dst, width);
    return pr.depth == 0 ? Run<false>(pr, L, dst, width) : Run<true>(pr, L, dst, width);
}

// The field of a program on the level that holds it: reads, stores through dst and
// counts, or fails the level (all levels here are optional).
template <class C>
inline void CompiledScan::ReadField(const Program& pr, const C* L, Level& cur, void* dst, int width, int& count)
{
    using namespace CompiledScan_detail;
    if (cur.failed)
        return;
    const qsizetype in = cur.input;
    qsizetype end = in;
    switch (pr.field) {
    case FieldType::Long:
    case FieldType::Digits: {
        int v = 0;
        if (!ReadIntField(pr.field, pr.width, L, in, end, v)) {
            cur.failed = true;
            return;
        }
        *static_cast<int*>(dst) = v;
        break;
    }
    case FieldType::CDouble:
    case FieldType::Grouped: {
        double v = 0;
        if (!ReadDoubleField(pr.field == FieldType::Grouped, L, m_len, in, end, v, m_scratch8)) {
            cur.failed = true;
            return;
        }
        *static_cast<double*>(dst) = v;
        break;
    }
    case FieldType::Text:
    case FieldType::TextT:
        end = ReadTextField(pr.field == FieldType::Text, L, m_len, in, width, *static_cast<QString*>(dst));
        break;
    case FieldType::None:
    case FieldType::Enum:
        return;
    }
    cur.input = end;
    ++count;
}

// The enumeration of literal alternatives on its level. Every alternative starts
// where the choice does; two that match are an error; with none, the level's
// input goes back to where the scan began (the commit point it inherited).
template <class C>
inline void CompiledScan::ReadChoice(const Program& pr, const C* L, Level& cur, void* dst, qsizetype start, int& count)
{
    using namespace CompiledScan_detail;
    if (cur.failed)
        return;
    int* result = static_cast<int*>(dst);
    *result = -1;
    const qsizetype saved = cur.input;
    qsizetype commit = start;
    int matched = -1;
    for (size_t k = 0; k < pr.choices.size(); ++k) {
        Level alt{saved, false};
        for (const Op& lit : pr.choices[k])
            Match(lit, alt, L, m_len);
        if (alt.failed)
            continue;
        commit = alt.input;
        if (matched >= 0)
            ScanFieldReaders::Raise(
                QStringLiteral("Command sequence (%1) is not unique").arg(Text(L + saved, m_len - saved)));
        matched = int(k);
        *result = matched;
        ++count;
    }
    cur.input = commit;
}

// Runs a program from the cursor. Level 0 is the fragment's outer group; a program
// without nested groups (kNested false) keeps its one level local.
template <bool kNested, class C>
int CompiledScan::Run(const Program& pr, const C* L, void* dst, int width)
{
    using namespace CompiledScan_detail;
    const qsizetype start = m_cursor;
    Level flat{start, false};
    Level* st = kNested ? m_levels.data() : &flat;
    int d = 0;
    st[0] = {start, false};
    qsizetype mark = start;
    int count = 0;
    const Op* ops = pr.ops.data();
    const size_t nops = pr.ops.size();
    for (size_t i = 0; i < nops; ++i) {
        const Op& op = ops[i];
        Level& cur = st[d];
        switch (op.code) {
        case Op::OptRun:
            OptRun(ops + i, cur, L, m_len);
            i += op.count;
            break;
        case Op::Literal:
        case Op::Blank:
            Match(op, cur, L, m_len);
            break;
        case Op::Open:
            if constexpr (kNested) {
                st[d + 1].input = cur.input;
                st[d + 1].failed = cur.failed;
                ++d;
            }
            break;
        case Op::Close:
            if constexpr (kNested) {
                st[d - 1].input = cur.input;
                --d;
            }
            break;
        case Op::Commit:
            if (!cur.failed)
                mark = cur.input;
            break;
        case Op::Field:
            ReadField(pr, L, cur, dst, width, count);
            break;
        case Op::Enum:
            ReadChoice(pr, L, cur, dst, start, count);
            break;
        }
    }
    m_cursor = mark;
    return count;
}

// A program of the simple shape: the first mismatch before the field, or the field
// failing, fails the one level, which leaves the cursor where it was (no mark was
// reached); a field read moves it to the end of the field (the mark right after).
template <class C>
int CompiledScan::RunSimple(const Program& pr, const C* L, void* dst, int width)
{
    using namespace CompiledScan_detail;
    Level cur{m_cursor, false};
    const Op* op = pr.ops.data();
    if (!MatchLiterals(op, op + pr.fieldAt, L, m_len, cur.input))
        return 0;
    int count = 0;
    ReadField(pr, L, cur, dst, width, count);
    if (count > 0)
        m_cursor = cur.input;
    return count;
}

// A step's literals from the program's ops [op, end): single literals and blanks,
// one-literal groups as optional ones. False when they do not fit (a longer group,
// or more than the step holds), or when one after the field is not optional.
bool CompiledScan::EncodeLits(const Op* op, const Op* end, bool after, FlatStep& step)
{
    const size_t room = sizeof step.lits / sizeof step.lits[0];
    for (; op < end; ++op) {
        FlatLit lit;
        const Op* one = op;
        if (op->code == Op::OptRun) {
            if (op->count == 0)
                continue;
            if (op->count > 1)
                return false;
            one = ++op;
            lit.flags |= FlatLit::kOptional;
        } else if (after) {
            return false;
        }
        if (one->code == Op::Blank)
            lit.flags |= FlatLit::kBlank;
        else
            lit.upper = one->upper;
        if (step.count >= room)
            return false;
        step.lits[step.count++] = lit;
    }
    return true;
}

void CompiledScan::SetFlatWalk(const std::vector<FlatItem>& items)
{
    using namespace CompiledScan_detail;
    m_flat.clear();
    m_flat.reserve(items.size());
    for (const FlatItem& item : items) {
        FlatStep step;
        step.slot = item.slot;
        step.width = item.width;
        step.scale = item.scale;
        if (item.index >= 0 && item.index < qsizetype(m_programs.size())
            && m_programs[size_t(item.index)].arg != ScanFieldArg::None) {
            const Program& pr = m_programs[size_t(item.index)];
            step.program = int(item.index);
            step.arg = pr.arg;
            step.kind = FlatStep::General;
            const int at = PlainFieldAt(pr);
            FlatStep plain = step;
            const Op* ops = pr.ops.data();
            if (at >= 0 && EncodeLits(ops, ops + at, false, plain)) {
                plain.before = plain.count;
                if (EncodeLits(ops + at + 1, ops + pr.ops.size() - 1, true, plain)) {
                    static constexpr FlatStep::Kind kKinds[] = {
                        FlatStep::General, FlatStep::Long,  FlatStep::Digits, FlatStep::CDouble,
                        FlatStep::Grouped, FlatStep::Text,  FlatStep::TextT,  FlatStep::Choice};
                    plain.kind = kKinds[size_t(pr.field)];
                    if (plain.kind == FlatStep::Digits)
                        plain.width = pr.width;
                    step = plain;
                }
            }
        }
        m_flat.push_back(step);
    }
}

bool CompiledScan::ScanFlat(FlatSlots& out)
{
    if (m_bytes)
        return RunFlat(reinterpret_cast<const unsigned char*>(m_line8.data()), out);
    return RunFlat(m_line16.data(), out);
}

// lits from q: moves q past what they take; false at a required one that does not
// match (q then means nothing).
template <class C>
inline bool CompiledScan::TakeLits(const FlatLit* lit, const FlatLit* end, const C* L, qsizetype len, qsizetype& q)
{
    using namespace CompiledScan_detail;
    for (; lit < end; ++lit) {
        bool taken;
        if (lit->flags & FlatLit::kBlank) {
            taken = IsBlankOrTab(L[q]);
            while (IsBlankOrTab(L[q]))
                ++q;
        } else {
            taken = q < len && Upper(L[q]) == lit->upper;
            q += taken;
        }
        if (!taken && !(lit->flags & FlatLit::kOptional))
            return false;
    }
    return true;
}

// Walks the flat steps. A plain step whose literal does not match or whose field
// reads nothing leaves the cursor where the step began (no mark was reached).
template <class C>
bool CompiledScan::RunFlat(const C* L, FlatSlots& out)
{
    using namespace CompiledScan_detail;
    const qsizetype len = m_len;
    qsizetype at = 0;
    for (const FlatStep& s : m_flat) {
        m_cursor = at;   // where an error leaves it
        if (at >= len)
            return true;
        if (s.kind >= FlatStep::General) {
            if (!ReadGeneral(s, out))
                return false;
            NoteDigits(s, out, L, at, m_cursor);
            at = m_cursor;
            continue;
        }
        const bool text = s.kind == FlatStep::Text || s.kind == FlatStep::TextT;
        if (text)
            out.textsSet |= 1u << s.slot;
        qsizetype q = at;
        if (!TakeLits(s.lits, s.lits + s.before, L, len, q)) {
            if (text)
                out.texts[s.slot].truncate(0);
            return false;
        }
        qsizetype end = q;
        switch (s.kind) {
        case FlatStep::Digits:
        case FlatStep::Long: {
            int v = 0;
            if (!ReadIntField(s.kind == FlatStep::Digits ? FieldType::Digits : FieldType::Long, s.width, L, q, end, v))
                return false;
            StoreInt(s, out, v);
            break;
        }
        case FlatStep::CDouble:
        case FlatStep::Grouped: {
            double v = 0;
            if (!ReadDoubleField(s.kind == FlatStep::Grouped, L, len, q, end, v, m_scratch8))
                return false;
            out.doubles[s.slot] = s.scale != 0 ? v * s.scale : v;
            break;
        }
        case FlatStep::Text:
        case FlatStep::TextT:
            end = ReadTextField(s.kind == FlatStep::Text, L, len, q, s.width, out.texts[s.slot]);
            break;
        case FlatStep::Choice: {
            Level cur{q, false};
            int v = 0, count = 0;
            ReadChoice(m_programs[size_t(s.program)], L, cur, &v, at, count);
            if (count < 1)
                return false;
            StoreInt(s, out, v);
            end = cur.input;
            break;
        }
        case FlatStep::General:
        case FlatStep::Nothing: break;
        }
        TakeLits(s.lits + s.before, s.lits + s.count, L, len, end);
        NoteDigits(s, out, L, at, end);
        at = end;
    }
    m_cursor = at;
    return true;
}

inline void CompiledScan::StoreInt(const FlatStep& s, FlatSlots& out, int v)
{
    out.ints[s.slot] = v;
    out.intsRead |= 1u << s.slot;
}

// As StyledLine's DigitsReadSince over the interpreter: the digits before to, back to from.
template <class C>
inline void CompiledScan::NoteDigits(const FlatStep& s, FlatSlots& out, const C* L, qsizetype from, qsizetype to)
{
    if (s.arg != ScanFieldArg::Int || !out.intDigits)
        return;
    int digits = 0;
    for (qsizetype i = to; i > from && L[i - 1] >= u'0' && L[i - 1] <= u'9'; --i)
        ++digits;
    out.intDigits[s.slot] = digits;
}

// Any other item from the cursor, through its own routine exactly as a Scan* call;
// false when it reads nothing.
bool CompiledScan::ReadGeneral(const FlatStep& s, FlatSlots& out)
{
    if (s.kind == FlatStep::Nothing)
        return false;
    const Program& pr = m_programs[size_t(s.program)];
    switch (s.arg) {
    case ScanFieldArg::Int: {
        int v = 0;
        if (Dispatch(pr, &v, 0) < 1)
            return false;
        StoreInt(s, out, v);
        return true;
    }
    case ScanFieldArg::Double: {
        double v = 0;
        if (Dispatch(pr, &v, 0) < 1)
            return false;
        out.doubles[s.slot] = s.scale != 0 ? v * s.scale : v;
        return true;
    }
    case ScanFieldArg::Text: {
        // A text is only left alone when its item is never reached.
        QString& text = out.texts[s.slot];
        out.textsSet |= 1u << s.slot;
        if (Dispatch(pr, &text, s.width) >= 1)
            return true;
        text.truncate(0);
        return false;
    }
    case ScanFieldArg::None: break;
    }
    return false;
}
