#include "engine/Choices.h"

#include <gtest/gtest.h>

namespace
{
// A choice index from a parameter rounds into the table; one outside it (a
// corrupt or future value) is held at the nearest end.
TEST (Choices, IndicesOutsideATableAreHeldAtItsEnds)
{
    struct Case
    {
        int index;
        qlx::MonitorMode monitor;
        qlx::GainMatchMode gainMatch;
        qlx::OversamplingFactor factor;
        qlx::OversamplingFilter filter;
    };
    using M = qlx::MonitorMode;
    using G = qlx::GainMatchMode;
    using F = qlx::OversamplingFactor;
    using L = qlx::OversamplingFilter;
    const Case cases[] = {
        { -1, M::normal, G::integrated, F::automatic, L::minimumPhase },
        { 0, M::normal, G::integrated, F::automatic, L::minimumPhase },
        { 2, M::side, G::momentary, F::x2, L::linearStandard },
        { 3, M::delta, G::momentary, F::x4, L::linearSteep },
        { 5, M::delta, G::momentary, F::x16, L::linearSteep },
        { 9, M::delta, G::momentary, F::x16, L::linearSteep },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (qlx::monitorModeAt (c.index), c.monitor) << c.index;
        EXPECT_EQ (qlx::gainMatchModeAt (c.index), c.gainMatch) << c.index;
        EXPECT_EQ (qlx::oversamplingFactorAt (c.index), c.factor) << c.index;
        EXPECT_EQ (qlx::oversamplingFilterAt (c.index), c.filter) << c.index;
    }
}
} // namespace
