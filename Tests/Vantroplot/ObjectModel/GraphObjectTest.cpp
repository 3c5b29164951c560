/*
 * Exercises the reference-counted base object of the chart model: lifetime, recalculation mask,
 * lock flags, tags, property-tree binding, script handles, clipboard copy and copy construction.
 * Where an object needs a tree, the root is bound first with a null parent and the child
 * afterwards with the root as parent, because the pending bit and the template bit are looked for
 * on the root. The tag counter, the last copied kind and text and the clipboard are shared by the
 * whole process, so a test that depends on them sets them itself first.
 */
#include "ObjectModel/GraphObject.h"

#include "DovraField.h"
#include "DovrauiClipboard.h"

#include <gtest/gtest.h>

namespace GraphObjectTest {

// Tells the test when it is destroyed.
class Probe : public GraphObject
{
public:
    // The pointer may be null for probes whose end does not matter. Otherwise the bool must
    // outlive the object, because the destructor writes through it.
    explicit Probe(bool* gone = nullptr) : m_gone(gone) {}
    ~Probe() override
    {
        if (m_gone)
            *m_gone = true;
    }

private:
    bool* m_gone;
};

TEST(GraphObject, NewObjectDefaultsAndLastReleaseDeletes)
{
    bool gone = false;
    // Made with new because the last Release deletes the object. The creator already holds one
    // reference, so the count runs 1, 2, 1, 0 below and the deletion comes with the 0.
    auto* o = new Probe(&gone);
    EXPECT_EQ(o->GetRefCount(), 1);
    EXPECT_EQ(o->GetFlags(), 1);
    EXPECT_EQ(o->GetObjectRect(), (RECT{0, 0, 10, 10}));
    EXPECT_EQ(o->GetRecalcMask(), 0u);
    EXPECT_EQ(o->AddRef(), 2);
    EXPECT_EQ(o->Release(), 1);
    EXPECT_FALSE(gone);
    EXPECT_EQ(o->Release(), 0);
    EXPECT_TRUE(gone);
}

TEST(GraphObject, RecalcMaskMarksRootOnlyOnFirstBit)
{
    Probe root;
    // Locals are destroyed in reverse order, so the child goes before the root it points to.
    Probe child;
    DovraField tree(QStringLiteral("Chart"));
    DovraField childNode = tree.DeclareItem(QStringLiteral("Child"));
    root.CreateGridProps(nullptr, tree);
    child.CreateGridProps(&root, childNode);

    // The child was clean, so its first bit also puts bit 1, the pending mark, into the root's
    // mask. The return value is the child's new mask: 0 | 2 = 2.
    EXPECT_EQ(child.SetRecalcMask(2, 0), 2u);
    EXPECT_EQ(child.GetRecalcMask(), 2u);
    EXPECT_EQ(root.GetRecalcMask(), 1u);

    // The root's pending bit is consumed; a child already dirty does not set it again.
    EXPECT_EQ(root.RecalcLayout(0), 1u);
    EXPECT_EQ(child.SetRecalcMask(4, 0), 6u);
    EXPECT_EQ(root.GetRecalcMask(), 0u);

    // Clearing bits: set | (mask & ~clear).
    EXPECT_EQ(child.SetRecalcMask(0x100, 0x2), 0x104u);
    // RecalcLayout hands back the mask as it stood and leaves zero behind, so the same work is not
    // reported twice.
    EXPECT_EQ(child.RecalcLayout(0), 0x104u);
    EXPECT_EQ(child.GetRecalcMask(), 0u);
}

TEST(GraphObject, RecalcMaskOnRootItselfKeepsPendingBit)
{
    Probe root;
    // An object without a parent is its own root, so the pending bit lands in the same mask: 8 | 1
    // = 9.
    EXPECT_EQ(root.SetRecalcMask(8, 0), 9u);
}

TEST(GraphObject, FlagsAndLocks)
{
    // The expected columns are masks of the flags, not booleans: eod is flags & 0x201 and
    // prerequisite is flags & 0x300. For 0x381 that gives 0x201 and 0x300.
    struct Case {
        int flags;
        int eod;
        int prerequisite;
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {0x200, 0x200, 0x200}, {0x100, 0, 0x100}, {0x381, 0x201, 0x300}};
    for (const Case& c : cases) {
        Probe o;
        // A new object already carries flag 1, so everything outside the wanted flags is cleared
        // too. Without that the row with flags 0 would read back 1.
        o.SetEALocks(c.flags, -1 & ~c.flags);
        EXPECT_EQ(o.GetFlags(), c.flags);
        EXPECT_EQ(o.IsObjectEoD(), c.eod) << std::hex << c.flags;
        EXPECT_EQ(o.IsEAprerequisite(), c.prerequisite) << std::hex << c.flags;
    }

    Probe o;
    o.SetEALocks(0x380, 0);
    EXPECT_EQ(o.GetFlags(), 0x381);
    // Of 0x381 this drops 0x280 and keeps 0x101, so bit 0x100 outlives a general clearing of
    // locks. ObjectEoD(0) then takes away bit 1 alone.
    o.ClearEALocks();
    EXPECT_EQ(o.GetFlags(), 0x101);
    EXPECT_EQ(o.ObjectEoD(0), 0);
    EXPECT_EQ(o.GetFlags(), 0x100);
    // The answer is the matching bits themselves, so compare with the mask or with zero, not with
    // 1.
    EXPECT_EQ(o.IsLocked(0x100), 0x100);
}

TEST(GraphObject, TemplateBitIsReadOnTheRoot)
{
    Probe root;
    Probe child;
    DovraField tree(QStringLiteral("Chart"));
    DovraField node = tree.DeclareItem(QStringLiteral("C"));
    root.CreateGridProps(nullptr, tree);
    child.CreateGridProps(&root, node);
    EXPECT_FALSE(child.IsTemplate());
    root.SetEALocks(Template_Root, 0);
    EXPECT_TRUE(child.IsTemplate());
    // Now the bit sits on the child and is taken from the root. The answer turns false, so the
    // child's own bit does not count.
    child.SetEALocks(Template_Root, 0);
    root.SetEALocks(0, Template_Root);
    EXPECT_FALSE(child.IsTemplate());
}

TEST(GraphObject, UniqueTagsCountPerObjectAndStay)
{
    // The counter is shared by the process and may have moved already, so the numbers below hold
    // only from a reset.
    GraphObject::ResetUniqueTagCounter();
    Probe a, b;
    EXPECT_EQ(a.GetUniqueTag(), QStringLiteral("UniqueTag0000"));
    EXPECT_EQ(b.GetUniqueTag(), QStringLiteral("UniqueTag0001"));
    // Asking again returns the tag already given and does not draw a new number.
    EXPECT_EQ(a.GetUniqueTag(), QStringLiteral("UniqueTag0000"));
    Probe named;
    named.SetUniqueTag(QStringLiteral("Price"));
    EXPECT_EQ(named.GetUniqueTag(), QStringLiteral("Price"));
}

TEST(GraphObject, CreateGridPropsBindsNodesAndShareGlobals)
{
    Probe root;
    Probe child;
    // Built with 1 as its last argument, the value the child's IsScanning returns once it is bound
    // under this object.
    GraphObject scanningParent(nullptr, nullptr, 1);
    DovraField tree(QStringLiteral("Chart"));
    DovraField node = tree.DeclareItem(QStringLiteral("Child"));

    // With a null parent the tree itself becomes the object's node, and the shared settings hang
    // under its "Globals" attribute.
    EXPECT_EQ(root.CreateGridProps(nullptr, tree), tree);
    ASSERT_TRUE(root.r_GridPropsGlobal());
    EXPECT_EQ(root.r_GridPropsGlobal(), tree.r_Attr().SelectItem(QStringLiteral("Globals")));
    EXPECT_TRUE(root.r_GridPropsGlobal().IsAttribute());

    child.CreateGridProps(&root, node);
    EXPECT_EQ(child.r_GridProps(), node);
    // A child has no globals of its own: it uses the root's node, so a shared setting changed
    // through one object is seen by the others.
    EXPECT_EQ(child.r_GridPropsGlobal(), root.r_GridPropsGlobal());
    EXPECT_EQ(child.GetParentObject(), &root);
    EXPECT_EQ(child.GetRootObject(), &root);

    // A bound object keeps its node when bound again; scanning comes from the parent.
    DovraField other = tree.DeclareItem(QStringLiteral("Other"));
    child.CreateGridProps(&scanningParent, other);
    EXPECT_EQ(child.r_GridProps(), node);
    EXPECT_EQ(child.IsScanning(), 1);

    // Resetting drops both the node and the parent link, which leaves the object free to be bound
    // afresh.
    child.ResetGridProps();
    EXPECT_FALSE(child.r_GridProps());
    EXPECT_EQ(child.GetParentObject(), nullptr);
}

TEST(GraphObject, ReferenceLinksMigrateOldKindNames)
{
    Probe root;
    Probe child;
    DovraField tree(QStringLiteral("Chart"));
    root.CreateGridProps(nullptr, tree);
    DovraField node = tree.DeclareItem(QStringLiteral("Child"));
    child.CreateGridProps(&root, node);

    DovraField urls = root.r_GridPropsGlobal().DeclareItem(QStringLiteral("VantroChart")).DeclareItem(QStringLiteral("OHLCvRefURLs"));
    // Two entries are stored under old kind names. A lookup in this group renames Williams to Wmr
    // and StdDev to STDEV, the latter although only Wmr is asked for.
    urls.DeclareItem(QStringLiteral("Williams")).DeclareItem(QStringLiteral("Wiki"), DovraData(QStringLiteral("w-link")));
    urls.DeclareItem(QStringLiteral("StdDev"));

    DovraField wmr = child.CreateGridProps_OHLCvRefURLs(&child, QStringLiteral("Wmr"));
    ASSERT_TRUE(wmr);
    EXPECT_EQ(wmr.GetName(), QStringLiteral("Wmr"));
    EXPECT_EQ(wmr.SelectItem(QStringLiteral("Wiki")).r_data().c_wstr(), QStringLiteral("w-link"));
    // The entry keeps the Wiki text stored under its old name and gains the link items it lacked,
    // such as UTube1.
    EXPECT_TRUE(wmr.Exists(QStringLiteral("UTube1")));
    EXPECT_EQ(wmr.SelectItem(QStringLiteral("UTube1")).r_data().c_wstr(), QString());
    EXPECT_FALSE(urls.Exists(QStringLiteral("Williams")));
    EXPECT_TRUE(urls.Exists(QStringLiteral("STDEV")));
    EXPECT_EQ(urls.SelectItem(QStringLiteral("STDEV")).GetName(), QStringLiteral("STDEV"));

    // The tool and curve variants keep their own groups, without renames.
    DovraField tool = child.CreateGridProps_DToolRefURLs(&child, QStringLiteral("Williams"));
    EXPECT_EQ(tool.GetParent().GetName(), QStringLiteral("DToolRefURLs"));
    EXPECT_EQ(tool.GetName(), QStringLiteral("Williams"));
    DovraField curve = child.CreateGridProps_DCurveRefURLs(&child, QStringLiteral("LPPL"));
    EXPECT_EQ(curve.GetParent().GetName(), QStringLiteral("DCurveRefURLs"));
}

TEST(GraphObject, ScriptHandlesFindOnlyLiveObjects)
{
    auto* o = new Probe();
    const int handle = o->GetHandle();
    EXPECT_NE(handle, 0);
    EXPECT_EQ(GraphObject_FromHandle(handle), o);
    Probe other;
    EXPECT_NE(other.GetHandle(), handle);
    // This was the sole reference, so the object is deleted here and its handle must stop
    // resolving instead of leading to freed memory.
    o->Release();
    EXPECT_EQ(GraphObject_FromHandle(handle), nullptr);
    EXPECT_EQ(GraphObject_FromHandle(0), nullptr);
    EXPECT_EQ(GraphObject_FromHandle(-7), nullptr);
    // Zero, negative numbers and numbers not handed out also give null, so a script may pass any
    // integer.
    EXPECT_EQ(GraphObject_FromHandle(other.GetHandle() + 1000000), nullptr);
}

TEST(GraphObject, CopyToClipboardCarriesKindTextAndProperties)
{
    Probe o;
    DovraField props(QStringLiteral("ADX"));
    props.DeclareItem(QStringLiteral("PeriodsADX"), DovraData(14));
    props.r_Attr().DeclareItem(QStringLiteral("$LabelADX"), DovraData(1));

    EXPECT_EQ(o.Copy2Clipboard(QStringLiteral("GraphLabel"), QStringLiteral("ADX"), props), 1);
    EXPECT_EQ(GraphObject::LastCopiedKind(), QStringLiteral("GraphLabel"));
    EXPECT_EQ(GraphObject::LastCopiedText(), QStringLiteral("ADX"));

    const UINT format = Vantro_RegisterClipboardFormat(GraphObject::ClipboardFormatName());
    DovraField pasted = Vantro_Clipboard2Paste(nullptr, format);
    ASSERT_TRUE(pasted);
    // On the clipboard the root is named after the kind and holds the text as its data. The name
    // of the property field is not used, while its items and attributes travel along.
    EXPECT_EQ(pasted.GetName(), QStringLiteral("GraphLabel"));
    EXPECT_EQ(pasted.r_data().c_wstr(), QStringLiteral("ADX"));
    EXPECT_EQ(pasted.SelectItem(QStringLiteral("PeriodsADX")).r_data().c_int(), 14);
    EXPECT_TRUE(pasted.r_Attr().Exists(QStringLiteral("$LabelADX")));
}

TEST(GraphObject, BaseHooksAndStyle)
{
    Probe o;
    DovraField edit(QStringLiteral("Anything"), DovraData(3));
    EXPECT_EQ(o.UpdateGridProps(edit, 0), 0);
    EXPECT_TRUE(o.ModifyStyle(0, 0x30));
    EXPECT_EQ(o.GetStyle_(), 0x30u);
    // The first argument is removed before the second is added: 0x30 without 0x10 is 0x20, and
    // adding 0x4 gives 0x24.
    EXPECT_TRUE(o.ModifyStyle(0x10, 0x4));
    EXPECT_EQ(o.GetStyle_(), 0x24u);
    const RECT r{5, 6, 25, 36};
    o.MoveObject(&r);
    EXPECT_TRUE(o.ContextHitTest(QPoint(5, 6)));
    // The right and bottom edges lie outside the rectangle: with right 25 and bottom 36 the last
    // point inside is (24, 35).
    EXPECT_TRUE(o.ContextHitTest(QPoint(24, 35)));
    EXPECT_FALSE(o.ContextHitTest(QPoint(25, 35)));
    EXPECT_EQ(o.InvalidateParentWnd(), 0);
    SGraphRegistry* reg = o.GetRegistry();
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->depth[3], 0);
    EXPECT_EQ(reg->axis[0], nullptr);
    EXPECT_EQ(o.GetRegistry(), reg);

    // A null that still has a type: it holds no value but reports itself as a double.
    const DovraData none = GraphObject_NullDouble();
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.c_type(), int(DovraType_Double));
}

TEST(GraphObject, CopyTakesTheFieldsButNotTheIdentity)
{
    Probe original;
    original.AddRef();
    original.SetEALocks(0x200, 1);
    original.SetUniqueTag(QStringLiteral("Tagged"));
    original.SetObjectID(42);
    original.GetRegistry()->depth[2] = 17;
    const RECT r{1, 2, 3, 4};
    original.MoveObject(&r);

    GraphObject copy(original);
    // The count is copied like the other fields, so the copy starts at 2 because of the AddRef
    // above.
    EXPECT_EQ(copy.GetRefCount(), 2);
    EXPECT_EQ(copy.GetFlags(), 0x200);
    EXPECT_EQ(copy.GetUniqueTag(), QStringLiteral("Tagged"));
    EXPECT_EQ(copy.GetObjectID(), 42u);
    EXPECT_EQ(copy.GetObjectRect(), r);
    EXPECT_NE(copy.GetHandle(), original.GetHandle());
    EXPECT_EQ(GraphObject_FromHandle(copy.GetHandle()), &copy);
    // The registry record is the copy's own.
    ASSERT_NE(copy.GetRegistry(), original.GetRegistry());
    EXPECT_EQ(copy.GetRegistry()->depth[2], 17);
    copy.SetEALocks(0, 0x200);
    EXPECT_EQ(original.GetFlags(), 0x200);
    // Gives back the AddRef above. The count returns to 1, so Release does not try to delete an
    // object that lives on the stack.
    original.Release();
}

}   // namespace GraphObjectTest
