/*
 * Keeps a point-and-figure view's settings and its two window starts bound to items in the chart's
 * tree, correcting stored values as they are bound. Bind comes first, then SetPeriodUnits to
 * select the unit's node, then SetBoxStyle to bind the starts kept for that unit and style.
 * SetValueLimits and SetVisibleCells supply the numbers from which SyncPeriod, SyncRange and
 * ShowBoxes place the windows. Whether a window follows the latest column is remembered per unit
 * and style for the life of the object, and a move by the user ends it.
 */
#include "PFigureViewModel.h"

#include "ChartViewModel.h"
#include "PFigureGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace PFigureViewModel_detail {

// A bound start that is no finite number takes 0.
void CheckStart(DovraData& v)
{
    // A start stored as text is parsed, so "12.5" becomes the double 12.5, while text that is no
    // number parses to 0.
    const double d = v.c_type() == DovraType_WStr ? v.c_wstr().trimmed().toDouble() : v.c_double();
    if (v.IsNull() || v.c_type() != DovraType_Double || !std::isfinite(d) || d != v.c_double())
        v = std::isfinite(d) ? d : 0.0;
}

void BindStart(const DovraField& node, const QString& key, DovraData& member)
{
    const double current = member.c_double();
    // Unbound first, so that the assignment below does not write into the item of the unit or
    // style being left.
    member.Unbind();
    member = std::isfinite(current) ? current : 0.0;
    node.BindItem(key, member);
    CheckStart(member);
}

} // namespace PFigureViewModel_detail

using namespace PFigureViewModel_detail;

PFigureViewModel::PFigureViewModel()
    : m_periodUnits(int(5)), m_formatId(PFigureGrid::Traditional), m_reversals(3u), m_zoomPeriodMin(0.0),
      m_zoomPRangeMin(0.0)
{
    const LOGFONTcrx font = DefaultFont();
    m_font = DovraData(&font, sizeof font, DovraType_Blob);
}

LOGFONTcrx PFigureViewModel::DefaultFont()
{
    LOGFONTcrx f = MakeLOGFONTcrx(-13, 700, QStringLiteral("Arial"), 0);
    f.font.lfItalic = 1;
    f.font.lfCharSet = 1;
    f.font.lfOutPrecision = 7;
    f.font.lfClipPrecision = 0;
    f.font.lfQuality = 0;
    f.font.lfPitchAndFamily = 0;
    return f;
}

void PFigureViewModel::Bind(const DovraField& chartNode)
{
    m_chart = chartNode;
    // With the old handles dropped, SetBoxStyle binds no starts until SetPeriodUnits has selected
    // a unit node of the new chart.
    m_unitNode = DovraField();
    m_styleNode = DovraField();
    m_trendLines = DovraField();
    m_state = chartNode.DeclareItem(PFigureKey::ViewState);

    // An older layout kept the unit directly on the view-state node.
    DovraField base = m_state.r_Attr().DeclareItem(ChartViewKey::BaseState);
    // The old entry is copied only when the base node has none, so a newer value wins; it is
    // dropped in both cases.
    if (DovraField legacy = m_state.r_Attr().SelectItem(ChartViewKey::PeriodUnits)) {
        if (!base.r_Attr().Exists(ChartViewKey::PeriodUnits))
            base.r_Attr().PushBack(legacy);
        legacy.Drop();
    }

    m_formatId.Unbind();
    m_state.r_Attr().BindItem(PFigureKey::FormatID, m_formatId);
    const unsigned style = PFigureGrid::StyleOf(m_formatId.c_uint()).id;
    if (m_formatId.c_type() != DovraType_UInt || m_formatId.IsNull() || m_formatId.c_uint() != style)
        m_formatId = style;

    m_reversals.Unbind();
    m_state.r_Attr().BindItem(PFigureKey::Reversals, m_reversals);
    const double n = m_reversals.c_double();
    // The range is tested on the double before narrowing to unsigned: a stored 7.0 becomes 7,
    // while 150, a negative number or a NaN becomes 3.
    if (m_reversals.c_type() != DovraType_UInt || m_reversals.IsNull() || !(n >= 1.0 && n <= 99.0))
        m_reversals = n >= 1.0 && n <= 99.0 ? unsigned(n) : 3u;

    m_font.Unbind();
    m_state.r_Attr().BindItem(PFigureKey::FontPFigure, m_font);
    const qsizetype size = m_font.c_size();
    if (m_font.c_type() != DovraType_Blob || (size != kLOGFONTcrxSize && size != kLOGFONTWSize)) {
        const LOGFONTcrx font = DefaultFont();
        m_font = DovraData(&font, sizeof font, DovraType_Blob);
    }

    m_periodUnits.Unbind();
    base.r_Attr().BindItem(ChartViewKey::PeriodUnits, m_periodUnits);
    const double unit = m_periodUnits.c_double();
    // The clamp keeps the cast to int defined but still lets through units outside 1 to 5; index()
    // sends those to slot 0, and SetPeriodUnits replaces them.
    if (m_periodUnits.c_type() != DovraType_Int || m_periodUnits.IsNull() || !std::isfinite(unit))
        m_periodUnits = std::isfinite(unit) ? int(std::clamp(unit, -1.0, 100.0)) : 5;
}

// Follow this with SetBoxStyle: until then the starts stay bound to the previous unit's items,
// while FirstX and the other limits already read the new unit's slot.
int PFigureViewModel::SetPeriodUnits(int unit)
{
    if (unit < 1 || unit > 5)
        unit = 4;
    m_periodUnits = unit;
    if (m_state) {
        DovraField units = m_state.r_Attr().DeclareItem(ChartViewKey::BaseState).r_Attr().SelectItem(ChartViewKey::PeriodUnits);
        if (units)
            m_unitNode = units.r_Attr().DeclareItem(ChartViewModel::UnitNodeName(unit));
    }
    return unit;
}

unsigned PFigureViewModel::StoreFormatID(unsigned id)
{
    m_formatId = PFigureGrid::StyleOf(id).id;
    return m_formatId.c_uint();
}

unsigned PFigureViewModel::SetBoxStyle(unsigned id)
{
    const PFigureGrid::BoxStyle& style = PFigureGrid::StyleOf(id);
    m_formatId = style.id;
    if (!m_unitNode)
        return style.id;
    m_styleNode = m_unitNode.DeclareItem(QString::fromLatin1(style.item));
    // Binding writes the starts: a window that followed before still does.
    if (!m_styleNode.Exists(PFigureKey::ZoomPeriodMin))
        m_following.insert(followKey());
    // The key needs both nodes in place. A window the user has moved has lost its key, so choosing
    // its style again leaves it where it was.
    m_followEnd = m_following.contains(followKey());
    BindStart(m_styleNode, PFigureKey::ZoomPeriodMin, m_zoomPeriodMin);
    BindStart(m_styleNode, PFigureKey::ZoomPRangeMin, m_zoomPRangeMin);
    m_trendLines = m_styleNode.DeclareItem(PFigureKey::TrendLines);
    return style.id;
}

bool PFigureViewModel::SetReversals(unsigned n)
{
    if (n < 1 || n > 99)
        return false;
    m_reversals = n;
    return true;
}

LOGFONTcrx PFigureViewModel::Font() const
{
    // Starting from the default font means that a record of the smaller accepted size leaves the
    // remaining fields at their defaults.
    LOGFONTcrx font = DefaultFont();
    const QByteArray bytes = m_font.c_blob();
    if (bytes.size() == kLOGFONTcrxSize || bytes.size() == kLOGFONTWSize)
        std::memcpy(&font, bytes.constData(), size_t(bytes.size()));
    // A record from another writer may lack the terminator.
    font.font.lfFaceName[LF_FACESIZE - 1] = 0;
    return font;
}

DovraField PFigureViewModel::FontItem() const
{
    return m_state ? m_state.r_Attr().SelectItem(PFigureKey::FontPFigure) : DovraField();
}

// Slot 0 serves units outside 1 to 5, so a stray stored unit cannot index past the limit arrays.
size_t PFigureViewModel::index() const
{
    const int unit = PeriodUnits();
    return unit >= 1 && unit <= 5 ? size_t(unit) : 0;
}

void PFigureViewModel::SetValueLimits(double firstX, double lastX, double lowY, double highY)
{
    auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    const size_t i = index();
    m_firstX[i] = finite(firstX);
    m_lastX[i] = finite(lastX);
    m_lowY[i] = finite(lowY);
    m_highY[i] = finite(highY);
    // Assigns only when the start is out of bounds, so a good start is not rewritten. The upper
    // limit itself is allowed here; SyncPeriod and SyncRange later pull such a start below it.
    auto clampInto = [](DovraData& start, double lo, double hi) {
        if (start.c_double() < lo)
            start = lo;
        else if (start.c_double() > hi)
            start = hi;
    };
    clampInto(m_zoomPeriodMin, FirstX(), LastX());
    clampInto(m_zoomPRangeMin, LowY(), HighY());
}

void PFigureViewModel::SetVisibleCells(int columns, int rows)
{
    m_columns = std::max(0, columns);
    m_rows = std::max(0, rows);
    if (FirstX() > ZoomPeriodMin())
        m_zoomPeriodMin = FirstX();
    if (LowY() > ZoomPRangeMin())
        m_zoomPRangeMin = LowY();
}

void PFigureViewModel::SyncPeriod()
{
    // With columns 0 to 200 and 60 visible the start becomes 140; with 300 visible it stays at the
    // first column. The member is set directly because SetZoomPeriodMin would end the following.
    if (m_followEnd)
        m_zoomPeriodMin = std::max(FirstX(), LastX() - double(m_columns));
    m_zoomPeriodMin = PFigureGrid::ClampStart(ZoomPeriodMin(), FirstX(), LastX());
}

void PFigureViewModel::SyncRange()
{
    m_zoomPRangeMin = PFigureGrid::ClampStart(ZoomPRangeMin(), LowY(), HighY());
}

void PFigureViewModel::ShowBoxes(double low, double high)
{
    if (!std::isfinite(low) || !std::isfinite(high) || high < low)
        return;
    // Both end boxes count. With 20 rows, boxes 10 to 15 span 6 and start at 10 - 7 = 3, while
    // boxes 10 to 40 do not fit and start at 41 - 20 = 21.
    const double span = high - low + 1.0;
    m_zoomPRangeMin = span <= double(m_rows) ? low - std::floor((double(m_rows) - span) / 2.0) : high + 1.0 - double(m_rows);
}

QString PFigureViewModel::followKey() const
{
    return m_unitNode.GetName() + u'/' + m_styleNode.GetName();
}

// Only marks the window; the horizontal start moves at the next SyncPeriod.
void PFigureViewModel::FollowEnd()
{
    m_followEnd = true;
    if (m_styleNode)
        m_following.insert(followKey());
}

void PFigureViewModel::SetZoomPeriodMin(double v)
{
    m_following.remove(followKey());
    m_followEnd = false;
    m_zoomPeriodMin = std::isfinite(v) ? v : FirstX();
}

void PFigureViewModel::SetZoomPRangeMin(double v)
{
    // One flag serves both directions, so a vertical move also stops SyncPeriod from pulling the
    // columns to the end.
    m_following.remove(followKey());
    m_followEnd = false;
    m_zoomPRangeMin = std::isfinite(v) ? v : LowY();
}
