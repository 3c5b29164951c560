/*
 * Holds the state and plumbing that the Fibonacci tools share: a geometry block of doubles, a pen
 * and a labelling font, each kept as an encoded record. A derived tool passes its key, block size,
 * check function and texts to the constructor, and DeclareKind binds the three records to the
 * tool's own node. Edits and pastes are checked before they are stored, while FibQPen and Font
 * decode the records anew on each call.
 */
#include "Annotations/DTools/GraphDToolFibi.h"

#include "CQelpropertiesWnd.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"

#include <QPen>
#include <vector>

namespace {

const QString kPen = QStringLiteral("PenFibs");
const QString kFont = QStringLiteral("FontFibs");

bool fibIs(const QString& name, const QString& key)
{
    return name.compare(key, Qt::CaseInsensitive) == 0;
}

// Pen and font records; other names are not checked here.
bool cosmeticFits(const QString& key, const DovraData& v)
{
    if (fibIs(key, kPen))
        return DToolRecordFits<LOGPEN>(v);
    if (fibIs(key, kFont))
        return DToolRecordFits<LOGFONTcrx>(v);
    // The geometry key ends here too, so UpdateGridProp has to check that block itself.
    return true;
}

DovraData fibFont()
{
    LOGFONTcrx f = MakeLOGFONTcrx(-13, 300, QStringLiteral("Arial"), 0);
    f.font.lfItalic = 1;
    f.font.lfCharSet = 1;
    f.font.lfOutPrecision = 7;
    f.font.lfPitchAndFamily = 0;
    return DovraData(DovrauiRecord_Encode(f), DovraType_Blob);
}

} // namespace

// The geometry starts as zero bytes, 32 of them for a tool of four doubles, which is the state
// GeometryIsZero recognizes.
GraphDToolFibi::GraphDToolFibi(const QString& setName, const QString& tag, DToolItem_e kind, const QString& viewKey,
                               int doubles, bool (*viewFits)(const DovraData&), const LOGPEN& pen,
                               const SRowTexts& rows)
    : GraphDTool(setName, tag, kind),
      m_view(QByteArray(doubles * int(sizeof(double)), 0), DovraType_Blob),
      m_viewKey(viewKey),
      m_viewFits(viewFits),
      m_penDefault(pen),
      m_rows(rows),
      m_penFibs(DovrauiRecord_Encode(pen), DovraType_Blob),
      m_font(fibFont())
{
}

void GraphDToolFibi::DeclareKind()
{
    // The fitness checks run on the node before its items are bound to the members.
    DropUnfit(m_own, m_viewKey, m_viewFits);
    DropUnfit(m_own, kPen, &DToolRecordFits<LOGPEN>);
    DropUnfit(m_own, kFont, &DToolRecordFits<LOGFONTcrx>);
    m_own.BindItem(m_viewKey, m_view);
    m_own.BindItem(kPen, m_penFibs);
    m_own.BindItem(kFont, m_font);
}

bool GraphDToolFibi::GeometryIsZero() const
{
    // Compares raw bytes, not numbers: a negative zero has its sign bit set and counts as
    // geometry, while an empty block counts as zero.
    const QByteArray bytes(static_cast<const char*>(m_view.c_vBlob()), m_view.c_size());
    return bytes.count('\0') == bytes.size();
}

bool GraphDToolFibi::LayoutFrame(double& midX, double& midY, double& dx, double& dy)
{
    GraphAxis* ax = GetMapAxisX();
    GraphAxis* ay = GetMapAxisY();
    if (!ax || !ay)
        return false;
    // A view from 100 to 200 gives a step of 20. Both steps are written even if ViewMiddle then
    // fails.
    dx = (ax->GetViewLimitMax() - ax->GetViewLimitMin()) / 5.0;
    dy = (ay->GetViewLimitMax() - ay->GetViewLimitMin()) / 5.0;
    return ViewMiddle(midX, midY);
}

LOGPEN GraphDToolFibi::FibPen() const
{
    // Starts from the kind's default pen, so whatever the decoding does not fill in keeps that
    // default.
    LOGPEN p = m_penDefault;
    DovrauiRecord_FromData(m_penFibs, p);
    return p;
}

QPen GraphDToolFibi::FibQPen() const
{
    QPen pen;
    GDIp_SetPenFromLogPen(pen, FibPen());
    return pen;
}

LOGFONTcrx GraphDToolFibi::Font() const
{
    return DToolFontOf(m_font, fibFont());
}

void GraphDToolFibi::UpdateGridProp(const QString& name, const DovraData& value)
{
    const bool view = fibIs(name, m_viewKey);
    if (!view && !fibIs(name, kPen) && !fibIs(name, kFont)) {
        GraphDTool::UpdateGridProp(name, value);
        return;
    }
    const QString module = QStringLiteral("GraphDToolFibi::UpdateGridProp");
    // A block of the right type but not the exact size or with a value that is not finite.
    if (view && value.c_type() == DovraType_Blob && !m_viewFits(value))
        Refuse(module, QStringLiteral("%1 grid property holds no valid record").arg(name));
    SetNodeItem(m_own, module, name, value, &cosmeticFits);
    // Geometry set through the grid counts as a placement, as a mouse drag does.
    if (view)
        SetPlaced();
}

int GraphDToolFibi::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    const QString name = edited.GetName();
    // Only the pen and font are handled here; an edited geometry key goes to the base class.
    if (fibIs(name, kPen) || fibIs(name, kFont))
        return UpdateEditedItem(QStringLiteral("GraphDToolFibi::UpdateGridProps"), edited);
    return GraphDTool::UpdateGridProps(edited, flags);
}

void GraphDToolFibi::PasteKind(const DovraField& node)
{
    // Both records are checked before either is stored, so keep the assignments after this loop. A
    // record absent from the node leaves the current one in place.
    for (const QString& key : {kPen, kFont})
        if (const DovraField item = node.SelectItem(key); item && !cosmeticFits(key, item.r_data()))
            Refuse(QStringLiteral("GraphDToolFibi::PasteGridProps"),
                   QStringLiteral("\"%1\" of the pasted %2 holds no valid value").arg(key, GetDToolType()));
    if (const DovraField p = node.SelectItem(kPen))
        m_penFibs = p.r_data();
    if (const DovraField f = node.SelectItem(kFont))
        m_font = f.r_data();
}

CMFCPropertyGridProperty* GraphDToolFibi::LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty*)
{
    if (!window)
        return nullptr;
    auto text = [](const char* s) { return QString::fromLatin1(s); };
    CMFCPropertyGridProperty* look = LatchCosmetics(window, text(m_rows.caption), QStringLiteral("Pens colors and associated details"));
    // The draw and edit pens are common items, while the Fibonacci pen and font come from the
    // tool's own node.
    window->AddItem_PEN(look, CommonItem("PenDraw"), QStringLiteral("Draw Pen"), text(m_rows.drawPen));
    window->AddItem_PEN(look, CommonItem("PenEdit"), QStringLiteral("Edit Pen"), text(m_rows.editPen));
    window->AddItem_PEN(look, m_own.SelectItem(kPen), text(m_rows.fibsTitle), text(m_rows.fibsPen));
    window->AddItem_FONTcrx(look, m_own.SelectItem(kFont), QStringLiteral("Labelling Font"), text(m_rows.font));
    return nullptr;
}
