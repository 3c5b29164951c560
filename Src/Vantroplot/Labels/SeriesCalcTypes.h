#pragma once
// The calc-type values that labels read from, or write to, their owner series
// (GraphDSeries::GetCalcType / SetCalcType), by name. The series that compute with them
// use the same names. Plain constants, no state.
//
// A series may store any int; where a label finds a value it does not know, it says
// what it falls back to.

// RSI and the stochastic RSI: one series class, two calculations and labels.
enum CalcTypeRSI_e : int { CalcTypeRSI_RSI = 1, CalcTypeRSI_StochRSI = 2 };

// The stochastic oscillator's forms.
enum CalcStyleSTO_e : int { CalcStyleSTO_Fast = 1, CalcStyleSTO_Full = 2, CalcStyleSTO_Slow = 3 };

// The moving-average overlays of the price pane.
enum CalcTypeMAnnn_e : int { CalcTypeMAnnn_SMA = 1, CalcTypeMAnnn_EMA = 2 };

// The Demark moving average's two methods.
enum CalcTypeTDaver_e : int { CalcTypeTDaver_I = 1, CalcTypeTDaver_II = 2 };

// The bits of the momentum structure series' calc type, which carry its label menu's
// choices (the calculation reads none of them).
enum CalcBitsMSA_e : int {
    CalcBitMSA_PercentOffsets = 1,
    CalcBitMSA_PriceOffsets = 2,
    CalcBitMSA_Simple = 4,
    CalcBitMSA_Exponential = 8,
};
