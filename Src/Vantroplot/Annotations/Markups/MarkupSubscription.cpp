/*
 * Sends a markup's registration, edit and delete requests, and handles the replies that report
 * their failure. The request names, item names and advice lines come from a descriptor, so one
 * code path serves different kinds of markup. Build stamps each request with the markup's id, and
 * Catch uses that id to recognise a failure as its own. The readers at the end take typed values
 * out of reply records and give a default or NaN for what is missing or of the wrong type.
 */
#include "Annotations/Markups/MarkupSubscription.h"

#include "DovrauiDate.h"
#include "Qelpevent.h"
#include "QelpeerTarget.h"

#include <QWidget>

#include <cmath>
#include <cstdio>
#include <string_view>
#include <limits>

// A null node is skipped, which leaves the path and wildcard unbound but still usable.
void MarkupSubscription::Bind(const DovraField& node)
{
    if (!node)
        return;
    node.r_Attr().BindItem(QString::fromLatin1(m_desc->pathKey), m_path);
    node.r_Attr().BindItem(QString::fromLatin1(m_desc->wildcardKey), m_wildcard);
}

QString MarkupSubscription::SetDataPath(const QString& path)
{
    m_path = DovraData(path);
    return m_path.c_wstr();
}

QString MarkupSubscription::SetWildcard(const QString& wildcard)
{
    m_wildcard = DovraData(wildcard);
    return m_wildcard.c_wstr();
}

QelpeerMsg MarkupSubscription::Build(GraphMarkup& markup, const char* request, const char* lastItem,
                                     const QString& lastValue)
{
    QelpeerMsg msg(QStringLiteral("MFC"), QStringLiteral("MFC"), QString::fromLatin1(request));
    markup.AssignOwnership(msg);
    DovraField& data = msg.r_datn();
    // Must stay unsigned: Catch ignores a failed request whose wParam is not a UInt equal to the
    // markup's id.
    data.DeclareItem(MarkupItem::wParam, DovraData(unsigned(markup.GetMarkupID())));
    data.DeclareItem(MarkupItem::lParam, DovraData(int(0)));
    data.DeclareItem(MarkupItem::SinkID, DovraData(unsigned(markup.CreateObjectCtrlSink())));
    data.DeclareItem(MarkupItem::QelpsysID, DovraData(unsigned(m_desc->replyCode)));
    data.DeclareItem(QString::fromLatin1(m_desc->pathItem), DovraData(DataPath()));
    // The one item that varies by request: the wildcard for a registration, the record's key for
    // an edit or a delete.
    data.DeclareItem(QString::fromLatin1(lastItem), DovraData(lastValue));
    return msg;
}

int MarkupSubscription::post(GraphMarkup& markup, const char* request, const char* lastItem, const QString& lastValue,
                             const char* module, bool trace)
{
    int posted = 0;
    Qelpevent_Guard(QString::fromLatin1(module), [&] {
        QelpeerMsg msg = Build(markup, request, lastItem, lastValue);
        // Compares addresses, not text. Register passes the descriptor's own pointer, which is how
        // a registration is told apart; the sink is registered before the request goes out.
        if (lastItem == m_desc->wildcardItem)
            markup.RegisterObjectCtrlSink(m_desc->replyCode);
        if (trace) {
            std::printf("--------------%s-------------\n%s\n",
                        lastItem == m_desc->wildcardItem ? module + std::string_view(module).find("::") + 2 : request,
                        qPrintable(msg.Print()));
            std::fflush(stdout);
        }
        // The message is moved away here, so the trace has to print it first. The result stays 0
        // if this call is not reached.
        posted = markup.PostQelpeerMsg(std::move(msg));
    });
    return posted;
}

// Returns 1 whatever the post gave; a failed registration is dealt with in Catch.
int MarkupSubscription::Register(GraphMarkup& markup)
{
    post(markup, m_desc->regRequest, m_desc->wildcardItem, Wildcard(), m_desc->regModule, m_desc->traceRegistration);
    return 1;
}

// Edit and delete are offered together or not at all: a descriptor with just one of the two
// requests offers neither. A path of blanks counts as empty.
bool MarkupSubscription::Offers(const QString& key) const
{
    return !key.isEmpty() && m_desc->editRequest && m_desc->deleteRequest && !DataPath().trimmed().isEmpty();
}

int MarkupSubscription::Edit(GraphMarkup& markup, const QString& key)
{
    if (!Offers(key))
        return 0;
    return post(markup, m_desc->editRequest, m_desc->editIdItem, key, m_desc->editModule, m_desc->traceEdit);
}

int MarkupSubscription::Delete(GraphMarkup& markup, const QString& key)
{
    if (!Offers(key))
        return 0;
    return post(markup, m_desc->deleteRequest, m_desc->deleteIdItem, key, m_desc->deleteModule, false);
}

int MarkupSubscription::Catch(GraphMarkup& markup, QelpeerMsg* reply)
{
    // Element 1 of the reply is read as the request that failed; a reply without it is left alone.
    const QelpeerMsg* failed = reply ? (*reply)[1] : nullptr;
    if (!failed)
        return 0;
    const bool registration = failed->GetName() == QLatin1String(m_desc->regRequest);
    // A descriptor with no caughtDelete name leaves failed deletions to other handlers.
    const bool deletion = m_desc->caughtDelete && failed->GetName() == QLatin1String(m_desc->caughtDelete);
    if (!registration && !deletion)
        return 0;
    const DovraField id = failed->r_datn().SelectItem(MarkupItem::wParam);
    // Another markup of the same kind sends the same request names, so the id decides whose
    // failure this is.
    if (!id || id.r_data().c_type() != DovraType_UInt || id.r_data().c_uint() != markup.GetMarkupID())
        return 0;
    // Only a failed registration puts the markup in error; after a failed deletion it is just
    // repainted.
    if (registration)
        markup.ObjectinError(1);
    markup.RepaintShown();
    Qelpevent ev = reply->ExtractQelpevent();
    const QWidget* window = markup.GetParentWnd();
    const QString windowText = window && !window->windowTitle().isEmpty() ? window->windowTitle() : QStringLiteral("Unknown");
    // In each line %1 becomes the markup's tag, %2 the data path and %3 the window title, or
    // "Unknown" when there is no title.
    for (const char* line : registration ? m_desc->regAdvice : m_desc->deleteAdvice)
        ev.Advice(QString::fromLatin1(line).replace(QStringLiteral("%1"), markup.GetTag())
                      .replace(QStringLiteral("%2"), DataPath()).replace(QStringLiteral("%3"), windowText));
    ev.Cancel(true);
    return 1;
}

namespace MarkupReplyRead {

// A number is not converted to text: a child of any type but string gives the default, as a
// missing one does.
QString Text(const DovraField& record, const char* key, const QString& def)
{
    const DovraField child = record.SelectItem(QString::fromLatin1(key));
    return child && child.r_data().c_type() == DovraType_WStr ? child.r_data().c_wstr() : def;
}

double Number(const DovraField& record, const char* key, double def)
{
    const DovraField child = record.SelectItem(QString::fromLatin1(key));
    if (!child)
        return def;
    const int type = child.r_data().c_type();
    if (type != DovraType_Double && type != DovraType_Int && type != DovraType_UInt)
        return def;
    // An infinite or undefined value is kept as it is: the record then cannot be drawn,
    // where reading it as missing would draw a made-up 0.
    return child.r_data().c_double();
}

QString AttrText(const DovraField& record, const char* key, const QString& def)
{
    const DovraField attr = record.r_Attr().SelectItem(QString::fromLatin1(key));
    return attr && attr.r_data().c_type() == DovraType_WStr ? attr.r_data().c_wstr() : def;
}

// Accepts integers only, so 20240131 held as a Double gives NaN here although Number would read
// it. NaN keeps a record listed but out of the date index, so it is not drawn at a false date.
double Day(const DovraField& record, const char* key)
{
    const DovraField child = record.SelectItem(QString::fromLatin1(key));
    if (!child || (child.r_data().c_type() != DovraType_Int && child.r_data().c_type() != DovraType_UInt))
        return std::numeric_limits<double>::quiet_NaN();
    const COleDateTime d = YYYYMMDD_COleTime(child.r_data().c_int());
    return d.IsValid() ? DATE2Normalised(DATE(d)) : std::numeric_limits<double>::quiet_NaN();
}

}   // namespace MarkupReplyRead
