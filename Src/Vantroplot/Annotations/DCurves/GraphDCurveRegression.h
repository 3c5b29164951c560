#pragma once
// The regression curves: a straight line (GraphDCurveLinear), an exponential growth
// curve fitted through the logarithm of the values (GraphDCurveExponential) and a
// polynomial of degree 2 to 9 (GraphDCurvePolyn). Each keeps one fit per period unit
// (index 1..5) from its last refit and shows its parameters on its property page;
// everything else is the curve base's.
//
// The polynomial is fitted in the centred, scaled date t = (x - centre) / scale (raw
// dates make the powers of x useless in double precision); its page shows the
// coefficients of that basis and says so. Its degree is kept as "PolynDegree" in the
// curve's item, held between 2 and 9.
//
// Ownership and threads as GraphDCurve. No value: a unit without a fit gives kCalcNone.
#include "Annotations/DCurves/GraphDCurve.h"
#include "Calc/RegressionFits.h"

class GraphDCurveLinear : public GraphDCurve
{
public:
    GraphDCurveLinear(const QString& setName, const QString& tag);
    void RecalcDSetPUnits(int unit) override;
    double Calculate(int unit, double x) override;
    // The flag, or A and B both 0.
    int IsIndeterminate(int unit) override;
    // A parameter of the current unit as the page shows it; "?" for an unknown name.
    QString EncodeParameter(const QString& name) const;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty* parent) override;
    const LinearFit& Fit(int unit) const { return m_fits[unit >= 1 && unit <= 5 ? unit : 0]; }

private:
    LinearFit m_fits[6];
};

class GraphDCurveExponential : public GraphDCurve
{
public:
    GraphDCurveExponential(const QString& setName, const QString& tag);
    void RecalcDSetPUnits(int unit) override;
    double Calculate(int unit, double x) override;
    // The flag, or A, B and C all 0.
    int IsIndeterminate(int unit) override;
    QString EncodeParameter(const QString& name) const;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty* parent) override;
    const ExponentialFit& Fit(int unit) const { return m_fits[unit >= 1 && unit <= 5 ? unit : 0]; }

private:
    ExponentialFit m_fits[6];
};

class GraphDCurvePolyn : public GraphDCurve
{
public:
    GraphDCurvePolyn(const QString& setName, const QString& tag);
    void RecalcDSetPUnits(int unit) override;
    double Calculate(int unit, double x) override;
    // "PolynDegree": stored held between 2 and 9, refit at once, 1. Others: the base's.
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    QString EncodeParameter(int unit, const QString& name) const;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty* parent) override;
    int Degree() const { return int(m_degree.c_uint()); }
    const PolynomialFit& Fit(int unit) const { return m_fits[unit >= 1 && unit <= 5 ? unit : 0]; }

protected:
    void DeclareKind() override;

private:
    DovraData m_degree;
    PolynomialFit m_fits[6];
};
