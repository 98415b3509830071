// Native bindings against the interpreter: every compiled document, with its generated binding
// table, must compute the same values and perform the same reads as with the table ignored.
#include "nativefixture.h"

#include "ze/dek/unit/unitreader.h"
#include "ze/dek/zdekengine.h"
#include "ze/dek/zdekmodule.h"
#include "ze/ostel/aot.h"
#include "ze/tavo/ztavoitem.h"
#include "ze/tavo/ztavotextmetrics.h"
#include "ze/tavo/ztavovalues.h"
#include "ze/zcolor.h"
#include "ze/zmetaobject.h"
#include "ze/zobject.h"
#include "ze/zvariant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>
#include <map>
#include <memory>
#include <string>
#include <vector>

#define ZE_NATIVE_FIXTURE(Name) extern const NativeFixture nativeFixture_##Name;
#include "fixtures.def"
#undef ZE_NATIVE_FIXTURE

namespace {

// Documents of the module name others (a tree row's Label): those come from the module itself,
// as an application would have them.
class ModuleImported : public ::testing::Environment {
    void SetUp() override {
        std::string error;
        ASSERT_NE(zImportModule("ZeTavo.Controls.Ostel", &error), nullptr) << error;
    }
};
const auto *const moduleImported = ::testing::AddGlobalTestEnvironment(new ModuleImported);

std::vector<const NativeFixture *> allFixtures() {
    return {
#define ZE_NATIVE_FIXTURE(Name) &nativeFixture_##Name,
#include "fixtures.def"
#undef ZE_NATIVE_FIXTURE
    };
}
const NativeFixture *fixture(const std::string &name) {
    for (const NativeFixture *f : allFixtures())
        if (name == f->name) return f;
    return nullptr;
}

std::string urlOf(const NativeFixture &f) { return std::string("zrc:") + ZE_NATIVE_RESOURCE_DIR "/" + f.name + ".dek"; }

// Every property of every object of the tree, as text (NaN compares equal to itself this way).
void collect(const ZObject *o, const std::string &path, std::map<std::string, std::string> &out, int depth = 0) {
    if (!o || depth > 32) return;
    const ZMetaObject *m = o->metaObject();
    for (int i = 0; i < m->propertyCount(); ++i) {
        const ZMetaPropertyDecl *p = m->property(i);
        if (!p || !p->name) continue;
        std::string text = o->readProperty(i).toDebugString();
        // A NaN's sign is nothing the script can see (0/0 and an undefined's number differ in it).
        if (text == "-nan") text = "nan";
        out[path + "." + p->name] = text;
    }
    int n = 0;
    for (const ZObject *child : o->children()) collect(child, path + "/" + std::to_string(n++), out, depth + 1);
}

struct DocumentRun {
    std::unique_ptr<ZDekEngine> engine = std::make_unique<ZDekEngine>();
    ZObject *root = nullptr;
    std::string error;

    DocumentRun(const NativeFixture &f, bool native, const ZDekPrivate::AOTBindingEntry *table = nullptr,
                bool trace = true) {
        // The module's documents name each other as types (ScrollView's bars are ScrollBars).
        static const bool moduleImported = [] {
            std::string why;
            return zImportModule("ZeTavo.Controls.Ostel", &why) != nullptr;
        }();
        (void)moduleImported;
        engine->setUseBindingTables(native);
        engine->setLookupTrace(trace);
        root = engine->createFromUnit(f.unit, f.size, urlOf(f), table ? table : f.table, &error, requiredOf(f));
    }
    // What a view would give the documents that declare required properties.
    static ZDekEngine::InitialProperties requiredOf(const NativeFixture &f) {
        if (std::string(f.name) == "TreeViewDelegate") return {{"row", ZVariant::fromValue(3)}, {"model", ZVariant()}};
        return {};
    }
    std::map<std::string, std::string> values() const {
        std::map<std::string, std::string> v;
        collect(root, "root", v);
        return v;
    }
};

// Reads only the interpreter makes: the Math object and its methods (the native code computes
// Math.max / Math.min inline) and the type before an enumeration key or an attached object.
std::vector<ZDekEngine::TraceEntry> withoutMath(std::vector<ZDekEngine::TraceEntry> trace) {
    std::vector<ZDekEngine::TraceEntry> out;
    for (size_t i = 0; i < trace.size(); ++i) {
        if (trace[i].name == "Math") continue;
        // An enum read names the owner itself; the interpreter reads the type first. A cast
        // finds its type by name; the interpreter reads it.
        if (trace[i].kind == "type" && i + 1 < trace.size() && trace[i + 1].kind == "enum") continue;
        if (trace[i].kind == "type" && i + 1 < trace.size() && trace[i + 1].kind == "as") continue;
        if (trace[i].kind == "as") continue;
        // An attached read names its type; the interpreter reads a qualified type first.
        if (trace[i].kind == "type" && i + 1 < trace.size() && trace[i + 1].kind == "attached") continue;
        if ((trace[i].name == "max" || trace[i].name == "min") && trace[i].kind != "scope" && trace[i].kind != "id")
            continue;
        out.push_back(trace[i]);
    }
    return out;
}

std::string describe(const std::vector<ZDekEngine::TraceEntry> &t) {
    std::string s;
    for (const auto &e : t) s += e.kind + ":" + e.name + " ";
    return s;
}

// ---- the tables themselves ----------------------------------------------------------------

TEST(NativeTables, EndWithTheTerminatorAndAscendInFunctionIndex) {
    ASSERT_FALSE(allFixtures().empty());
    for (const NativeFixture *f : allFixtures()) {
        SCOPED_TRACE(f->name);
        const ZDekPrivate::AOTBindingEntry *e = f->table;
        intptr_t last = -1;
        size_t count = 0;
        for (; e->functionPtr; ++e, ++count) {
            EXPECT_GT(e->functionIndex, last);
            last = e->functionIndex;
            EXPECT_TRUE(e->returnType.isValid());
            EXPECT_EQ(e->argumentTypes.d, nullptr);
            EXPECT_EQ(e->argumentTypes.size, 0);
            ASSERT_LT(count, 10000u);
        }
        EXPECT_EQ(e->functionIndex, 0);
        EXPECT_STREQ(e->returnType.name(), "void");
        EXPECT_EQ(e->returnType.id(), 43);
        EXPECT_EQ(e->argumentTypes.d, nullptr);
        // Every index names a function of the unit: the engine accepts the table with the unit.
        DocumentRun run(*f, true);
        EXPECT_NE(run.root, nullptr) << run.error;
    }
}

// ---- values and reads against the interpreter ------------------------------------------------

// The properties whose values differ, as "name: native | interpreted" lines.
std::string differences(const std::map<std::string, std::string> &native,
                        const std::map<std::string, std::string> &interpreted) {
    std::string out;
    for (const auto &[k, v] : native) {
        auto it = interpreted.find(k);
        std::string other = it == interpreted.end() ? "(missing)" : it->second;
        if (other != v) out += k + ": " + v + " | " + other + "\n";
    }
    for (const auto &[k, v] : interpreted)
        if (!native.count(k)) out += k + ": (missing) | " + v + "\n";
    return out;
}

void expectSameAsInterpreter(const NativeFixture &f, const std::vector<std::pair<std::string, ZVariant>> &writes) {
    DocumentRun native(f, true), interpreted(f, false);
    ASSERT_NE(native.root, nullptr) << native.error;
    ASSERT_NE(interpreted.root, nullptr) << interpreted.error;
    auto traceN = withoutMath(native.engine->takeLookupTrace());
    auto traceI = withoutMath(interpreted.engine->takeLookupTrace());
    EXPECT_EQ(describe(traceN), describe(traceI)) << "initial evaluation";
    EXPECT_EQ(differences(native.values(), interpreted.values()), "");
    for (const auto &[property, value] : writes) {
        SCOPED_TRACE(property);
        bool a = native.engine->setPropertyValue(native.root, property, value);
        bool b = interpreted.engine->setPropertyValue(interpreted.root, property, value);
        EXPECT_EQ(a, b);
        native.engine->reevaluateBindings(native.root);
        interpreted.engine->reevaluateBindings(interpreted.root);
        EXPECT_EQ(describe(withoutMath(native.engine->takeLookupTrace())),
                  describe(withoutMath(interpreted.engine->takeLookupTrace())));
        EXPECT_EQ(differences(native.values(), interpreted.values()), "");
    }
}

TEST(NativeBindings, EveryDocumentComputesWhatTheInterpreterComputes) {
    for (const NativeFixture *f : allFixtures()) {
        SCOPED_TRACE(f->name);
        expectSameAsInterpreter(*f, {});
    }
}

// Every code unit of a string literal survives into the native code, as the interpreter keeps it.
TEST(NativeBindings, StringLiteralsKeepEveryCodeUnit) {
    const NativeFixture *f = fixture("NativeStrings");
    ASSERT_NE(f, nullptr);
    const std::u16string withNul(u"xA\0y", 4), withSurrogate(u"\xD800" u"F\u00e9\"\\", 5);
    for (bool native : {true, false}) {
        SCOPED_TRACE(native ? "native" : "interpreted");
        DocumentRun run(*f, native);
        ASSERT_NE(run.root, nullptr) << run.error;
        const int text = run.root->metaObject()->indexOfProperty("text");
        EXPECT_EQ(run.engine->valueSource(run.root, text), native ? ZDekEngine::Native : ZDekEngine::Interpreted);
        EXPECT_EQ(std::u16string(run.root->property("text").value<ZString>().view()), withNul);
        ASSERT_TRUE(run.engine->setPropertyValue(run.root, "enabled", ZVariant::fromValue(false)));
        run.engine->reevaluateBindings(run.root);
        EXPECT_EQ(std::u16string(run.root->property("text").value<ZString>().view()), withSurrogate);
    }
}

TEST(NativeBindings, ButtonStatesMatchTheInterpreter) {
    const NativeFixture *f = fixture("Button");
    if (!f) GTEST_SKIP() << "Button.dek is not there yet";
    // Each row adds to the state before it: pressed, checked, flat, highlighted, focus, padding.
    expectSameAsInterpreter(*f, {{"down", ZVariant::fromValue(true)},
                                 {"checked", ZVariant::fromValue(true)},
                                 {"down", ZVariant::fromValue(false)},
                                 {"flat", ZVariant::fromValue(true)},
                                 {"checked", ZVariant::fromValue(false)},
                                 {"highlighted", ZVariant::fromValue(true)},
                                 {"highlighted", ZVariant::fromValue(false)},
                                 {"visualFocus", ZVariant::fromValue(true)},
                                 {"padding", ZVariant::fromValue(10.0)},
                                 {"padding", ZVariant::fromValue(std::nan(""))}});
}

TEST(NativeBindings, TextEditorStatesMatchTheInterpreter) {
    for (const char *name : {"TextField", "TextArea"}) {
        const NativeFixture *f = fixture(name);
        if (!f) continue;
        SCOPED_TRACE(name);
        EXPECT_STREQ(f->interpreted, "");
        // Focus and centring decide the placeholder; insets and paddings the implicit size.
        expectSameAsInterpreter(*f, {{"activeFocus", ZVariant::fromValue(true)},
                                     {"horizontalAlignment", ZVariant::fromValue(4)},
                                     {"activeFocus", ZVariant::fromValue(false)},
                                     {"preeditText", ZVariant::fromValue(ZString::fromUtf8("k"))},
                                     {"text", ZVariant::fromValue(ZString::fromUtf8("typed"))},
                                     {"leftInset", ZVariant::fromValue(-200.0)},
                                     {"leftInset", ZVariant::fromValue(std::nan(""))},
                                     {"padding", ZVariant::fromValue(-0.0)},
                                     {"rightPadding", ZVariant::fromValue(std::nan(""))}});
    }
}

// The popups and menus through their states, each write adding to the one before.
TEST(NativeBindings, PopupAndMenuStatesMatchTheInterpreter) {
    auto b = [](bool on) { return ZVariant::fromValue(on); };
    auto n = [](double d) { return ZVariant::fromValue(d); };
    auto i = [](int k) { return ZVariant::fromValue(k); };
    const std::vector<std::pair<const char *, std::vector<std::pair<std::string, ZVariant>>>> rows = {
        {"Popup", {{"padding", n(3)}, {"leftInset", n(-0.0)}, {"topInset", n(std::nan(""))}}},
        {"ToolTip", {{"implicitWidth", n(140)}, {"padding", n(0)}, {"text", ZVariant::fromValue(ZString::fromUtf8("tip"))}}},
        {"MenuSeparator", {{"padding", n(0)}, {"padding", n(std::nan(""))}}},
        {"MenuItem",
         {{"checkable", b(true)}, {"mirrored", b(true)}, {"down", b(true)}, {"down", b(false)}, {"highlighted", b(true)},
          {"highlighted", b(false)}, {"width", n(200)}, {"spacing", n(-0.0)}}},
        {"MenuBarItem", {{"down", b(true)}, {"down", b(false)}, {"highlighted", b(true)}, {"mirrored", b(true)}}},
        {"MenuBar", {{"spacing", n(4)}, {"leftInset", n(2)}}},
        // edges: top 1, left 2, right 4, bottom 8, then none of them
        {"Drawer", {{"width", n(200)}, {"height", n(300)}, {"edge", i(1)}, {"edge", i(4)}, {"edge", i(8)}, {"edge", i(0)}}},
        {"DialogButtonBox", {{"width", n(300)}, {"spacing", n(3)}, {"padding", n(0)}}},
        {"Menu", {{"currentIndex", i(2)}, {"height", n(50)}, {"padding", n(3)}, {"topInset", n(-0.0)}}},
    };
    for (const auto &[name, writes] : rows) {
        const NativeFixture *f = fixture(name);
        if (!f) continue;
        SCOPED_TRACE(name);
        expectSameAsInterpreter(*f, writes);
    }
}

TEST(NativeBindings, ButtonRunsNatively) {
    const NativeFixture *f = fixture("Button");
    if (!f) GTEST_SKIP() << "Button.dek is not there yet";
    EXPECT_STREQ(f->interpreted, "");
    size_t n = 0;
    for (const ZDekPrivate::AOTBindingEntry *e = f->table; e->functionPtr; ++e) ++n;
    EXPECT_EQ(n, 15u);
    DocumentRun run(*f, true);
    ASSERT_NE(run.root, nullptr) << run.error;
    int w = run.root->metaObject()->indexOfProperty("horizontalPadding");
    EXPECT_EQ(run.engine->valueSource(run.root, w), ZDekEngine::Native);
}

// A ToolTip's implicit size comes from its content Text's implicit size, measured from the text
// and font the control hands down: a change of either reaches the control's size through the
// Text's typed read, natively and interpreted alike.
TEST(NativeBindings, ToolTipSizeFollowsTheTextAndFontOfItsContent) {
    const NativeFixture *f = fixture("ToolTip");
    if (!f) GTEST_SKIP() << "ToolTip.dek is not there";
    ZFont small;
    small.pixelSize = 10;
    struct Step {
        const char *property;
        ZVariant value;
        double em;           // the font's pixel size from then on
        double widest, lines; // of the text from then on
    };
    const Step steps[] = {
        {"text", ZVariant::fromValue(ZString::fromUtf8("abcd\nxy")), ZTavoTextMetrics::DefaultPixelSize, 4, 2},
        {"font", ZVariant::fromValue(small), 10, 4, 2},
        {"text", ZVariant::fromValue(ZString::fromUtf8("abcdefg")), 10, 7, 1},
    };
    for (bool native : {true, false}) {
        SCOPED_TRACE(native ? "native" : "interpreted");
        DocumentRun run(*f, native);
        ASSERT_NE(run.root, nullptr) << run.error;
        const double padding = run.root->property("leftPadding").value<double>() +
                               run.root->property("rightPadding").value<double>();
        const double vertical = run.root->property("topPadding").value<double>() +
                                run.root->property("bottomPadding").value<double>();
        for (const Step &step : steps) {
            SCOPED_TRACE(step.property);
            ASSERT_TRUE(run.engine->setPropertyValue(run.root, step.property, step.value));
            EXPECT_EQ(run.root->property("implicitWidth").value<double>(),
                      step.widest * ZTavoTextMetrics::AdvancePerEm * step.em + padding);
            EXPECT_EQ(run.root->property("implicitHeight").value<double>(),
                      step.lines * ZTavoTextMetrics::LineHeightPerEm * step.em + vertical);
        }
    }
}

// Without the lookup trace a native read takes its short way (an inline count of the dependency
// the last evaluation read next). A change reaches the binding through those dependencies alone,
// and evaluateBinding hands the value back whatever the result variant held: as interpreted.
TEST(NativeBindings, UntracedReadsKeepTheDependenciesAndValuesOfTheInterpreter) {
    const NativeFixture *f = fixture("NativeBenchImplicit");
    ASSERT_NE(f, nullptr);
    DocumentRun native(*f, true, nullptr, false), interpreted(*f, false, nullptr, false);
    ASSERT_NE(native.root, nullptr) << native.error;
    ASSERT_NE(interpreted.root, nullptr) << interpreted.error;
    const ZMetaObject *m = native.root->metaObject();
    const int width = m->indexOfProperty("implicitWidth");
    ASSERT_EQ(native.engine->valueSource(native.root, width), ZDekEngine::Native);
    auto read = [&](const char *name) { return native.root->property(name).value<double>(); };
    const std::pair<const char *, double> writes[] = {
        {"leftInset", 5}, {"rightPadding", 12}, {"leftInset", -20}, {"leftPadding", 3.5}, {"rightInset", 40}};
    for (const auto &[property, value] : writes) {
        SCOPED_TRACE(property);
        ASSERT_TRUE(native.engine->setPropertyValue(native.root, property, ZVariant::fromValue(value)));
        ASSERT_TRUE(interpreted.engine->setPropertyValue(interpreted.root, property, ZVariant::fromValue(value)));
        const double expected =
            std::max(read("implicitBackgroundWidth") + read("leftInset") + read("rightInset"),
                     read("implicitContentWidth") + read("leftPadding") + read("rightPadding"));
        EXPECT_EQ(read("implicitWidth"), expected) << "the change did not reach the binding";
        EXPECT_EQ(interpreted.root->property("implicitWidth").value<double>(), expected);
        for (const ZVariant &held : {ZVariant(), ZVariant::fromValue(-1.0), ZVariant::fromValue(7),
                                     ZVariant::fromValue(ZString::fromUtf8("text"))}) {
            ZVariant result = held;
            ASSERT_TRUE(native.engine->evaluateBinding(native.root, width, &result));
            EXPECT_EQ(result.metaType(), ZMetaType::fromType<double>()) << held.toDebugString();
            EXPECT_EQ(result.value<double>(), expected) << held.toDebugString();
        }
    }
    EXPECT_TRUE(native.engine->takeWarnings().empty());
}

// A condition that reads more once it turns (rightPadding reads spacing only while mirrored): the
// new read becomes a dependency and the dropped one stops being one, without the trace, by member
// reads through the id, as interpreted.
TEST(NativeBindings, UntracedConditionsFollowWhatTheyReadNow) {
    const NativeFixture *f = fixture("NativeScope");
    ASSERT_NE(f, nullptr);
    for (bool tables : {true, false}) {
        SCOPED_TRACE(tables ? "native" : "interpreted");
        DocumentRun run(*f, tables, nullptr, false);
        ASSERT_NE(run.root, nullptr) << run.error;
        ZObject *root = run.root;
        ASSERT_EQ(run.engine->valueSource(root, root->metaObject()->indexOfProperty("rightPadding")),
                  tables ? ZDekEngine::Native : ZDekEngine::Interpreted);
        auto object = [&](const char *name) {
            const ZVariant v = root->property(name);
            return v.isValid() && (v.metaType().flags() & ZMetaType::PointerToZObject) &&
                   *static_cast<ZObject *const *>(v.constData());
        };
        const std::pair<const char *, ZVariant> writes[] = {
            {"spacing", ZVariant::fromValue(5.0)},  {"mirrored", ZVariant::fromValue(true)},
            {"spacing", ZVariant::fromValue(7.0)},  {"mirrored", ZVariant::fromValue(false)},
            {"spacing", ZVariant::fromValue(9.0)},  {"mirrored", ZVariant::fromValue(true)},
            {"spacing", ZVariant::fromValue(11.0)}};
        for (const auto &[property, value] : writes) {
            SCOPED_TRACE(std::string(property) + "=" + value.toDebugString());
            ASSERT_TRUE(run.engine->setPropertyValue(root, property, value));
            const bool mirrored = root->property("mirrored").value<bool>();
            const double spacing = root->property("spacing").value<double>();
            EXPECT_EQ(root->property("rightPadding").value<double>(), object("background") || mirrored ? spacing : 2);
            EXPECT_EQ(root->property("leftPadding").value<double>(), object("contentItem") && !mirrored ? 4 : 0);
            EXPECT_EQ(root->property("topPadding").value<double>(), !(object("background") && mirrored) ? 3 : spacing);
        }
        // icon.color is visualFocus's only reader, so it runs alone (nothing else waits): the
        // colour it reads after the turn becomes its dependency, the other one no longer is.
        ZObject *palette = [&]() -> ZObject * {
            const ZVariant v = root->property("palette");
            return v.isValid() && (v.metaType().flags() & ZMetaType::PointerToZObject)
                       ? *static_cast<ZObject *const *>(v.constData())
                       : nullptr;
        }();
        ASSERT_NE(palette, nullptr);
        auto setRole = [&](const char *role, const char *colour) {
            const int index = palette->metaObject()->indexOfProperty(role);
            ASSERT_GE(index, 0) << role;
            ASSERT_TRUE(palette->writeProperty(index, ZVariant::fromValue(ZColor::fromString(ZString::fromUtf8(colour).view()))));
        };
        auto iconColour = [&] { return root->property("icon").value<ZTavoIcon>().color; };
        auto role = [&](const char *name) { return palette->property(name).value<ZColor>(); };
        const std::pair<const char *, const char *> turns[] = {{"visualFocus", "true"}, {"highlight", "#102030"},
                                                               {"buttonText", "#405060"}, {"visualFocus", "false"},
                                                               {"buttonText", "#708090"}, {"highlight", "#a0b0c0"}};
        for (const auto &[what, value] : turns) {
            SCOPED_TRACE(std::string(what) + "=" + value);
            if (std::string(what) == "visualFocus")
                ASSERT_TRUE(run.engine->setPropertyValue(root, what, ZVariant::fromValue(std::string(value) == "true")));
            else
                setRole(what, value);
            EXPECT_EQ(iconColour(), role(root->property("visualFocus").value<bool>() ? "highlight" : "buttonText"));
        }
        EXPECT_TRUE(run.engine->takeWarnings().empty());
    }
}

// The delegates through their states, display modes, texts and mirroring, and without an
// indicator: the same values and the same reads natively and interpreted.
TEST(NativeBindings, DelegateStatesMatchTheInterpreter) {
    auto display = [](const char *key) {
        const ZMetaObject *meta = ZMetaType::fromName("ZTavoAbstractButton*").metaObject();
        int value = -1;
        EXPECT_TRUE(meta && meta->findEnum("Display") && meta->findEnum("Display")->keyToValue(key, &value)) << key;
        return ZVariant::fromValue(value);
    };
    auto text = [](const char16_t *s) { return ZVariant::fromValue(ZString(std::u16string_view(s))); };
    void *noItem = nullptr;
    for (const char *name : {"ItemDelegate", "SwipeDelegate", "CheckDelegate", "RadioDelegate", "SwitchDelegate"}) {
        const NativeFixture *f = fixture(name);
        ASSERT_NE(f, nullptr) << name;
        SCOPED_TRACE(name);
        EXPECT_STREQ(f->interpreted, "");
        expectSameAsInterpreter(*f, {{"width", ZVariant::fromValue(300.0)},
                                     {"text", text(u"Row")},
                                     {"down", ZVariant::fromValue(true)},
                                     {"visualFocus", ZVariant::fromValue(true)},
                                     {"down", ZVariant::fromValue(false)},
                                     {"highlighted", ZVariant::fromValue(true)},
                                     {"display", display("IconOnly")},
                                     {"display", display("TextUnderIcon")},
                                     {"display", display("TextOnly")},
                                     {"mirrored", ZVariant::fromValue(true)},
                                     {"text", text(u" ")},
                                     {"text", text(u"")},
                                     {"checked", ZVariant::fromValue(true)},
                                     {"height", ZVariant::fromValue(20.0)},
                                     {"mirrored", ZVariant::fromValue(false)},
                                     {"indicator", ZVariant(ZMetaType::fromName("ZTavoItem*"), &noItem)}});
    }
}

// The value inputs through their orientations, positions, states and sizes: the same values and
// the same reads natively and interpreted. A tumbler with a model makes its delegates, whose
// interpreted bindings read the tumbler from their component.
TEST(NativeBindings, ValueInputStatesMatchTheInterpreter) {
    auto orientation = [](const char *key) {
        const ZMetaObject *meta = ZMetaType::fromName("Ze").metaObject();
        int value = -1;
        EXPECT_TRUE(meta && meta->findEnum("Orientation") && meta->findEnum("Orientation")->keyToValue(key, &value));
        return ZVariant::fromValue(value);
    };
    auto d = [](double x) { return ZVariant::fromValue(x); };
    auto b = [](bool x) { return ZVariant::fromValue(x); };
    auto i = [](int x) { return ZVariant::fromValue(x); };
    void *noItem = nullptr;
    const ZVariant nullItem(ZMetaType::fromName("ZTavoItem*"), &noItem);
    const std::vector<std::pair<std::string, ZVariant>> sliding = {
        {"value", d(0.25)},         {"mirrored", b(true)},     {"orientation", orientation("Vertical")},
        {"pressed", b(true)},       {"visualFocus", b(true)},  {"enabled", b(false)},
        {"visualFocus", b(false)},  {"width", d(300.0)},       {"orientation", orientation("Horizontal")},
        {"leftPadding", d(std::nan(""))}, {"padding", d(-0.0)}};
    struct Case {
        const char *name;
        const char *interpreted; // the functions left to the interpreter, in order
        std::vector<std::pair<std::string, ZVariant>> writes;
    } cases[] = {
        {"Slider", "", sliding},
        {"RangeSlider", "", sliding},
        {"SpinBox", "4",
         {{"value", i(42)}, {"mirrored", b(true)}, {"from", i(99)}, {"to", i(-5)}, {"editable", b(true)},
          {"enabled", b(false)}, {"activeFocus", b(true)}, {"width", d(250.0)}, {"height", d(60.0)},
          {"padding", d(3.0)}, {"mirrored", b(false)}}},
        {"Dial", "2 3 4 5 6",
         {{"value", d(0.5)}, {"visualFocus", b(true)}, {"enabled", b(false)}, {"startAngle", d(-90.0)},
          {"width", d(100.0)}, {"handle", nullItem}}},
        {"Tumbler", "3 4 5 12 14",
         {{"model", ZVariant::fromValue(i(5))}, {"currentIndex", i(2)}, {"visualFocus", b(true)},
          {"visibleItemCount", i(3)}, {"height", d(120.0)}, {"visibleItemCount", i(0)}, {"currentIndex", i(4)},
          {"model", ZVariant::fromValue(i(2))}}},
    };
    for (const Case &c : cases) {
        const NativeFixture *f = fixture(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        SCOPED_TRACE(c.name);
        std::string interpreted;
        for (const char *line = f->interpreted; *line;) {
            const char *end = std::strchr(line, '\n');
            std::string text(line, end ? size_t(end - line) : std::strlen(line));
            std::string index = text.substr(9, text.find_first_of(" :", 9) - 9); // "function N ..."
            interpreted += (interpreted.empty() ? "" : " ") + index;
            line = end ? end + 1 : line + text.size();
        }
        EXPECT_EQ(interpreted, c.interpreted) << f->interpreted;
        expectSameAsInterpreter(*f, c.writes);
    }
}

TEST(NativeBindings, EdgeFormulasMatchTheInterpreter) {
    const NativeFixture *f = fixture("NativeEdge");
    ASSERT_NE(f, nullptr);
    expectSameAsInterpreter(*f, {{"leftInset", ZVariant::fromValue(-0.0)},
                                 {"leftInset", ZVariant::fromValue(std::nan(""))},
                                 {"rightInset", ZVariant::fromValue(3.0)},
                                 {"leftInset", ZVariant::fromValue(-9.5)},
                                 {"topInset", ZVariant::fromValue(-1.0)},
                                 {"enabled", ZVariant::fromValue(false)}});
}

// A group binding of the root sees the root's names; conditions join an object with a boolean.
// All of them native, all as interpreted.
TEST(NativeBindings, ScopeConditionAndAliasFormulasAreNativeAndMatchTheInterpreter) {
    const NativeFixture *f = fixture("NativeScope");
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->interpreted, "");
    DocumentRun run(*f, true);
    ASSERT_NE(run.root, nullptr) << run.error;
    const ZMetaObject *m = run.root->metaObject();
    for (const char *p : {"leftPadding", "rightPadding", "topPadding"})
        EXPECT_EQ(run.engine->valueSource(run.root, m->indexOfProperty(p)), ZDekEngine::Native) << p;
    expectSameAsInterpreter(*f, {{"visualFocus", ZVariant::fromValue(true)},
                                 {"mirrored", ZVariant::fromValue(true)},
                                 {"down", ZVariant::fromValue(true)},
                                 {"spacing", ZVariant::fromValue(-0.0)},
                                 {"mirrored", ZVariant::fromValue(false)},
                                 {"visualFocus", ZVariant::fromValue(false)}});
}

// A singleton read qualified by an import alias names the alias by its string in the unit: the
// module is imported under the alias only, so an unqualified read would find no singleton.
TEST(NativeBindings, AnAliasQualifiedSingletonReadIsNativeAndReachesTheSingleton) {
    const NativeFixture *f = fixture("NativeAlias");
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->interpreted, "");
    auto objectOf = [](const ZVariant &value) -> ZObject * {
        if (!value.isValid() || !(value.metaType().flags() & ZMetaType::PointerToZObject)) return nullptr;
        return *static_cast<ZObject *const *>(value.constData());
    };
    std::string colours[2];
    for (bool down : {false, true}) {
        SCOPED_TRACE(down);
        DocumentRun run(*f, true);
        ASSERT_NE(run.root, nullptr) << run.error;
        run.engine->setPropertyValue(run.root, "down", ZVariant::fromValue(down));
        run.engine->reevaluateBindings(run.root);
        ZObject *content = objectOf(run.root->property("contentItem"));
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(run.engine->valueSource(content, content->metaObject()->indexOfProperty("color")),
                  ZDekEngine::Native);
        ZVariant colour = content->property("color");
        EXPECT_TRUE(colour.isValid());
        colours[down] = colour.toDebugString();
        EXPECT_TRUE(run.engine->takeWarnings().empty());
    }
    // Factor 0 and 1 give the two operands: the palette's button and mid colours differ.
    EXPECT_NE(colours[0], colours[1]);
}

TEST(NativeBindings, NotesKeepABindingInterpreted) {
    const NativeFixture *f = fixture("NativeEdge");
    ASSERT_NE(f, nullptr);
    for (const ZDekPrivate::AOTBindingEntry *e = f->table; e->functionPtr; ++e) EXPECT_NE(e->functionIndex, 4);
    EXPECT_NE(std::string(f->interpreted).find("function 4 verticalPadding (NativeEdge.dek:13): interpreted by the document's notes"),
              std::string::npos)
        << f->interpreted;
    DocumentRun run(*f, true);
    ASSERT_NE(run.root, nullptr) << run.error;
    const ZMetaObject *m = run.root->metaObject();
    EXPECT_EQ(run.engine->valueSource(run.root, m->indexOfProperty("verticalPadding")), ZDekEngine::Interpreted);
    EXPECT_EQ(run.engine->valueSource(run.root, m->indexOfProperty("horizontalPadding")), ZDekEngine::Native);
}

TEST(NativeBindings, AFailedReadEndsWithTheDefaultAndTheEngineError) {
    const NativeFixture *f = fixture("NativeEdge");
    ASSERT_NE(f, nullptr);
    DocumentRun run(*f, true);
    ASSERT_NE(run.root, nullptr) << run.error;
    // contentItem is null: the member read of `width` cannot succeed.
    EXPECT_EQ(run.root->property("implicitWidth").value<double>(-1), 0.0);
    std::vector<std::string> warnings = run.engine->takeWarnings();
    ASSERT_FALSE(warnings.empty());
}

// A cast to a type without a meta-object (or of no object) gives null instead of asking a null
// meta-object; a cast to the object's own class or a base gives the object.
TEST(NativeHelpers, CastToATypeWithoutMetaObjectGivesNull) {
    ZObject object;
    EXPECT_EQ(ZeOstel::Aot::castTo(&object, [] { return ZMetaType(); }), nullptr);
    EXPECT_EQ(ZeOstel::Aot::castTo(&object, [] { return ZMetaType::fromName("no such type"); }), nullptr);
    EXPECT_EQ(ZeOstel::Aot::castTo(nullptr, [] { return ZMetaType::fromName("ZTavoItem*"); }), nullptr);
    EXPECT_EQ(ZeOstel::Aot::castTo(&object, [] { return ZMetaType::fromName("ZTavoItem*"); }), nullptr);
    ZTavoItem item;
    EXPECT_EQ(ZeOstel::Aot::castTo(&item, [] { return ZMetaType::fromName("ZTavoItem*"); }), &item);
}

// ---- a null result storage ------------------------------------------------------------------

// Each wrapped entry first runs the native function without storage, then with it: the reads
// happen twice, the value is stored once and must be the same as without the wrapper.
constexpr int kSlots = 64;
ZDekPrivate::AOTBindingFunction originals[kSlots];
std::atomic<int> nullCalls{0};
template <int K> void nullFirst(const ZDekPrivate::AOTCompiledContext *c, void *storage, void **args) {
    originals[K](c, nullptr, args);
    ++nullCalls;
    originals[K](c, storage, args);
}
template <int... K> constexpr std::array<ZDekPrivate::AOTBindingFunction, sizeof...(K)> wrappers(std::integer_sequence<int, K...>) {
    return {&nullFirst<K>...};
}

TEST(NativeBindings, ANullResultStoragePerformsTheReadsAndStoresNothing) {
    for (const char *name : {"Button", "NativeEdge", "Control", "ApplicationWindow"}) {
        const NativeFixture *f = fixture(name);
        if (!f) continue;
        SCOPED_TRACE(name);
        std::vector<ZDekPrivate::AOTBindingEntry> table;
        auto wrap = wrappers(std::make_integer_sequence<int, kSlots>());
        int slot = 0;
        for (const ZDekPrivate::AOTBindingEntry *e = f->table;; ++e) {
            table.push_back(*e);
            if (!e->functionPtr) break;
            ASSERT_LT(slot, kSlots);
            originals[slot] = e->functionPtr;
            table.back().functionPtr = wrap[size_t(slot++)];
        }
        nullCalls = 0;
        DocumentRun wrapped(*f, true, table.data()), plain(*f, true);
        ASSERT_NE(wrapped.root, nullptr) << wrapped.error;
        EXPECT_GE(nullCalls.load(), slot);
        EXPECT_EQ(wrapped.values(), plain.values());
    }
}

} // namespace

// The operator table drives these cases: every operator it lists has a binding in the fixture,
// on two values of any kind and on two numbers, and each pair of values below (the zeros, NaN,
// the infinities, numbers past 2^32, texts, null, undefined, a flag) gives the same result
// natively and interpreted.
TEST(NativeBindings, EveryOperatorAgreesWithTheInterpreter) {
    const NativeFixture *f = fixture("NativeOperators");
    ASSERT_NE(f, nullptr);
    DocumentRun run(*f, true);
    ASSERT_NE(run.root, nullptr) << run.error;
    const ZMetaObject *meta = run.root->metaObject();
    auto lower = [](std::string s) {
        s[0] = char(std::tolower(static_cast<unsigned char>(s[0])));
        return s;
    };
    // Every operator on numbers runs natively; on values of any kind, those whose operands the
    // script converts to numbers, and && || ! (by what the value holds) do too, while + and the
    // comparisons, which depend on whether a value is a text, stay with the interpreter.
    auto source = [&](const std::string &property) {
        int index = meta->indexOfProperty(property.c_str());
        EXPECT_GE(index, 0) << property;
        return index < 0 ? ZDekEngine::Default : run.engine->valueSource(run.root, index);
    };
    auto anyKindSource = [](const std::string &operands) {
        return operands == "Number" || operands == "Int32" || operands == "Truth" ? ZDekEngine::Native
                                                                                 : ZDekEngine::Interpreted;
    };
    size_t operators = 0;
#define ZE_EXPECT_OPERATOR(name, operands)                                                  \
    ++operators;                                                                            \
    EXPECT_EQ(source(lower(#name) + "Number"), ZDekEngine::Native) << #name;                \
    EXPECT_EQ(source(lower(#name) + "Any"), anyKindSource(operands)) << #name;
#define BINARY_OPERATOR(name, text, token, precedence, instruction, operands, spelling) \
    ZE_EXPECT_OPERATOR(name, #operands)
#define LOGICAL_OPERATOR(name, text, token, precedence, jump) ZE_EXPECT_OPERATOR(name, "Truth")
#define UNARY_OPERATOR(name, text, token, instruction, operands, spelling) ZE_EXPECT_OPERATOR(name, #operands)
#include "ze/dek/unit/operators.def"
#undef ZE_EXPECT_OPERATOR
    EXPECT_EQ(operators, 21u);

    void *noObject = nullptr;
    const std::vector<ZVariant> anyValues = {
        ZVariant::fromValue(0.0), ZVariant::fromValue(-0.0), ZVariant::fromValue(1.0), ZVariant::fromValue(-2.5),
        ZVariant::fromValue(std::nan("")), ZVariant::fromValue(1.0 / 0.0), ZVariant::fromValue(-1.0 / 0.0),
        ZVariant::fromValue(4294967296.0 + 3.7), ZVariant::fromValue(7), ZVariant::fromValue(true),
        ZVariant::fromValue(ZString::fromUtf8("3")), ZVariant::fromValue(ZString::fromUtf8("")),
        ZVariant::fromValue(ZString::fromUtf8("abc")), ZVariant(ZMetaType::fromType<ZObject *>(), &noObject), ZVariant()};
    const std::vector<double> numbers = {0.0, -0.0, 1.0, -2.5, std::nan(""), 1.0 / 0.0, -1.0 / 0.0, 4294967296.0 + 3.7,
                                         -2147483649.0};
    std::vector<std::pair<std::string, ZVariant>> writes;
    for (const ZVariant &a : anyValues)
        for (const ZVariant &b : anyValues) {
            writes.push_back({"a", a});
            writes.push_back({"b", b});
        }
    for (double x : numbers)
        for (double y : numbers) {
            writes.push_back({"p", ZVariant::fromValue(x)});
            writes.push_back({"q", ZVariant::fromValue(y)});
        }
    expectSameAsInterpreter(*f, writes);
}

// A document's inline components are types of that document, with only known imports: used as
// children, as a property's value, one derived from another and one inside another, they are
// built by the engine and typed for native code, which computes what the interpreter computes.
TEST(NativeBindings, InlineComponentsAreTypesOfTheirDocument) {
    const NativeFixture *f = fixture("NativeInlineComponents");
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->interpreted, "");
    std::vector<uint64_t> aligned(f->size / 8 + 1);
    std::memcpy(aligned.data(), f->unit, f->size);
    auto error = dekVerifyUnit(reinterpret_cast<const uint8_t *>(aligned.data()), f->size);
    EXPECT_FALSE(error) << *error;

    for (bool native : {true, false}) {
        SCOPED_TRACE(native ? "native" : "interpreted");
        DocumentRun run(*f, native);
        ASSERT_NE(run.root, nullptr) << run.error;
        const ZMetaObject *meta = run.root->metaObject();
        auto number = [&](const char *name) { return run.root->readProperty(meta->indexOfProperty(name)).value<double>(-1); };
        // first (10 x factor) + framed (its inner swatch 10 x 5 and itself 10 x 3) + held (10 x 2 factor)
        EXPECT_EQ(number("implicitWidth"), 20 + 80 + 40);
        EXPECT_EQ(number("implicitHeight"), 2 + 4);
        EXPECT_EQ(run.engine->valueSource(run.root, meta->indexOfProperty("implicitWidth")),
                  native ? ZDekEngine::Native : ZDekEngine::Interpreted);
        // The swatches follow the factor, and the sizes follow the swatches.
        ASSERT_TRUE(run.engine->setPropertyValue(run.root, "factor", ZVariant::fromValue(3.0)));
        run.engine->reevaluateBindings(run.root);
        EXPECT_EQ(number("implicitWidth"), 30 + 80 + 60);
        EXPECT_EQ(number("implicitHeight"), 3 + 6);
    }
    expectSameAsInterpreter(*f, {{"factor", ZVariant::fromValue(3.0)},
                                 {"factor", ZVariant::fromValue(-0.0)},
                                 {"factor", ZVariant::fromValue(std::nan(""))}});
}
