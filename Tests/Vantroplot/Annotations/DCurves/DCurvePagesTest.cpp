/*
 * Checks what the annotation curves show in the properties window, together with their popup menus
 * and copy and paste. A test fills a pane's series with computed values, attaches the curve set,
 * makes a curve and, for the page tests, latches it to a CQelpropertiesWnd whose rows are then
 * looked up by title. Fits run when an edit ends with DoItemEdit(0), so the tests that build a
 * curve by hand set its view and attach it first. Expected numbers follow from the formula that
 * filled the series.
 */
#include "DCurveTestSupport.h"

#include "CQelpropertiesWnd.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace DCurvePagesTest {

using namespace DCurveTest;

QString valueOf(const CQelpropertiesWnd& window, const char* title)
{
    CMFCPropertyGridProperty* row = window.FindRow(QString::fromLatin1(title));
    return row ? row->GetValueText() : QStringLiteral("<none>");
}

TEST(DCurvePages, TheLinearPageShowsTheFitOnRawDates)
{
    Pane pane;
    pane.Fill(100, [](int i) { return 10.0 + 0.5 * i; });
    pane.AttachSet();
    auto* curve = pane.Place<GraphDCurveLinear>(DCurveItem_Linear, 300);
    CQelpropertiesWnd window;
    EXPECT_EQ(curve->LatchWithQelpropsWnd(&window, nullptr), nullptr);
    EXPECT_EQ(window.GetComboTag(), QStringLiteral("Linear Regression Curve"));
    // y = 10 + 0.5 (x - 45292): intercept at x = 0 is 10 - 22646 = -22636, by hand.
    EXPECT_EQ(valueOf(window, "Linear curve units"), QStringLiteral("Day"));
    EXPECT_EQ(valueOf(window, "A - Intercept"), QStringLiteral("-22636.000"));
    EXPECT_EQ(valueOf(window, "B - Gradient"), QStringLiteral("0.500"));
    EXPECT_EQ(valueOf(window, "Goodness of Fit"), QStringLiteral("1.000"));
    CMFCPropertyGridProperty* pen = window.FindRow(QStringLiteral("Regression Pen"));
    ASSERT_NE(pen, nullptr);
    // The row title and the stored field differ: "Regression Pen" sits under Cosmetics and edits
    // PenCurve. A wrong binding would change another pen while the page still looked right.
    EXPECT_EQ(pen->GetParent(), window.FindRow(QStringLiteral("Cosmetics")));
    EXPECT_EQ(pen->GetBoundField().GetName(), QStringLiteral("PenCurve"));
    EXPECT_NE(window.FindRow(QStringLiteral("Extension Pen")), nullptr);
    EXPECT_NE(window.FindRow(QStringLiteral("Draw Pen")), nullptr);
    EXPECT_NE(window.FindRow(QStringLiteral("Edit Pen")), nullptr);
}

TEST(DCurvePages, ThePolynomialDegreeIsHeldBetweenTwoAndNineAndRefits)
{
    Pane pane;
    // y = 3 + 0.01 (d - 50)^3 on days 0 .. 99: a cubic.
    pane.Fill(100, [](int i) { return 3.0 + 0.01 * (i - 50.0) * (i - 50.0) * (i - 50.0); });
    pane.AttachSet();
    auto* curve = pane.Place<GraphDCurvePolyn>(DCurveItem_Polyn, 300);
    EXPECT_EQ(curve->Degree(), 2);
    struct Row { unsigned asked; int stored; };
    // Requests outside 2 to 9 are moved to the nearer end, so 12 gives 9 and 0 gives 2. The row
    // for 3 must stay last, because the checks after the loop need a cubic fit.
    for (const Row row : {Row{12, 9}, Row{0, 2}, Row{1, 2}, Row{3, 3}}) {
        SCOPED_TRACE(row.asked);
        // The field name is passed in lower case but read back below as PolynDegree, so an update
        // has to find its property whatever the case.
        EXPECT_EQ(curve->UpdateGridProps(DovraField(QStringLiteral("polyndegree"), DovraData(row.asked)), 1), 1);
        EXPECT_EQ(curve->Degree(), row.stored);
        EXPECT_EQ(curve->Fit(5).degree, row.stored);   // refitted at once
        // The node must hold the degree after limiting, not the one asked for; otherwise the saved
        // value and the fit would disagree.
        EXPECT_EQ(curve->r_Props().SelectItem(QStringLiteral("PolynDegree")).r_data().c_uint(), unsigned(row.stored));
    }
    // Degree 3 recovers the cubic: day 40 gives 3 + 0.01 * (-10)^3 = -7.
    EXPECT_NEAR(curve->Calculate(5, kDay0 + 40), -7.0, 1e-9);
    CQelpropertiesWnd window;
    curve->LatchWithQelpropsWnd(&window, nullptr);
    EXPECT_EQ(window.GetComboTag(), QStringLiteral("Polynomial Regression Curve"));
    EXPECT_NE(window.FindRow(QStringLiteral("Polynomial Degree")), nullptr);
    // The coefficients belong to a shifted variable t, not to the raw date, so the page has to
    // state the shift for B0 to B3 to be usable.
    EXPECT_TRUE(valueOf(window, "Polynomial Basis").startsWith(QStringLiteral("t = (x - ")));
    for (const char* title : {"B0 - Intercept", "B1 - 1st Degree Poly", "B2 - 2nd Degree Poly", "B3 - 3rd Degree Poly"})
        EXPECT_NE(window.FindRow(QString::fromLatin1(title)), nullptr) << title;
    // A cubic has four coefficients, B0 to B3. A B4 row here would be left over from the earlier
    // degree 9.
    EXPECT_EQ(window.FindRow(QStringLiteral("B4 - 4th Degree Poly")), nullptr);
    EXPECT_NEAR(valueOf(window, "Goodness of Fit").toDouble(), 1.0, 1e-9);
}

TEST(DCurvePages, AFewItemsGiveCoefficientsButNoDrawnPolynomial)
{
    struct Row { int items; bool coefficients; bool drawn; };
    // The default degree 2 has three unknowns, so 2 items give nothing and 3 give coefficients.
    // Drawing needs more: 5 items are still indeterminate and 6 are enough.
    for (const Row row : {Row{2, false, false}, Row{3, true, false}, Row{5, true, false}, Row{6, true, true}}) {
        SCOPED_TRACE(row.items);
        Pane pane;
        pane.Fill(row.items, [](int i) { return 20.0 + i * i; });
        pane.AttachSet();
        auto* curve = static_cast<GraphDCurvePolyn*>(pane.set->CreateItem(DCurveItem_Polyn, 5));
        // The view is set by hand to days 0 to 10, which takes in the whole series even in the
        // longest row, so the item count alone decides the outcome.
        curve->SetView(SViewDCurve{kDay0, kDay0 + 10, 5});
        pane.set->AttachItem(curve);
        curve->DoItemEdit(0);
        // This gives up the creator's reference. The curve stays usable below because the set took
        // its own reference in AttachItem, which therefore has to come first.
        curve->Release();
        EXPECT_EQ(curve->Fit(5).hasCoefficients, row.coefficients);
        EXPECT_EQ(curve->IsIndeterminate(5), row.drawn ? 0 : 1);
        CQelpropertiesWnd window;
        curve->LatchWithQelpropsWnd(&window, nullptr);
        EXPECT_EQ(window.FindRow(QStringLiteral("B0 - Intercept")) != nullptr, row.coefficients);
        // The degree stays editable even when there are too few items for any coefficient.
        EXPECT_NE(window.FindRow(QStringLiteral("Polynomial Degree")), nullptr);
    }
}

TEST(DCurvePages, AnExponentialWithTwoItemsShowsTheHeadingAlone)
{
    Pane pane;
    pane.Fill(2, [](int i) { return 5.0 + i; });
    pane.AttachSet();
    auto* curve = static_cast<GraphDCurveExponential*>(pane.set->CreateItem(DCurveItem_Exponential, 5));
    curve->SetView(SViewDCurve{kDay0, kDay0 + 10, 5});
    pane.set->AttachItem(curve);
    curve->DoItemEdit(0);
    curve->Release();
    EXPECT_TRUE(curve->IsIndeterminate(0));
    CQelpropertiesWnd window;
    curve->LatchWithQelpropsWnd(&window, nullptr);
    // Without a fit the heading remains but the unit and coefficient rows are left out, unlike the
    // LPPL pages below, which keep their rows.
    EXPECT_NE(window.FindRow(QStringLiteral("Calculations")), nullptr);
    EXPECT_EQ(window.FindRow(QStringLiteral("Exponential curve units")), nullptr);
    EXPECT_EQ(window.FindRow(QStringLiteral("A - Exponent")), nullptr);
}

TEST(DCurvePages, LPPLPagesListTheirReferencesAndTheSolverState)
{
    struct Row { unsigned code; const char* caption; const char* unitTitle; const char* kind; };
    const Row rows[] = {
        {DCurveItem_Bubble, "LPPL Spec-Bubble Curve", "Bubble curve units", "LPPL-SpecBubble"},
        {DCurveItem_AntiBubble, "LPPL Anti-Bubble Curve", "Anti-Bubble curve units", "LPPL-AntiBubble"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caption);
        Pane pane;
        pane.Fill(5, [](int i) { return 20.0 + i; });   // under 6 points: no fit
        pane.AttachSet();
        auto* curve = static_cast<GraphDCurveLPPL*>(pane.set->CreateItem(row.code, 5));
        curve->SetView(SViewDCurve{kDay0, kDay0 + 10, 20});
        pane.set->AttachItem(curve);
        curve->DoItemEdit(0);
        curve->Release();
        EXPECT_TRUE(curve->IsIndeterminate(5));
        CQelpropertiesWnd window;
        curve->LatchWithQelpropsWnd(&window, nullptr);
        EXPECT_EQ(window.GetComboTag(), QString::fromLatin1(row.caption));
        CMFCPropertyGridProperty* refs = window.FindRow(QStringLiteral("External LPPL web references"));
        ASSERT_NE(refs, nullptr);
        // The reference group starts collapsed, yet FindRow still reaches the rows inside it.
        EXPECT_FALSE(refs->IsExpanded());
        CMFCPropertyGridProperty* wiki = window.FindRow(QStringLiteral("Wiki Button URL"));
        ASSERT_NE(wiki, nullptr);
        EXPECT_EQ(wiki->GetParent(), refs);
        // The path of the bound field contains the kind name, so the two LPPL kinds keep separate
        // references and editing one leaves the other alone.
        EXPECT_TRUE(Dovra_GetPath(wiki->GetBoundField()).contains(QString::fromLatin1(row.kind)));
        EXPECT_EQ(valueOf(window, row.unitTitle), QStringLiteral("Day"));
        // With 5 points there is no fit, but the page still lists its rows, with the goodness at
        // zero.
        EXPECT_EQ(valueOf(window, "Goodness of Fit"), QStringLiteral("0.000"));
        if (row.code == DCurveItem_Bubble) {
            EXPECT_EQ(valueOf(window, "Exponential Growth"), QStringLiteral("0.33"));
            EXPECT_EQ(valueOf(window, "Oscillations Amplitude"), QStringLiteral("8.360"));
        }
    }
}

TEST(DCurvePages, EachKindOpensItsOwnPopupAndCopiesItsOwnText)
{
    struct Row { unsigned code; const char* first; const char* copyText; const char* kindName; };
    const Row rows[] = {
        {DCurveItem_Linear, "Linear", "DCurveLinear", "Linear"},
        {DCurveItem_Polyn, "Polynomial", "DCurvePolyn", "Polyn"},
        {DCurveItem_Exponential, "Exponential", "DCurveExponential", "Exponential"},
        {DCurveItem_Bubble, "LPPL Spec-Bubble", "DCurveLPPL", "LPPL-SpecBubble"},
        {DCurveItem_AntiBubble, "LPPL Anti-Bubble", "DCurveLPPL", "LPPL-AntiBubble"},
    };
    // One pane serves the whole table, so the curves collect in the set in row order. The paste
    // check after the loop relies on that.
    Pane pane;
    pane.AttachSet();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.first);
        auto* curve = static_cast<GraphDCurve*>(pane.set->CreateItem(row.code, 5));
        QPoint at(10, 10);
        QMenu* popup = curve->DoContextMenu(nullptr, at);
        ASSERT_NE(popup, nullptr);
        // This has to stop the test when the menu is too short, since the entries are then read by
        // position.
        ASSERT_GE(popup->actions().size(), 14);
        EXPECT_EQ(popup->actions().at(0)->text(), QString::fromLatin1(row.first));
        EXPECT_EQ(popup->actions().at(1)->text(), QStringLiteral("Adjust Limits"));
        EXPECT_EQ(popup->actions().last()->text(), QStringLiteral("Properties..."));
        EXPECT_EQ(curve->GetItemKind(), row.code);
        pane.set->AttachItem(curve);
        curve->Copy2Clipboard();
        EXPECT_EQ(GraphObject::LastCopiedText(), QString::fromLatin1(row.copyText));
        // The object copy replaces the text with the kind name, and the paste entry checked next
        // must name that same kind.
        curve->OnObjectCopy();
        EXPECT_EQ(GraphObject::LastCopiedText(), QString::fromLatin1(row.kindName));
        VantroCmdUI paste(ID_ObjectPaste);
        curve->OnUpdateObjectPaste(paste);
        EXPECT_TRUE(paste.IsEnabled());
        EXPECT_EQ(paste.GetText(), QStringLiteral("Paste (%1 DCurve)").arg(QString::fromLatin1(row.kindName)));
        curve->Release();
    }
    // Either LPPL kind pastes onto either.
    auto* bubble = static_cast<GraphDCurve*>(pane.set->GetItem(3));
    DovraField node(QStringLiteral("GraphDCurve"), DovraData(QStringLiteral("LPPL-AntiBubble")));
    node.DeclareItem(QStringLiteral("DCurveItem"), DovraData(QString())).DeclareItem(QStringLiteral("ViewDCurve"), ViewData(kDay0, kDay0 + 7, 9));
    bubble->PasteGridProps(node, 0);
    EXPECT_DOUBLE_EQ(bubble->View().extension, 9);
}

} // namespace DCurvePagesTest
