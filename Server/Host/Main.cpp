/*
 * Hands the process arguments to RunHost and returns its exit code.
 */
#include "Host/Host.h"

int main(int argc, char** argv)
{
    return RunHost(argc, argv);
}
