/*
 * Turns the refused characters found in a name into a text of several lines and raises it as an
 * error event. WS_NameRefusal writes a summary line and then one line for each group concerned;
 * WS_CheckName splits that text again, so each line becomes a message of its own.
 */
#include "WSNames.h"

#include "Qelpevent.h"

#include <QStringList>

namespace {

// What each refused character stands for, one line per group, in this order.
struct Group {
    QString chars;
    QString why;
};

// Between them the groups cover WSName::Refused, Dot and At. A character refused but listed in no
// group would show in the summary line without an explanation.
const Group kGroups[] = {
    {QStringLiteral("/\\"), QStringLiteral("separators of the steps of an item's path")},
    {QStringLiteral("<>\"|^"), QStringLiteral("kept out of file names (a name becomes a file or folder name of its store)")},
    {QStringLiteral("?*"), QStringLiteral("wildcards of the item lookups")},
    {QStringLiteral("."), QStringLiteral("the start of a file name's extension")},
    {QStringLiteral("@"), QStringLiteral("the mark of an attribute in an item's path")},
};

QString Spaced(const QString& chars)
{
    QStringList each;
    for (QChar c : chars)
        each << QString(c);
    return each.join(QLatin1Char(' '));
}

} // namespace

QString WS_NameRefusal(const QString& name, const QString& refused)
{
    QString held;
    // Walking `refused` instead of the name fixes the order and drops repeats: "a?b/c?" under the
    // default set gives "/?".
    for (QChar c : refused)
        if (name.contains(c) && !held.contains(c))
            held += c;
    if (held.isEmpty())
        return QString();
    QStringList lines{QStringLiteral("A name may not hold %1; [%2] holds %3")
                          .arg(Spaced(refused), name, Spaced(held))};
    for (const Group& g : kGroups) {
        QString found;
        for (QChar c : g.chars)
            if (held.contains(c))
                found += c;
        if (!found.isEmpty())
            lines << QStringLiteral("%1: %2").arg(Spaced(found), g.why);
    }
    return lines.join(QLatin1Char('\n'));
}

void WS_CheckName(const QString& name, const QString& oldName, const QString& module, const QString& refused)
{
    const QString why = WS_NameRefusal(name, refused);
    if (why.isEmpty())
        return;
    Qelpevent e = Qelpevent::MakeEvent(Qelpevent::QelpeventError);
    e.Module_(module);
    for (const QString& line : why.split(QLatin1Char('\n')))
        e.Message(line);
    e.Advice(QStringLiteral("The name [%1] stays.").arg(oldName)).Throw();
}
