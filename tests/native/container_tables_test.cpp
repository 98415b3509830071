// The binding tables of the indicator, scrolling and container documents, read from the built
// plugin through its unit-cache hook: which functions of each unit have native code (with the
// result type their binding computes) and which run in the interpreter (no entry). The bindings
// on the style's implementation items, the page indicator's dots and the split view's handle
// have no type information the compiler can use; every other binding is native.
#include "ze/dek/unit/unitreader.h"
#include "ze/dek/zdekaot.h"
#include "ze/dek/zdekmodule.h"
#include "ze/dek/zdekregistration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
using ZDekPrivate::AOTBindingEntry;
using ZDekPrivate::PrecompiledUnit;

constexpr const char *D = "double";
constexpr const char *I = "int";
constexpr const char *B = "bool";
constexpr const char *S = "ZString";
constexpr const char *V = "ZVariant";
constexpr const char *O = "ZObject*";
constexpr const char *C = "ZDekComponent*";
constexpr const char *X = nullptr; // runs in the interpreter

struct Expected {
    const char *document;
    std::vector<const char *> results; // function index -> result type, or X
};

const std::vector<Expected> kTables = {
    // implicit sizes; pen, fill, running, opacity of the implementation item
    {"BusyIndicator", {D, D, X, X, X, X}},
    // implicit sizes; scale, progress, indeterminate, color of the implementation item; groove y, color
    {"ProgressBar", {D, D, X, X, X, X, D, V}},
    // implicit sizes; dot radius, color, opacity; row spacing; repeater model, delegate
    {"PageIndicator", {D, D, D, X, X, D, V, C}},
    // implicit sizes, visible, minimumSize; handle sizes, radius, color; state when; fade target
    {"ScrollBar", {D, D, B, D, D, D, D, V, B, O}},
    // implicit sizes; handle color, visible; state when; fade target
    {"ScrollIndicator", {D, D, V, B, B, O}},
    // implicit sizes; each bar's parent, x, y, length, active
    {"ScrollView", {D, D, O, D, D, D, B, O, D, D, D, B}},
    {"Frame", {D, D, V}},
    {"Pane", {D, D, V}},
    {"ToolBar", {D, D, V}},
    {"Page", {D, D, V}},
    // implicit sizes, topPadding; label x, width, text, font, color, elide, alignment; frame y,
    // width, height, border colour
    {"GroupBox", {D, D, D, D, D, S, V, V, I, I, D, D, D, V}},
    // implicit sizes, paddings; line sizes, colour
    {"ToolSeparator", {D, D, D, D, D, D, V}},
    // implicit sizes; list model, currentIndex, spacing, five enumerations, highlight end; colour
    {"TabBar", {D, D, V, I, D, I, I, I, I, I, D, V}},
    // implicit sizes; list model, interactive, currentIndex, focus, spacing, orientation, three
    // enumerations, flick velocity
    {"SwipeView", {D, D, V, B, I, B, D, I, I, I, I, D}},
    // per transition: the slide offset and the easing type
    {"StackView", {D, I, D, I, D, I, D, I, D, I, D, I}},
    // implicit sizes; handle implicitWidth, implicitHeight, color
    {"SplitView", {D, D, X, X, X}},
};

const PrecompiledUnit *record(const std::string &document) {
    static bool imported = [] {
        zAddImportPath(ZE_TEST_IMPORT_DIR);
        std::string error;
        bool ok = zImportModule("ZeTavo.Controls.Ostel", &error) != nullptr;
        EXPECT_TRUE(ok) << error;
        return ok;
    }();
    if (!imported) return nullptr;
    for (auto hook : ZDekPrivate::unitCacheHooks())
        if (const PrecompiledUnit *u = hook(ZUrl::fromUtf8("zrc:" ZE_NATIVE_RESOURCE_DIR "/" + document + ".dek")))
            return u;
    return nullptr;
}

uint32_t functionCount(const PrecompiledUnit &u) {
    dek::unit::UnitHeader header;
    std::memcpy(&header, u.unit, sizeof header);
    auto view = ZDekUnitView::open(static_cast<const uint8_t *>(u.unit), header.unitSize);
    EXPECT_TRUE(view.has_value());
    return view ? view->functionCount() : 0;
}

TEST(ContainerBindingTables, NativeAndInterpretedFunctionsWithTheirResultTypes) {
    for (const Expected &e : kTables) {
        SCOPED_TRACE(e.document);
        const PrecompiledUnit *u = record(e.document);
        ASSERT_NE(u, nullptr) << "no precompiled unit";
        ASSERT_NE(u->aotCompiledFunctions, nullptr);
        EXPECT_EQ(functionCount(*u), e.results.size()) << "the unit's functions";
        std::vector<intptr_t> native;
        for (size_t i = 0; i < e.results.size(); ++i)
            if (e.results[i]) native.push_back(intptr_t(i));
        const AOTBindingEntry *t = u->aotCompiledFunctions;
        size_t n = 0;
        for (; t[n].functionPtr && n <= native.size(); ++n) {
            ASSERT_LT(n, native.size()) << "more entries than native bindings";
            SCOPED_TRACE("function " + std::to_string(native[n]));
            EXPECT_EQ(t[n].functionIndex, native[n]) << "entries in ascending function index, none missing";
            const char *name = t[n].returnType.name();
            EXPECT_STREQ(name ? name : "(none)", e.results[size_t(native[n])]);
            EXPECT_EQ(t[n].argumentTypes.size, 0);
        }
        EXPECT_EQ(n, native.size()) << "entries before the terminator";
        EXPECT_EQ(t[n].functionPtr, nullptr);
        EXPECT_STREQ(t[n].returnType.name(), "void");
    }
}

} // namespace
