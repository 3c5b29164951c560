/*
 * Gives chart objects their common base: a tree of parent links, a property node, flags, a
 * reference count, a script handle and message sinks. CreateGridProps links an object to its
 * parent and binds its node; the lookups of the root, the window and the template flag then climb
 * those links. The root supplies the globals node where the reference links are kept, and it is
 * marked when an object in its tree first needs a recalculation. The handle table, the tag counter
 * and the last copied kind and text are shared by the whole process and have no lock here.
 */
#include "ObjectModel/GraphObject.h"
#include "ObjectModel/GraphObjectHandles.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiClipboard.h"
#include "Vantrohub.h"

#include <QCoreApplication>
#include <QMenu>
#include <QThread>
#include <QUuid>
#include <QWidget>
#include <cstdio>
#include <unordered_map>
#include <utility>

namespace GraphObject_detail {

// Live objects by script handle. Ids are never reused, so a stale handle stays dead.
std::unordered_map<int, GraphObject*>& handleRegistry()
{
    // Built on first use, so an object constructed during static initialisation can already
    // register itself.
    static std::unordered_map<int, GraphObject*> registry;
    return registry;
}
int g_nextHandle = 0;
unsigned g_handlesDropped = 0;
int g_uniqueTagCounter = 0;
QString g_lastCopiedKind;
QString g_lastCopiedText;

DovraField declareRefURLs(GraphObject* any, const QString& group, const QString& kind, bool migrate)
{
    // The links live under the root's globals as VantroChart, then the group, then the kind.
    // Without an object or a globals node the result is an empty field, which addURLRows accepts.
    GraphObject* root = any ? any->GetRootObject() : nullptr;
    if (!root)
        return DovraField();
    DovraField globals = root->r_GridPropsGlobal();
    if (!globals)
        return DovraField();
    DovraField urls = globals.DeclareItem(QStringLiteral("VantroChart")).DeclareItem(group);
    // The renaming has to come before the kind is declared below: a fresh "STDEV" node would count
    // as the newer name, and the old "StdDev" node would be dropped with the links stored in it.
    if (migrate) {
        static const std::pair<const char*, const char*> renames[] = {
            {"StdDev", "STDEV"}, {"Williams", "Wmr"}, {"PChan", "Donchian"}};
        for (const auto& [from, to] : renames) {
            const QString oldName = QString::fromLatin1(from);
            const QString newName = QString::fromLatin1(to);
            DovraField old = urls.SelectItem(oldName);
            if (!old || old.GetName() != oldName)
                continue;   // lookups ignore case: only the old spelling itself moves
            // The second test covers a lookup of the new name that finds the old node itself; that
            // node is renamed, not dropped.
            if (urls.Exists(newName) && urls.SelectItem(newName) != old)
                old.Drop();   // the newer name wins
            else
                old.r_name().c_name(newName, 0);
        }
    }
    DovraField node = urls.DeclareItem(kind);
    node.DeclareItem(QStringLiteral("Wiki"), DovraData(QString()));
    node.DeclareItem(QStringLiteral("UTube1"), DovraData(QString()));
    return node;
}

CMFCPropertyGridProperty* addURLRows(CQelpropertiesWnd* window, CMFCPropertyGridProperty* group, const DovraField& node)
{
    // The group is handed back even when no rows can be added, so the caller can go on using the
    // result.
    if (!window || !node)
        return group;
    DovraField wiki = node.SelectItem(QStringLiteral("Wiki"));
    DovraField utube = node.SelectItem(QStringLiteral("UTube1"));
    window->AddItem_URL(group, wiki, QStringLiteral("Wiki Button URL"),
                        QStringLiteral("URL to be activated upon WIKI button presses"));
    window->AddItem_URL(group, utube, QStringLiteral("UTube1 Button URL"),
                        QStringLiteral("URL to be activated upon UTube1 button presses"));
    // The two fields are linked as a pair, so both must have been found.
    if (wiki && utube)
        window->SetLinkFields(wiki, utube);
    return group;
}

}   // namespace GraphObject_detail

void RECT::NormalizeRect()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

const Qelp_SNKMAP* GraphObject::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_Properties, &GraphObject::On_VantroProperties),
    });
    return &map;
}

GraphObject::GraphObject() : QelpeerTarget(nullptr, 0), m_flags(int(EoD_Shown))
{
    registerHandle();
}

GraphObject::GraphObject(QWidget* window, const RECT* rect, int scanning)
    : QelpeerTarget(nullptr, 0), m_flags(int(EoD_Shown)), m_parentWnd(window), m_scanning(scanning)
{
    if (rect)
        m_rect = *rect;
    registerHandle();
}

GraphObject::GraphObject(const GraphObject& other)
    : QelpeerTarget(other), m_flags(other.m_flags)
{
    // The sinks are not shared with the copy, because each object's destructor cancels or closes
    // those it holds and would take them from the other.
    m_chartSink = 0;
    m_objectSink = 0;
    m_parentWnd = other.m_parentWnd;
    m_parentObject = other.m_parentObject;
    m_globals = other.m_globals;
    m_props = other.m_props;
    m_refCount = other.m_refCount;
    m_rect = other.m_rect;
    m_style = other.m_style;
    m_recalcMask = other.m_recalcMask;
    // Each object deletes its own registry, so the copy needs one of its own.
    m_registry = other.m_registry ? new SGraphRegistry(*other.m_registry) : nullptr;
    m_objectType = other.m_objectType;
    m_uniqueTag = other.m_uniqueTag;
    m_uniqueKey = other.m_uniqueKey;
    m_menuIndex = other.m_menuIndex;
    m_inError = other.m_inError;
    m_focusEoD = other.m_focusEoD;
    m_objectId = other.m_objectId;
    m_scanning = other.m_scanning;
    registerHandle();
}

GraphObject& GraphObject::operator=(const GraphObject& other)
{
    // Without this test, self-assignment would delete the registry below and then read from it.
    if (this == &other)
        return *this;
    // The sinks and the handle are left out of the assignment: the target stays known to scripts
    // under its own number.
    QelpeerTarget::operator=(other);
    m_flags = DovraData(other.m_flags.c_int());
    m_parentWnd = other.m_parentWnd;
    m_parentObject = other.m_parentObject;
    m_globals = other.m_globals;
    m_props = other.m_props;
    m_refCount = other.m_refCount;
    m_rect = other.m_rect;
    m_style = other.m_style;
    m_recalcMask = other.m_recalcMask;
    delete m_registry;
    m_registry = other.m_registry ? new SGraphRegistry(*other.m_registry) : nullptr;
    m_objectType = other.m_objectType;
    m_uniqueTag = other.m_uniqueTag;
    m_uniqueKey = other.m_uniqueKey;
    m_menuIndex = other.m_menuIndex;
    m_inError = other.m_inError;
    m_focusEoD = other.m_focusEoD;
    m_objectId = other.m_objectId;
    m_scanning = other.m_scanning;
    return *this;
}

GraphObject::~GraphObject()
{
    // The handle goes first, so a script lookup no longer finds the object while the rest is taken
    // down.
    GraphObject_detail::handleRegistry().erase(m_handle);
    ++GraphObject_detail::g_handlesDropped;
    delete m_registry;
    delete m_menu;
    // The chart sink was looked up by name and may serve others, so only this object's
    // registration is cancelled. The object sink was created by this object and is closed.
    if (m_chartSink && VantroSinkIsValid(m_chartSink))
        CancelTargetSinkRegistration(m_chartSink, 0);
    if (m_objectSink && VantroSinkIsValid(m_objectSink))
        VantroSinkClose(m_objectSink);
}

void GraphObject::registerHandle()
{
    // The number is raised before use, so the first handle is 1 and 0 remains free to mean no
    // object.
    m_handle = ++GraphObject_detail::g_nextHandle;
    GraphObject_detail::handleRegistry()[m_handle] = this;
}

// Answers null for 0 and for the handle of a destroyed object. No reference is added, so the
// pointer holds only as long as somebody else keeps the object alive.
GraphObject* GraphObject_FromHandle(int handle)
{
    if (handle == 0)
        return nullptr;
    auto& registry = GraphObject_detail::handleRegistry();
    auto it = registry.find(handle);
    return it == registry.end() ? nullptr : it->second;
}

// Returned by reference, so a caller can keep the reference and see from a changed count that some
// object has gone since it last looked.
const unsigned& GraphObject_HandlesDropped()
{
    return GraphObject_detail::g_handlesDropped;
}

DovraData GraphObject_NullDouble()
{
    return DovraData::Null(DovraType_Double);
}

int GraphObject::On_VantroProperties(DovraField*, WPARAM, LPARAM)
{
    return 1;
}

int GraphObject::HandlePropertiesEdit(DovraField* edited, WPARAM wParam, LPARAM lParam, const QUuid& guid,
                                      const SPropsEditPolicy& policy, const std::function<int(DovraField&)>& apply)
{
    // The pane and the elements belong to the user-interface thread: a call that
    // arrives on another one is queued for it (the same call, delivered again there).
    if (!policy.anyThread) {
        const QCoreApplication* app = QCoreApplication::instance();
        // The call is queued only if the peer context is not the user interface's, an application
        // exists and this is not its thread; without an application object it runs where it is.
        if (!QelpeerContext(VantroUIThreadID()) && app && QThread::currentThread() != app->thread())
            return QelpeerContextSwap(nullptr, QELP_MSG_UITHREAD);
    }
    if (policy.paneRequired && !CQelpropertiesWnd::GetDefaultWnd())
        return 0;
    // `apply` is reached only with a field whose parameters match the list `guid`; a null field or
    // another list's edit gets the policy's foreign result.
    if (!edited || !CQelpropertiesWnd::IsEditOfList(wParam, lParam, guid))
        return policy.foreignResult;
    return apply(*edited);
}

// Links the object to its parent and binds its property node. Binding is sticky: a second call
// with another node changes the parent but keeps the first node until ResetGridProps has run.
// Parents should be bound before their children, because a child takes over the root's globals as
// they stand at this call.
DovraField GraphObject::CreateGridProps(GraphObject* parent, DovraField& node)
{
    if (parent)
        m_scanning = parent->m_scanning;
    m_parentObject = parent;
    // An object already bound keeps its node; an unbound one takes the given node.
    if (!m_props && node)
        m_props = node;
    if (m_parentObject) {
        // The parent must already be set here, since GetRootObject climbs through it.
        m_globals = GetRootObject()->m_globals;
    } else if (m_props) {
        m_globals = m_props.r_Attr().DeclareItem(QStringLiteral("Globals"));
    }
    return m_props;
}

DovraField GraphObject::CreateGridProps_OHLCvRefURLs(GraphObject* any, const QString& kind)
{
    return GraphObject_detail::declareRefURLs(any, QStringLiteral("OHLCvRefURLs"), kind, true);
}

DovraField GraphObject::CreateGridProps_DToolRefURLs(GraphObject* any, const QString& kind)
{
    return GraphObject_detail::declareRefURLs(any, QStringLiteral("DToolRefURLs"), kind, false);
}

DovraField GraphObject::CreateGridProps_DCurveRefURLs(GraphObject* any, const QString& kind)
{
    return GraphObject_detail::declareRefURLs(any, QStringLiteral("DCurveRefURLs"), kind, false);
}

void GraphObject::CopyGridProps(DovraField&, int) {}

void GraphObject::PasteGridProps(DovraField&, int)
{
    InvalidateParentWnd();
}

int GraphObject::UpdateGridProps(const DovraField& edited, unsigned)
{
    edited.Print(stdout, 1, 1);
    return 0;
}

void GraphObject::ClearEALocks()
{
    m_flags = GetFlags() & ~(EALock_Opened | EALock_Enabled);
}

void GraphObject::MoveObject(const RECT* rect)
{
    // A null rectangle keeps the present one, but the layout is still recalculated.
    if (rect)
        m_rect = *rect;
    RecalcLayout(0);
}

unsigned GraphObject::RecalcLayout(unsigned)
{
    // Hands over the pending bits and clears them, so a second call answers 0 unless something was
    // marked in between.
    const unsigned mask = m_recalcMask;
    m_recalcMask = 0;
    return mask;
}

unsigned GraphObject::SetRecalcMask(unsigned set, unsigned clear)
{
    // The root is marked when this object goes from nothing pending to something pending, so the
    // test must precede the change of the mask.
    if (m_recalcMask == 0 && set != 0)
        GetRootObject()->m_recalcMask |= GRM_Pending;
    // With mask 0x012, set 0x001 and clear 0x010 the result is 0x003. A bit given in both
    // arguments ends up set.
    m_recalcMask = set | (m_recalcMask & ~clear);
    return m_recalcMask;
}

bool GraphObject::ContextHitTest(const QPoint& point)
{
    return m_rect.PtInRect(point);
}

bool GraphObject::ModifyStyle(unsigned remove, unsigned add)
{
    // A bit named in both arguments ends up on. The layout is recalculated only for a real change,
    // while the answer is true either way.
    const unsigned style = (m_style & ~remove) | add;
    if (style != m_style) {
        m_style = style;
        RecalcLayout(0);
    }
    return true;
}

int GraphObject::Copy2Clipboard(const QString& kind, const QString& text, DovraField& props)
{
    const UINT format = Vantro_RegisterClipboardFormat(ClipboardFormatName());
    // Forgotten before the attempt and stored again after success, so a failed copy leaves the
    // paste command with its plain text.
    GraphObject_detail::g_lastCopiedKind.clear();
    GraphObject_detail::g_lastCopiedText.clear();
    DovraField field(kind, DovraData(text));
    if (props) {
        // The children and attributes go into a new field that carries the kind as its name and
        // the text as its value, so `props` keeps its own name.
        for (int i = 0; i < props.GetCount(); ++i)
            field += props.Child(i);
        const DovraAttr attrs = props.r_Attr();
        for (int i = 0; i < attrs.Count(); ++i)
            field.r_Attr() += attrs.Item(i);
    }
    field.Print(stdout, 1, 1);
    if (!Vantro_Copy2Clipboard(GetParentWnd(), format, field))
        return 0;
    GraphObject_detail::g_lastCopiedKind = kind;
    GraphObject_detail::g_lastCopiedText = text;
    return 1;
}

const RECT& GraphObject::GetObjectRect() const
{
    return m_rect;
}

DovraField& GraphObject::r_Props()
{
    return m_props;
}

DovraField& GraphObject::r_GridProps()
{
    return r_Props();
}

int GraphObject::ObjectEoD(int on)
{
    m_flags = on ? (GetFlags() | EoD_Shown) : (GetFlags() & ~EoD_Shown);
    return on;
}

int GraphObject::ObjectinError(int on)
{
    return m_inError = on;
}

int GraphObject::FocusEoD(int on)
{
    return m_focusEoD = on;
}

int GraphObject::SetEALocks(int set, int clear)
{
    // Clearing comes last: a bit in both arguments ends up off, the reverse of SetRecalcMask.
    m_flags = (GetFlags() | set) & ~clear;
    return GetFlags();
}

bool GraphObject::IsTemplate() const
{
    const GraphObject* o = this;
    while (o->m_parentObject)
        o = o->m_parentObject;
    // The flag is read on the topmost object only, so one flag there makes the whole tree below it
    // a template.
    return (o->GetFlags() & Template_Root) != 0;
}

int GraphObject::Release()
{
    // The count is kept in a local because the member is gone after the delete. A caller that gets
    // 0 must not touch the object again.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

// Answers the object itself when it has no parent, so the result is never null. The parent links
// must not form a ring, or the climb would not end.
GraphObject* GraphObject::GetRootObject()
{
    GraphObject* o = this;
    while (o->m_parentObject)
        o = o->m_parentObject;
    return o;
}

QWidget* GraphObject::GetRootWnd()
{
    return GetRootObject()->m_parentWnd;
}

QWidget* GraphObject::GetParentWnd()
{
    // The search starts at this object and takes the nearest window, whereas GetRootWnd looks at
    // the topmost object alone; the two differ when something in between has a window of its own.
    for (GraphObject* o = this; o; o = o->m_parentObject)
        if (o->m_parentWnd)
            return o->m_parentWnd;
    return nullptr;
}

int GraphObject::InvalidateRootWnd()
{
    QWidget* w = GetRootWnd();
    if (!w)
        return 0;
    // The repaint is only scheduled, so several calls before the next paint event are normally
    // merged into one.
    w->update();
    return 1;
}

int GraphObject::InvalidateParentWnd()
{
    QWidget* w = GetParentWnd();
    if (!w)
        return 0;
    w->update();
    return 1;
}

SGraphRegistry* GraphObject::GetRegistry()
{
    // Made on first request and owned by the object. Assigning to the object replaces it, so the
    // pointer should not be kept across an assignment.
    if (!m_registry)
        m_registry = new SGraphRegistry();
    return m_registry;
}

const QString& GraphObject::GetUniqueTag()
{
    if (m_uniqueTag.isEmpty())
        m_uniqueTag = QString::asprintf("UniqueTag%04i", GraphObject_detail::g_uniqueTagCounter++);
    return m_uniqueTag;
}

void GraphObject::ResetGridProps()
{
    m_parentObject = nullptr;
    m_props = DovraField();
    m_globals = DovraField();
}

unsigned GraphObject::RegisterChartCtrlSink(int on)
{
    if (on) {
        if (!m_chartSink)
            m_chartSink = LookupTargetSink(QStringLiteral("ChartCtrl_Sink"));
    } else {
        if (m_chartSink)
            CancelTargetSinkRegistration(m_chartSink, 0);
        m_chartSink = 0;
    }
    return m_chartSink;
}

unsigned GraphObject::CreateObjectCtrlSink()
{
    if (!m_objectSink)
        m_objectSink = VantroSinkCreate(GuidToString(QUuid::createUuid()));
    return m_objectSink;
}

int GraphObject::RegisterObjectCtrlSink(unsigned code)
{
    if (!m_objectSink)
        return 0;
    return VantroSinkRegister(m_objectSink, this, code);
}

CMFCPropertyGridProperty* GraphObject::LatchWithQelpropsWnd_OHLCvRefURLs(CQelpropertiesWnd* window,
                                                                         CMFCPropertyGridProperty* group,
                                                                         const QString& kind)
{
    GraphObject* from = m_parentObject ? m_parentObject : this;
    return GraphObject_detail::addURLRows(window, group, CreateGridProps_OHLCvRefURLs(from, kind));
}

CMFCPropertyGridProperty* GraphObject::LatchWithQelpropsWnd_DToolRefURLs(CQelpropertiesWnd* window,
                                                                         CMFCPropertyGridProperty* group,
                                                                         const QString& kind)
{
    GraphObject* from = m_parentObject ? m_parentObject : this;
    // Tools of an indicator share its links node too.
    CreateGridProps_OHLCvRefURLs(from, kind);
    return GraphObject_detail::addURLRows(window, group, CreateGridProps_DToolRefURLs(from, kind));
}

CMFCPropertyGridProperty* GraphObject::LatchWithQelpropsWnd_DCurveRefURLs(CQelpropertiesWnd* window,
                                                                          CMFCPropertyGridProperty* group,
                                                                          const QString& kind)
{
    GraphObject* from = m_parentObject ? m_parentObject : this;
    return GraphObject_detail::addURLRows(window, group, CreateGridProps_DCurveRefURLs(from, kind));
}

QString GraphObject::LastCopiedKind()
{
    return GraphObject_detail::g_lastCopiedKind;
}

QString GraphObject::LastCopiedText()
{
    return GraphObject_detail::g_lastCopiedText;
}

QString GraphObject::PasteCommandText()
{
    const QString kind = LastCopiedKind();
    const QString text = LastCopiedText();
    if (kind == QLatin1String("GraphLabel"))
        return QStringLiteral("Paste (%1 Label)").arg(text);
    if (kind == QLatin1String("GraphDTools"))
        return QStringLiteral("Paste (%1 DTools)").arg(text);
    if (kind == QLatin1String("GraphDCurve"))
        return QStringLiteral("Paste (%1 DCurve)").arg(text);
    return QStringLiteral("Paste");
}

void GraphObject::ResetUniqueTagCounter()
{
    GraphObject_detail::g_uniqueTagCounter = 0;
}
