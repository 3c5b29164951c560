/*
 * Ties an item to two axes and one data series of a form by their tags, and decides whether the
 * item is shown for the series' present unit and styles. Axes and series are looked up when first
 * needed and held with a reference; their types, unit and styles are latched, with 0 meaning not
 * yet set. Shows compares the latched values with the present ones, and ShowsKept avoids repeating
 * that work. Lookups need the form that Attach supplies. The image helpers keep and put back a
 * copy of the painted picture.
 */
#include "ObjectModel/GraphDItemBinding.h"

#include <cstring>

#include <QCursor>

#include "DovrauiClipboard.h"
#include "DovrauiCommands.h"
#include "DovrauiWaitCursor.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"

#include <QCursor>
#include <QColorSpace>
#include <QPainter>
#include <QWidget>

GraphDItemBinding::GraphDItemBinding()
    : m_axisTagX(QString()),
      m_axisTagY(QString()),
      m_seriesTag(QString()),
      m_typeX(0u),
      m_typeY(0u),
      m_mask(0u),
      m_unitSaved(0u),
      m_draw(0u),
      m_calc(0u)
{
}

// The members are null before the first Release, so whatever a Release sets off finds no pointer
// here that is already given up.
GraphDItemBinding::~GraphDItemBinding()
{
    GraphObject* held[] = {m_form, m_axisX, m_axisY, m_series};
    m_form = nullptr;
    m_axisX = m_axisY = nullptr;
    m_series = nullptr;
    for (GraphObject* o : held)
        if (o)
            o->Release();
}

// The axis types hang as attributes on their tags, and the mask and latched values on the series
// tag, so each group is stored with the tag it belongs to.
void GraphDItemBinding::Bind(const DovraField& common)
{
    const DovraField ax = common.BindItem(QStringLiteral("AxisTagX"), m_axisTagX);
    ax.r_Attr().BindItem(QStringLiteral("Type"), m_typeX);
    const DovraField ay = common.BindItem(QStringLiteral("AxisTagY"), m_axisTagY);
    ay.r_Attr().BindItem(QStringLiteral("Type"), m_typeY);
    const DovraField ds = common.BindItem(QStringLiteral("DSeriesTag"), m_seriesTag);
    ds.r_Attr().BindItem(QStringLiteral("Mask"), m_mask);
    ds.r_Attr().BindItem(QStringLiteral("Unit"), m_unitSaved);
    ds.r_Attr().BindItem(QStringLiteral("Draw"), m_draw);
    ds.r_Attr().BindItem(QStringLiteral("Calc"), m_calc);
}

// References into the previous form are dropped before the lookups, since a filled slot is
// returned as it is. Tags and latched values stay. A tag not found leaves its slot null, and the
// next call of the getter tries again.
void GraphDItemBinding::Attach(GraphForm* form)
{
    GraphObject_Assign(m_form, form);
    GraphObject_Assign(m_axisX, static_cast<GraphAxis*>(nullptr));
    GraphObject_Assign(m_axisY, static_cast<GraphAxis*>(nullptr));
    GraphObject_Assign(m_series, static_cast<GraphDSeries*>(nullptr));
    AxisX();
    AxisY();
    Series();
}

// The type goes back to 0 so that the new axis' type is latched; otherwise Shows would measure the
// new axis against the old one's type.
void GraphDItemBinding::SetMapAxisX(const QString& tag)
{
    GraphObject_Assign(m_axisX, static_cast<GraphAxis*>(nullptr));
    m_axisTagX = tag;
    m_typeX = 0u;
    AxisX();
}

void GraphDItemBinding::SetMapAxisY(const QString& tag)
{
    GraphObject_Assign(m_axisY, static_cast<GraphAxis*>(nullptr));
    m_axisTagY = tag;
    m_typeY = 0u;
    AxisY();
}

// Everything latched from the old series is cleared with the tag, including the units chosen for
// it. The lookup then starts the mask with the new series' own unit.
void GraphDItemBinding::SetDSeries(const QString& tag)
{
    GraphObject_Assign(m_series, static_cast<GraphDSeries*>(nullptr));
    m_seriesTag = tag;
    m_mask = 0u;
    m_unitSaved = 0u;
    m_draw = 0u;
    m_calc = 0u;
    Series();
}

// A type that is already set, for instance one read from the tree, is left alone, so Shows can
// notice that the axis has since changed its type.
GraphAxis* GraphDItemBinding::resolve(GraphAxis*& slot, const DovraData& tag, DovraData& type)
{
    if (slot || !m_form)
        return slot;
    if (GraphAxis* axis = m_form->SelectAxis(tag.c_wstr())) {
        GraphObject_Assign(slot, axis);
        if (type.c_uint() == 0)
            type = unsigned(axis->GetType());
    }
    return slot;
}

GraphAxis* GraphDItemBinding::AxisX()
{
    return resolve(m_axisX, m_axisTagX, m_typeX);
}

GraphAxis* GraphDItemBinding::AxisY()
{
    return resolve(m_axisY, m_axisTagY, m_typeY);
}

GraphDSeries* GraphDItemBinding::Series()
{
    if (m_series || !m_form)
        return m_series;
    GraphDSeries* series = m_form->SelectDSeries(m_seriesTag.c_wstr());
    if (!series)
        return nullptr;
    GraphObject_Assign(m_series, series);
    if (m_unitSaved.c_uint() == 0)
        m_unitSaved = unsigned(series->GetPUnits());
    if (m_draw.c_uint() == 0)
        m_draw = unsigned(series->GetDrawStyle());
    if (m_calc.c_uint() == 0)
        m_calc = unsigned(series->GetCalcType());
    // The saved unit is switched on in the mask: unit 3 adds 1 << 3, which is 8. The range test
    // leaves out 0, the unset value, and keeps the shift within 31 bits.
    if (const unsigned unit = m_unitSaved.c_uint(); unit > 0 && unit < 31)
        m_mask = m_mask.c_uint() | (1u << unit);
    return m_series;
}

bool GraphDItemBinding::StylesMatch()
{
    GraphDSeries* series = Series();
    return series && int(m_draw.c_uint()) == series->GetDrawStyle() && int(m_calc.c_uint()) == series->GetCalcType();
}

// Units outside 0 to 30 are never in the mask; the test also keeps the shift defined.
bool GraphDItemBinding::MaskHas(int unit) const
{
    return unit >= 0 && unit <= 30 && (m_mask.c_uint() & (1u << unit));
}

// Four things must hold: the series exists, its styles equal the latched ones, its unit is in the
// mask, and both axes exist with their latched types. `unit` is set as soon as there is a series,
// even if the answer is false.
bool GraphDItemBinding::Shows(int& unit)
{
    GraphDSeries* series = Series();
    if (!series)
        return false;
    unit = series->GetPUnits();
    if (m_unitSaved.c_uint() == 0) {
        m_unitSaved = unsigned(unit);
        m_draw = unsigned(series->GetDrawStyle());
        m_calc = unsigned(series->GetCalcType());
    }
    if (!StylesMatch() || !MaskHas(unit))
        return false;
    for (auto [axis, type] : {std::pair{AxisX(), &m_typeX}, std::pair{AxisY(), &m_typeY}}) {
        if (!axis)
            return false;
        if (type->c_uint() == 0)
            *type = unsigned(axis->GetType());
        if (int(type->c_uint()) != axis->GetType())
            return false;
    }
    return true;
}

bool GraphDItemBinding::ShowsKept(int& unit, const DovraField& owner, quint32& stamp)
{
    // A kept answer exists only with a series and both axes set, so the pointer comparisons
    // earlier in the condition guard the calls made through them further on.
    const SShown& k = m_shown;
    if (k.node && k.node == owner.node() && k.stamp == stamp && k.series == m_series && k.x == m_axisX
        && k.y == m_axisY && m_series->GetPUnits() == k.unit && m_series->GetDrawStyle() == k.draw
        && m_series->GetCalcType() == k.calc && m_axisX->GetType() == k.typeX && m_axisY->GetType() == k.typeY) {
        unit = k.unit;
        return k.shown;
    }
    const bool shown = Shows(unit);
    m_shown = SShown{};
    // Kept only when the rule latches nothing next time (every latched value set) and
    // resolves nothing (series and axes at hand); the stored values are read through
    // the stamp, taken after any latch the rule just wrote.
    stamp = owner.ChangeStamp();
    if (stamp && m_series && m_axisX && m_axisY && m_unitSaved.c_uint() && m_typeX.c_uint() && m_typeY.c_uint())
        m_shown = SShown{.node = owner.node(),
                         .stamp = stamp,
                         .series = m_series,
                         .x = m_axisX,
                         .y = m_axisY,
                         .unit = m_series->GetPUnits(),
                         .draw = m_series->GetDrawStyle(),
                         .calc = m_series->GetCalcType(),
                         .typeX = m_axisX->GetType(),
                         .typeY = m_axisY->GetType(),
                         .shown = shown};
    return shown;
}

// Five commands in a row stand for units 1 to 5. The command first + 2 is unit 3 and flips bit 8,
// so a mask of 2 becomes 10 and a second call brings back 2.
bool GraphDItemBinding::ToggleUnit(unsigned command, unsigned first)
{
    if (command < first || command > first + 4)
        return false;
    m_mask = m_mask.c_uint() ^ (1u << (command - first + 1));
    return true;
}

void GraphDItemBinding::UpdateUnitCommand(VantroCmdUI& ui, unsigned first) const
{
    if (ui.m_nID >= first && ui.m_nID <= first + 4) {
        const unsigned unit = ui.m_nID - first + 1;
        ui.SetCheck((m_mask.c_uint() & (1u << unit)) ? 1 : 0);
        // The latched unit cannot be switched off from the menu, as its entry is disabled.
        ui.Enable(unit != m_unitSaved.c_uint());
        return;
    }
    ui.SetCheck(0);
    ui.Enable(true);
}

// Pixels count downward, so the top is the origin less the Y axis' length: origin (50, 300) with
// lengths 400 and 200 gives a rectangle at (50, 100), 400 wide and 200 high. Without both axes it
// is null.
QRect GraphDItemBinding::PlotRect()
{
    GraphAxis* x = AxisX();
    GraphAxis* y = AxisY();
    if (!x || !y)
        return QRect();
    const int left = x->GetOriginX();
    const int bottom = x->GetOriginY();
    return QRect(left, bottom - y->GetLength(), x->GetLength(), y->GetLength());
}

namespace {

// The block of the last dropped copy (user-interface thread only).
QImage& spareImage()
{
    static QImage spare;
    return spare;
}

// A block shared with another QImage does not fit, because writing to it would make Qt allocate a
// copy first.
bool fits(const QImage& block, const QImage& image)
{
    return !block.isNull() && block.size() == image.size() && block.format() == image.format() && block.isDetached();
}

} // namespace

// Copies the picture under the painter, reusing memory where it can: `into` itself, then the spare
// block, then a new image. A painter on anything but a QImage leaves `into` null, which
// RestoreImage takes as nothing to do.
void GraphDItemBinding::SaveImage(QPainter& g, QImage& into)
{
    const auto* image = dynamic_cast<const QImage*>(g.device());
    if (!image) {
        DropImage(into);
        return;
    }
    if (image->depth() != 32) {
        into = image->copy();
        return;
    }
    if (!fits(into, *image)) {
        DropImage(into);
        QImage& spare = spareImage();
        if (fits(spare, *image))
            std::swap(into, spare);
        else
            into = QImage(image->size(), image->format());
    }
    // At 32 bits a pixel takes 4 bytes, so a row of 640 pixels is 2560 bytes. Other depths took
    // the plain copy above.
    const size_t bytes = size_t(image->width()) * 4;
    for (int y = 0; y < image->height(); ++y)
        std::memcpy(into.scanLine(y), image->constScanLine(y), bytes);
    // Copying rows moves pixels only. Without the pixel ratio, for example, RestoreImage would
    // draw a picture saved at ratio 2 at twice its size.
    into.setDevicePixelRatio(image->devicePixelRatio());
    into.setDotsPerMeterX(image->dotsPerMeterX());
    into.setDotsPerMeterY(image->dotsPerMeterY());
    into.setColorSpace(image->colorSpace());
}

void GraphDItemBinding::DropImage(QImage& saved)
{
    if (saved.isNull())
        return;
    // Only an unshared block is worth keeping as the spare. After the swap `saved` holds the
    // former spare, which the assignment below lets go.
    QImage& spare = spareImage();
    if (saved.isDetached())
        std::swap(spare, saved);
    saved = QImage();
}

void GraphDItemBinding::RestoreImage(QPainter& g, const QImage& image)
{
    if (image.isNull())
        return;
    g.save();
    // With clipping off and source mode on, the saved pixels replace the whole area, alpha
    // included, instead of blending with what was drawn since.
    g.setClipping(false);
    g.setCompositionMode(QPainter::CompositionMode_Source);
    g.drawImage(0, 0, image);
    g.restore();
}

// An empty field means the format could not be registered or is not on the clipboard, so callers
// must test the result.
DovraField GraphDItemBinding::ClipboardField(QWidget* window)
{
    CWaitCursor wait;
    const UINT format = Vantro_RegisterClipboardFormat(GraphObject::ClipboardFormatName());
    if (!format || !Vantro_IsClipboardFormatAvailable(format))
        return DovraField();
    return Vantro_Clipboard2Paste(window, format);
}
