/*
 * Hands GetACP and GetOEMCP to the query and returns its exit code.
 */
#include "cpquery/cpquery.h"

#include "platform/output.h"
#include "platform/windows.h"

#include <cstdio>

int main(int argc, char **argv)
{
    platform::keepStandardStreamsApart();
    return cpquery::run(argc, argv, GetACP, GetOEMCP, stdout);
}
