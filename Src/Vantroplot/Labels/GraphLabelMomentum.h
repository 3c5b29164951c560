#pragma once
// The labels of the momentum oscillators (GraphDSeriesMomentum): descriptors of the
// generic indicator label (GraphLabelIndicator), priority 2000, each with its periods
// (with the edit range the label gives them, used as at least 1), its pens, legend
// pieces and menu.
//   PVO      "EMAperiodLow" 12, "EMAperiodHigh" 26, "EMAperiodPVO" 9 (no range; pasted
//            with or without periods), "LogPenPVO", "LogPenSignal", histogram colour and brush
//   PMO      "PeriodsPMO1" 35, "PeriodsPMO2" 20, "PeriodsEMA" 9 (no range), "PenPMO", "PenSignal"
//   TRIX     "PeriodEMA" 15, "PeriodSignal" 9 (no range), "PenTRIX", "PenSignal"; the keys of
//            an older layout ("PeriodsEMA", "PeriodsTRIX", "PenEMA") are renamed when bound
//   ROC      "PeriodsROC" 20 (5..250), "PenROC"; one legend value
//   KST, Ratio  "PeriodsROC1".."PeriodsROC4" 10/15/20/30, "PeriodsSMA1".."PeriodsSMA4"
//            10/10/10/15, "PeriodsSignal" 9 (all 1..100), the line pen and "PenSignal"
//   Coppock  "PeriodsROCA" 14, "PeriodsROCB" 11, "PeriodsWMAA" 10 (5..50), "PenCoppock";
//            one legend value
//   TSI      "PenTSI", "PenSignal", "PeriodsPC1" 25, "PeriodsPC2" 13, "PeriodsSignal" 7 (1..100)
// Every "Properties..." carries the id its indicator window serves; Ratio's "Quotient..."
// has no action and is disabled.
#include "Labels/GraphLabelIndicator.h"

namespace GraphLabelMomentum {
const SIndicatorLabelDesc& DescPVO();
const SIndicatorLabelDesc& DescPMO();
const SIndicatorLabelDesc& DescTRIX();
const SIndicatorLabelDesc& DescROC();
const SIndicatorLabelDesc& DescKST();
const SIndicatorLabelDesc& DescRatio();
const SIndicatorLabelDesc& DescCoppock();
const SIndicatorLabelDesc& DescTSI();
}   // namespace GraphLabelMomentum
