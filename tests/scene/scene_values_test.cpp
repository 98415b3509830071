// Value types (font, icon, vector, easing) and the text metrics.
#include "ze/tavo/ztavoscene.h"
#include "ze/tavo/ztavotextmetrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
template <typename T> ZVariant v(const T &value) { return ZVariant::fromValue(value); }

TEST(SceneValues, GroupFieldWritesChangeOneFieldOfTheValue) {
    // `font.bold: true` and `icon.width: 24` as the engine applies them: read, set a field, write back.
    ZTavoText text;
    // This is a copy of the font. The two field writes below change only the copy, and the item
    // sees nothing until the whole value is written back.
    ZVariant font = text.property("font");
    ASSERT_TRUE(zSetValueTypeField(font, "bold", v(true)));
    ASSERT_TRUE(zSetValueTypeField(font, "pixelSize", v(20)));
    ASSERT_TRUE(text.setProperty("font", font));
    ZFont f = text.property("font").value<ZFont>();
    EXPECT_TRUE(f.bold);
    EXPECT_EQ(f.pixelSize, 20);
    // A field that was not named keeps its value through the read, change and write back.
    EXPECT_FALSE(f.italic);
    EXPECT_EQ(zValueTypeField(text.property("font"), "bold"), v(true));

    ZVariant icon = v(ZTavoIcon{});
    ASSERT_TRUE(zSetValueTypeField(icon, "width", v(24)));
    ASSERT_TRUE(zSetValueTypeField(icon, "color", v(ZColor(1, 2, 3))));
    EXPECT_EQ(icon.value<ZTavoIcon>().width, 24);
    // The height stays at its default of 0, since setting the width does not touch the other
    // fields.
    EXPECT_EQ(icon.value<ZTavoIcon>().height, 0);
    EXPECT_EQ(icon.value<ZTavoIcon>().color, ZColor(1, 2, 3));
}

TEST(SceneValues, BadFieldWritesAreRefusedAndLeaveTheValue) {
    ZVariant font = v(ZFont{});
    // The field is a bool and the value an int. There is no conversion, even though 1 would have
    // an obvious meaning.
    EXPECT_FALSE(zSetValueTypeField(font, "bold", v(1)));          // wrong type
    EXPECT_FALSE(zSetValueTypeField(font, "noSuchField", v(true))); // unknown field
    EXPECT_FALSE(zSetValueTypeField(font, "bold", ZVariant()));      // no value
    // One comparison of the whole font covers the three refused writes above: none of them may
    // have changed a part of it.
    EXPECT_EQ(font, v(ZFont{}));
    ZVariant none;
    // An empty variant has no type and so no fields. A write reports false, and a read answers
    // with an invalid variant.
    EXPECT_FALSE(zSetValueTypeField(none, "bold", v(true)));
    EXPECT_FALSE(zValueTypeField(none, "bold").isValid());
    ZVariant number = v(3.0); // a type without fields
    EXPECT_FALSE(zSetValueTypeField(number, "x", v(1.0)));
    EXPECT_FALSE(zValueTypeField(v(ZFont{}), "noSuchField").isValid());
}

TEST(SceneValues, TypeRecordsAreFoundByNameWithTheirFields) {
    // Value types are registered under the plain class name, without the star of the object types,
    // and their fields appear as properties of the meta-object.
    for (const char *name : {"ZFont", "ZTavoIcon", "ZVector3D", "ZEasingCurve"}) {
        SCOPED_TRACE(name);
        ZMetaType t = ZMetaType::fromName(name);
        ASSERT_TRUE(t.isValid());
        ASSERT_NE(t.metaObject(), nullptr);
        EXPECT_GT(t.metaObject()->propertyCount(), 0);
    }
    ZVariant origin = v(ZVector3D{});
    ASSERT_TRUE(zSetValueTypeField(origin, "y", v(5.0)));
    EXPECT_EQ(origin.value<ZVector3D>(), (ZVector3D{0, 5, 0}));
    ZVariant easing = v(ZEasingCurve{});
    int outCubic = ZTavoEnums::value(ZTavoEnums::easing(), "Type", "OutCubic", -1);
    ASSERT_TRUE(zSetValueTypeField(easing, "type", v(outCubic)));
    EXPECT_EQ(easing.value<ZEasingCurve>().type, outCubic);
}

TEST(SceneValues, TextMetricsTable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Expected sizes are written with literal numbers, which pins the metrics' constants: longest
    // line * 0.6 * pixels wide, number of lines * 1.2 * pixels high. For "a\n\nabcd" that gives
    // 33.6 by 50.4. A point size is scaled by 96/72, so 9 pt becomes 12 px.
    struct Row {
        int pixelSize;
        double pointSize;
        const char16_t *text;
        double width, height;
    } rows[] = {
        {-1, -1, u"", 0, 1.2 * 14},               // empty: one line, no width
        {-1, -1, u"ab", 2 * 0.6 * 14, 1.2 * 14},   // default 14 px
        {10, 30, u"abc", 3 * 0.6 * 10, 1.2 * 10},  // pixel size wins over point size
        {-1, 9, u"a", 0.6 * 12, 1.2 * 12},         // 9 pt = 12 px
        {0, -1, u"a", 0.6 * 14, 1.2 * 14},         // 0 is "not set"
        {-1, nan, u"a", 0.6 * 14, 1.2 * 14},       // NaN point size ignored
        {-1, -1, u"a\n\nabcd", 4 * 0.6 * 14, 3 * 1.2 * 14}, // longest line, every line counted
        {-1, -1, u"\U0001F600", 0.6 * 14, 1.2 * 14}, // a surrogate pair is one glyph
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(ZString(r.text).toUtf8());
        ZFont f;
        f.pixelSize = r.pixelSize;
        f.pointSize = r.pointSize;
        // Compared with a tolerance of a few units in the last place, because the product may be
        // formed in another order than in the table.
        EXPECT_DOUBLE_EQ(ZTavoTextMetrics::textWidth(ZString(r.text), f), r.width);
        EXPECT_DOUBLE_EQ(ZTavoTextMetrics::textHeight(ZString(r.text), f), r.height);
    }
}
} // namespace
