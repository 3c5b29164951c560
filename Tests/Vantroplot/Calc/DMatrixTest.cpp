// Dense matrix: shapes of products and transposes, and the Gauss-Jordan inverse
// against inverses worked out by hand (cofactors over the determinant), singular
// inputs and pivots that are tiny but not zero.
#include "Calc/DMatrix.h"

#include <gtest/gtest.h>
#include <cmath>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

namespace DMatrixTest {

DMatrix Make(uint32_t rows, uint32_t cols, std::initializer_list<double> values)
{
    DMatrix m(rows, cols);
    std::copy(values.begin(), values.end(), m.Data());
    return m;
}

std::vector<double> Elements(const DMatrix& m)
{
    return std::vector<double>(m.Data(), m.Data() + size_t(m.Rows()) * m.Cols());
}

// The inverse of a rows x cols matrix filled from `values`, with its flag (set to
// `flagBefore` first, so that a flag left alone shows) and what it wrote to standard
// error.
struct Inverted
{
    DMatrix result;
    bool singular;
    std::string diagnostic;
};

Inverted Invert(uint32_t rows, uint32_t cols, const std::vector<double>& values, bool flagBefore)
{
    DMatrix a(rows, cols);
    std::copy(values.begin(), values.end(), a.Data());
    Inverted out{DMatrix(), flagBefore, {}};
    testing::internal::CaptureStderr();
    out.result = gjinverse(a, out.singular);
    out.diagnostic = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Elements(a), values);   // the input is left alone
    return out;
}

const char* const kDiagnostic =
    "Error:gjinverse:Input matrix is singular, because cannot find a row to swap while eliminating zero-diagonal.";

TEST(DMatrix, TransposeSwapsRowsAndColumns)
{
    const DMatrix a = Make(2, 3, {1, 2, 3, 4, 5, 6});
    const DMatrix t = DMatrix::Transpose(a);
    EXPECT_EQ(t.Rows(), 3u);
    EXPECT_EQ(t.Cols(), 2u);
    EXPECT_EQ(Elements(t), (std::vector<double>{1, 4, 2, 5, 3, 6}));
}

TEST(DMatrix, ProductShapesAndValues)
{
    // 4 x 2 times 2 x 4 gives 4 x 4; row i of a is (i, 1), b is (1 1 1 1 / 0 1 2 3),
    // so c(i, j) = i + j.
    const DMatrix a = Make(4, 2, {0, 1, 1, 1, 2, 1, 3, 1});
    const DMatrix b = Make(2, 4, {1, 1, 1, 1, 0, 1, 2, 3});
    DMatrix c;
    c.AssignProduct(a, b);
    ASSERT_EQ(c.Rows(), 4u);
    ASSERT_EQ(c.Cols(), 4u);
    for (uint32_t i = 0; i < 4; ++i)
        for (uint32_t j = 0; j < 4; ++j)
            EXPECT_EQ(c(i, j), double(i + j)) << i << "," << j;

    // 4 x 4 times 4 x 1 gives 4 x 1: row sums i*4 + 6.
    const DMatrix ones = Make(4, 1, {1, 1, 1, 1});
    DMatrix column(4, 1);
    DMatrix::MultiplyInto(column, c, ones);
    EXPECT_EQ(Elements(column), (std::vector<double>{6, 10, 14, 18}));

    // The product may replace one of its own factors.
    DMatrix square = Make(2, 2, {1, 2, 3, 4});
    square.AssignProduct(square, square);
    EXPECT_EQ(Elements(square), (std::vector<double>{7, 10, 15, 22}));
}

TEST(DMatrix, CopiesOwnTheirElements)
{
    DMatrix a = Make(2, 2, {1, 2, 3, 4});
    DMatrix b(a);
    DMatrix c;
    c = a;
    a(0, 0) = 9;
    EXPECT_EQ(b(0, 0), 1.0);
    EXPECT_EQ(c(0, 0), 1.0);
}

TEST(DMatrix, ViewCopiesAndAssignsABlock)
{
    DMatrix m = Make(3, 4, {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23});
    const DMatrix block(DMatrixView(m, {1, 2}, {2, 2}));
    EXPECT_EQ(Elements(block), (std::vector<double>{12, 13, 22, 23}));
    DMatrixView(m, DMatrixView::Range::All(), {0, 1}) = Make(3, 1, {-1, -2, -3});
    EXPECT_EQ(Elements(m), (std::vector<double>{-1, 1, 2, 3, -2, 11, 12, 13, -3, 21, 22, 23}));
}

TEST(DMatrix, OversizedArrayIsAnAllocationFailure)
{
    // 70000 x 70000 doubles need about 39 GB, far over a 32-bit byte count.
    EXPECT_THROW(DMatrix(70000, 70000), std::bad_alloc);
    DMatrix m;
    EXPECT_THROW(m.Allocate(1u << 16, 1u << 13), std::bad_alloc);   // exactly 4 GiB
}

struct InverseCase
{
    const char* name;
    uint32_t n;
    std::vector<double> a;
    std::vector<double> inverse;   // worked by hand
};

TEST(DMatrixInverse, HandWorkedInverses)
{
    const double t = 1.0 / 3.0;
    const double e = std::ldexp(1.0, -30);   // exact, so the near-singular answer is exact too
    const InverseCase cases[] = {
        {"one by one", 1, {4}, {0.25}},
        {"two by two, det 10", 2, {4, 7, 2, 6}, {0.6, -0.7, -0.2, 0.4}},
        {"zero top-left: rows exchanged", 2, {0, 2, 4, 1}, {-0.125, 0.25, 0.5, 0}},
        {"three by three, det 3", 3, {2, 0, 1, 1, 1, 0, 0, 1, 1}, {t, t, -t, -t, 2 * t, t, t, -2 * t, 2 * t}},
        // The last row's zero diagonal has no row below it, yet the first pivot
        // step fills it in: an invertible matrix (det -1), not a singular one.
        {"zero diagonal filled by elimination", 3, {1, 1, 0, 1, 1, 1, 0, 1, 0}, {1, 0, -1, 0, 0, 1, -1, 1, 0}},
        // det 2^-30: inverse (1/e) * (1+e, -1; -1, 1).
        {"near singular", 2, {1, 1, 1, 1 + e}, {1 / e + 1, -1 / e, -1 / e, 1 / e}},
        // A tiny pivot is a pivot: only an exact zero is repaired.
        {"tiny pivot", 2, {1e-300, 0, 0, 1}, {1e300, 0, 0, 1}},
    };
    for (const InverseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Inverted r = Invert(c.n, c.n, c.a, true);
        const DMatrix& inv = r.result;
        EXPECT_EQ(r.diagnostic, "");
        EXPECT_FALSE(r.singular);
        ASSERT_EQ(inv.Rows(), c.n);
        ASSERT_EQ(inv.Cols(), c.n);
        for (size_t k = 0; k < c.inverse.size(); ++k)
            EXPECT_NEAR(inv.Data()[k], c.inverse[k], 1e-15 * std::max(1.0, std::fabs(c.inverse[k]))) << k;
    }
}

struct SingularCase
{
    const char* name;
    uint32_t rows, cols;
    std::vector<double> a;
    uint32_t resultSize;
    std::vector<double> result;   // the partly reduced left block, worked by hand
    bool diagnostic;
};

TEST(DMatrixInverse, SingularInputsSetTheFlag)
{
    const SingularCase cases[] = {
        {"not square", 2, 3, {1, 2, 3, 4, 5, 6}, 0, {}, false},
        {"empty", 0, 0, {}, 0, {}, false},
        {"one by one zero", 1, 1, {0}, 1, {0}, false},
        // Column 1 is zero: rows 1 and 2 have nothing to exchange before any pivot,
        // so the unreduced input comes back.
        {"zero column", 3, 3, {1, 0, 2, 3, 0, 4, 5, 0, 6}, 3, {1, 0, 2, 3, 0, 4, 5, 0, 6}, true},
        // Row 2 = 2 * row 1: after the first pivot the second diagonal is 4 - 2*2 = 0.
        {"dependent rows", 2, 2, {1, 2, 2, 4}, 2, {1, 2, 0, 0}, true},
    };
    for (const SingularCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Inverted r = Invert(c.rows, c.cols, c.a, false);
        EXPECT_EQ(r.diagnostic, c.diagnostic ? kDiagnostic : "");
        EXPECT_TRUE(r.singular);
        ASSERT_EQ(r.result.Rows(), c.resultSize);
        ASSERT_EQ(r.result.Cols(), c.resultSize);
        EXPECT_EQ(Elements(r.result), c.result);
    }
}

TEST(DMatrixInverse, NaNBelowAZeroDiagonalIsARowToExchange)
{
    const DMatrix a = Make(2, 2, {0, 1, NAN, 1});
    bool singular = true;
    const DMatrix inv = gjinverse(a, singular);
    EXPECT_FALSE(singular);
    EXPECT_TRUE(std::isnan(inv(0, 0)));
}

}   // namespace DMatrixTest
