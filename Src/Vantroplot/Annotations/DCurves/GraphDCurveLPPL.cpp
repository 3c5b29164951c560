/*
 * Keeps one LPPL fit per period unit for two curve kinds that share all their code and differ in
 * the solver kind and the page texts. A recalculation calls RecalcDSetPUnits unit by unit; it
 * hands the series' items and the limits to SolveLPPL and stores the answer in m_fits. Calculate,
 * IsIndeterminate and the property page only read that store. m_solved gates them, so a unit gives
 * a value or page rows only after it has been recalculated once.
 */
#include "Annotations/DCurves/GraphDCurveLPPL.h"

#include "CQelpropertiesWnd.h"
#include "ObjectModel/EPUnits.h"

namespace {

// Nothing reads these constants: their initialisers run for the side effect of registering each
// class, which lets the registry create a curve from its kind.
[[maybe_unused]] const bool kBubbleRegistered = GraphDCurve_RegisterKind<GraphDCurveBubble>(DCurveKind_Bubble);
[[maybe_unused]] const bool kAntiBubbleRegistered = GraphDCurve_RegisterKind<GraphDCurveAntiBubble>(DCurveKind_AntiBubble);

// The texts of the two pages.
struct SLPPLPageTexts
{
    const char* caption;
    const char* references;
    const char* unitTitle;
    const char* calculations;
    const char* cosmetics;
    const char* curvePen;
    const char* extensionPen;
};
// The texts are matched to the fields by position and all have one type, so a field inserted in
// the middle of SLPPLPageTexts shifts the texts of both tables without a compile error.
constexpr SLPPLPageTexts kLPPLBubbleTexts = {
    "LPPL Spec-Bubble Curve",
    "LPPL Spec-Bubble Regression Curve, external web reference URL's",
    "Bubble curve units",
    "Fitted LPPL Spec-Bubble curve, least squares regression parameters",
    "LPPL bubble curve, regression display cosmetics",
    "Pen used to draw the fitted LPPL regression curve",
    "Pen used to draw the extended LPPL regression curve",
};
constexpr SLPPLPageTexts kLPPLAntiBubbleTexts = {
    "LPPL Anti-Bubble Curve",
    "LPPL Anti-Bubble Regression Curve, external web reference URL's",
    "Anti-Bubble curve units",
    "Fitted LPPL Anti-Bubble curve, least squares regression parameters",
    "LPPL Anti-Bubble, regression display cosmetics",
    "Pen used to draw the fitted LPPL Anti-Bubble regression curve",
    "Pen used to draw the extended LPPL Anti-Bubble regression curve",
};

} // namespace

GraphDCurveLPPL::GraphDCurveLPPL(const QString& setName, const QString& tag, EDCurveKind kind)
    : GraphDCurve(setName, tag, kind)
{
    // Each solve takes its kind from the stored fit, so the kind has to be in place before the
    // first recalculation.
    for (LPPLFit& f : m_fits)
        f.kind = kind == DCurveKind_AntiBubble ? LPPLKind::AntiBubble : LPPLKind::Bubble;
}

DovraField GraphDCurveLPPL::CreateGridProps(GraphObject* parent, DovraField& setNode)
{
    DovraField own = GraphDCurve::CreateGridProps(parent, setNode);
    if (!m_broken)
        CreateGridProps_DCurveRefURLs(parent ? parent : this, GetDCurveType());
    return own;
}

void GraphDCurveLPPL::RecalcDSetPUnits(int unit)
{
    if (unit < 1 || unit > 5)
        return;
    // Both marks are set before the series is asked for, so without a series the unit counts as
    // solved and keeps the fit it already holds. The flag inside the fit, not this one, reports a
    // solve that found nothing.
    m_indeterminate[unit] = 0;
    m_solved[unit] = true;
    std::vector<double> x, y;
    if (!UnitArrays(unit, x, y))
        return;
    const SViewDCurve view = WorkingLimits();
    // Replay moves only the fit's right limit: with stored limits 100 and 200 and the cursor at
    // 150, the solver gets 100 and 150, while the extension end still follows from the stored 200.
    const LPPLLimits limits{view.left, view.right, View().ExtensionEnd()};
    m_fits[unit] = SolveLPPL(m_fits[unit].kind, x.data(), y.data(), x.size(), limits, m_fits[unit]);
}

double GraphDCurveLPPL::Calculate(int unit, double x)
{
    return HasSolver(unit) ? LPPLValue(m_fits[unit], x) : kCalcNone;
}

int GraphDCurveLPPL::IsIndeterminate(int unit)
{
    if (unit < 1)
        unit = m_periodUnit;
    // HasSolver has to come first, as it also checks the range: a unit above 5 would index past
    // m_fits.
    if (!HasSolver(unit) || m_fits[unit].indeterminate)
        return 1;
    return GraphDCurve::IsIndeterminate(unit);
}

QString GraphDCurveLPPL::EncodeParameter(const QString& name) const
{
    return LPPLEncodeParameter(Fit(m_periodUnit), name);
}

bool GraphDCurveLPPL::AcceptsPaste(const QString& value) const
{
    for (EDCurveKind k : {DCurveKind_Bubble, DCurveKind_AntiBubble})
        if (value.compare(QLatin1String(DCurveKind_Info(k).kindName), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

CMFCPropertyGridProperty* GraphDCurveLPPL::LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty*)
{
    if (!window)
        return nullptr;
    const SLPPLPageTexts& t = m_kind == DCurveKind_AntiBubble ? kLPPLAntiBubbleTexts : kLPPLBubbleTexts;
    std::vector<SDCurveRow> rows;
    // Without a solved unit the rows stay empty, but the page still gets its caption, references
    // and pens.
    if (HasSolver(m_periodUnit))
        rows = {{EPUnits_Name(m_periodUnit), QString::fromLatin1(t.unitTitle),
                 QStringLiteral("Period units used to calculate LPPL regression curve")},
                {EncodeParameter(QStringLiteral("z")), QStringLiteral("Exponential Growth"),
                 QStringLiteral("Exponential growth factor, range limited 0.1 <= z <= 0.9")},
                {EncodeParameter(QStringLiteral("w")), QStringLiteral("Oscillations Amplitude"),
                 QStringLiteral("Oscillations amplitude factor, range limited 5.0 <= w <= 15.0")},
                {EncodeParameter(QStringLiteral("Tc")), QStringLiteral("Critical Time"),
                 QStringLiteral("Critical time right limit <= Tc <= extensionlimit")},
                {EncodeParameter(QStringLiteral("R")), QStringLiteral("Goodness of Fit"),
                 QStringLiteral("Goodness of fit calculated using 1.0 - RSS / TSS")}};
    LatchPage(window,
              {QString::fromLatin1(t.caption), QString::fromLatin1(t.calculations), QString::fromLatin1(t.cosmetics),
               QString::fromLatin1(t.curvePen), QString::fromLatin1(t.extensionPen)},
              rows, {}, [&] {
                  // The addresses open only through the pane's checked page request.
                  CMFCPropertyGridProperty* refs = window->AddGroup_HEADING(
                      nullptr, QStringLiteral("External LPPL web references"), QString::fromLatin1(t.references));
                  LatchWithQelpropsWnd_DCurveRefURLs(window, refs, GetDCurveType());
                  refs->Expand(false);
              });
    return nullptr;
}
