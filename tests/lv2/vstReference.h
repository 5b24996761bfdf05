// The VST 2 reference render lives in tests/support/vstReference.h; this name stays for the test
// files that still include it from here.
#pragma once

#include "tests/support/vstReference.h"
