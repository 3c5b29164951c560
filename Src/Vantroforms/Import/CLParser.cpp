#include "CLParser.h"

#include "Qelpevent.h"

#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace CLParser_detail {

using Level = CLParser::Level;

const QString kModule = QStringLiteral("CLParser::Scanf");

[[noreturn]] void Raise(const QString& text)
{
    Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(kModule).Message(text).Throw(true);
}

inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
inline bool IsCSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
inline bool IsBlankOrTab(char16_t c) { return c == u' ' || c == u'\t'; }

inline char16_t Upper(char16_t c)
{
    if (c < 128)
        return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    return QChar(c).toUpper().unicode();
}

// The C library's numbers always read in the "C" locale, whatever the process set.
locale_t CLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

QString Printable(char16_t c)
{
    return c ? QString(QChar(c)) : QString();
}

// White space, then an optional sign, as the C library's number readers take them.
qsizetype SkipSpaceAndSign(const char16_t* L, qsizetype q, bool& neg)
{
    while (IsCSpace(L[q]))
        ++q;
    neg = L[q] == u'-';
    if (L[q] == u'+' || neg)
        ++q;
    return q;
}

// As wcstol in base 10, saturated to the int range. False when no digit was read.
bool ReadLong(const char16_t* L, qsizetype in, qsizetype& end, int& value)
{
    bool neg = false;
    qsizetype q = SkipSpaceAndSign(L, in, neg);
    if (!IsDigit(L[q]))
        return false;
    long long v = 0;
    while (IsDigit(L[q])) {
        if (v <= 1'000'000'000'000LL)
            v = v * 10 + (L[q] - u'0');
        ++q;
    }
    if (neg)
        v = -v;
    value = int(v < INT_MIN ? INT_MIN : (v > INT_MAX ? INT_MAX : v));
    end = q;
    return true;
}

// At most width decimal digits, no sign, no white space.
bool ReadDigits(const char16_t* L, qsizetype in, int width, qsizetype& end, int& value)
{
    qsizetype q = in;
    long long v = 0;
    int n = 0;
    while (n < width && IsDigit(L[q])) {
        if (v <= 1'000'000'000'000LL)
            v = v * 10 + (L[q] - u'0');
        ++q;
        ++n;
    }
    if (n == 0)
        return false;
    value = int(v > INT_MAX ? INT_MAX : v);
    end = q;
    return true;
}

int HexValue(char16_t c)
{
    if (IsDigit(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// As wcstoul in base 0 (0x hexadecimal, leading 0 octal), for a 32-bit unsigned.
bool ReadUnsigned(const char16_t* L, qsizetype in, qsizetype& end, unsigned& value)
{
    bool neg = false;
    qsizetype q = SkipSpaceAndSign(L, in, neg);
    int base = 10;
    if (L[q] == u'0' && (L[q + 1] == u'x' || L[q + 1] == u'X') && HexValue(L[q + 2]) >= 0) {
        base = 16;
        q += 2;
    } else if (L[q] == u'0') {
        base = 8;
    }
    auto digit = [base](char16_t c) {
        const int d = HexValue(c);
        return (d >= 0 && d < base) ? d : -1;
    };
    if (digit(L[q]) < 0)
        return false;
    unsigned long long v = 0;
    bool overflow = false;
    for (int d; (d = digit(L[q])) >= 0; ++q) {
        v = v * unsigned(base) + unsigned(d);
        if (v > UINT_MAX) {
            overflow = true;
            v = UINT_MAX;
        }
    }
    value = overflow ? UINT_MAX : (neg ? unsigned(0u - unsigned(v)) : unsigned(v));
    end = q;
    return true;
}

// As wcstod in the "C" locale. scratch holds a long ASCII run handed to the C library.
bool ReadCDouble(const char16_t* L, qsizetype in, qsizetype& end, double& value, std::string& scratch)
{
    qsizetype q = in;
    while (IsCSpace(L[q]))
        ++q;
    // Fast path: up to 15 significant digits and no exponent. Mantissa and power of
    // ten are both exact doubles, so one division rounds as the C library does.
    {
        static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        qsizetype p = q;
        const bool neg = L[p] == u'-';
        if (L[p] == u'-' || L[p] == u'+')
            ++p;
        const bool hexLike = L[p] == u'0' && (L[p + 1] == u'x' || L[p + 1] == u'X');
        unsigned long long mant = 0;
        int digits = 0;
        int fraction = 0;
        while (IsDigit(L[p]) && digits < 16) {
            mant = mant * 10 + unsigned(L[p++] - u'0');
            ++digits;
        }
        if (L[p] == u'.' && digits < 16) {
            ++p;
            while (IsDigit(L[p]) && digits < 16) {
                mant = mant * 10 + unsigned(L[p++] - u'0');
                ++digits;
                ++fraction;
            }
        }
        const char16_t next = L[p];
        if (!hexLike && digits > 0 && digits <= 15 && !IsDigit(next) && next != u'e' && next != u'E') {
            const double v = double(mant) / kPow10[fraction];
            value = neg ? -v : v;
            end = p;
            return true;
        }
    }
    auto numberChar = [](char16_t c) {
        return c < 128 && ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')
                           || c == u'.' || c == u'+' || c == u'-' || c == u'(' || c == u')' || c == u'_');
    };
    qsizetype n = 0;
    while (numberChar(L[q + n]))
        ++n;
    if (n == 0)
        return false;
    // Short runs (every ordinary number) stay on the stack.
    char local[64];
    char* s = local;
    if (n >= qsizetype(sizeof local)) {
        scratch.resize(size_t(n) + 1);
        s = scratch.data();
    }
    for (qsizetype i = 0; i < n; ++i)
        s[i] = char(L[q + i]);
    s[n] = 0;
    const char* e = s + n;
    // Plain decimal numbers go through from_chars (same correctly rounded result,
    // much faster); hexadecimal, infinities, NaN and out-of-range values through strtod.
    const size_t signLen = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    const char c0 = s[signLen];
    const bool plain = (c0 >= '0' && c0 <= '9') || c0 == '.';
    const bool hex = c0 == '0' && (s[signLen + 1] == 'x' || s[signLen + 1] == 'X');
    if (plain && !hex) {
        double v = 0;
        const auto r = std::from_chars(s + signLen, e, v, std::chars_format::general);
        if (r.ec == std::errc() && r.ptr > s + signLen) {
            value = s[0] == '-' ? -v : v;
            end = q + (r.ptr - s);
            return true;
        }
        if (r.ec == std::errc::invalid_argument)
            return false;
    }
    char* stop = nullptr;
    const double v = strtod_l(s, &stop, CLocale());
    if (stop == s)
        return false;
    value = v;
    end = q + (stop - s);
    return true;
}

// The thousands-grouped reader of «F».
bool ReadGrouped(const char16_t* L, qsizetype in, qsizetype& end, double& value)
{
    qsizetype p = in;
    while (L[p] == u' ')
        ++p;
    bool quoted = false;
    if (L[p] == u'"') {
        quoted = true;
        ++p;
    }
    bool neg = false;
    if (L[p] == u'-' || L[p] == u'+') {
        neg = L[p] == u'-';
        ++p;
    }
    // Digits gather into one integer mantissa and are scaled once at the end, which
    // rounds correctly wherever the mantissa stays below 2^53.
    constexpr unsigned long long kExact = 1ULL << 53;
    unsigned long long mant = 0;
    bool exact = true;
    double big = 0;   // used once the mantissa no longer fits
    auto addDigit = [&](int d) {
        if (exact && mant <= (kExact - 10) / 10) {
            mant = mant * 10 + unsigned(d);
        } else {
            if (exact) {
                big = double(mant);
                exact = false;
            }
            big = big * 10 + d;
        }
    };
    while (IsDigit(L[p]))
        addDigit(L[p++] - u'0');
    while (L[p] == u',') {
        if (IsDigit(L[p + 1]) && IsDigit(L[p + 2]) && IsDigit(L[p + 3]) && !IsDigit(L[p + 4])) {
            addDigit(L[p + 1] - u'0');
            addDigit(L[p + 2] - u'0');
            addDigit(L[p + 3] - u'0');
            p += 4;
        } else {
            return false;
        }
    }
    int fracDigits = 0;
    double frac = 0;          // fraction beyond what the mantissa holds
    double factor = 0.1;
    if (L[p] == u'.') {
        ++p;
        while (IsDigit(L[p])) {
            const int d = L[p++] - u'0';
            if (exact && fracDigits < 22 && mant <= (kExact - 10) / 10) {
                mant = mant * 10 + unsigned(d);
                ++fracDigits;
            } else {
                frac += d * factor;
            }
            factor /= 10;
        }
        if (quoted && (L[p] == u'.' || L[p] == u','))
            return false;
    }
    if (quoted) {
        if (L[p] != u'"')
            return false;
        ++p;
    }
    if (p == in)
        return false;
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double v;
    if (exact)
        v = double(mant) / kPow10[fracDigits];
    else
        v = big / kPow10[fracDigits];
    // frac holds the fraction digits the mantissa had no room for, already scaled.
    if (frac != 0)
        v += frac;
    value = neg ? -v : v;
    end = p;
    return true;
}

} // namespace CLParser_detail

CLParser::CLParser(QStringView line)
{
    m_levels.reserve(16);
    SetLine(line);
}

CLParser::~CLParser() = default;

void CLParser::ResetLevels(qsizetype cursor)
{
    m_levels.clear();
    Level root;
    root.input = root.commit = root.saved = cursor;
    m_levels.push_back(root);
}

void CLParser::SetLine(QStringView line)
{
    // A NUL ends the line, as it ends a C string.
    qsizetype n = line.indexOf(QChar(0));
    if (n < 0)
        n = line.size();
    m_line.assign(reinterpret_cast<const char16_t*>(line.utf16()), size_t(n));
    m_line.push_back(0);
    m_line.push_back(0);
    m_len = n;
    ResetLevels(0);
}

void CLParser::SetLineLatin1(QByteArrayView bytes)
{
    qsizetype n = bytes.indexOf('\0');
    if (n < 0)
        n = bytes.size();
    m_line.resize(size_t(n) + 2);
    const unsigned char* src = reinterpret_cast<const unsigned char*>(bytes.data());
    char16_t* dst = m_line.data();
    for (qsizetype i = 0; i < n; ++i)
        dst[i] = src[i];
    dst[n] = 0;
    dst[n + 1] = 0;
    m_len = n;
    ResetLevels(0);
}

QString CLParser::ResetLine(QStringView line)
{
    QString old = Line().toString();
    SetLine(line);
    return old;
}

int CLParser::Scanf(QStringView format, std::initializer_list<ScanArg> args)
{
    return Scanf(format, args.begin(), qsizetype(args.size()));
}

int CLParser::Scanf(QStringView format, const ScanArg* args, qsizetype count)
{
    if (m_levels.size() != 1)
        ResetLevels(m_levels.front().commit);
    const qsizetype start = m_levels.front().commit;
    try {
        return Scan(reinterpret_cast<const char16_t*>(format.utf16()), format.size(), args, count);
    } catch (...) {
        // Fields already stored keep their values; the parser itself goes back to
        // where this scan began, so it stays usable.
        ResetLevels(start);
        throw;
    }
}

int CLParser::Scan(const char16_t* f, qsizetype flen, const ScanArg* args, qsizetype nargs)
{
    using namespace CLParser_detail;
    const char16_t* L = m_line.data();
    const qsizetype len = m_len;
    qsizetype mark = m_levels.front().commit;
    int count = 0;
    qsizetype argi = 0;
    qsizetype p = 0;

    auto take = [&](ScanArg::Type t, char16_t field) -> const ScanArg& {
        if (argi >= nargs)
            Raise(QStringLiteral("No destination for data field (%") + Printable(field) + u')');
        const ScanArg& a = args[argi];
        if (a.type() != t)
            Raise(QStringLiteral("Destination %1 does not fit data field (").arg(argi + 1) + u'%' + Printable(field) + u')');
        ++argi;
        return a;
    };
    auto lineFrom = [&](qsizetype pos, qsizetype n = -1) {
        pos = qBound<qsizetype>(0, pos, len);
        return QStringView(L + pos, len - pos).left(n < 0 ? len : n).toString();
    };
    // The missing rule: optional levels and enumeration alternatives fail quietly.
    auto missing = [&](Level& cur, const char* text) {
        if (cur.optional || cur.kind == u'E')
            cur.failed = true;
        else
            Raise(QString::fromLatin1(text));
    };
    auto openChoice = [&](char16_t kind, int* result, qsizetype resume) {
        Level e = m_levels.back();
        e.depth += 1;
        e.kind = kind;
        e.result = result;
        e.alternative = 0;
        e.matched = -1;
        e.saved = e.input;
        e.resume = resume;
        e.startedFailed = e.failed;
        e.resumeArg = argi;
        e.resumeCount = count;
        e.role = u'C';
        if (!e.failed && result)
            *result = -1;
        Level alt = e;
        alt.depth += 1;
        alt.role = u'A';
        m_levels.push_back(e);
        m_levels.push_back(alt);
    };

    // Nested searches can take time exponential in their depth; a scan that runs
    // this many steps is given up rather than left to hang the import.
    constexpr qint64 kStepBudget = qint64(1) << 25;
    qint64 steps = 0;
    while (p < flen) {
        if (++steps > kStepBudget)
            Raise(QStringLiteral("Scan format too complex for the line (%1)").arg(lineFrom(m_levels.front().commit, 12)));
        Level* cur = &m_levels.back();
        const char16_t ch = f[p];

        if (ch == u'$') {
            const char16_t c = p + 1 < flen ? f[p + 1] : char16_t(0);
            if (c == u'C' || c == u'S') {
                if (!cur->failed)
                    mark = cur->input;
                p += 2;
            } else if (c == u'N') {
                if (cur->input >= len)
                    break;   // ends the scan as the end of the format does, every level closed
                p += 2;
            } else if (c == u'E') {
                if (p + 2 >= flen || f[p + 2] != u'{')
                    Raise(QStringLiteral("Enumerated format must start with '$E{'"));
                openChoice(u'E', take(ScanArg::Type::Int, u'E').intPtr(), 0);
                p += 3;
            } else if (c == u'J') {
                if (p + 2 >= flen || f[p + 2] != u'{')
                    Raise(QStringLiteral("Jump sequence must start with '$J{'"));
                openChoice(u'J', take(ScanArg::Type::Int, u'J').intPtr(), p + 3);
                p += 3;
            } else {
                Raise(QStringLiteral("Unknown format logic control field ($%1)").arg(Printable(c)));
            }
            continue;
        }

        if (ch == u'%') {
            ++p;
            int width = 0;
            if (p < flen && f[p] == u'*') {
                width = take(ScanArg::Type::Width, u'*').width();
                ++p;
            } else {
                while (p < flen && IsDigit(f[p])) {
                    if (width < 100'000'000)
                        width = width * 10 + (f[p] - u'0');
                    ++p;
                }
            }
            const char16_t type = p < flen ? f[p] : char16_t(0);
            ++p;
            ScanArg::Type want;
            switch (type) {
            case u'i': case u'a': want = ScanArg::Type::Int; break;
            case u'x': want = ScanArg::Type::UInt; break;
            case u'f': case u'F': want = ScanArg::Type::Double; break;
            case u's': case u'T': want = ScanArg::Type::Text; break;
            case u'c': want = ScanArg::Type::Char; break;
            default:
                Raise(QStringLiteral("Valid data control fields %(i,x,f,s,a or c) not [%1]\nADVICE\t: Bug(SNHappen)")
                          .arg(Printable(type)));
            }
            const ScanArg& dst = take(want, type);
            cur = &m_levels.back();
            if (cur->failed)
                continue;
            const qsizetype in = cur->input;
            qsizetype end = in;
            switch (type) {
            case u'i': {
                int v = 0;
                const bool ok = width > 0 ? ReadDigits(L, in, width, end, v) : ReadLong(L, in, end, v);
                if (!ok) {
                    missing(*cur, "Missing integer data field");
                } else {
                    if (dst.intPtr())
                        *dst.intPtr() = v;
                    cur->input = end;
                }
                break;
            }
            case u'x': {
                unsigned v = 0;
                if (!ReadUnsigned(L, in, end, v)) {
                    missing(*cur, "Missing integer data field");
                } else {
                    if (dst.uintPtr())
                        *dst.uintPtr() = v;
                    cur->input = end;
                }
                break;
            }
            case u'f':
            case u'F': {
                // Opening double quotes are matched by as many closing ones.
                qsizetype q = in;
                qsizetype quotes = 0;
                while (L[q] == u'"') {
                    ++q;
                    ++quotes;
                }
                double v = 0;
                const bool ok = type == u'f' ? ReadCDouble(L, q, end, v, m_number) : ReadGrouped(L, q, end, v);
                if (!ok) {
                    missing(*cur, "Missing float data field");
                    break;
                }
                for (qsizetype k = 0; k < quotes; ++k) {
                    if (L[end] != u'"')
                        Raise(QStringLiteral("Miss-matched quotes for float data field"));
                    ++end;
                }
                if (dst.doublePtr())
                    *dst.doublePtr() = v;
                cur->input = end;
                break;
            }
            case u'a': {
                int v = 0;
                if (IsDigit(L[in])) {
                    ReadLong(L, in, end, v);
                } else {
                    const char16_t c = L[in];
                    if (c == u'*')
                        v = INT_MAX;
                    else if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
                        v = c;
                    else
                        Raise(QStringLiteral("Invalid integer-ascii field (%1)").arg(Printable(c)));
                    end = in + 1;
                }
                if (dst.intPtr())
                    *dst.intPtr() = v;
                cur->input = end;
                break;
            }
            case u's':
            case u'T': {
                // The text is the line's characters less the quotes; gathered in the
                // parser's scratch, then stored at once.
                m_chars.clear();
                qsizetype q = in;
                bool quoted = false;
                while (q < len) {
                    const char16_t c = L[q];
                    if (c == u'"') {
                        ++q;
                        if (quoted)
                            break;
                        quoted = true;
                        continue;
                    }
                    if (!quoted && (c == u',' || c == u'\t' || (type == u's' && c == u' ')))
                        break;
                    if (qsizetype(m_chars.size()) + 1 >= width)
                        Raise(QStringLiteral("Attempted buffer overrun (<%1 chars)").arg(width));
                    m_chars.push_back(c);
                    ++q;
                }
                if (m_chars.empty() && !cur->optional)
                    Raise(QStringLiteral("Missing string in command line"));
                qsizetype n = qsizetype(m_chars.size());
                if (type == u'T') {
                    while (n > 0 && m_chars[size_t(n) - 1] == u' ')
                        --n;
                }
                if (dst.textPtr())
                    dst.textPtr()->setUnicode(reinterpret_cast<const QChar*>(m_chars.data()), n);
                cur->input = q;
                break;
            }
            case u'c': {
                if (dst.charPtr())
                    *dst.charPtr() = QChar(L[in]);
                if (in < len)
                    cur->input = in + 1;
                break;
            }
            default:
                break;
            }
            if (!cur->failed)
                ++count;
            continue;
        }

        if (ch == u'[') {
            Level g = *cur;
            g.depth += 1;
            g.optional = true;
            g.role = 0;
            m_levels.push_back(g);
            ++p;
            continue;
        }

        if (ch == u']') {
            // Only a group closes here; an alternative or a choice left open is refused.
            if (!cur->optional || cur->role != 0 || m_levels.size() < 2)
                Raise(QStringLiteral("Decode format ] mismatch"));
            const qsizetype in = cur->input;
            m_levels.pop_back();
            m_levels.back().input = in;
            ++p;
            continue;
        }

        if (ch == u'|' || ch == u'}') {
            // Only an alternative closes: a group left open inside one is refused too.
            if ((cur->kind != u'E' && cur->kind != u'J') || cur->role != u'A' || m_levels.size() < 3
                || m_levels[m_levels.size() - 2].role != u'C')
                Raise(QStringLiteral("| and } only valid in $E and $F field types"));
            const Level alt = *cur;
            m_levels.pop_back();
            Level& e = m_levels.back();
            if (!alt.failed) {
                e.commit = alt.input;
                e.input = e.saved;
                if (e.matched >= 0) {
                    if (e.kind == u'J')
                        Raise(QStringLiteral("Jump sequence (%1) is not unique").arg(lineFrom(e.saved)));
                    Raise(QStringLiteral("Command sequence (%1) is not unique").arg(lineFrom(e.saved)));
                }
                e.matched = e.alternative;
                if (e.result)
                    *e.result = e.alternative;
                ++count;
            }
            if (ch == u'|') {
                e.alternative += 1;
                Level next = e;
                next.depth += 1;
                next.role = u'A';
                next.input = e.saved;
                m_levels.push_back(next);
                ++p;
                continue;
            }
            // «}»
            const Level done = e;
            if (done.kind == u'J' && done.matched < 0 && !done.startedFailed) {
                if (done.input >= len) {
                    if (!done.optional)
                        Raise(QStringLiteral("Cannot jump to sequence (%1)").arg(lineFrom(done.input)));
                    // An optional search that found nothing stops at the end of the line.
                    m_levels.pop_back();
                    m_levels.back().input = len;
                    ++p;
                    continue;
                }
                Level& j = m_levels.back();
                j.alternative = 0;
                j.input += 1;
                j.commit = j.saved = j.input;
                j.failed = false;
                Level next = j;
                next.depth += 1;
                next.role = u'A';
                m_levels.push_back(next);
                p = done.resume;
                argi = done.resumeArg;
                count = done.resumeCount;
                continue;
            }
            if (done.kind != u'J' && done.matched < 0 && !done.optional && !done.startedFailed)
                Raise(QStringLiteral("Cannot enumerate sequence (%1)").arg(lineFrom(done.saved)));
            m_levels.pop_back();
            // A choice opened inside a failed level leaves that level's input alone.
            if (!done.startedFailed)
                m_levels.back().input = done.commit;
            ++p;
            continue;
        }

        if (ch == u'^' && cur->kind == u'E') {
            // The enumeration the caret belongs to: the nearest choice above it.
            const Level* choice = nullptr;
            for (size_t k = m_levels.size() - 1; k-- > 0;) {
                if (m_levels[k].role == u'C') {
                    choice = &m_levels[k];
                    break;
                }
            }
            ++p;
            if (cur->failed || !choice)
                continue;
            if (choice->matched < 0)
                break;   // nothing matched so far: the scan ends quietly here
            cur->failed = true;
            continue;
        }

        // A literal; «\» takes the next format character as one.
        char16_t lit = ch;
        if (ch == u'\\') {
            if (p + 1 >= flen) {
                ++p;   // a lone closing backslash means nothing
                continue;
            }
            lit = f[p + 1];
            p += 2;
        } else {
            p += 1;
        }
        if (cur->failed)
            continue;
        const qsizetype in = cur->input;
        if (lit == u' ' && IsBlankOrTab(L[in])) {
            while (p < flen && f[p] == u' ')
                ++p;
            qsizetype q = in;
            while (IsBlankOrTab(L[q]))
                ++q;
            cur->input = q;
        } else if (in < len && Upper(lit) == Upper(L[in])) {
            cur->input = in + 1;
        } else if (cur->optional || cur->kind == u'E' || cur->kind == u'J') {
            cur->failed = true;
        } else {
            Raise(QStringLiteral("Invalid command sequence (%1)").arg(lineFrom(cur->commit, 12)));
        }
    }

    if (p >= flen && m_levels.size() != 1)
        Raise(QStringLiteral("Command level(%1) did not return to zero").arg(m_levels.back().depth));
    ResetLevels(mark);
    return count;
}

QString CLParser_ExtractDomain(QStringView address)
{
    try {
        CLParser parser(address);
        parser.Scanf(u"[http][s][:][//][www][.]$C");
        QStringView rest = parser.Rest();
        qsizetype stop = rest.size();
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (rest[i] == u':' || rest[i] == u'/') {
                stop = i;
                break;
            }
        }
        QString result = rest.left(stop).toString();
        for (const char16_t* tld : {u".com", u".org", u".net"}) {
            const qsizetype at = result.indexOf(QStringView(tld));
            if (at > 2)
                result.truncate(at);
        }
        const QString upper = result.toUpper();
        if (upper.contains(u"YAHOO"))
            return QStringLiteral("Yahoo");
        if (upper.contains(u"WIKIPEDIA"))
            return QStringLiteral("Wikipedia");
        if (upper.contains(u"SEARCH.ASX"))
            return QStringLiteral("ASX");
        return result;
    } catch (...) {
        return QString();
    }
}
