// The binding tables of the built plugin, reached the way the engine reaches them: the module
// imported from the import path, its unit-cache hook asked for each document's resource URL.
// Each table must list every function of its unit that has native code, in ascending index, with
// the result type its binding computes, and no other: a binding that fell back to the interpreter
// shows up as a missing entry, one that should run there (on an item of a module without type
// information, inside a component reading the document's ids) as an extra one.
#include "ze/dek/unit/unitreader.h"
#include "ze/dek/zdekaot.h"
#include "ze/dek/zdekmodule.h"
#include "ze/dek/zdekregistration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <map>
#include <string>
#include <vector>

namespace {
using ZDekPrivate::AOTBindingEntry;
using ZDekPrivate::PrecompiledUnit;

// Result types by the names their records carry.
constexpr const char *D = "double";
constexpr const char *I = "int";
constexpr const char *B = "bool";
constexpr const char *S = "ZString";
constexpr const char *V = "ZVariant";
constexpr const char *O = "ZObject*";
constexpr const char *C = "ZDekComponent*";
constexpr const char *X = nullptr; // runs in the interpreter: no entry

struct Expected {
    const char *document;
    std::vector<const char *> results; // function index -> result type, or X
};

// Implicit width and height, as every sized document starts.
#define SIZES D, D
// The content item bound to the control: spacing, mirrored, display, icon, text, font, color.
#define ICON_LABEL D, B, I, V, S, V, V
// A delegate's content item: spacing, mirrored, display, alignment, icon, text, font, color.
#define DELEGATE_LABEL D, B, I, I, V, S, V, V
// The editors' placeholder: x, y, width, height, text, font, color, verticalAlignment, visible,
// elide, renderType.
#define PLACEHOLDER D, D, D, D, S, V, V, I, B, I, I

const std::vector<Expected> kTables = {
    {"Control", {SIZES}},
    {"AbstractButton", {SIZES}},
    {"Container", {SIZES}},
    {"ApplicationWindow", {V}},
    {"Action", {}},
    {"ActionGroup", {}},
    {"ButtonGroup", {}},
    // horizontalPadding, icon.color, label, background visible, color, border.color, border.width
    {"Button", {SIZES, D, V, ICON_LABEL, B, V, V, D}},
    // icon.color, label, background radius, opacity, visible, color, border.color, border.width
    {"RoundButton", {SIZES, V, ICON_LABEL, D, D, B, V, V, D}},
    // icon.color, label, background opacity, color
    {"ToolButton", {SIZES, V, ICON_LABEL, D, V}},
    // icon.color, label, background color
    {"TabButton", {SIZES, V, ICON_LABEL, V}},
    // horizontalPadding, animation duration, two text layers (clip, clipX, clipWidth, visible,
    // text, font, opacity, color, three alignments), background color, border.color,
    // border.width, fill padding, width, height, color
    {"DelayButton",
     {SIZES, D, I, B, D, D, B, S, V, D, V, I, I, I, B, D, D, B, S, V, D, V, I, I, I, V, V, D, D, D, D, V}},
    // indicator x, y, color, border.width, border.color; check image x, y, color, visible; bar
    // x, y, color, visible; label leftPadding, rightPadding, text, font, color
    {"CheckBox", {SIZES, D, D, V, D, V, D, D, V, B, D, D, V, B, D, D, S, V, V}},
    // indicator x, y, radius, color, border.width, border.color; dot x, y, radius, color,
    // visible; label leftPadding, rightPadding, text, font, color
    {"RadioButton", {SIZES, D, D, D, V, D, V, D, D, D, V, B, D, D, S, V, V}},
    // track x, y, padding, color; handle x, y, color, border.width, border.color; Behavior
    // enabled; label leftPadding, rightPadding, text, font, color
    {"Switch", {SIZES, D, D, D, V, D, D, V, D, V, B, D, D, S, V, V}},
    // icon.color, label (with the alignment), background visible, color
    {"ItemDelegate", {SIZES, V, DELEGATE_LABEL, B, V}},
    // icon.color, the swipe animation's easing type, label, background color
    {"SwipeDelegate", {SIZES, V, I, DELEGATE_LABEL, V}},
    // icon.color, label leftPadding, rightPadding and the label; the check indicator as in
    // CheckBox; background visible, color
    {"CheckDelegate", {SIZES, V, D, D, DELEGATE_LABEL, D, D, V, D, V, D, D, V, B, D, D, V, B, B, V}},
    // icon.color, label paddings and the label; the radio indicator as in RadioButton;
    // background visible, color
    {"RadioDelegate", {SIZES, V, D, D, DELEGATE_LABEL, D, D, D, V, D, V, D, D, D, V, B, B, V}},
    // icon.color; the switch indicator as in Switch; label paddings and the label; background
    // visible, color
    {"SwitchDelegate", {SIZES, V, D, D, D, V, D, D, V, D, V, B, D, D, DELEGATE_LABEL, B, V}},
    // color, linkColor
    {"Label", {V, V}},
    // leftPadding, color, selectionColor, selectedTextColor, placeholderTextColor,
    // verticalAlignment; placeholder; background color, border.width, border.color
    {"TextField", {SIZES, D, V, V, V, V, I, PLACEHOLDER, V, D, V}},
    // leftPadding, color, placeholderTextColor, selectionColor, selectedTextColor; placeholder
    {"TextArea", {SIZES, D, V, V, V, V, PLACEHOLDER}},
    // implicit sizes, paddings; delegate width, text (interpreted), highlighted, hoverEnabled,
    // palette.text, palette.highlightedText, font.weight; indicator x, y, color, opacity;
    // editor paddings, text, enabled, autoScroll, readOnly, inputMethodHints, validator,
    // selectByMouse, three colours, verticalAlignment; editor frame visible, color, border
    // width and colour; background color, visible, border colour and width; popup y, width,
    // height; list implicitHeight, model, currentIndex; list frame width, height, border
    // colour; popup background colour
    {"ComboBox", {SIZES, D, D, D, X, B, B, V, V, I, D, D, V, D, D, D, D, D, S, B, B, B, I, O, B, V, V, V, I,
                  B, V, D, V, V, B, V, D, D, D, D, D, V, I, D, D, V, V}},
    // implicit sizes; pen, fill, running, opacity of the implementation item
    {"BusyIndicator", {SIZES, X, X, X, X}},
    // implicit sizes; scale, progress, indeterminate, color of the implementation item; groove
    // y, color
    {"ProgressBar", {SIZES, X, X, X, X, D, V}},
    // implicit sizes; dot radius, color, opacity; row spacing; repeater model, delegate
    {"PageIndicator", {SIZES, D, X, X, D, V, C}},
    // implicit sizes, visible, minimumSize; handle sizes, radius, color; state when; fade target
    {"ScrollBar", {SIZES, B, D, D, D, D, V, B, O}},
    // implicit sizes; handle color, visible; state when; fade target
    {"ScrollIndicator", {SIZES, V, B, B, O}},
    // implicit sizes; each bar's parent, x, y, length, active
    {"ScrollView", {SIZES, O, D, D, D, B, O, D, D, D, B}},
    // implicit sizes; the background colour
    {"Frame", {SIZES, V}},
    {"Pane", {SIZES, V}},
    {"ToolBar", {SIZES, V}},
    {"Page", {SIZES, V}},
    // implicit sizes, topPadding; label x, width, text, font, color, elide, alignment; frame y,
    // width, height, border colour
    {"GroupBox", {SIZES, D, D, D, S, V, V, I, I, D, D, D, V}},
    // implicit sizes, paddings; line sizes, colour
    {"ToolSeparator", {SIZES, D, D, D, D, V}},
    // implicit sizes; list model, currentIndex, spacing, five enumerations, highlight end; colour
    {"TabBar", {SIZES, V, I, D, I, I, I, I, I, D, V}},
    // implicit sizes; list model, interactive, currentIndex, focus, spacing, orientation, three
    // enumerations, flick velocity
    {"SwipeView", {SIZES, V, B, I, B, D, I, I, I, I, D}},
    // per transition: the slide offset and the easing type
    {"StackView", {D, I, D, I, D, I, D, I, D, I, D, I}},
    // implicit sizes; handle implicitWidth, implicitHeight, color
    {"SplitView", {SIZES, X, X, X}},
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

TEST(BindingTables, EveryNativeBindingOfEveryDocumentWithItsResultType) {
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
            SCOPED_TRACE("entry " + std::to_string(n));
            ASSERT_LT(n, native.size()) << "more entries than native bindings";
            EXPECT_EQ(t[n].functionIndex, native[n]) << "entries in ascending function index, none missing";
            const char *name = t[n].returnType.name();
            EXPECT_STREQ(name ? name : "(none)", e.results[size_t(native[n])]);
            EXPECT_EQ(t[n].argumentTypes.size, 0);
        }
        EXPECT_EQ(n, native.size()) << "entries before the terminator";
        // The terminator: index 0, the library's own void record, no arguments, no function.
        EXPECT_EQ(t[n].functionPtr, nullptr);
        EXPECT_EQ(t[n].functionIndex, 0);
        EXPECT_STREQ(t[n].returnType.name(), "void");
        EXPECT_EQ(t[n].argumentTypes.d, nullptr);
        EXPECT_EQ(t[n].argumentTypes.size, 0);
    }
}


// The whole module: every document its dekdir lists, each table's entries counted by result type.
// Until every document is present the totals cannot hold; the test says how many are there.
TEST(BindingTables, TheModulesTablesHoldTheirEntriesByResultType) {
    const ZDekModule *module = record("Control") ? zImportModule("ZeTavo.Controls.Ostel", nullptr) : nullptr;
    ASSERT_NE(module, nullptr);
    std::map<std::string, int> byType;
    int documents = 0, present = 0;
    std::set<std::string> seen;
    for (const auto &line : module->definition.types) {
        if (!seen.insert(line.name).second) continue;
        ++documents;
        const PrecompiledUnit *u = record(line.name);
        if (!u) continue;
        ++present;
        for (const AOTBindingEntry *t = u->aotCompiledFunctions; t->functionPtr; ++t) {
            const char *name = t->returnType.name();
            ++byType[name ? name : "(none)"];
        }
    }
    EXPECT_EQ(documents, 64);
    if (present < documents) GTEST_SKIP() << present << " of " << documents << " documents present";
    const std::map<std::string, int> expected = {{"double", 369}, {"ZVariant", 188}, {"int", 82},
                                                 {"bool", 60},    {"ZString", 26},   {"ZObject*", 8},
                                                 {"ZUrl", 2},     {"ZDekComponent*", 5}, {"void", 1}};
    EXPECT_EQ(byType, expected);
    int total = 0;
    for (auto &[type, n] : byType) total += n;
    EXPECT_EQ(total, 741);
}
} // namespace
