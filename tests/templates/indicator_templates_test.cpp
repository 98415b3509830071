// The indicator, scrolling and container templates on their own: their classes and defaults, the
// values they derive (a progress bar's position, a scroll bar's drawn size), the items they
// follow, and the attached objects they register.
#include "templatestestsupport.h"

#include "ze/dek/zdektypes.h"
#include "ze/templates/ztavoindicators.h"

#include <limits>
#include <memory>

namespace {
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Creates the element without a parent, so the returned pointer is its one owner. A missing
// element is reported without ending the test and comes back null; callers that dereference the
// result directly count on the element being registered.
std::unique_ptr<ZObject> create(const char *element) {
    const ZDekElementType *type = dekFindElementType("ZeTavo.Templates", element);
    EXPECT_TRUE(type && type->create) << element;
    return std::unique_ptr<ZObject>(type && type->create ? type->create(nullptr) : nullptr);
}

// Looks the value up by key in the registered Ze type, so the tests hold no enumeration numbers of
// their own. A failed lookup is reported and returns -1.
int zeValue(const char *enumName, const char *key) {
    const ZMetaObject *ze = ZMetaType::fromName("Ze").metaObject();
    const ZMetaEnum *e = ze ? ze->findEnum(enumName) : nullptr;
    int value = -1;
    EXPECT_TRUE(e && e->keyToValue(key, &value)) << enumName << "." << key;
    return value;
}

// Like zeValue, but searches the enumerations of the object's own class, as Policy and SnapMode
// belong to the scroll bar rather than to Ze.
int ownValue(const ZObject &o, const char *enumName, const char *key) {
    const ZMetaEnum *e = o.metaObject()->findEnum(enumName);
    int value = -1;
    EXPECT_TRUE(e && e->keyToValue(key, &value)) << enumName << "." << key;
    return value;
}

// NaN compares unequal even to itself, so an expected NaN needs its own check; other values must
// match exactly, without a tolerance.
void expectSame(double got, double want, const std::string &what) {
    if (std::isnan(want)) EXPECT_TRUE(std::isnan(got)) << what << ": " << got;
    else EXPECT_EQ(got, want) << what;
}
} // namespace

TEST(IndicatorTemplates, ElementsCreateTheirClassesWithTheirBases) {
    const struct {
        const char *element, *className;
        const ZMetaObject *base;
    } table[] = {
        {"BusyIndicator", "ZTavoBusyIndicator", &ZTavoControl::staticMetaObject},
        {"ProgressBar", "ZTavoProgressBar", &ZTavoControl::staticMetaObject},
        {"PageIndicator", "ZTavoPageIndicator", &ZTavoControl::staticMetaObject},
        {"ScrollBar", "ZTavoScrollBar", &ZTavoControl::staticMetaObject},
        {"ScrollIndicator", "ZTavoScrollIndicator", &ZTavoControl::staticMetaObject},
        {"Pane", "ZTavoPane", &ZTavoControl::staticMetaObject},
        {"Frame", "ZTavoFrame", &ZTavoPane::staticMetaObject},
        {"ToolBar", "ZTavoToolBar", &ZTavoPane::staticMetaObject},
        {"ScrollView", "ZTavoScrollView", &ZTavoPane::staticMetaObject},
        {"Page", "ZTavoPage", &ZTavoPane::staticMetaObject},
        {"GroupBox", "ZTavoGroupBox", &ZTavoFrame::staticMetaObject},
        {"ToolSeparator", "ZTavoToolSeparator", &ZTavoControl::staticMetaObject},
        {"TabBar", "ZTavoTabBar", &ZTavoContainer::staticMetaObject},
        {"SwipeView", "ZTavoSwipeView", &ZTavoContainer::staticMetaObject},
        {"StackView", "ZTavoStackView", &ZTavoControl::staticMetaObject},
        {"SplitView", "ZTavoSplitView", &ZTavoContainer::staticMetaObject},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.element);
        auto object = create(row.element);
        ASSERT_TRUE(object);
        EXPECT_STREQ(object->metaObject()->className(), row.className);
        EXPECT_TRUE(object->metaObject()->inherits(row.base));
        // The class must also be registered under its name with a trailing "*", and that pointer
        // type must lead to the very same meta object, not just to one with an equal name.
        EXPECT_EQ(ZMetaType::fromName(std::string(row.className) + "*").metaObject(), object->metaObject());
    }
    // The attached objects: the scroll bars of a view and the pointer state of a split handle.
    for (const char *element : {"ScrollBar", "ScrollIndicator", "SplitHandle"}) {
        const ZDekElementType *type = dekFindElementType("ZeTavo.Templates", element);
        ASSERT_TRUE(type) << element;
        EXPECT_TRUE(type->attachedMetaObject && type->attachedCreate) << element;
    }
    // The lookup can be dereferenced here because the loop above has already ended the test if
    // SplitHandle was not found.
    EXPECT_FALSE(dekFindElementType("ZeTavo.Templates", "SplitHandle")->create) << "attached only";
}

TEST(IndicatorTemplates, DefaultsByKey) {
    auto bar = create("ScrollBar");
    EXPECT_EQ(bar->property("policy").value<int>(), ownValue(*bar, "Policy", "AsNeeded"));
    EXPECT_EQ(bar->property("snapMode").value<int>(), ownValue(*bar, "SnapMode", "NoSnap"));
    EXPECT_EQ(bar->property("orientation").value<int>(), zeValue("Orientation", "Vertical"));
    EXPECT_TRUE(readFlag(*bar, "vertical"));
    EXPECT_FALSE(readFlag(*bar, "horizontal"));
    EXPECT_TRUE(readFlag(*bar, "interactive"));
    EXPECT_FALSE(readFlag(*bar, "active"));
    EXPECT_EQ(create("ScrollIndicator")->property("orientation").value<int>(), zeValue("Orientation", "Vertical"));
    EXPECT_EQ(create("ToolSeparator")->property("orientation").value<int>(), zeValue("Orientation", "Vertical"));
    EXPECT_EQ(create("SwipeView")->property("orientation").value<int>(), zeValue("Orientation", "Horizontal"));
    EXPECT_EQ(create("SplitView")->property("orientation").value<int>(), zeValue("Orientation", "Horizontal"));
    auto toolBar = create("ToolBar");
    EXPECT_EQ(toolBar->property("position").value<int>(), ownValue(*toolBar, "Position", "Header"));
    EXPECT_TRUE(readFlag(*create("BusyIndicator"), "running"));
    EXPECT_TRUE(readFlag(*create("SwipeView"), "interactive"));
    auto stack = create("StackView");
    EXPECT_TRUE(readFlag(*stack, "empty"));
    // empty is derived from depth: it starts true, and a depth of 2 turns it false.
    ASSERT_TRUE(stack->setProperty("depth", ZVariant::fromValue(2)));
    EXPECT_FALSE(readFlag(*stack, "empty"));
}

// The position is (value - from) / (to - from), held within 0 and 1: for 10..20, a value of 5
// gives 0 and 30 gives 1. A range of no length gives 0 instead of a division by zero. A reversed
// range works too: 1..0 at 0.25 is -0.75 / -1 = 0.75. A NaN value stays NaN.
TEST(IndicatorTemplates, ProgressBarPosition) {
    struct Row {
        double from, to, value, position;
    } rows[] = {
        {0, 1, 0.25, 0.25}, {0, 100, 50, 0.5}, {10, 20, 5, 0},   {10, 20, 30, 1},
        {0, 0, 0.5, 0},     {5, 5, 5, 0},      {0, 1, kNan, kNan}, {1, 0, 0.25, 0.75},
    };
    // One bar serves all rows, so each row writes all three inputs before it reads, and nothing
    // from the previous row may show in the result.
    auto bar = create("ProgressBar");
    for (const Row &r : rows) {
        std::string what = std::to_string(r.from) + ".." + std::to_string(r.to) + " at " + std::to_string(r.value);
        write(*bar, "from", r.from);
        write(*bar, "to", r.to);
        write(*bar, "value", r.value);
        expectSame(readNumber(*bar, "position"), r.position, what);
        writeFlag(*bar, "mirrored", true);
        expectSame(readNumber(*bar, "visualPosition"), 1.0 - r.position, what + " mirrored");
        // Mirroring has to be undone before the next row, which starts by expecting an unmirrored
        // bar.
        writeFlag(*bar, "mirrored", false);
    }
}

TEST(IndicatorTemplates, ScrollBarDrawnSizeTakesAnyMinimum) {
    struct Row {
        double size, minimumSize, visualSize;
    } rows[] = {
        {0.5, 0, 0.5}, {0.01, 0.06, 0.06}, {0.5, kInf, 1}, {0.5, kNan, 0.5}, {2, 0, 1}, {kNan, 0.1, kNan},
    };
    for (const char *element : {"ScrollBar", "ScrollIndicator"}) {
        auto bar = create(element);
        for (const Row &r : rows) {
            write(*bar, "size", r.size);
            write(*bar, "minimumSize", r.minimumSize);
            expectSame(readNumber(*bar, "visualSize"), r.visualSize,
                       std::string(element) + " size " + std::to_string(r.size) + " minimum " +
                           std::to_string(r.minimumSize));
        }
        // The handle stays within the bar wherever the position is.
        write(*bar, "size", 0.25);
        write(*bar, "minimumSize", 0);
        // With a drawn size of 0.25 the handle can start no later than 1 - 0.25 = 0.75. The
        // positions -1, 0.9 and 5 lie outside that range and must be brought back into it.
        for (double position : {-1.0, 0.0, 0.5, 0.9, 5.0}) {
            write(*bar, "position", position);
            double p = readNumber(*bar, "visualPosition");
            EXPECT_GE(p, 0) << position;
            EXPECT_LE(p, 0.75) << position;
        }
    }
}

// The attached object sets the orientation of a bar it is given. The bar for "vertical" is first
// turned horizontal, so the check fails if the assignment leaves the orientation alone; the other
// bar starts with the default, vertical, and must turn as well.
TEST(IndicatorTemplates, AttachedBarsTakeTheirOrientation) {
    auto view = create("ScrollView");
    const ZDekElementType *type = dekFindElementType("ZeTavo.Templates", "ScrollBar");
    ASSERT_TRUE(type && type->attachedCreate);
    ZObject *bars = type->attachedCreate(view.get());
    auto vertical = create("ScrollBar"), horizontal = create("ScrollBar");
    ASSERT_TRUE(vertical->setProperty("orientation", ZVariant::fromValue(zeValue("Orientation", "Horizontal"))));
    // The variants are built from the address of a pointer, not from the pointer itself, so both
    // bars need a named variable to point at.
    ZObject *v = vertical.get(), *h = horizontal.get();
    ASSERT_TRUE(bars->setProperty("vertical", ZVariant(ZMetaType(&ZTavoScrollBar::pointerMetaType), &v)));
    ASSERT_TRUE(bars->setProperty("horizontal", ZVariant(ZMetaType(&ZTavoScrollBar::pointerMetaType), &h)));
    EXPECT_EQ(vertical->property("orientation").value<int>(), zeValue("Orientation", "Vertical"));
    EXPECT_EQ(horizontal->property("orientation").value<int>(), zeValue("Orientation", "Horizontal"));
    // Null must be accepted as a value, which lets a view give up its bar.
    ZObject *none = nullptr;
    EXPECT_TRUE(bars->setProperty("vertical", ZVariant(ZMetaType(&ZTavoScrollBar::pointerMetaType), &none)));
}

// The control publishes its item's implicit size under names of its own. Each row goes through the
// whole life of an item: none yet gives 0, a 120 by 30 item gives those numbers, a height changed
// to 45 is passed on, and a deleted item gives 0 again.
TEST(IndicatorTemplates, HeaderFooterAndLabelSizesFollowTheirItems) {
    struct Row {
        const char *element, *item, *width, *height;
    } rows[] = {
        {"Page", "header", "implicitHeaderWidth", "implicitHeaderHeight"},
        {"Page", "footer", "implicitFooterWidth", "implicitFooterHeight"},
        {"GroupBox", "label", "implicitLabelWidth", "implicitLabelHeight"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.element) + "." + r.item);
        auto control = create(r.element);
        EXPECT_EQ(readNumber(*control, r.width), 0);
        auto *item = new ZTavoItem;
        write(*item, "implicitWidth", 120);
        write(*item, "implicitHeight", 30);
        writeItem(*control, r.item, item);
        EXPECT_EQ(item->parentItem(), control.get());
        EXPECT_EQ(readNumber(*control, r.width), 120);
        EXPECT_EQ(readNumber(*control, r.height), 30);
        // The recorder starts after the item is in place, so what it sees comes from the height
        // change and not from the assignment.
        ChangeRecorder announced;
        announced.watch(*control);
        write(*item, "implicitHeight", 45);
        EXPECT_EQ(readNumber(*control, r.height), 45);
        EXPECT_TRUE(announced.saw(r.height));
        // The item is deleted while its control lives on. The control has to let go of it at that
        // moment, or the next read would go through a dangling pointer.
        delete item;
        EXPECT_EQ(readNumber(*control, r.height), 0) << "a destroyed item is no longer followed";
    }
}
