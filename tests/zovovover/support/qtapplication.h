#pragma once

#include <QApplication>

#include "applicationenvironment.h"

// One QApplication for the whole test program (offscreen), made before the first test.
using QtApplicationEnvironment = ApplicationEnvironment<QApplication>;
