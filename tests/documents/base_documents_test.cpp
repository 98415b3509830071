// The base documents (implicit-size rule with zeros, signed zeros, negative and not-a-number
// terms; Container's content-size term; ApplicationWindow's colour; the re-exports), and every
// document of this group giving the same values with its binding table and without it.
#include "documentfixture.h"

#include "ze/dek/zdektypes.h"
#include "ze/tavo/ztavopalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace docs;

namespace {
const double kNan = std::numeric_limits<double>::quiet_NaN();

std::string show(double x) { return std::signbit(x) && x == 0 ? "-0" : std::to_string(x); }
} // namespace

// Each suite's tests run natively and interpreted (documentfixture.h).
ZE_DOCUMENT_SUITE(BaseDocuments);

TEST_P(BaseDocuments, ImplicitSizeTerms) {
    struct Row {
        const char *what;
        double background, inset, content, padding; // each side's inset and padding alike
        double expected;
    } rows[] = {
        {"all zero", 0, 0, 0, 0, 0},
        {"background -0, content +0", -0.0, -0.0, 0, 0, 0},
        {"background +0, content -0", 0, 0, -0.0, -0.0, 0},
        {"both -0", -0.0, -0.0, -0.0, -0.0, -0.0},
        {"negative content", 0, 0, -30, -5, 0},
        {"content wins", 10, 1, 50, 8, 66},
        {"background wins", 100, 2, 50, 8, 104},
        {"negative background", -40, 0, 0, 0, 0},
        {"kNan background", kNan, 0, 50, 8, kNan},
        {"kNan inset", 10, kNan, 50, 8, kNan},
        {"kNan content", 10, 0, kNan, 8, kNan},
        {"kNan padding", 10, 0, 50, kNan, kNan},
    };
    // A fresh document per row: a write of -0 over +0 is no change for the host, so rows that
    // differ only in the sign of a zero would not re-run the bindings.
    for (const char *type : {"Control", "AbstractButton", "Button", "CheckBox"}) {
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(type) + ": " + r.what);
            Doc d(type, native);
            ASSERT_NE(d.root, nullptr) << d.error;
            d.set("background", itemValue(sizedItem(d.root, r.background, r.background)));
            d.set("contentItem", itemValue(sizedItem(d.root, r.content, r.content)));
            if (std::string(type) == "CheckBox") d.set("indicator", ZVariant(ZMetaType(&ZTavoItem::pointerMetaType)));
            for (const char *side : {"leftInset", "rightInset", "topInset", "bottomInset"}) d.set(side, v(r.inset));
            for (const char *side : {"leftPadding", "rightPadding", "topPadding", "bottomPadding"})
                d.set(side, v(r.padding));
            for (const char *size : {"implicitWidth", "implicitHeight"}) {
                // CheckBox's height has the indicator term as well: with no indicator it is
                // +0 + paddings, and a +0 among the terms wins over -0.
                double expected = r.expected;
                if (std::string(type) == "CheckBox" && std::string(size) == "implicitHeight" && expected == 0 &&
                    std::signbit(expected))
                    expected = 0.0;
                double got = d.num("", size);
                if (std::isnan(expected)) EXPECT_TRUE(std::isnan(got)) << size << " " << got;
                else EXPECT_EQ(show(got), show(expected)) << size;
            }
        }
    }
}

TEST_P(BaseDocuments, ContainerTakesTheContentSize) {
    struct Row {
        double contentWidth, implicitContent, background, expected;
    } rows[] = {{50, 500, 0, 62}, {50, 0, 100, 100}, {-20, 500, 0, 0}, {kNan, 0, 0, kNan}};
    Doc d("Container", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    ZTavoItem *background = sizedItem(d.root, 0, 0), *content = sizedItem(d.root, 0, 0);
    d.set("background", itemValue(background));
    d.set("contentItem", itemValue(content));
    d.set("padding", v(6.0));
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.contentWidth));
        content->setProperty("implicitWidth", v(r.implicitContent));
        content->setProperty("implicitHeight", v(r.implicitContent));
        background->setProperty("implicitWidth", v(r.background));
        background->setProperty("implicitHeight", v(r.background));
        d.set("contentWidth", v(r.contentWidth));
        d.set("contentHeight", v(r.contentWidth));
        for (const char *size : {"implicitWidth", "implicitHeight"}) {
            double got = d.num("", size);
            if (std::isnan(r.expected)) EXPECT_TRUE(std::isnan(got)) << size;
            else EXPECT_EQ(got, r.expected) << size;
        }
    }
}

TEST_P(BaseDocuments, ApplicationWindowColour) {
    Doc d("ApplicationWindow", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    EXPECT_EQ(d.role("", "color"), "window");
    auto *palette = dynamic_cast<ZTavoPalette *>(objectOf(d.root->property("palette")));
    ASSERT_NE(palette, nullptr);
    palette->setColor(ZPalette::All, ZPalette::Window, roleColor("mid"));
    EXPECT_EQ(d.role("", "color"), "mid") << "follows the palette";
    // A window role without a valid colour gives an undefined colour, not a default one.
    palette->setColor(ZPalette::All, ZPalette::Window, ZColor());
    EXPECT_EQ(d.role("", "color"), "invalid");
}

TEST_P(BaseDocuments, ReExportsBehaveAsTheirTemplates) {
    for (const char *type : {"Action", "ActionGroup", "ButtonGroup"}) {
        SCOPED_TRACE(std::string(type));
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        const ZDekElementType *t = dekFindElementType("ZeTavo.Templates", type);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->create);
        std::unique_ptr<ZObject> plain(t->create(nullptr));
        EXPECT_EQ(d.root->metaObject(), plain->metaObject());
        const ZMetaObject *m = d.root->metaObject();
        for (int i = 0; i < m->propertyCount(); ++i) {
            EXPECT_FALSE(d.engine.hasBinding(d.root, i)) << m->property(i)->name;
            EXPECT_EQ(d.root->readProperty(i).toDebugString(), plain->readProperty(i).toDebugString())
                << m->property(i)->name;
        }
    }
}

// Every bound value of a document's objects, by path and name, as text (so that not-a-number
// compares equal to itself).
namespace {
void collect(ZDekEngine &engine, ZObject *o, const std::string &path, std::vector<std::string> &out, int depth) {
    if (!o || depth > 6) return;
    const ZMetaObject *m = o->metaObject();
    for (int i = 0; i < m->propertyCount(); ++i) {
        if (!engine.hasBinding(o, i)) continue;
        // The script has one NaN: the sign bit a NaN happens to carry is no part of the value.
        std::string text = o->readProperty(i).toDebugString();
        if (text == "-nan") text = "nan";
        out.push_back(path + "." + m->property(i)->name + " = " + text);
    }
    int n = 0;
    for (ZObject *child : o->children()) collect(engine, child, path + "/" + std::to_string(n++), out, depth + 1);
}
} // namespace

TEST(Documents, SameValuesNativelyAndInterpreted) {
    struct State {
        const char *property;
        ZVariant value;
    };
    const std::vector<std::vector<State>> states = {
        {},
        {{"down", v(true)}, {"visualFocus", v(true)}},
        {{"checked", v(true)}, {"mirrored", v(true)}, {"text", text(u" ")}},
        {{"flat", v(true)}, {"highlighted", v(true)}, {"enabled", v(false)}, {"width", v(33.5)}},
        {{"progress", v(0.4)}, {"pressed", v(true)}, {"position", v(0.6)}, {"padding", v(kNan)}},
    };
    for (const char *type : {"Control", "AbstractButton", "Container", "ApplicationWindow", "Action", "ActionGroup",
                             "ButtonGroup", "Button", "RoundButton", "ToolButton", "TabButton", "DelayButton",
                             "CheckBox", "RadioButton", "Switch"}) {
        for (size_t s = 0; s < states.size(); ++s) {
            SCOPED_TRACE(std::string(type) + " state " + std::to_string(s));
            std::vector<std::string> values[2];
            for (int native = 0; native < 2; ++native) {
                Doc d(type, native == 1);
                ASSERT_NE(d.root, nullptr) << d.error;
                for (const State &st : states[s])
                    if (d.root->metaObject()->indexOfProperty(st.property) >= 0)
                        d.engine.setPropertyValue(d.root, st.property, st.value);
                collect(d.engine, d.root, "", values[native], 0);
            }
            EXPECT_EQ(values[0], values[1]);
        }
    }
}
