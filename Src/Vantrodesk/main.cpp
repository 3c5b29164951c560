// The program: everything lives in the shell library, so tests run the same start-up.
#include "VantrodeskMain.h"

int main(int argc, char** argv)
{
    return VantrodeskMain(argc, argv);
}
