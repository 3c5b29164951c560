#pragma once
// The log-periodic power-law curves: GraphDCurveBubble models a run-up that
// accelerates towards a critical time Tc after the fitted data, GraphDCurveAntiBubble
// a decline that decelerates after a critical time one day before the fit window.
// Both are GraphDCurveLPPL: one fit per period unit by SolveLPPL (Calc/LPPLSolver.h)
// over the unit's items with a value above 0, refitted from the series whenever the
// curve recalculates (nothing fitted is saved).
//
// The page lists the kind's reference addresses (opened only through the property
// pane's checked page request), z, w, Tc and the goodness of fit of the unit shown.
//
// Ownership and threads as GraphDCurve. No value: Calculate gives kCalcNone for a unit
// never fitted, an indeterminate unit, and at or past Tc, so the line breaks there.
#include "Annotations/DCurves/GraphDCurve.h"
#include "Calc/LPPLSolver.h"

class GraphDCurveLPPL : public GraphDCurve
{
public:
    GraphDCurveLPPL(const QString& setName, const QString& tag, EDCurveKind kind);
    unsigned BubbleType() const { return m_kind == DCurveKind_AntiBubble ? 32u : 16u; }

    // Also declares the kind's reference addresses in the chart's globals.
    DovraField CreateGridProps(GraphObject* parent, DovraField& setNode) override;
    void RecalcDSetPUnits(int unit) override;
    double Calculate(int unit, double x) override;
    // 1 for a unit never fitted or whose last solve left it indeterminate.
    int IsIndeterminate(int unit) override;
    // A parameter of the current unit ("z", "w", "Tc", "R"); "?" otherwise.
    QString EncodeParameter(const QString& name) const;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty* parent) override;
    // The unit's last fit, and whether it was ever solved.
    const LPPLFit& Fit(int unit) const { return m_fits[unit >= 1 && unit <= 5 ? unit : 0]; }
    bool HasSolver(int unit) const { return unit >= 1 && unit <= 5 && m_solved[unit]; }

protected:
    bool DropsLegacyKeys() const override { return false; }
    // Either LPPL kind pastes onto either.
    bool AcceptsPaste(const QString& value) const override;

private:
    LPPLFit m_fits[6];
    bool m_solved[6] = {};
};

class GraphDCurveBubble : public GraphDCurveLPPL
{
public:
    GraphDCurveBubble(const QString& setName, const QString& tag) : GraphDCurveLPPL(setName, tag, DCurveKind_Bubble) {}
};

class GraphDCurveAntiBubble : public GraphDCurveLPPL
{
public:
    GraphDCurveAntiBubble(const QString& setName, const QString& tag)
        : GraphDCurveLPPL(setName, tag, DCurveKind_AntiBubble)
    {
    }
};
