// The two implementation modules through the real loading path: the plugin loader, the import of
// the module from the test's import path, and their types through the element registry.
#include "ze/dek/zdekengine.h"
#include "ze/dek/zdekextensionplugin.h"
#include "ze/dek/zdekmodule.h"
#include "ze/dek/zdektypes.h"
#include "ze/tavo/ztavoscene.h"
#include "ze/tavo/ztavotextmetrics.h"
#include "ze/zpluginloader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {
// Checks both plugins from the outside, by string names rather than by C++ class: the library is
// loaded by file, the module by URI, and items are then driven through registered element types,
// properties, enumerations and invokable methods. Item tests go through create(), which imports
// before it looks the element up and hands back an object with no parent. The Color tests instead
// take a singleton from a local engine and call it through callColor() with a raw argument array.
// Expected results mostly sit in tables, and nearly every loop adds a trace so a failure names its
// row.
const std::string importDir = ZE_TEST_IMPORT_DIR;
const char controlsUri[] = "ZeTavo.Controls.impl";
const char ostelUri[] = "ZeTavo.Controls.Ostel.impl";

// The variant takes the exact C++ type of the argument: v(5.0) holds a double, v(5) would hold an
// int. Properties of type double are therefore written and compared with floating-point literals.
template <typename T> ZVariant v(const T &value) { return ZVariant::fromValue(value); }

// Adding the path on each call lets a test run alone or in any order. A failed import is recorded
// without ending the test and null is returned, so a caller that dereferences the result has to
// assert on it first.
const ZDekModule *importModule(const char *uri) {
    zAddImportPath(importDir);
    std::string error;
    const ZDekModule *m = zImportModule(uri, &error);
    EXPECT_NE(m, nullptr) << error;
    return m;
}

// The import result is ignored because a failure is already recorded and then normally shows as a
// null element type here. The object is made without a parent, so the unique_ptr is its only
// owner. Callers must check for null.
std::unique_ptr<ZObject> create(const char *uri, const char *element) {
    importModule(uri);
    const ZDekElementType *t = dekFindElementType(uri, element);
    if (!t || !t->create) return nullptr;
    return std::unique_ptr<ZObject>(t->create(nullptr));
}

// The file is relative to importDir. One className serves two checks: the name stated in the
// plugin's metadata and the name reported by the live instance's meta-object.
struct PluginRow {
    const char *file;
    const char *className;
    const char *uri;
};
const PluginRow pluginRows[] = {
    {"ZeTavo/Controls/impl/libzetavocontrolsimplplugin.so", "ZeTavoControlsImplPlugin", controlsUri},
    {"ZeTavo/Controls/Ostel/impl/libzetavocontrolsostelimplplugin.so", "ZeTavoControlsOstelImplPlugin", ostelUri},
};

TEST(ImplModules, PluginLoaderReadsMetadataAndHandsOutOneInstance) {
    for (const PluginRow &row : pluginRows) {
        SCOPED_TRACE(row.file);
        ZPluginLoader loader(importDir + "/" + row.file);
        // The metadata is read before instance() is called, so the class name and URI are checked
        // without an instance having been requested.
        const ZPluginMetaData *meta = loader.metaData();
        ASSERT_NE(meta, nullptr) << loader.errorString();
        EXPECT_EQ(meta->className, row.className);
        // Comparing the whole list makes an additional URI fail just as a wrong or missing one
        // does.
        EXPECT_EQ(meta->uris, std::vector<std::string>{row.uri});
        ZObject *instance = loader.instance();
        ASSERT_NE(instance, nullptr) << loader.errorString();
        EXPECT_STREQ(instance->metaObject()->className(), row.className);
        EXPECT_NE(instance->ze_metacast("ZDekExtensionPlugin"), nullptr);
        // Pointer equality: a second request must return the object already handed out, not build
        // another. The test does not delete it.
        EXPECT_EQ(loader.instance(), instance);
    }
}

TEST(ImplModules, ImportFromThePathRegistersTypesAndVersions) {
    struct Row {
        const char *uri;
        std::vector<const char *> elements;
    } rows[] = {{controlsUri,
                 {"IconLabel", "CheckLabel", "ColorImage", "PaddedRectangle", "ClippedText", "ItemGroup",
                  "PlaceholderText", "TumblerView"}},
                {ostelUri, {"BusyIndicatorImpl", "ProgressBarImpl", "DialImpl"}}};
    ZDekEngine engine;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.uri);
        const ZDekModule *m = importModule(row.uri);
        ASSERT_NE(m, nullptr);
        EXPECT_NE(m->plugin, nullptr);
        EXPECT_TRUE(m->definition.types.empty()) << "native types only";
        // One imported module has to answer for both major versions, so documents importing either
        // 2.0 or 6.0 can use it.
        EXPECT_TRUE(engine.isModuleVersionAvailable(row.uri, 2, 0));
        EXPECT_TRUE(engine.isModuleVersionAvailable(row.uri, 6, 0));
        for (const char *element : row.elements) {
            SCOPED_TRACE(element);
            const ZDekElementType *t = dekFindElementType(row.uri, element);
            ASSERT_NE(t, nullptr);
            ASSERT_TRUE(t->create);
            // Builds the name under which the pointer type is registered, for example
            // "ZTavoIconLabel*" from class ZTavoIconLabel. The lookup must lead to the very same
            // meta-object as the element type, compared by address.
            std::string pointerName = std::string(t->metaObject->className()) + "*";
            EXPECT_EQ(ZMetaType::fromName(pointerName).metaObject(), t->metaObject);
            // Having a create function is not enough: the object is really built, and the cast by
            // meta-object gives null if it is not an item. The unique_ptr deletes it before the
            // next element.
            std::unique_ptr<ZObject> object(t->create(nullptr));
            EXPECT_NE(ze_objectcast<ZTavoItem>(object.get()), nullptr) << "every part is an item";
        }
    }
}

TEST(ImplModules, MissingModuleIsAClearError) {
    // The path is added so that the search has somewhere to look, and the URI shares the
    // ZeTavo.Controls prefix with modules that do exist. Only the last part is unknown.
    zAddImportPath(importDir);
    std::string error;
    EXPECT_EQ(zImportModule("ZeTavo.Controls.nothing", &error), nullptr);
    EXPECT_NE(error.find("not found"), std::string::npos) << error;
}

// typeName is compared as text with the name of the property's meta type, so the spelling must
// match exactly. Enumeration properties such as display and alignment are expected as "int".
struct PropertyRow {
    const char *uri;
    const char *element;
    const char *property;
    const char *typeName;
};
// What the documents bind on the implementation items, with the types the bindings produce.
const PropertyRow propertyRows[] = {
    {controlsUri, "IconLabel", "spacing", "double"},         {controlsUri, "IconLabel", "mirrored", "bool"},
    {controlsUri, "IconLabel", "display", "int"},            {controlsUri, "IconLabel", "alignment", "int"},
    {controlsUri, "IconLabel", "icon", "ZTavoIcon"},         {controlsUri, "IconLabel", "text", "ZString"},
    {controlsUri, "IconLabel", "font", "ZFont"},             {controlsUri, "IconLabel", "color", "ZColor"},
    {controlsUri, "IconLabel", "leftPadding", "double"},     {controlsUri, "IconLabel", "rightPadding", "double"},
    {controlsUri, "CheckLabel", "leftPadding", "double"},    {controlsUri, "CheckLabel", "font", "ZFont"},
    {controlsUri, "ColorImage", "defaultColor", "ZColor"},   {controlsUri, "ColorImage", "source", "ZUrl"},
    {controlsUri, "ColorImage", "color", "ZColor"},          {controlsUri, "ColorImage", "antialiasing", "bool"},
    {controlsUri, "PaddedRectangle", "radius", "double"},    {controlsUri, "PaddedRectangle", "padding", "double"},
    {controlsUri, "PaddedRectangle", "rightPadding", "double"}, {controlsUri, "PaddedRectangle", "color", "ZColor"},
    {controlsUri, "ClippedText", "clip", "bool"},            {controlsUri, "ClippedText", "clipX", "double"},
    {controlsUri, "ClippedText", "clipWidth", "double"},     {controlsUri, "ClippedText", "elide", "int"},
    {controlsUri, "ClippedText", "horizontalAlignment", "int"},
    {ostelUri, "BusyIndicatorImpl", "pen", "ZColor"},        {ostelUri, "BusyIndicatorImpl", "running", "bool"},
    {ostelUri, "ProgressBarImpl", "progress", "double"},     {ostelUri, "ProgressBarImpl", "indeterminate", "bool"},
    {ostelUri, "ProgressBarImpl", "scale", "double"},        {ostelUri, "DialImpl", "startAngle", "double"},
    {ostelUri, "DialImpl", "endAngle", "double"},            {ostelUri, "DialImpl", "color", "ZColor"},
};

TEST(ImplModules, PropertyTypesThroughTheMetaObject) {
    for (const PropertyRow &row : propertyRows) {
        SCOPED_TRACE(std::string(row.element) + "." + row.property);
        auto object = create(row.uri, row.element);
        ASSERT_TRUE(object);
        int index = object->metaObject()->indexOfProperty(row.property);
        // A negative index means the property does not exist. The assertion stops the test before
        // that index reaches property(), which also means that later rows are not run.
        ASSERT_GE(index, 0);
        EXPECT_STREQ(object->metaObject()->property(index)->type.name(), row.typeName);
    }
}

TEST(ImplModules, IconLabelDisplayIsItsOwnEnumeration) {
    importModule(controlsUri);
    // The enumeration is reached through the registered pointer type, without creating a label.
    // The import has to come first because the type belongs to the plugin.
    ZMetaType owner = ZMetaType::fromName("ZTavoIconLabel*");
    ASSERT_TRUE(owner.isValid());
    const ZMetaEnum *display = owner.metaObject()->findEnum("Display");
    ASSERT_NE(display, nullptr);
    for (const char *key : {"IconOnly", "TextOnly", "TextBesideIcon", "TextUnderIcon"})
        EXPECT_TRUE(display->keyToValue(key, nullptr)) << key;
    // ClippedText's alignments are the text item's.
    EXPECT_EQ(ZMetaType::fromName("ZTavoClippedText*").metaObject()->findEnum("HAlignment"),
              ZMetaType::fromName("ZTavoText*").metaObject()->findEnum("HAlignment"));
}

TEST(ImplModules, IconLabelImplicitSizeByDisplay) {
    auto label = create(controlsUri, "IconLabel");
    ASSERT_TRUE(label);
    const ZMetaEnum *display = label->metaObject()->findEnum("Display");
    const double em = ZTavoTextMetrics::DefaultPixelSize;
    // "abc" is three characters of equal advance on one line. The default pixel size applies
    // because the test sets no font on the label.
    const double textW = 3 * ZTavoTextMetrics::AdvancePerEm * em, textH = ZTavoTextMetrics::LineHeightPerEm * em;
    // icon and text say whether the row supplies that part. Beside adds the widths and takes the
    // larger height; under does the reverse. Paddings add 1 + 2 = 3 across and 3 + 4 = 7 down, so
    // IconOnly gives 24 + 3 = 27 by 30 + 7 = 37, and a label with neither part is 3 by 7.
    struct Row {
        const char *display;
        bool icon, text;
        double width, height; // with spacing 5, icon 24 x 30, paddings left 1 right 2 top 3 bottom 4
    } rows[] = {
        {"TextBesideIcon", true, true, 24 + 5 + textW + 3, std::max(30.0, textH) + 7},
        {"TextUnderIcon", true, true, std::max(24.0, textW) + 3, 30 + 5 + textH + 7},
        {"IconOnly", true, true, 24 + 3, 30 + 7},
        {"TextOnly", true, true, textW + 3, textH + 7},
        {"TextBesideIcon", false, true, textW + 3, textH + 7}, // no spacing without an icon
        {"TextUnderIcon", true, false, 24 + 3, 30 + 7},        // nor without a text
        {"TextBesideIcon", false, false, 3, 7},
    };
    // Spacing and paddings are written once because one label serves all rows. Each row below
    // rewrites display, icon and text, so nothing carries over from the row before.
    label->setProperty("spacing", v(5.0));
    label->setProperty("leftPadding", v(1.0));
    label->setProperty("rightPadding", v(2.0));
    label->setProperty("topPadding", v(3.0));
    label->setProperty("bottomPadding", v(4.0));
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.display) + (r.icon ? " icon" : "") + (r.text ? " text" : ""));
        int value;
        ASSERT_TRUE(display->keyToValue(r.display, &value));
        label->setProperty("display", v(value));
        // The icon keeps its 24 x 30 size even in rows without a name. Those rows prove that an
        // unnamed icon takes no room, whatever size it states.
        ZTavoIcon icon;
        icon.width = 24;
        icon.height = 30;
        if (r.icon) icon.name = ZStringLiteral("edit");
        label->setProperty("icon", v(icon));
        label->setProperty("text", v(r.text ? ZStringLiteral("abc") : ZString()));
        EXPECT_DOUBLE_EQ(label->property("implicitWidth").value<double>(), r.width);
        EXPECT_DOUBLE_EQ(label->property("implicitHeight").value<double>(), r.height);
    }
    // A negative icon size counts as none; a written implicit size wins.
    ZTavoIcon odd;
    // The name makes the icon present, so only its width is in question. Counted as none it leaves
    // the paddings, 1 + 2 = 3; taken literally, -10 would give -7.
    odd.name = ZStringLiteral("x");
    odd.width = -10;
    label->setProperty("icon", v(odd));
    int iconOnly;
    display->keyToValue("IconOnly", &iconOnly);
    label->setProperty("display", v(iconOnly));
    EXPECT_DOUBLE_EQ(label->property("implicitWidth").value<double>(), 3);
    // The written 77 replaces the computed 3. width was never written on this label, so it follows
    // to 77 as well.
    label->setProperty("implicitWidth", v(77.0));
    EXPECT_DOUBLE_EQ(label->property("implicitWidth").value<double>(), 77);
    EXPECT_DOUBLE_EQ(label->property("width").value<double>(), 77);
}

// Calls a method of `object` the way the engine does: result storage first, then the arguments.
ZColor callColor(ZObject *object, const char *method, std::vector<ZVariant> args, bool *ok) {
    const ZMetaMethodDecl *m = object->metaObject()->findMethod(method);
    EXPECT_NE(m, nullptr);
    ZVariant result(ZMetaType::fromName("ZColor"));
    // Slot 0 is the address the method writes its return value to. The result variant is created
    // with type ZColor beforehand so that this storage exists and fits.
    std::vector<void *> argv{result.data()};
    // Iterating by reference matters: the pointers must lead into the variants held by args, which
    // live until the function returns. A loop copy would leave them dangling.
    for (ZVariant &a : args) argv.push_back(a.data());
    *ok = m && m->invoke(object, argv.data());
    return result.value<ZColor>();
}

TEST(ImplModules, ColorBlendTable) {
    importModule(controlsUri);
    ZDekEngine engine;
    // The pointer is used only while the local engine is alive, and the test does not delete it.
    ZObject *color = engine.singletonInstance(controlsUri, "Color", 6, 0);
    ASSERT_NE(color, nullptr);
    const ZMetaMethodDecl *blend = color->metaObject()->findMethod("blend");
    ASSERT_NE(blend, nullptr);
    EXPECT_STREQ(blend->returnType.name(), "ZColor");
    // Asserted, not just expected, because the next line indexes the third parameter.
    ASSERT_EQ(blend->parameterTypes.size(), 3u);
    EXPECT_STREQ(blend->parameterTypes[2].name(), "double");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ZColor black(0, 0, 0), white(255, 255, 255), clear(0, 0, 0, 0);
    // Each channel is a * (1 - factor) + b * factor. For (200, 100, 0) and (0, 100, 200) at 0.25,
    // red is 0.75 * 200 = 150, green stays 100 and blue is 0.25 * 200 = 50.
    struct Row {
        ZColor a, b;
        double factor;
        ZColor expected;
    } rows[] = {
        {black, white, 0.0, black},
        {black, white, 1.0, white},
        {black, white, 0.5, ZColor::fromRgbF(0.5, 0.5, 0.5)},
        {ZColor(200, 100, 0), ZColor(0, 100, 200), 0.25, ZColor::fromRgbF(0.75 * 200 / 255.0, 100 / 255.0, 0.25 * 200 / 255.0)},
        {black, white, -3.0, black},                             // clamped to 0
        {black, white, 7.0, white},                              // clamped to 1
        {white, clear, 0.5, ZColor::fromRgbF(0.5, 0.5, 0.5, 0.5)}, // alpha mixes too
        {ZColor(), white, 0.5, ZColor()},                        // invalid input: invalid result
        {white, ZColor(), 0.0, ZColor()},
        {black, white, nan, ZColor()},                           // no factor: no colour
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.a.name() + " " + r.b.name() + " " + std::to_string(r.factor));
        bool ok = false;
        ZColor got = callColor(color, "blend", {v(r.a), v(r.b), v(r.factor)}, &ok);
        // The call succeeds even in rows that expect an invalid colour: bad values are reported
        // through the result, while a false return is kept for missing arguments.
        EXPECT_TRUE(ok);
        EXPECT_EQ(got, r.expected) << got.name() << " vs " << r.expected.name();
    }
}

TEST(ImplModules, ColorTransparentTable) {
    importModule(controlsUri);
    ZDekEngine engine;
    ZObject *color = engine.singletonInstance(controlsUri, "Color", 6, 0);
    ASSERT_NE(color, nullptr);
    // The opacity scales the alpha already there instead of replacing it: 128 at 0.5 ends near 64.
    // Values outside 0 to 1 are clamped, and red, green and blue survive even at alpha 0.
    struct Row {
        ZColor c;
        double opacity;
        ZColor expected;
    } rows[] = {
        {ZColor(10, 20, 30), 1.0, ZColor(10, 20, 30)},
        {ZColor(10, 20, 30), 0.0, ZColor(10, 20, 30, 0)},
        {ZColor(10, 20, 30, 128), 0.5, ZColor::fromRgbF(10 / 255.0, 20 / 255.0, 30 / 255.0, 128 / 255.0 * 0.5)},
        {ZColor(10, 20, 30), 2.0, ZColor(10, 20, 30)},
        {ZColor(10, 20, 30), -1.0, ZColor(10, 20, 30, 0)},
        {ZColor(), 0.5, ZColor()},
        {ZColor(1, 2, 3), std::numeric_limits<double>::quiet_NaN(), ZColor()},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.c.name() + " " + std::to_string(r.opacity));
        bool ok = false;
        // callColor() sets ok while this comparison is evaluated, so ok can only be checked
        // afterwards.
        EXPECT_EQ(callColor(color, "transparent", {v(r.c), v(r.opacity)}, &ok), r.expected);
        EXPECT_TRUE(ok);
    }
}

TEST(ImplModules, ColorMethodRefusesMissingArguments) {
    importModule(controlsUri);
    ZDekEngine engine;
    ZObject *color = engine.singletonInstance(controlsUri, "Color", 6, 0);
    ASSERT_NE(color, nullptr);
    const ZMetaMethodDecl *blend = color->metaObject()->findMethod("blend");
    ZColor result, a(1, 1, 1);
    // The slots are result, first colour, second colour, factor. Here both the result storage and
    // the factor are null, and invoke must return false instead of writing through them.
    void *noResult[] = {nullptr, &a, &a, nullptr};
    EXPECT_FALSE(blend->invoke(color, noResult));
    // With result storage and both colours supplied, the absent factor alone must be enough for a
    // refusal.
    void *noFactor[] = {&result, &a, &a, nullptr};
    EXPECT_FALSE(blend->invoke(color, noFactor));
    // The array itself may be null, so it has to be tested before any slot is read.
    EXPECT_FALSE(blend->invoke(color, nullptr));
}

TEST(ImplModules, ProgressIsAFraction) {
    for (const char *element : {"ProgressBarImpl", "DialImpl"}) {
        SCOPED_TRACE(element);
        auto item = create(ostelUri, element);
        ASSERT_TRUE(item);
        // Values are clamped to 0 to 1, so 3 and infinity both become 1. NaN compares false with
        // everything and would slip through a plain range check; it must come back as 0.
        struct Row {
            double in, out;
        } rows[] = {{0.25, 0.25}, {-1, 0}, {3, 1}, {std::numeric_limits<double>::quiet_NaN(), 0},
                    {std::numeric_limits<double>::infinity(), 1}};
        for (const Row &r : rows) {
            item->setProperty("progress", v(r.in));
            EXPECT_EQ(item->property("progress"), v(r.out)) << r.in;
        }
    }
}

TEST(ImplModules, ClippedTextClipFollowsItsSizeUntilSet) {
    auto text = create(controlsUri, "ClippedText");
    ASSERT_TRUE(text);
    text->setProperty("width", v(50.0));
    EXPECT_EQ(text->property("clipWidth"), v(50.0));
    text->setProperty("clipWidth", v(20.0));
    // The earlier write of clipWidth ended its link to width, so growing the item to 60 must leave
    // the clip at 20. Before that write it had followed width to 50.
    text->setProperty("width", v(60.0));
    EXPECT_EQ(text->property("clipWidth"), v(20.0));
}

TEST(ImplModules, ItemGroupIsAsLargeAsItsLargestChild) {
    auto group = create(controlsUri, "ItemGroup");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->property("implicitWidth"), v(0.0));
    const ZDekElementType *text = dekFindElementType(controlsUri, "ClippedText");
    // The group is passed as parent, so the children are not deleted here, and they must already
    // count towards its size when their implicit sizes change below.
    ZObject *a = text->create(group.get());
    ZObject *b = text->create(group.get());
    // The maximum is taken separately for each direction: width 40 comes from b and height 9 from
    // a. Taking the size of one widest child would give a height of 5.
    a->setProperty("implicitWidth", v(30.0));
    b->setProperty("implicitWidth", v(40.0));
    b->setProperty("implicitHeight", v(5.0));
    a->setProperty("implicitHeight", v(9.0));
    EXPECT_EQ(group->property("implicitWidth"), v(40.0));
    EXPECT_EQ(group->property("implicitHeight"), v(9.0));
}
} // namespace
