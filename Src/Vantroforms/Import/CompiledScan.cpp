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

// A literal or a blank on one level (all levels here are optional or alternatives:
// a mismatch fails the level, it never raises).
template <class C>
inline void Match(const Op& op, Level& lv, const C* L, qsizetype len)
{
    if (lv.failed)
        return;
    if (op.code == Op::Blank) {
        qsizetype q = lv.input;
        if (!IsBlankOrTab(L[q])) {
            lv.failed = true;
            return;
        }
        while (IsBlankOrTab(L[q]))
            ++q;
        lv.input = q;
    } else if (lv.input < len && Upper(L[lv.input]) == op.upper) {
        ++lv.input;
    } else {
        lv.failed = true;
    }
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
    Level g{lv.input, false};
    for (size_t k = 1; k <= op->count && !g.failed; ++k)
        Match(op[k], g, L, len);
    lv.input = g.input;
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
    using namespace ScanFieldReaders;
    if (cur.failed)
        return;
    const qsizetype len = m_len;
    const qsizetype in = cur.input;
    qsizetype end = in;
    switch (pr.field) {
    case FieldType::Long:
    case FieldType::Digits: {
        int v = 0;
        const bool ok = pr.field == FieldType::Digits ? ReadDigits(L, in, pr.width, end, v) : ReadLong(L, in, end, v);
        if (!ok) {
            cur.failed = true;
            return;
        }
        *static_cast<int*>(dst) = v;
        break;
    }
    case FieldType::CDouble:
    case FieldType::Grouped: {
        qsizetype q = in;
        qsizetype quotes = 0;
        while (L[q] == u'"') {
            ++q;
            ++quotes;
        }
        double v = 0;
        bool ok;
        if (pr.field == FieldType::Grouped)
            ok = ReadGrouped(L, q, end, v);
        else if constexpr (sizeof(C) == 1)
            ok = ReadCDoubleBytes(L, len, q, end, v, m_scratch8);
        else
            ok = ReadCDouble(L, q, end, v, m_scratch8);
        if (!ok) {
            cur.failed = true;
            return;
        }
        for (qsizetype k = 0; k < quotes; ++k) {
            if (L[end] != u'"')
                Raise(QStringLiteral("Miss-matched quotes for float data field"));
            ++end;
        }
        *static_cast<double*>(dst) = v;
        break;
    }
    case FieldType::Text:
    case FieldType::TextT: {
        // Straight into the destination's own buffer, which the caller keeps
        // from line to line: no allocation once it is large enough.
        const bool blankEnds = pr.field == FieldType::Text;
        QString& text = *static_cast<QString*>(dst);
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
        end = q;
        break;
    }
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
    const Op* const field = op + pr.fieldAt;
    while (op < field) {
        if (op->code == Op::OptRun) {
            OptRun(op, cur, L, m_len);
            op += op->count + 1;
        } else {
            Match(*op, cur, L, m_len);
            if (cur.failed)
                return 0;
            ++op;
        }
    }
    int count = 0;
    ReadField(pr, L, cur, dst, width, count);
    if (count > 0)
        m_cursor = cur.input;
    return count;
}
