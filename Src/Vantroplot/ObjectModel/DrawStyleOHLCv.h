#pragma once
// Draw styles of the price series ("PlotStyle" of "DSeriesOHLCv"). The series draws by
// them and its legend label keeps one settings item per style, so both floors share
// the names. 0 is no style (a label without a series).
enum DrawStyleOHLCv_e : int {
    DrawStyleOHLCv_Lines = 1,
    DrawStyleOHLCv_OHLC = 2,
    DrawStyleOHLCv_Candles = 3,
    DrawStyleOHLCv_Percent = 4,
    DrawStyleOHLCv_HL = 5,
    DrawStyleOHLCv_Bars = 6,
    DrawStyleOHLCv_HeikinAshi = 7,
};
