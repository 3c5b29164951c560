/*
 * Matches one text line against a scanf-like format, walking the format from left to right and
 * going back only to retry a jump. Open groups, choices and alternatives form a stack of levels,
 * each with its own cursor into the line. A nested level starts as a copy of its parent and hands
 * back a cursor when it closes. SetLine or SetLineLatin1 loads the line; each Scanf then goes on
 * from the mark the last one left, or from where it began if it raised. The readers in
 * ScanFieldReaders do the character work for numbers and texts. CLParser_ExtractDomain uses the
 * same scanner on a web address.
 */
#include "CLParser.h"

#include "Qelpevent.h"
#include "ScanFieldReaders.h"

#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

void ScanFieldReaders::Raise(const QString& text)
{
    // Code after a call counts on this not returning: take() indexes args straight after its
    // check. CompiledScan raises through it too, so both scanners report the same module name.
    Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(QStringLiteral("CLParser::Scanf")).Message(text).Throw(true);
}

namespace CLParser_detail {

using Level = CLParser::Level;

using namespace ScanFieldReaders;

QString Printable(char16_t c)
{
    // A NUL gives an empty text, so a lone "$" at the end of a format is reported as "($)" with no
    // NUL in the message.
    return c ? QString(QChar(c)) : QString();
}

} // namespace CLParser_detail

CLParser::CLParser(QStringView line)
{
    m_levels.reserve(16);
    // This also creates the root level, which Cursor() and Scanf read through m_levels.front().
    SetLine(line);
}

CLParser::~CLParser() = default;

void CLParser::ResetLevels(qsizetype cursor)
{
    // clear keeps the reserved room, so a reset needs no new allocation. The new root is neither
    // optional nor an alternative: a mismatch directly on it raises.
    m_levels.clear();
    Level root;
    root.input = root.commit = root.saved = cursor;
    m_levels.push_back(root);
}

void CLParser::SetLine(QStringView line)
{
    // A NUL ends the line, as it ends a C string.
    m_len = ScanFieldReaders::AssignLine(m_line, line);
    ResetLevels(0);
}

void CLParser::SetLineLatin1(QByteArrayView bytes)
{
    qsizetype n = bytes.indexOf('\0');
    if (n < 0)
        n = bytes.size();
    m_line.resize(size_t(n) + 2);
    // Unsigned, so that byte 0xE9 widens to 0x00E9; as a signed char it would become 0xFFE9.
    const unsigned char* src = reinterpret_cast<const unsigned char*>(bytes.data());
    char16_t* dst = m_line.data();
    for (qsizetype i = 0; i < n; ++i)
        dst[i] = src[i];
    // At the end of the line Scan reads L[in] with in equal to m_len, and its blank-skipping loop
    // has no length test, so this NUL is what stops it.
    dst[n] = 0;
    dst[n + 1] = 0;
    m_len = n;
    ResetLevels(0);
}

QString CLParser::ResetLine(QStringView line)
{
    // Copied before SetLine, because Line() is a view into the buffer that SetLine overwrites.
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

// Each turn of the loop handles one format element for the innermost level. A failed level still
// walks its part of the format, but stores nothing. With "%i,$C%i" on "12,34" both numbers are
// stored and 2 is returned, yet the cursor rests at 3, so the next scan reads 34 again.
int CLParser::Scan(const char16_t* f, qsizetype flen, const ScanArg* args, qsizetype nargs)
{
    using namespace CLParser_detail;
    const char16_t* L = m_line.data();
    const qsizetype len = m_len;
    // The cursor this scan will leave behind. It moves only at «$C» or «$S»; a format with neither
    // leaves the cursor where it was, however much was read.
    qsizetype mark = m_levels.front().commit;
    int count = 0;
    qsizetype argi = 0;
    qsizetype p = 0;

    // Destinations are used up in format order, even by fields on a failed level; otherwise a
    // skipped group would shift all the later ones. "%*s" takes two: the width, then the text.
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
        // Being optional is inherited through the copy of the parent level, so a number missing at
        // any depth inside a group fails its level instead of raising.
        if (cur.optional || cur.kind == u'E')
            cur.failed = true;
        else
            Raise(QString::fromLatin1(text));
    };
    // Pushes two levels: the choice, which keeps the start position and the match, and its first
    // alternative, which does the reading. The choice's own destination is taken before this call,
    // so resumeArg lies past it and a jump's retry does not take it again.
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
        // On a live level the result is -1 until an alternative matches; on a failed one the
        // caller's variable is left alone.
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
        // Jump retries count too, since each one runs its alternatives through this loop again.
        if (++steps > kStepBudget)
            Raise(QStringLiteral("Scan format too complex for the line (%1)").arg(lineFrom(m_levels.front().commit, 12)));
        // Fetched anew each turn: a push may move the vector's storage, and a pop removes the
        // level pointed to.
        Level* cur = &m_levels.back();
        const char16_t ch = f[p];

        if (ch == u'$') {
            const char16_t c = p + 1 < flen ? f[p + 1] : char16_t(0);
            if (c == u'C' || c == u'S') {
                if (!cur->failed)
                    mark = cur->input;
                p += 2;
            } else if (c == u'N') {
                // Destinations further on keep their old values, so the caller has to tell from
                // the returned count what was read.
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
                    // Tested before multiplying: the largest width let through, 99,999,999, grows
                    // to at most 999,999,999, which fits an int. Further digits are passed over.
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
                // A width limits the digits, so "%2i%2i" splits "1234" into 12 and 34.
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
                double v = 0;
                const bool ok = ReadInQuotes(L, in, end, v, [&](qsizetype q, qsizetype& e, double& d) {
                    return type == u'f' ? ReadCDouble(L, q, e, d, m_number) : ReadGrouped(L, q, e, d);
                });
                if (!ok) {
                    missing(*cur, "Missing float data field");
                    break;
                }
                if (dst.doublePtr())
                    *dst.doublePtr() = v;
                cur->input = end;
                break;
            }
            case u'a': {
                int v = 0;
                // Digits give their value, a letter its character code ('B' gives 66) and '*'
                // gives INT_MAX. Anything else raises, even inside an optional group; so do a
                // minus sign and the end of the line, where L[in] is NUL.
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
                m_chars.resize(size_t(len));
                qsizetype n = 0;
                const qsizetype q = ReadText(L, len, in, type == u's', width, m_chars.data(), n);
                // An overrun raises on optional levels too. The destination is written only after
                // both checks, so it keeps its old text.
                if (q < 0)
                    Raise(OverrunText(width));
                // Tested before trimming, so a "%T" text that trims down to nothing still passes
                // and is stored empty.
                if (n == 0 && !cur->optional)
                    Raise(QStringLiteral("Missing string in command line"));
                if (type == u'T')
                    n = TrimmedLength(m_chars.data(), n);
                if (dst.textPtr())
                    dst.textPtr()->setUnicode(reinterpret_cast<const QChar*>(m_chars.data()), n);
                cur->input = q;
                break;
            }
            case u'c': {
                if (dst.charPtr())
                    *dst.charPtr() = QChar(L[in]);
                // At the end of the line the field stores the closing NUL and still counts as
                // read, but the cursor must not pass m_len.
                if (in < len)
                    cur->input = in + 1;
                break;
            }
            default:
                break;
            }
            // missing() may just have failed the level. A null destination counts all the same,
            // because its field was read.
            if (!cur->failed)
                ++count;
            continue;
        }

        if (ch == u'[') {
            // The copy carries the parent's failure, so a group inside a failed level reads
            // nothing. Role 0 is what lets "]" close it.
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
            // Only the cursor goes back, not the failure: the parent carries on from wherever the
            // group stopped. "[abc]" on "abx" takes "ab" and leaves the cursor at the x.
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
            // Later alternatives are tried even after a match, which is how ambiguity is found:
            // "$E{a|ab}" on "abc" raises. The input returns to the start for the next one, while
            // commit keeps the end of the match.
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
            // A jump tries its alternatives at one position and, when none fits, moves on one
            // character. "$J{b|c}" on "xxc" finds nothing at 0 and 1; at 2 alternative 1 matches,
            // so the result is 1 and the level's cursor becomes 3.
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
                // The second and later alternatives start from saved, so it has to move along with
                // input, or they would still look at the old position.
                j.commit = j.saved = j.input;
                j.failed = false;
                Level next = j;
                next.depth += 1;
                next.role = u'A';
                m_levels.push_back(next);
                p = done.resume;
                // Fields inside the alternatives take the same destinations again, and what the
                // last position counted is dropped.
                argi = done.resumeArg;
                count = done.resumeCount;
                continue;
            }
            if (done.kind != u'J' && done.matched < 0 && !done.optional && !done.startedFailed)
                Raise(QStringLiteral("Cannot enumerate sequence (%1)").arg(lineFrom(done.saved)));
            // The parent's cursor becomes done.commit, the end of the match. With no match that is
            // the value inherited at opening, which outside other choices is the start of the
            // scan: "[ab$E{c|d}]" on "abx" goes back to before the a.
            m_levels.pop_back();
            // A choice opened inside a failed level leaves that level's input alone.
            if (!done.startedFailed)
                m_levels.back().input = done.commit;
            ++p;
            continue;
        }

        // Outside an enumeration a caret is an ordinary literal. In "$E{a|b|^}" it decides what
        // happens once a and b have been tried.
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
            // An alternative has matched already, so this one gives way; left standing, it would
            // count as a second match and raise.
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
        // A run of blanks in the format needs at least one blank or tab in the line and takes all
        // that follow, so "a  b" fits "a b" as well.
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
            // A literal in a jump may fail outside a group too, since a miss there only means that
            // the next position is tried.
            cur->failed = true;
        } else {
            Raise(QStringLiteral("Invalid command sequence (%1)").arg(lineFrom(cur->commit, 12)));
        }
    }

    // p stops short of flen only when «$N» or a caret ended the scan early, which excuses open
    // levels; a format that ran out must have closed them.
    if (p >= flen && m_levels.size() != 1)
        Raise(QStringLiteral("Command level(%1) did not return to zero").arg(m_levels.back().depth));
    ResetLevels(mark);
    return count;
}

QString CLParser_ExtractDomain(QStringView address)
{
    try {
        CLParser parser(address);
        // Each part has a group of its own, so a missing scheme or "www" raises nothing. The
        // closing «$C» moves the cursor, which is where Rest() starts.
        parser.Scanf(u"[http][s][:][//][www][.]$C");
        // A view into the parser's own line, valid only while the parser lives and keeps that
        // line; the result is copied out of it.
        QStringView rest = parser.Rest();
        qsizetype stop = rest.size();
        for (qsizetype i = 0; i < rest.size(); ++i) {
            // A port or a path ends the host; with neither, stop stays at the full length.
            if (rest[i] == u':' || rest[i] == u'/') {
                stop = i;
                break;
            }
        }
        QString result = rest.left(stop).toString();
        for (const char16_t* tld : {u".com", u".org", u".net"}) {
            const qsizetype at = result.indexOf(QStringView(tld));
            // A suffix found at 5 leaves the five characters before it, while one at 2 or less
            // stays, so very short names are not cut. Whatever follows the suffix, such as a
            // country label, goes with it.
            if (at > 2)
                result.truncate(at);
        }
        // The upper-case copy serves only these tests; a name that passes none of them is returned
        // in its own case.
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
