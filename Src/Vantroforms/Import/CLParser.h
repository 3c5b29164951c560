#pragma once
// The scanner of one text line: a scanf whose format can also hold optional
// groups «[...]», enumerations «$E{a|b}», forward searches «$J{a|b}», commit marks
// «$C» and an end-of-line test «$N». Every text importer feeds its lines through it.
//
// Fields are written through typed destinations (ScanArg): a destination whose type
// does not fit its field, or a missing one, is refused with an error event instead of
// being written through a wrong pointer, and text fields go into a QString, so no
// input can write past a caller's storage. A null destination takes the field and
// discards it.
//
// Every failure is raised as a Qelpevent (module "CLParser::Scanf"); after one the
// parser is back at the cursor where the failed scan began.
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>
#include <initializer_list>
#include <string>
#include <vector>

class ScanArg
{
public:
    enum class Type : unsigned char { Width, Int, UInt, Double, Text, Char };

    // A field width for «%*...», taken before the field's own destination.
    ScanArg(int width) : m_type(Type::Width) { m_u.width = width; }
    ScanArg(int* p) : m_type(Type::Int) { m_u.i = p; }            // «i», «a», enumeration and jump results
    ScanArg(unsigned* p) : m_type(Type::UInt) { m_u.u = p; }      // «x»
    ScanArg(double* p) : m_type(Type::Double) { m_u.d = p; }      // «f», «F»
    ScanArg(QString* p) : m_type(Type::Text) { m_u.s = p; }       // «s», «T»
    ScanArg(QChar* p) : m_type(Type::Char) { m_u.c = p; }         // «c»

    Type type() const { return m_type; }
    int width() const { return m_u.width; }
    int* intPtr() const { return m_u.i; }
    unsigned* uintPtr() const { return m_u.u; }
    double* doublePtr() const { return m_u.d; }
    QString* textPtr() const { return m_u.s; }
    QChar* charPtr() const { return m_u.c; }

private:
    Type m_type;
    union {
        int width;
        int* i;
        unsigned* u;
        double* d;
        QString* s;
        QChar* c;
    } m_u;
};

class CLParser
{
public:
    struct Level {
        int depth = 0;
        bool failed = false;
        bool optional = false;
        bool startedFailed = false;   // opened inside a failed level: its choices stay silent
        char16_t kind = 0;            // 'E' enumeration, 'J' jump, 0 elsewhere
        char16_t role = 0;            // 'C' a choice itself, 'A' one of its alternatives
        int* result = nullptr;
        int alternative = -1;
        int matched = -1;             // index of the alternative that matched, -1 none
        qsizetype input = 0;
        qsizetype commit = 0;
        qsizetype saved = 0;
        qsizetype resume = 0;         // jump: format position of the first alternative
        qsizetype resumeArg = 0;      // jump: destinations and count as at its opening,
        int resumeCount = 0;          //       restored for each new search position
    };

    explicit CLParser(QStringView line = {});
    virtual ~CLParser();
    CLParser(const CLParser&) = delete;
    CLParser& operator=(const CLParser&) = delete;

    // Scans the line from the cursor; returns the fields stored plus one for each
    // enumeration or jump that matched, and leaves the cursor at the last «$C».
    int Scanf(QStringView format, std::initializer_list<ScanArg> args = {});
    int Scanf(QStringView format, const ScanArg* args, qsizetype count);

    // Replaces the line (cursor at its start) and returns the previous one.
    QString ResetLine(QStringView line);
    // The same without returning the old line (the per-line path of the importers).
    void SetLine(QStringView line);
    // Each byte one character, as single-byte text files are read.
    void SetLineLatin1(QByteArrayView bytes);

    // The line (up to its first NUL), the cursor and what follows it.
    QStringView Line() const { return QStringView(m_line.data(), m_len); }
    qsizetype Cursor() const { return m_levels.front().input; }
    QStringView Rest() const { return Line().mid(Cursor()); }
    bool AtEnd() const { return Cursor() >= m_len; }


private:
    int Scan(const char16_t* f, qsizetype flen, const ScanArg* args, qsizetype nargs);
    void ResetLevels(qsizetype cursor);

    std::u16string m_line;       // the line and two closing NULs
    qsizetype m_len = 0;
    std::vector<Level> m_levels; // m_levels[0] is the root
    std::u16string m_chars;      // scratch for text fields
    std::string m_number;        // scratch for C-library number reading
};


// Short site name of a web address ("Yahoo", "Wikipedia", "ASX" or the host's
// first labels); empty when the address cannot be read. Never raises.
QString CLParser_ExtractDomain(QStringView address);
