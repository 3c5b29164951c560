// Fuzz target for the drawing tools: the input builds a set's node of saved tools (kind
// marks, names and values of every type, records of any size), which a pane re-creates,
// draws and hit-tests; then a tool of every registered kind is offered each saved node as
// a settings paste as a copy ("GraphDTools"), and as the saved node itself when it is of
// the tool's kind (and once to another kind). Checked: a paste refused with an error
// event, or one of another kind, leaves the tool's node as it was; a paste never changes
// the node offered; what the pastes leave in a tool loads back unchanged.
//
// Inputs are independent although the panes and tools live for the whole run: every input
// starts from the same pane node (anything an earlier one declared is dropped and the
// values put back, checked by digest) and from tools put back to their values as made
// (checked by digest; the series binding reset too). See PasteTargets and InputPane.
#include "../DToolTestSupport.h"

#include "Qelpevent.h"

#include <QApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <optional>
#include <vector>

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
    "SRBarview", "FlagView", "Tag", "PenDraw", "PenEdit", "Mask", "Unit", "Draw", "Calc", "Type", "Other",
    // The period and support/resistance bars' own keys.
    "PBarHeight", "FontPBar", "PBarText1", "PBarText2", "PBarBMask", "BrushPBar", "SRBarHeight", "FontSRBar",
    "SRBarText", "SRBarBMask", "BrushSRBar"};
// A byte names an item: the first 41 names take the bytes below 205 in turn (five rounds,
// so that the seeds written before the bars' keys decode as they did), the names after
// them the bytes from 205 up.
constexpr size_t kFirstNames = 41;
constexpr unsigned kFirstNameBytes = 5 * kFirstNames;
static_assert(kFirstNameBytes <= 255 && std::size(kNames) > kFirstNames);
const char* NameOf(uint8_t pick)
{
    if (pick < kFirstNameBytes)
        return kNames[pick % kFirstNames];
    return kNames[kFirstNames + (pick - kFirstNameBytes) % (std::size(kNames) - kFirstNames)];
}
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
        const QString name = QString::fromLatin1(NameOf(pick));
        node.DeclareItem(name, ReadValue(r));
    }
}

// The harness's own bookkeeping below carries no coverage hooks: its branches tell the
// fuzzer nothing about the tools, and it runs around every paste.
#if defined(__clang__)
#define DTOOL_FUZZ_UNTRACED __attribute__((no_sanitize("coverage")))
#else
#define DTOOL_FUZZ_UNTRACED
#endif

// A digest of an item: name, type, null state and value, then its attributes and children
// in order. The refused-paste check compares digests instead of keeping a deep copy of
// the tool's node around every paste (a collision could only hide a change, never
// report one that did not happen).
struct Digest
{
    uint64_t h = 14695981039346656037ull;
    DTOOL_FUZZ_UNTRACED void Word(uint64_t w) { h = (h ^ w) * 1099511628211ull; h ^= h >> 29; }
    DTOOL_FUZZ_UNTRACED void Add(const void* p, size_t n)
    {
        const auto* b = static_cast<const char*>(p);
        Word(n);
        for (; n >= 8; b += 8, n -= 8) {
            uint64_t w;
            std::memcpy(&w, b, 8);
            Word(w);
        }
        uint64_t tail = 0;
        std::memcpy(&tail, b, n);
        Word(tail);
    }
    template <class T>
    DTOOL_FUZZ_UNTRACED void AddValue(T v)
    {
        static_assert(sizeof v <= 8);
        uint64_t w = 0;
        std::memcpy(&w, &v, sizeof v);
        Word(w);
    }
};

DTOOL_FUZZ_UNTRACED void DigestList(Digest& d, const DovraList& list);

DTOOL_FUZZ_UNTRACED void DigestItem(Digest& d, const DovraField& item)
{
    const QString name = item.GetName();
    d.Add(name.constData(), size_t(name.size()) * sizeof(QChar));
    const DovraData v = item.r_data();
    d.AddValue(v.c_type());
    d.AddValue(v.IsNull());
    if (!v.IsNull())
        switch (v.c_type()) {
        case DovraType_Int: d.AddValue(v.c_int()); break;
        case DovraType_UInt: d.AddValue(v.c_uint()); break;
        case DovraType_Double: d.AddValue(v.c_double()); break;
        case DovraType_WStr: {
            const QString text = v.c_wstr();
            d.Add(text.constData(), size_t(text.size()) * sizeof(QChar));
            break;
        }
        default: d.Add(v.c_vBlob(), size_t(v.c_size())); break;
        }
    DigestList(d, item.r_Attr());
    DigestList(d, item.r_Desc());
}

DTOOL_FUZZ_UNTRACED void DigestList(Digest& d, const DovraList& list)
{
    const int count = list.Count();
    d.AddValue(count);
    for (int i = 0; i < count; ++i)
        DigestItem(d, list.Item(i));
}

DTOOL_FUZZ_UNTRACED uint64_t DigestOf(const DovraField& item)
{
    Digest d;
    DigestItem(d, item);
    return d.h;
}

// Writes the values of `from` into the items of `to` where they differ; with `drop`, items
// `to` has after those of `from` (declared since) go too. False when the two are not of
// the same shape otherwise (then nothing can put the tree back).
DTOOL_FUZZ_UNTRACED bool RestoreValues(const DovraField& to, const DovraField& from, bool drop = false)
{
    if (to.GetName() != from.GetName())
        return false;
    if (!(to.r_data() == from.r_data())) {
        DovraData bound = to.r_data();
        bound = from.r_data();
    }
    for (const bool attrs : {true, false}) {
        const DovraList a = attrs ? DovraList(to.r_Attr()) : DovraList(to.r_Desc());
        const DovraList b = attrs ? DovraList(from.r_Attr()) : DovraList(from.r_Desc());
        while (drop && a.Count() > b.Count())
            a.Item(a.Count() - 1).Drop();
        if (a.Count() != b.Count())
            return false;
        for (int i = 0; i < a.Count(); ++i)
            if (!RestoreValues(a.Item(i), b.Item(i), drop))
                return false;
    }
    return true;
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "DToolTrees: %s\n", what);
    std::abort();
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
    // A paste of another kind prints the node it ignores (the program's diagnostic
    // trace); the run has no use for it.
    if (!std::freopen("/dev/null", "w", stdout))
        std::abort();
}

// One tool of every registered kind, the targets of the pastes: made once per process on
// a pane of their own and put back before every input (see Reset), so that no input
// pays for making them and none sees what an earlier one pasted.
class PasteTargets
{
public:
    struct Target
    {
        GraphDTool* tool;
        QString type;          // the kind's text, which a copy of one tool holds
        QString attribute;     // the attribute of its saved nodes (empty: none)
        DovraField pristine;   // a copy of the tool's node as made
        uint64_t made;         // its digest
        bool took = false;     // took a paste since the reset
    };

    PasteTargets() : m_pane(100.0)
    {
        for (const SDToolKindEntry& kind : GraphDToolKinds_All()) {
            GraphDTool* tool = m_pane.CreateKind(DToolItem_e(kind.code));
            if (!tool)
                continue;
            m_pane.Attach(tool);
            const char* attribute = tool->Kind().attribute;
            m_tools.push_back({tool, tool->GetDToolType(), attribute ? QString::fromLatin1(attribute) : QString(),
                               tool->r_Props().Clone(), DigestOf(tool->r_Props())});
        }
        if (m_tools.empty())
            Fail("no drawing-tool kind can be made");
    }

    // Puts every tool back as it was made: a paste only writes values into items the tool
    // already has (its members are bound to them) and, with flag 1, rebinds the series by
    // tag; so the series goes back to the pane's and every value to the one it was made
    // with. The tool's node must then read exactly as when it was made.
    void Reset()
    {
        for (Target& t : m_tools) {
            t.took = false;
            if (DigestOf(t.tool->r_Props()) == t.made)
                continue;
            t.tool->SetDSeries(QStringLiteral("Price"));
            if (!RestoreValues(t.tool->r_Props(), t.pristine) || DigestOf(t.tool->r_Props()) != t.made)
                Fail("a paste changed the shape of a tool's node");
        }
    }

    // The node of a tool that took a paste loads back as it is: a tool of its kind
    // re-created from a copy of the node keeps every value. A load drops a value its kind
    // cannot use; a paste that took one let through what a saved chart would lose.
    void CheckRoundTrip(const Target& t)
    {
        if (!t.took)
            return;
        const SDToolKindEntry* entry = GraphDToolKinds_Find(t.tool->GetItemKind());
        DovraField setNode(QStringLiteral("DTools[DTools]"));
        setNode += t.tool->r_Props();
        GraphDToolItem* loaded = entry->make(QStringLiteral("DTools"), t.tool->r_Props().GetName());
        loaded->CreateGridProps(m_pane.set, setNode);
        const bool same = DigestOf(loaded->r_Props()) == DigestOf(t.tool->r_Props());
        loaded->Release();
        if (!same)
            Fail("a paste took a value its kind does not load back");
    }

    std::vector<Target>& Tools() { return m_tools; }

private:
    DToolTest::Pane m_pane;
    std::vector<Target> m_tools;
};

// The pane that re-creates each input's saved tools: root, form, axes and series made once
// per process. An input gets a new tool set, re-created from its nodes as the chart
// window re-creates a saved set; the previous set goes first, as the window lets a set go
// (off the pane, references dropped), taking its tools, its paint memo and its node.
class InputPane
{
public:
    InputPane() : m_pane(100.0)
    {
        DropSet();
        m_bare = m_pane.tree.Clone();
        m_bareDigest = DigestOf(m_bare);
    }

    // The chart's node of saved tools, new and empty, for the input to fill. Whatever an
    // earlier input's tools declared in the chart's node (shared settings of their kinds
    // under the globals) goes too, so that every input starts from the same node.
    DovraField NewSetNode()
    {
        DropSet();
        if (!RestoreValues(m_pane.tree, m_bare, true) || DigestOf(m_pane.tree) != m_bareDigest)
            Fail("the pane's node kept something of an earlier input");
        return DToolTest::SetNodeOf(m_pane.tree);
    }
    // A set re-created from that node and bound to the pane.
    GraphFormDTools* Recreate()
    {
        m_pane.set = new GraphFormDTools(QStringLiteral("DTools"));
        m_pane.set->CreateGridProps(m_pane.root, m_pane.tree);
        m_pane.form->AttachDTools(m_pane.set);
        return m_pane.set;
    }
    DToolTest::Pane& Pane() { return m_pane; }

private:
    // Lets the set go and deletes its node.
    void DropSet()
    {
        if (GraphFormDTools* set = m_pane.set) {
            if (m_pane.form->RemoveDTools(set->GetTag()) != set)
                Fail("the pane lost its tool set");
            set->Attach2Form(nullptr);
            set->Release();   // the pane's reference
            set->Release();   // the one made with it
            m_pane.set = nullptr;
        }
        m_pane.tree.r_Desc().Delete(QStringLiteral("DTools[DTools]"));
    }

    DToolTest::Pane m_pane;
    DovraField m_bare;   // the pane's node without a set, as made
    uint64_t m_bareDigest = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureApplication();
    if (size == 0)
        return 0;
    // Kept for the whole run and never destroyed: nothing is left to tear down at exit.
    static PasteTargets& targets = *new PasteTargets;
    static InputPane& inputPane = *new InputPane;
    targets.Reset();
    Reader r{data, size};
    const auto& kinds = GraphDToolKinds_All();

    const DovraField setNode = inputPane.NewSetNode();
    const int tools = 1 + r.Byte() % 4;
    for (int t = 0; t < tools && !r.AtEnd(); ++t) {
        const uint8_t pick = r.Byte();
        // One slot past the kinds names none; every kind has slots of its own.
        const size_t slot = pick % (kinds.size() + 1);
        const QString attribute = slot == kinds.size() ? QStringLiteral("$NoSuchTool") : kinds[slot].attribute;
        const QString tag = QStringLiteral("T%1[%2]").arg(t).arg(r.Byte() % 3);
        DovraField node = setNode.DeclareItem(tag, DovraData(tag));
        node.r_Attr().DeclareItem(attribute, DovraData(1));
        ReadItems(r, node, 0);
    }
    // Each saved node in both forms a paste comes in: as a copy of one tool ("GraphDTools"
    // holding the kind's text, set per target below) and as the saved node itself.
    const DovraField saved = setNode.Clone();
    std::vector<DovraField> copies;
    for (int i = 0; i < saved.GetCount(); ++i) {
        DovraField copy(QStringLiteral("GraphDTools"));
        const DovraField source = saved.Child(i);
        for (int c = 0; c < source.GetCount(); ++c)
            copy += source.Child(c);
        copies.push_back(copy);
    }

    // Re-creation, drawing and hit tests on the saved nodes.
    GraphFormDTools* set = inputPane.Recreate();
    for (int i = 0; i < set->GetCount(); ++i) {
        auto* tool = dynamic_cast<GraphDToolItem*>(set->GetItem(i));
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
        const bool focus = (data[0] & 2) && set->GetCount() > 0;
        if (focus)
            set->GetItem(0)->FocusEoD(1);
        // One pane image for the whole run: under the address sanitizer every large block
        // is new pages, which cost more than the drawing (the focus copy still pays that).
        static QImage image = Dovraui_CreateImage(600, 500);
        inputPane.Pane().PaintInto(image);
        if (focus)
            set->GetItem(0)->FocusEoD(0);
    }

    // Settings paste into a tool of every kind: every saved node as a copy (taken by every
    // kind, whatever it holds), and as the saved node itself to the kinds it names. One
    // saved node, both picked by the input, also goes to one other kind: a node of
    // another kind is ignored (the product prints it, its diagnostic trace, which is why
    // every other kind does not get one each time).
    const auto offeredDigest = [&] {
        Digest d;
        DigestItem(d, saved);
        for (const DovraField& copy : copies)
            DigestList(d, copy.r_Desc());
        return d.h;
    };
    const uint64_t offeredBefore = offeredDigest();
    auto& targetTools = targets.Tools();
    const size_t otherKind = r.Byte() % targetTools.size();
    const int otherNode = saved.GetCount() > 0 ? r.Byte() % saved.GetCount() : 0;
    for (size_t k = 0; k < targetTools.size(); ++k) {
        PasteTargets::Target& target = targetTools[k];
        GraphDTool* tool = target.tool;
        // The digest of the tool's node: known after the reset and after a paste that
        // must not have changed it (checked); only a paste that is taken makes it unknown.
        std::optional<uint64_t> digest = target.made;
        for (int i = 0; i < saved.GetCount(); ++i) {
            DovraField& copy = copies[size_t(i)];
            DovraData kindText = copy.r_data();
            kindText = DovraData(target.type);
            DovraField asSaved = saved.Child(i);
            const bool ofKind = !target.attribute.isEmpty() && asSaved.r_Attr().Exists(target.attribute);
            const bool other = k == otherKind && i == otherNode;
            for (DovraField* offered : {&copy, &asSaved}) {
                const bool ignored = offered == &asSaved && !ofKind;
                if (ignored && !other)
                    continue;
                if (!digest)
                    digest = DigestOf(tool->r_Props());
                try {
                    tool->PasteGridProps(*offered, r.Byte() & 1);
                    if (ignored && DigestOf(tool->r_Props()) != *digest)
                        Fail("a paste of another kind changed the tool");
                    if (!ignored) {
                        digest.reset();
                        target.took = true;
                    }
                } catch (const Qelpevent&) {
                    if (DigestOf(tool->r_Props()) != *digest)
                        Fail("a refused paste changed the tool");
                }
            }
        }
    }
    // What the pastes left in one tool loads back: re-creating a tool costs about as much
    // as all the pastes into it, so each input checks the kind its first byte picks.
    targets.CheckRoundTrip(targetTools[size_t(data[0] >> 2) % targetTools.size()]);
    // A paste reads the offered node and never writes it.
    if (offeredDigest() != offeredBefore)
        Fail("a paste changed the node it was offered");
    return 0;
}
