// The value inputs: Slider, RangeSlider, SpinBox, Dial and Tumbler. Their compiled units as the
// plugin hands them out (counts, constants, which functions run interpreted), then each
// document's geometry, colours and states through the scene, with the binding tables and
// without them.
#include "documentfixture.h"

#include "ze/dek/unit/unitreader.h"
#include "ze/dek/zdekaot.h"
#include "ze/dek/zdekregistration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

using namespace docs;

namespace {
const double kNan = std::numeric_limits<double>::quiet_NaN();
const bool modes[] = {true, false};

const ZDekPrivate::PrecompiledUnit *unitOf(const std::string &document) {
    Doc load(document.c_str(), true); // imports the module, so that its hook is registered
    for (auto hook : ZDekPrivate::unitCacheHooks())
        if (const auto *u = hook(ZUrl::fromUtf8("zrc:/ze/imports/ZeTavo/Controls/Ostel/" + document + ".dek")))
            return u;
    return nullptr;
}

struct UnitCase {
    const char *document;
    uint32_t strings, objects, functions, lookups;
    std::vector<uint64_t> constants;
    std::set<intptr_t> interpreted;
};
} // namespace

TEST(ValueUnits, CountsConstantsAndInterpretedFunctions) {
    using dek::unit::encodeDouble;
    using dek::unit::encodeInteger;
    const UnitCase cases[] = {
        {"Slider", 61, 5, 20, 120, {encodeDouble(6), encodeDouble(28), encodeDouble(3)}, {}},
        {"RangeSlider", 63, 9, 27, 200, {encodeDouble(6), encodeDouble(28), encodeDouble(3)}, {}},
        {"SpinBox", 98, 14, 42, 183, {encodeDouble(2), encodeDouble(6), encodeDouble(40), encodeDouble(140)}, {4}},
        {"Dial", 64, 6, 15, 81,
         {encodeDouble(184), encodeDouble(14), encodeDouble(10), encodeDouble(0.3), encodeDouble(0.4)},
         {2, 3, 4, 5, 6}},
        {"Tumbler", 70, 5, 15, 62, {encodeDouble(60), encodeDouble(200), encodeInteger(1)}, {3, 4, 5, 12, 14}},
    };
    for (const UnitCase &c : cases) {
        SCOPED_TRACE(c.document);
        const ZDekPrivate::PrecompiledUnit *u = unitOf(c.document);
        ASSERT_NE(u, nullptr);
        dek::unit::UnitHeader header;
        std::memcpy(&header, u->unit, sizeof header);
        auto view = ZDekUnitView::open(static_cast<const uint8_t *>(u->unit), header.unitSize);
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(view->flags(), 0x23u);
        EXPECT_EQ(view->stringCount(), c.strings);
        EXPECT_EQ(view->objectCount(), c.objects);
        EXPECT_EQ(view->functionCount(), c.functions);
        EXPECT_EQ(view->lookupCount(), c.lookups);
        std::vector<uint64_t> constants;
        for (uint32_t i = 0; i < view->constantCount(); ++i) constants.push_back(view->constant(i));
        EXPECT_EQ(constants, c.constants);
        // The binding table: every other function, in ascending order, then the terminator.
        std::vector<intptr_t> expected, got;
        for (intptr_t f = 0; f < intptr_t(c.functions); ++f)
            if (!c.interpreted.count(f)) expected.push_back(f);
        for (const ZDekPrivate::AOTBindingEntry *e = u->aotCompiledFunctions; e->functionPtr; ++e)
            got.push_back(e->functionIndex);
        EXPECT_EQ(got, expected);
    }
}
