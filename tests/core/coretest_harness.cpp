// The harness itself: a case that throws is a failed case, and the cases after it still run. Its
// test reads this program's report (it exits 1, for the case that fails on purpose).

#include "CoreTest.h"

#include <stdexcept>

CORE_CASE(aCaseThatThrows)
{
    ROW("a row left by the throw");
    throw std::runtime_error("thrown on purpose");
}

CORE_CASE(aCaseAfterIt)
{
    CHECK(true);
}
