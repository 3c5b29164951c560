// The main of the benchmark programs that need no application object.
#include "BenchReporters.h"

int main(int argc, char** argv)
{
    return Bench_RunAll(argc, argv);
}
