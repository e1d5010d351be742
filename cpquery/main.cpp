#include "cpquery/cpquery.h"

#include "platform/windows.h"

#include <cstdio>

int main(int argc, char **argv) { return cpquery::run(argc, argv, GetACP, GetOEMCP, stdout); }
