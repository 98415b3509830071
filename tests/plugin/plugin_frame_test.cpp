/*
 * Exercises the style plugin from the raw bytes it exports to the colours it hands out. The
 * metadata and instance tests mostly share one loader and call the exported entry points directly;
 * later ones call importOstel() first, then look at the module registries, at a singleton made by
 * an engine, or at a theme the plugin has filled. They act on one loaded plugin, so state carries
 * over from test to test. The test that deletes the plugin object therefore comes before the first
 * import here, because the importer keeps the object it received.
 */
#include "plugintestsupport.h"

#include "ze/dek/zdekengine.h"
#include "ze/tavo/ztavotheme.h"
#include "ze/zcolor.h"

#include <cbor.h>
#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <map>

namespace {
constexpr char uri[] = "ZeTavo.Controls.Ostel";

// One loader for the whole program run, built on first use. A failed load is only recorded as a
// test failure and the loader is still returned, so callers check what they resolve; the next call
// tries to load again.
ZPluginLoader &loader() {
    static ZPluginLoader l(ostelPluginPath());
    if (!l.isLoaded()) {
        EXPECT_TRUE(l.load()) << l.errorString();
    }
    return l;
}

TEST(PluginMetaData, ExportedBlockIsHeaderPlusCborMap) {
    auto query = reinterpret_cast<ZPluginQueryMetaDataFunction>(loader().resolve("ze_plugin_query_metadata_v2"));
    ASSERT_NE(query, nullptr) << loader().errorString();
    ZPluginMetaDataV2 md = query();
    ASSERT_GE(md.size, 6u);
    const unsigned char *p = md.data;
    // The magic lies outside the reported size: data points just past its 12 characters, so the
    // comparison steps back and leaves out the literal's terminating zero.
    EXPECT_EQ(std::memcmp(p - 12, "ZEMETADATA !", 12), 0) << "the magic precedes the returned address";
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], 6);
    EXPECT_EQ(p[2], 6);
    EXPECT_EQ(p[3], 2);
    EXPECT_EQ(p[4], 0xBF) << "indefinite-length map";
    EXPECT_EQ(p[md.size - 1], 0xFF) << "the length ends at the map's break byte";
    // 4 header bytes + map: BF, 02 78 2C <44>, 03 78 1F <31>, 63 "uri", 81 75 <21>, FF.
    EXPECT_EQ(md.size, 4u + 1 + (1 + 2 + 44) + (1 + 2 + 31) + 4 + 1 + (1 + 21) + 1);
    // An open map, key 2, then a text string whose length needs its own byte: lengths from 24 to
    // 255 are written as 0x78 and the count, here 44.
    const unsigned char expectedStart[] = {0xBF, 0x02, 0x78, 44};
    EXPECT_EQ(std::memcmp(p + 4, expectedStart, sizeof expectedStart), 0);
}

TEST(PluginMetaData, IndependentCborDecodeOfTheMap) {
    auto query = reinterpret_cast<ZPluginQueryMetaDataFunction>(loader().resolve("ze_plugin_query_metadata_v2"));
    ASSERT_NE(query, nullptr);
    ZPluginMetaDataV2 md = query();
    cbor_load_result result;
    // CBOR starts after the four header bytes. cbor_load stops at the end of the first item and
    // ignores what follows, which is why the number of bytes read is compared with the full
    // length.
    cbor_item_t *map = cbor_load(md.data + 4, md.size - 4, &result);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(result.read, md.size - 4) << "nothing follows the map";
    ASSERT_TRUE(cbor_isa_map(map));
    EXPECT_TRUE(cbor_map_is_indefinite(map));
    ASSERT_EQ(cbor_map_size(map), 3u);
    // The handle points into the map itself, so the pairs are valid only until the map is
    // released. The size check above covers the use of pairs[0] to pairs[2].
    cbor_pair *pairs = cbor_map_handle(map);
    auto text = [](cbor_item_t *item) {
        return std::string(reinterpret_cast<const char *>(cbor_string_handle(item)), cbor_string_length(item));
    };
    ASSERT_TRUE(cbor_isa_uint(pairs[0].key));
    EXPECT_EQ(cbor_get_int(pairs[0].key), 2u);
    EXPECT_EQ(text(pairs[0].value), ZeDekExtensionInterfaceId);
    EXPECT_EQ(cbor_get_int(pairs[1].key), 3u);
    EXPECT_EQ(text(pairs[1].value), "ZeTavoControls2OstelStylePlugin");
    ASSERT_TRUE(cbor_isa_string(pairs[2].key));
    EXPECT_EQ(text(pairs[2].key), "uri");
    ASSERT_TRUE(cbor_isa_array(pairs[2].value));
    ASSERT_EQ(cbor_array_size(pairs[2].value), 1u);
    cbor_item_t *first = cbor_array_get(pairs[2].value, 0); // a new reference
    EXPECT_EQ(text(first), "ZeTavo.Controls.Ostel");
    // cbor_array_get raised the element's count to two; this drops one and releasing the map drops
    // the other. Without it the string would outlive the map.
    cbor_decref(&first);
    cbor_decref(&map);
}

TEST(PluginMetaData, SectionAndExportAgree) {
    // Read straight from the file by path. The literals pin down this copy, and the final equality
    // carries them over to the loader's copy.
    ZPluginMetaDataResult fromFile = zReadPluginMetaDataFromFile(ostelPluginPath());
    ASSERT_TRUE(fromFile.ok()) << fromFile.errorString;
    EXPECT_EQ(fromFile.metaData.className, "ZeTavoControls2OstelStylePlugin");
    EXPECT_EQ(fromFile.metaData.uris, std::vector<std::string>{uri});
    const ZPluginMetaData *loaded = loader().metaData();
    ASSERT_NE(loaded, nullptr) << loader().errorString();
    EXPECT_EQ(*loaded, fromFile.metaData);
}

TEST(PluginInstance, SameObjectUntilDeletedThenAFreshOne) {
    ZObject *first = loader().instance();
    ASSERT_NE(first, nullptr) << loader().errorString();
    EXPECT_EQ(loader().instance(), first);
    auto instance = reinterpret_cast<ZPluginInstanceFunction>(loader().resolve("ze_plugin_instance"));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance(), first);
    EXPECT_EQ(first->parent(), nullptr);

    // The watcher has to exist before the delete, since it reports the object's end by turning
    // null.
    ZPointer<ZObject> watcher(first);
    delete first;
    EXPECT_TRUE(watcher.isNull());
    // The export makes a new object once the old one is gone. Its address is not compared with
    // first, as the allocator may reuse the same memory.
    ZObject *second = instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(instance(), second);
    EXPECT_NE(ze_objectcast<ZTavoStylePlugin>(second), nullptr);
    // The importer caches the object it was handed at first import; keep that one alive.
    (void)second;
}

// Names are matched exactly, case included, along the inheritance chain: the own class,
// ZTavoStylePlugin and ZObject succeed, while null and a class outside the chain give null.
TEST(PluginInstance, MetacastAnswersByExactClassName) {
    auto instance = reinterpret_cast<ZPluginInstanceFunction>(loader().resolve("ze_plugin_instance"));
    ASSERT_NE(instance, nullptr);
    ZObject *plugin = instance();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->ze_metacast(nullptr), nullptr);
    EXPECT_EQ(plugin->ze_metacast("ZeTavoControls2OstelStylePlugin"), static_cast<void *>(plugin));
    EXPECT_EQ(plugin->ze_metacast("zetavocontrols2ostelstyleplugin"), nullptr);
    auto *base = static_cast<ZTavoStylePlugin *>(plugin->ze_metacast("ZTavoStylePlugin"));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(plugin->ze_metacast("ZObject"), static_cast<void *>(plugin));
    EXPECT_EQ(plugin->ze_metacast("ZTavoOstelStyle"), nullptr);
    const ZMetaObject *meta = plugin->metaObject();
    EXPECT_STREQ(meta->className(), "ZeTavoControls2OstelStylePlugin");
    EXPECT_EQ(meta->revision(), 12);
    // Compared by address: plugin and test program must see one and the same base meta-object, not
    // two with equal contents.
    EXPECT_EQ(meta->superClass(), &ZTavoStylePlugin::staticMetaObject);
    EXPECT_EQ(meta->ownPropertyCount(), 0);
    EXPECT_EQ(meta->classInfoCount(), 0);
}

TEST(PluginInstance, StyleNameIsStaticText) {
    auto *style = ze_objectcast<ZTavoStylePlugin>(importOstel()->plugin);
    ASSERT_NE(style, nullptr);
    for (int i = 0; i < 2; ++i) {
        ZString name = style->styleName();
        EXPECT_EQ(name, ZStringLiteral("Ostel"));
        EXPECT_EQ(name.size(), 5);
        EXPECT_FALSE(name.isShared()) << "no reference-counted block behind the style name";
    }
    style->refreshTheme(); // does nothing, and must not fail
}

TEST(ModuleRegistration, VersionsInOrder) {
    importOstel();
    std::vector<std::pair<int, int>> versions;
    for (ZTypeRevision v : ZDekPrivate::registeredModuleVersions(uri)) versions.emplace_back(v.majorVersion(), v.minorVersion());
    std::vector<std::pair<int, int>> expected = {{2, 0}, {2, 254}, {6, 0}, {6, 6}};
    EXPECT_EQ(versions, expected);
}

TEST(ModuleRegistration, SingletonRecord) {
    importOstel();
    auto singletons = ZDekPrivate::registeredSingletons(uri);
    ASSERT_EQ(singletons.size(), 1u);
    const auto &s = singletons[0];
    EXPECT_EQ(s.name, "Ostel");
    // Versions are packed as major times 256 plus minor. 0x06FF is major 6 with 0xFF where the
    // minor would be, and 513 is 2 * 256 + 1, version 2.1, the first that offers the type.
    EXPECT_EQ(s.version.value, 0x06FF) << "major 6 without a minor version";
    EXPECT_EQ(s.addedInVersion, 513);
    ASSERT_TRUE(s.type.isValid());
    EXPECT_STREQ(s.type.name(), "ZTavoOstelStyle*");
    EXPECT_EQ(s.type.metaObject(), s.metaObject);
    EXPECT_STREQ(s.metaObject->className(), "ZTavoOstelStyle");
}

TEST(ModuleRegistration, EachEngineGetsItsOwnSingletonFromVersion2_1) {
    importOstel();
    ZDekEngine a, b;
    struct Row {
        // 2.0 is a registered module version but lies below the singleton's 2.1, so it offers
        // nothing. 2.15 is not registered itself and still works, being between 2.1 and 2.254.
        int major, minor;
        bool offered;
    } rows[] = {{2, 0, false}, {2, 1, true}, {2, 15, true}, {6, 0, true}, {6, 6, true}};
    for (const Row &row : rows) {
        // A fresh engine for each row, so an instance made for an earlier version cannot answer
        // for a later one.
        ZDekEngine engine;
        EXPECT_EQ(engine.singletonInstance(uri, "Ostel", row.major, row.minor) != nullptr, row.offered)
            << row.major << "." << row.minor;
    }
    ZObject *oa = a.singletonInstance(uri, "Ostel", 6, 6);
    ZObject *ob = b.singletonInstance(uri, "Ostel", 6, 6);
    ASSERT_NE(oa, nullptr);
    ASSERT_NE(ob, nullptr);
    EXPECT_NE(oa, ob);
    EXPECT_EQ(a.singletonInstance(uri, "Ostel", 6, 6), oa) << "one per engine";
    EXPECT_EQ(oa->parent(), nullptr);
    EXPECT_EQ(ob->parent(), nullptr);
}

struct ColorRow {
    const char *name;
    uint32_t argb;
};
// Row order is part of the check: row i is compared with the i-th own property. Adding a colour
// also changes the counts of 40 and 41 below and the offsets in MetacallProtocol. Values are alpha
// first: 0x7F28282A has alpha 127 of 255, about half opaque.
const ColorRow ostelColors[] = {
    {"backgroundColor", 0xFFFFFFFF}, {"overlayModalColor", 0x7F28282A}, {"overlayDimColor", 0x1F28282A},
    {"textColor", 0xFF353637}, {"textDarkColor", 0xFF26282A}, {"textLightColor", 0xFFFFFFFF},
    {"textLinkColor", 0xFF45A7D7}, {"textSelectionColor", 0xFFFDDD5C}, {"textDisabledColor", 0xFFBDBEBF},
    {"textDisabledLightColor", 0xFFC2C2C2}, {"textPlaceholderColor", 0xFF777777}, {"focusColor", 0xFF0066FF},
    {"focusLightColor", 0xFFF0F6FF}, {"focusPressedColor", 0xFFCCE0FF}, {"buttonColor", 0xFFE0E0E0},
    {"buttonPressedColor", 0xFFD0D0D0}, {"buttonCheckedColor", 0xFF353637},
    {"buttonCheckedPressedColor", 0xFF585A5C}, {"buttonCheckedFocusColor", 0xFF599BFF},
    {"toolButtonColor", 0x33333333}, {"tabButtonColor", 0xFF353637}, {"tabButtonPressedColor", 0xFF585A5C},
    {"tabButtonCheckedPressedColor", 0xFFE4E4E4}, {"delegateColor", 0xFFEEEEEE},
    {"delegatePressedColor", 0xFFBDBEBF}, {"delegateFocusColor", 0xFFE5EFFF},
    {"indicatorPressedColor", 0xFFF6F6F6}, {"indicatorDisabledColor", 0xFFFDFDFD},
    {"indicatorFrameColor", 0xFF909090}, {"indicatorFramePressedColor", 0xFF808080},
    {"indicatorFrameDisabledColor", 0xFFD6D6D6}, {"frameDarkColor", 0xFF353637},
    {"frameLightColor", 0xFFBDBEBF}, {"scrollBarColor", 0xFFBDBEBF}, {"scrollBarPressedColor", 0xFF28282A},
    {"progressBarColor", 0xFFE4E4E4}, {"pageIndicatorColor", 0xFF28282A}, {"separatorColor", 0xFFCCCCCC},
    {"disabledDarkColor", 0xFF353637}, {"disabledLightColor", 0xFFBDBEBF},
};

TEST(OstelSingleton, FortyConstantColoursInDeclarationOrder) {
    importOstel();
    ZDekEngine engine;
    ZObject *ostel = engine.singletonInstance(uri, "Ostel", 6, 0);
    ASSERT_NE(ostel, nullptr);
    const ZMetaObject *meta = ostel->metaObject();
    ASSERT_EQ(meta->ownPropertyCount(), 40);
    ASSERT_EQ(std::size(ostelColors), 40u);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(ostelColors[i].name);
        int index = meta->propertyOffset() + i;
        const ZMetaPropertyDecl *p = meta->property(index);
        EXPECT_STREQ(p->name, ostelColors[i].name);
        EXPECT_EQ(p->flags, 0x15C01u);
        EXPECT_EQ(p->type.id(), 0x1003);
        EXPECT_EQ(p->type, ZMetaType::fromType<ZColor>()) << "the library's record is the host's colour type";
        ZVariant value = ostel->readProperty(index);
        ASSERT_NE(value.get<ZColor>(), nullptr);
        EXPECT_EQ(value.get<ZColor>()->rgba(), ostelColors[i].argb);
        // Opaque black occurs in no row, so a write that got through would show up in the second
        // read whichever property it hit.
        EXPECT_FALSE(ostel->writeProperty(index, ZVariant::fromValue(ZColor::fromRgba(0xFF000000))));
        EXPECT_EQ(ostel->readProperty(index).get<ZColor>()->rgba(), ostelColors[i].argb) << "constant";
    }
    EXPECT_EQ(meta->classInfoCount(), 3);
    EXPECT_STREQ(meta->classInfoValue("DEK.Element"), "Ostel");
    EXPECT_STREQ(meta->classInfoValue("DEK.Singleton"), "true");
    EXPECT_STREQ(meta->classInfoValue("DEK.AddedInVersion"), "513");
    EXPECT_EQ(meta->metaTypes().size(), 41u) << "one colour record per property, then the class's own";
    EXPECT_STREQ(meta->metaTypes().back()->name, "ZTavoOstelStyle");
}

TEST(OstelSingleton, MetacallProtocol) {
    importOstel();
    ZDekEngine engine;
    ZObject *ostel = engine.singletonInstance(uri, "Ostel", 6, 0);
    ASSERT_NE(ostel, nullptr);
    ZColor color;
    void *argv[] = {&color};
    // A handled property call returns the index less the class's 40 properties. Index 19 gives
    // -21, negative and therefore settled here; 40 gives 0, which would be the first property of a
    // derived class, and nothing is written.
    EXPECT_EQ(ostel->ze_metacall(ZMetaObject::ReadProperty, 19, argv), 19 - 40);
    EXPECT_EQ(color.rgba(), 0x33333333u) << "toolButtonColor is translucent";
    ZColor untouched = ZColor::fromRgba(0x12345678);
    void *argv2[] = {&untouched};
    EXPECT_EQ(ostel->ze_metacall(ZMetaObject::ReadProperty, 40, argv2), 0);
    EXPECT_EQ(untouched.rgba(), 0x12345678u) << "an index past the table leaves the argument alone";
    // A write to a constant property is still counted off, 3 - 40 = -37, so it is not passed on as
    // a derived class's index.
    EXPECT_EQ(ostel->ze_metacall(ZMetaObject::WriteProperty, 3, argv2), 3 - 40);
    EXPECT_EQ(ostel->ze_metacall(ZMetaObject::InvokeMetaMethod, 3, argv2), 3) << "other calls pass through";
    EXPECT_EQ(ostel->ze_metacast("ZTavoOstelStyle"), static_cast<void *>(ostel));
    EXPECT_EQ(ostel->ze_metacast(nullptr), nullptr);
    EXPECT_EQ(ostel->ze_metacast("ZObject"), static_cast<void *>(ostel));
}

struct PaletteRow {
    ZPalette::ColorRole role;
    uint32_t all;      // active and inactive groups
    uint32_t disabled; // the disabled group
};
// For ButtonText, BrightText and Text, disabling lowers only the alpha: ButtonText goes from 0xFF
// to 0x4D, 77 of 255 or about 30 percent, with red, green and blue unchanged.
const PaletteRow paletteRows[] = {
    {ZPalette::Base, 0xFFFFFFFF, 0xFFD6D6D6},
    {ZPalette::Button, 0xFFE0E0E0, 0xFFE0E0E0},
    {ZPalette::ButtonText, 0xFF26282A, 0x4D26282A},
    {ZPalette::BrightText, 0xFFFFFFFF, 0x4DFFFFFF},
    {ZPalette::Dark, 0xFF353637, 0xFF353637},
    {ZPalette::Highlight, 0xFF0066FF, 0xFFF0F6FF},
    {ZPalette::HighlightedText, 0xFF090909, 0xFF090909},
    {ZPalette::Light, 0xFFF6F6F6, 0xFFF6F6F6},
    {ZPalette::Link, 0xFF45A7D7, 0xFF45A7D7},
    {ZPalette::Mid, 0xFFBDBDBD, 0xFFBDBDBD},
    {ZPalette::Midlight, 0xFFE4E4E4, 0xFFE4E4E4},
    {ZPalette::Text, 0xFF353637, 0x7F353637},
    {ZPalette::Shadow, 0xFF28282A, 0xFF28282A},
    {ZPalette::ToolTipBase, 0xFFFFFFFF, 0xFFFFFFFF},
    {ZPalette::ToolTipText, 0xFF000000, 0xFF000000},
    {ZPalette::Window, 0xFFFFFFFF, 0xFFFFFFFF},
    {ZPalette::WindowText, 0xFF26282A, 0xFFBDBEBF},
    {ZPalette::PlaceholderText, 0x88353637, 0x88353637},
};

TEST(ThemePalette, SystemPaletteOfTheStyle) {
    auto *style = ze_objectcast<ZTavoStylePlugin>(importOstel()->plugin);
    ASSERT_NE(style, nullptr);
    ZTavoTheme theme;
    style->setUpTheme(&theme);
    ASSERT_TRUE(theme.hasPalette(ZTavoTheme::System));
    ZPalette p = theme.palette(ZTavoTheme::System);
    for (const PaletteRow &row : paletteRows) {
        SCOPED_TRACE(ZPalette::roles()[size_t(row.role)].scriptName);
        EXPECT_EQ(p.color(ZPalette::Active, row.role).rgba(), row.all);
        EXPECT_EQ(p.color(ZPalette::Inactive, row.role).rgba(), row.all);
        EXPECT_EQ(p.color(ZPalette::Disabled, row.role).rgba(), row.disabled);
        EXPECT_EQ(p.brush(ZPalette::Active, row.role).style(), ZBrush::SolidPattern);
    }
    // Roles the style leaves alone keep the host's defaults.
    ZPalette defaults;
    // Two separate conditions: the role is not marked as set, and reading it still yields what an
    // untouched palette gives.
    for (ZPalette::ColorRole role : {ZPalette::AlternateBase, ZPalette::LinkVisited, ZPalette::Accent}) {
        EXPECT_FALSE(p.isBrushSet(ZPalette::Active, role));
        EXPECT_EQ(p.color(ZPalette::Active, role), defaults.color(ZPalette::Active, role));
    }
    // Setting up again gives the same palette.
    style->setUpTheme(&theme);
    EXPECT_EQ(theme.palette(ZTavoTheme::System), p);
}

// The two greys are easy to mix up: 0xBDBDBD and 0xBDBEBF differ by one step in green and two in
// blue.
TEST(ThemePalette, MidIsNotTheDisabledWindowText) {
    auto *style = ze_objectcast<ZTavoStylePlugin>(importOstel()->plugin);
    ZTavoTheme theme;
    style->setUpTheme(&theme);
    ZPalette p = theme.palette();
    EXPECT_EQ(p.color(ZPalette::Active, ZPalette::Mid).rgba(), 0xFFBDBDBDu);
    EXPECT_NE(p.color(ZPalette::Active, ZPalette::Mid), p.color(ZPalette::Disabled, ZPalette::WindowText));
}
} // namespace
