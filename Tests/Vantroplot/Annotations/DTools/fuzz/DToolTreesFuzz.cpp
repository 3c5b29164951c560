// Fuzz target for the drawing tools: the input builds a set's node of saved tools (kind
// marks, names and values of every type, records of any size), which a pane re-creates,
// draws and hit-tests; then every registered kind is offered each saved node as a settings
// paste, both as a copy ("GraphDTools") and as the saved node itself. A paste refused with
// an error event must leave the tool's node as it was.
#include "../DToolTestSupport.h"

#include "Qelpevent.h"

#include <QApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace {

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    bool AtEnd() const { return at >= size; }
    QByteArray Bytes(size_t n)
    {
        n = std::min(n, size - std::min(size, at));
        QByteArray out(reinterpret_cast<const char*>(data + at), qsizetype(n));
        at += n;
        return out;
    }
    template <class T>
    T Raw()
    {
        T v{};
        const QByteArray b = Bytes(sizeof v);
        std::memcpy(&v, b.constData(), size_t(b.size()));
        return v;
    }
};

const char* const kNames[] = {
    "Fibview", "FibiHorz", "PenFibs", "FontFibs", "TagView", "TagText", "TagHeight", "FontTag", "BrushTag", "URL",
    "Shapeview", "ShapeHeight", "ShapeWidth", "ShapeRadius", "FontShape", "BrushShape", "ShapeText1", "ShapeText2",
    "ShapeBMask", "BrushFill", "X1", "Y1", "X2", "Y2", "XB1", "YB1", "XB2", "YB2", "Placed", "PBarview",
    "SRBarview", "FlagView", "Tag", "PenDraw", "PenEdit", "Mask", "Unit", "Draw", "Calc", "Type", "Other"};
const char* const kTexts[] = {"Period", "Price", "Elsewhere", "", "https://example.org/x", "javascript:alert(1)"};
// Sizes the records come in, so that most blocks reach the decoders.
const int kSizes[] = {8, 16, 24, 32, 48, 56, 64, 96};

DovraData ReadValue(Reader& r)
{
    switch (r.Byte() % 7) {
    case 0: return DovraData(r.Raw<int32_t>());
    case 1: return DovraData(r.Raw<double>());
    case 2: return DovraData(r.Raw<uint32_t>());
    case 3: return DovraData(QString::fromLatin1(kTexts[r.Byte() % std::size(kTexts)]));
    case 4: return DovraData(QString::fromLatin1(r.Bytes(r.Byte() % 24)));
    case 5: {
        const uint8_t pick = r.Byte();
        const int n = pick & 0x80 ? pick % 128 : kSizes[pick % std::size(kSizes)];
        QByteArray block = r.Bytes(size_t(n));
        block.resize(n, '\0');
        return DovraData(block, DovraType_Blob);
    }
    default: return DovraData();
    }
}

void ReadItems(Reader& r, const DovraField& node, int depth)
{
    const int count = r.Byte() % 14;
    for (int i = 0; i < count && !r.AtEnd(); ++i) {
        const uint8_t pick = r.Byte();
        if (depth == 0 && pick % 8 == 0) {
            // The common child, with the axis and series tags the pane knows most of the time.
            DovraField common = node.DeclareItem(QStringLiteral("TrendItem"), DovraData(QString()));
            const bool bound = r.Byte() % 4 != 0;
            if (bound) {
                common.DeclareItem(QStringLiteral("AxisTagX"), DovraData(QStringLiteral("Period")));
                common.DeclareItem(QStringLiteral("AxisTagY"), DovraData(QStringLiteral("Price")));
                common.DeclareItem(QStringLiteral("DSeriesTag"), DovraData(QStringLiteral("Price")));
            }
            ReadItems(r, common, depth + 1);
            continue;
        }
        const QString name = QString::fromLatin1(kNames[pick % std::size(kNames)]);
        node.DeclareItem(name, ReadValue(r));
    }
}

bool SameTree(const DovraField& a, const DovraField& b)
{
    if (a.GetName() != b.GetName() || !(a.r_data() == b.r_data()) || a.GetCount() != b.GetCount())
        return false;
    for (int i = 0; i < a.GetCount(); ++i)
        if (!SameTree(a.Child(i), b.Child(i)))
            return false;
    return true;
}

void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    // Painting inputs save a copy of the pane image for the focused tool: kept on the
    // heap, those blocks are reused instead of mapped afresh (and zeroed) each time.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // Pastes of another kind are printed; thousands of them would only slow the run.
    if (!std::freopen("/dev/null", "w", stdout))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureApplication();
    if (size == 0)
        return 0;
    Reader r{data, size};
    const auto& kinds = GraphDToolKinds_All();
    if (kinds.empty())
        std::abort();

    DovraField chart(QStringLiteral("Chart"));
    const DovraField setNode = DToolTest::SetNodeOf(chart);
    const int tools = 1 + r.Byte() % 4;
    for (int t = 0; t < tools && !r.AtEnd(); ++t) {
        const uint8_t pick = r.Byte();
        const QString attribute = pick % 16 == 15 ? QStringLiteral("$NoSuchTool") : kinds[pick % kinds.size()].attribute;
        const QString tag = QStringLiteral("T%1[%2]").arg(t).arg(r.Byte() % 3);
        DovraField node = setNode.DeclareItem(tag, DovraData(tag));
        node.r_Attr().DeclareItem(attribute, DovraData(1));
        ReadItems(r, node, 0);
    }
    const DovraField saved = setNode.Clone();

    // Re-creation, drawing and hit tests on the saved nodes.
    DToolTest::Pane pane(100.0, chart);
    for (int i = 0; i < pane.set->GetCount(); ++i) {
        auto* tool = dynamic_cast<GraphDToolItem*>(pane.set->GetItem(i));
        if (!tool)
            std::abort();
        const QPoint points[] = {{150, 370}, {300, 250}, {0, 0}};
        for (const QPoint& p : points) {
            tool->ContextHitTest(0, p, 0);
            tool->ContextHitTest(0, p, 1);
            tool->EditHitTest(0, p);
        }
    }
    // Every tool drawn, and on half of those inputs the first one focused (drawn last, with
    // its handles, over a saved copy of the pane image). Painting is the dearest step, so
    // only inputs that start with an odd byte paint, and bit 1 of that byte focuses.
    if (data[0] & 1) {
        const bool focus = (data[0] & 2) && pane.set->GetCount() > 0;
        if (focus)
            pane.set->GetItem(0)->FocusEoD(1);
        // One pane image for the whole run: under the address sanitizer every large block
        // is new pages, which cost more than the drawing (the focus copy still pays that).
        static QImage image = Dovraui_CreateImage(600, 500);
        pane.PaintInto(image);
        if (focus)
            pane.set->GetItem(0)->FocusEoD(0);
    }

    // Settings paste of every kind, from every saved node.
    for (const SDToolKindEntry& kind : kinds) {
        GraphDTool* tool = pane.CreateKind(DToolItem_e(kind.code));
        if (!tool)
            continue;
        pane.Attach(tool);
        for (int i = 0; i < saved.GetCount(); ++i) {
            const DovraField source = saved.Child(i);
            DovraField copy(QStringLiteral("GraphDTools"), DovraData(tool->GetDToolType()));
            for (int c = 0; c < source.GetCount(); ++c)
                copy += source.Child(c);
            DovraField asSaved = source.Clone();
            for (DovraField* offered : {&copy, &asSaved}) {
                const DovraField before = tool->r_Props().Clone();
                try {
                    tool->PasteGridProps(*offered, r.Byte() & 1);
                } catch (const Qelpevent&) {
                    if (!SameTree(before, tool->r_Props()))
                        std::abort();   // a refused paste changed the tool
                }
            }
        }
    }
    return 0;
}
