#pragma once
// The field readers of the scan language, shared by the interpreter (CLParser) and
// the compiled styles (CompiledScan). One definition, templated on the character
// type: char16_t for wide lines, unsigned char for single-byte lines read as they
// are. Every reader takes a line that ends in at least two NULs, so its look-ahead
// stops there; "no value" is a false return with the end position untouched.
// Pure functions, no state, callable from any thread.
#include <QChar>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace ScanFieldReaders {

// Raises a scanner error as the Qelpevent of module "CLParser::Scanf".
[[noreturn]] void Raise(const QString& text);

// Copies a wide line up to its first NUL, with the two closing NULs; returns its length.
inline qsizetype AssignLine(std::u16string& out, QStringView line)
{
    qsizetype n = line.indexOf(QChar(0));
    if (n < 0)
        n = line.size();
    out.assign(reinterpret_cast<const char16_t*>(line.utf16()), size_t(n));
    out.push_back(0);
    out.push_back(0);
    return n;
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
inline locale_t CLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

// White space, then an optional sign, as the C library's number readers take them.
template <class C>
qsizetype SkipSpaceAndSign(const C* L, qsizetype q, bool& neg)
{
    while (IsCSpace(L[q]))
        ++q;
    neg = L[q] == u'-';
    if (L[q] == u'+' || neg)
        ++q;
    return q;
}

// As wcstol in base 10, saturated to the int range. False when no digit was read.
template <class C>
bool ReadLong(const C* L, qsizetype in, qsizetype& end, int& value)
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
template <class C>
bool ReadDigits(const C* L, qsizetype in, int width, qsizetype& end, int& value)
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

inline int HexValue(char16_t c)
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
template <class C>
bool ReadUnsigned(const C* L, qsizetype in, qsizetype& end, unsigned& value)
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

// A plain decimal from q (past any white space): an optional sign, at most 15
// significant digits with an optional fraction, no exponent. Mantissa and power of
// ten are then both exact doubles, so one division rounds as the C library does.
// False for anything else (nothing read), which the caller reads the long way.
template <class C>
[[gnu::always_inline]] inline bool ReadShortDecimal(const C* L, qsizetype q, qsizetype& end, double& value)
{
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    qsizetype p = q;
    const bool neg = L[p] == u'-';
    if (L[p] == u'-' || L[p] == u'+')
        ++p;
    if (L[p] == u'0' && (L[p + 1] == u'x' || L[p + 1] == u'X'))
        return false;
    // Digits past the 15th make the mantissa wrap; such numbers are refused below.
    unsigned long long mant = 0;
    const qsizetype first = p;
    for (unsigned d; (d = unsigned(L[p]) - u'0') < 10; ++p)
        mant = mant * 10 + d;
    qsizetype digits = p - first;
    qsizetype fraction = 0;
    if (L[p] == u'.') {
        const qsizetype point = ++p;
        for (unsigned d; (d = unsigned(L[p]) - u'0') < 10; ++p)
            mant = mant * 10 + d;
        fraction = p - point;
        digits += fraction;
    }
    if (digits == 0 || digits > 15 || L[p] == u'e' || L[p] == u'E')
        return false;
    const double v = double(mant) / kPow10[fraction];
    value = neg ? -v : v;
    end = p;
    return true;
}

// As wcstod in the "C" locale. scratch holds a long ASCII run handed to the C library.
template <class C>
bool ReadCDouble(const C* L, qsizetype in, qsizetype& end, double& value, std::string& scratch)
{
    qsizetype q = in;
    while (IsCSpace(L[q]))
        ++q;
    if (ReadShortDecimal(L, q, end, value))
        return true;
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

// ReadCDouble over a single-byte line of len characters: short decimals as there,
// other plain decimal numbers straight to std::from_chars on the line's own bytes (no copy, no widening), the
// rest (hexadecimal, infinities, out of range) through ReadCDouble. from_chars stops
// at the first character it cannot take, and every such character ends the C
// library's number run too, so both give the same value and end.
inline bool ReadCDoubleBytes(const unsigned char* L, qsizetype len, qsizetype in, qsizetype& end, double& value,
                             std::string& scratch)
{
    qsizetype q = in;
    while (IsCSpace(L[q]))
        ++q;
    if (ReadShortDecimal(L, q, end, value))
        return true;
    const char* s = reinterpret_cast<const char*>(L) + q;
    const qsizetype signLen = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    const char c0 = s[signLen];
    const bool plain = (c0 >= '0' && c0 <= '9') || c0 == '.';
    const bool hex = c0 == '0' && (s[signLen + 1] == 'x' || s[signLen + 1] == 'X');
    if (plain && !hex && q + signLen <= len) {
        double v = 0;
        const auto r = std::from_chars(s + signLen, reinterpret_cast<const char*>(L) + len, v,
                                       std::chars_format::general);
        if (r.ec == std::errc()) {
            value = s[0] == '-' ? -v : v;
            end = q + (r.ptr - s);
            return true;
        }
        if (r.ec == std::errc::invalid_argument)
            return false;
    }
    return ReadCDouble(L, in, end, value, scratch);
}

// A number inside as many double quotes as open it («"1.5"», «""2""»): read(q, end,
// v) reads the number from q, just after the opening quotes. False when it reads
// nothing; a closing quote missing is an error.
template <class C, class Read>
bool ReadInQuotes(const C* L, qsizetype in, qsizetype& end, double& value, Read&& read)
{
    qsizetype q = in;
    qsizetype quotes = 0;
    while (L[q] == u'"') {
        ++q;
        ++quotes;
    }
    double v = 0;
    if (!read(q, end, v))
        return false;
    for (qsizetype k = 0; k < quotes; ++k) {
        if (L[end] != u'"')
            Raise(QStringLiteral("Miss-matched quotes for float data field"));
        ++end;
    }
    value = v;
    return true;
}

// The characters of a text field from in («s» when blankEnds, else «T»), less its
// quotes, into out (room for len characters); n gets their number. Returns where the
// field ends, or -1 when the text would fill width (the caller raises OverrunText).
template <class C>
qsizetype ReadText(const C* L, qsizetype len, qsizetype in, bool blankEnds, int width, char16_t* out, qsizetype& n)
{
    qsizetype q = in;
    bool quoted = false;
    n = 0;
    while (q < len) {
        const char16_t c = L[q];
        if (c == u'"') {
            ++q;
            if (quoted)
                break;
            quoted = true;
            continue;
        }
        if (!quoted && (c == u',' || c == u'\t' || (blankEnds && c == u' ')))
            break;
        if (n + 1 >= width)
            return -1;
        out[n++] = c;
        ++q;
    }
    return q;
}

// «T» keeps inner blanks but not trailing ones.
inline qsizetype TrimmedLength(const char16_t* text, qsizetype n)
{
    while (n > 0 && text[n - 1] == u' ')
        --n;
    return n;
}

inline QString OverrunText(int width)
{
    return QStringLiteral("Attempted buffer overrun (<%1 chars)").arg(width);
}

// The thousands-grouped reader of «F».
template <class C>
bool ReadGrouped(const C* L, qsizetype in, qsizetype& end, double& value)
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

} // namespace ScanFieldReaders
