// The scene module's types as the engine and the compiler see them: through the element registry
// and the meta-objects, by name.
#include "ze/dek/zdektypes.h"
#include "ze/tavo/ztavoscene.h"
#include "ze/tavo/ztavotextmetrics.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

namespace {
// Returns null when the name is not registered or the type has no create function, so tests assert
// on the result before using it. The object is made without a parent, which leaves the unique_ptr
// as its one owner.
std::unique_ptr<ZObject> create(const char *element) {
    const ZDekElementType *t = dekFindElementType("ZeTavo", element);
    if (!t || !t->create) return nullptr;
    return std::unique_ptr<ZObject>(t->create(nullptr));
}

// One expectation about a freshly created element. typeName is both compared as text and used to
// look the type up, so it must be the exact registered spelling, with the star for object
// pointers.
struct PropertyRow {
    const char *element;
    const char *property;
    const char *typeName;
    ZVariant defaultValue; // invalid: not checked (object pointers)
};

// The variant takes the deduced type of the argument: v(0.0) holds a double and v(0) an int. Write
// each literal in the type the property is declared with.
template <typename T> ZVariant v(const T &value) { return ZVariant::fromValue(value); }

// Types and defaults of the properties the style's documents bind, read through the meta-object.
const PropertyRow propertyRows[] = {
    {"Item", "width", "double", v(0.0)},
    {"Rectangle", "color", "ZColor", v(ZColor(255, 255, 255))},
    {"Rectangle", "radius", "double", v(0.0)},
    {"Rectangle", "border", "ZTavoPen*", {}},
    {"Rectangle", "implicitWidth", "double", v(0.0)},
    {"Text", "text", "ZString", v(ZString())},
    {"Text", "font", "ZFont", v(ZFont())},
    {"Text", "color", "ZColor", v(ZColor(0, 0, 0))},
    {"Text", "wrapMode", "int", {}},
    {"Text", "elide", "int", {}},
    {"Text", "leftPadding", "double", v(0.0)},
    {"TextInput", "validator", "ZValidator*", {}},
    {"TextInput", "echoMode", "int", {}},
    {"Row", "spacing", "double", v(0.0)},
    {"Grid", "columns", "int", v(-1)},
    {"Repeater", "model", "ZVariant", {}},
    {"Repeater", "delegate", "ZDekComponent*", {}},
    {"ListView", "currentIndex", "int", v(-1)},
    {"ListView", "highlightRangeMode", "int", {}},
    {"ListView", "preferredHighlightBegin", "double", v(0.0)},
    {"ListView", "currentItem", "ZTavoItem*", {}},
    {"Path", "startX", "double", v(0.0)},
    {"PathLine", "relativeX", "double", v(0.0)},
    {"Rotation", "angle", "double", v(0.0)},
    {"Rotation", "origin", "ZVector3D", v(ZVector3D{})},
    {"Rotation", "axis", "ZVector3D", v(ZVector3D{0, 0, 1})},
    {"Translate", "y", "double", v(0.0)},
    {"IntValidator", "bottom", "int", v(INT_MIN)},
    {"IntValidator", "top", "int", v(INT_MAX)},
    {"Behavior", "enabled", "bool", v(true)},
    {"NumberAnimation", "duration", "int", v(250)},
    {"NumberAnimation", "from", "double", v(0.0)},
    {"NumberAnimation", "easing", "ZEasingCurve", v(ZEasingCurve{})},
    {"SmoothedAnimation", "velocity", "double", v(200.0)},
    {"SmoothedAnimation", "duration", "int", v(-1)},
    {"Transition", "from", "ZString", v(ZStringLiteral("*"))},
    {"State", "when", "bool", v(false)},
    {"PropertyChanges", "target", "ZObject*", {}},
    {"SequentialAnimation", "loops", "int", v(1)},
    {"PauseAnimation", "duration", "int", v(250)},
    {"OpacityAnimator", "target", "ZTavoItem*", {}},
    {"XAnimator", "to", "double", v(0.0)},
    {"FocusScope", "focus", "bool", v(false)},
};

TEST(SceneTypes, PropertyTypesAndDefaultsThroughTheMetaObject) {
    for (const PropertyRow &row : propertyRows) {
        // Names the row in each failure message. It matters because a failed ASSERT below leaves
        // the whole test, and the rows after it are not run.
        SCOPED_TRACE(std::string(row.element) + "." + row.property);
        auto object = create(row.element);
        ASSERT_TRUE(object);
        const ZMetaObject *meta = object->metaObject();
        int index = meta->indexOfProperty(row.property);
        // The index is used to address the property table in the next lines, so an unknown name
        // has to stop the test here.
        ASSERT_GE(index, 0);
        ASSERT_STREQ(meta->property(index)->type.name(), row.typeName);
        // The reverse direction of the check above: the spelled name must lead back to the very
        // same type, not just to a type that prints alike.
        EXPECT_EQ(ZMetaType::fromName(row.typeName), meta->property(index)->type) << "type not found by its name";
        // Rows with {} skip the value check. Besides the pointers these include int properties
        // that hold enumeration values; wrapMode, elide and highlightRangeMode are compared by key
        // in DefaultsAreTheirKeysNotNumbers.
        if (row.defaultValue.isValid()) {
            EXPECT_EQ(object->readProperty(index), row.defaultValue);
        }
    }
}

// Walks the registry instead of a fixed list, so an element added to the module is covered without
// touching this test.
TEST(SceneTypes, EveryElementHasItsPointerTypeByName) {
    for (const ZDekElementType *t : dekElementTypes("ZeTavo")) {
        // Elements that cannot be created, such as the enumeration holders Ze and Easing, are
        // registered under a plain type name without the star, so the lookup below does not fit
        // them.
        if (!t->create) continue;
        SCOPED_TRACE(t->elementName);
        // The pointer type is named after the class and not after the element: the element Text
        // has the class ZTavoText, and the name looked up is "ZTavoText*".
        std::string name = std::string(t->metaObject->className()) + "*";
        ZMetaType type = ZMetaType::fromName(name);
        ASSERT_TRUE(type.isValid());
        EXPECT_EQ(type.metaObject(), t->metaObject);
        // Offsets follow the base's count: a meta-object made before its base would get them wrong.
        const ZMetaObject *base = t->metaObject->superClass();
        // If a base counts 8 properties, the derived class must start at 8, so that 0 to 7 keep
        // meaning the base's properties. A class without a base starts at 0.
        EXPECT_EQ(t->metaObject->propertyOffset(), base ? base->propertyCount() : 0);
    }
}

// The width has two sources, the written value and the implicit one. The steps give 100 from the
// implicit width, then 30 once written, and 120 after the reset.
TEST(SceneTypes, WidthFallsBackToImplicitWidthUntilWritten) {
    auto rect = create("Rectangle");
    ASSERT_TRUE(rect);
    rect->setProperty("implicitWidth", v(100.0));
    EXPECT_EQ(rect->property("width"), v(100.0));
    rect->setProperty("width", v(30.0));
    // Changed after the explicit write on purpose: the width must stay 30, although the implicit
    // width has moved on to 120.
    rect->setProperty("implicitWidth", v(120.0));
    EXPECT_EQ(rect->property("width"), v(30.0));
    // A reset removes the written value instead of writing another one. Reading 120 and not 100
    // afterwards shows that the width follows the current implicit width, not the one from before
    // the write.
    rect->resetProperty(rect->metaObject()->indexOfProperty("width"));
    EXPECT_EQ(rect->property("width"), v(120.0));
}

// Collects the names of changed properties in the order they are announced. The index is resolved
// through the meta-object of the object that changed, so inherited properties are named correctly
// too.
struct Recorder : ZPropertyObserver {
    std::vector<std::string> names;
    void propertyChanged(ZObject *o, int index) override { names.push_back(o->metaObject()->property(index)->name); }
};

TEST(SceneTypes, TextImplicitSizeFollowsTextFontAndPaddings) {
    auto text = create("Text");
    ASSERT_TRUE(text);
    Recorder rec;
    // With -1 in place of a property index the recorder is not tied to one property. The test
    // needs this, since it writes the text and then looks for an announcement of the width.
    text->addPropertyObserver(&rec, -1);
    const double em = ZTavoTextMetrics::DefaultPixelSize;
    // Empty text is one line high and has no width.
    EXPECT_EQ(text->property("implicitWidth"), v(0.0));
    EXPECT_EQ(text->property("implicitHeight"), v(ZTavoTextMetrics::LineHeightPerEm * em));
    text->setProperty("text", v(ZStringLiteral("abcd\nxy")));
    // Only the longest line counts for the width: "abcd" has four glyphs, so 4 * 0.6 * 14 = 33.6,
    // while both lines count for the height.
    EXPECT_EQ(text->property("implicitWidth"), v(4 * ZTavoTextMetrics::AdvancePerEm * em));
    EXPECT_EQ(text->property("implicitHeight"), v(2 * ZTavoTextMetrics::LineHeightPerEm * em));
    // The width of the item follows, and is announced.
    EXPECT_EQ(text->property("width"), text->property("implicitWidth"));
    EXPECT_NE(std::find(rec.names.begin(), rec.names.end(), "width"), rec.names.end());
    ZFont font;
    font.pixelSize = 10;
    text->setProperty("font", v(font));
    text->setProperty("padding", v(3.0));
    // A single side takes precedence over the general padding. The right side becomes 1, and the
    // left side, never written, still reads 3 from the general value.
    text->setProperty("rightPadding", v(1.0));
    EXPECT_EQ(text->property("leftPadding"), v(3.0));
    // With the 10 px font the four glyphs take 4 * 0.6 * 10 = 24, and the paddings of 3 and 1
    // bring the implicit width to 28.
    EXPECT_EQ(text->property("implicitWidth"), v(4 * ZTavoTextMetrics::AdvancePerEm * 10 + 3.0 + 1.0));
    // The recorder is declared after the text and is therefore destroyed before it. Unregistering
    // here keeps the text from holding a pointer to a dead observer.
    text->removePropertyObserver(&rec);
}

TEST(SceneTypes, EnabledFollowsTheParentItem) {
    auto parent = create("Rectangle");
    ASSERT_TRUE(parent);
    // The child is created under the parent, which owns it, so it is kept as a raw pointer.
    // Wrapping it in a unique_ptr as well would delete it twice.
    auto *child = static_cast<ZTavoItem *>(dekFindElementType("ZeTavo", "Text")->create(parent.get()));
    Recorder rec;
    // Observes this one property only, which lets the test compare the whole list of recorded
    // names below.
    child->addPropertyObserver(&rec, child->metaObject()->indexOfProperty("enabled"));
    EXPECT_EQ(child->property("enabled"), v(true));
    parent->setProperty("enabled", v(false));
    EXPECT_EQ(child->property("enabled"), v(false));
    // The child itself was not written, yet its effective value changed, so it must announce the
    // change exactly once. The check has to come before the writes below, which may add further
    // entries.
    EXPECT_EQ(rec.names, std::vector<std::string>{"enabled"});
    parent->setProperty("enabled", v(true));
    // The other half of the rule: an enabled parent does not override a child that was disabled
    // itself. The child reads true only while both its own value and the parent's are true.
    child->setProperty("enabled", v(false));
    EXPECT_EQ(child->property("enabled"), v(false));
    child->removePropertyObserver(&rec);
}

TEST(SceneTypes, RectangleBorderIsItsOwnPen) {
    auto a = create("Rectangle"), b = create("Rectangle");
    ZVariant pa = a->property("border"), pb = b->property("border");
    ASSERT_TRUE(pa.isValid());
    // The variant stores the pointer itself, so constData() is the address of that pointer and one
    // more dereference yields the pen.
    auto *penA = *static_cast<ZObject *const *>(pa.constData());
    auto *penB = *static_cast<ZObject *const *>(pb.constData());
    ASSERT_NE(penA, nullptr);
    EXPECT_NE(penA, penB);
    // The rectangle is the parent of its pen and so keeps it alive. The raw pointers in this test
    // are valid only as long as a and b exist.
    EXPECT_EQ(penA->parent(), a.get());
    EXPECT_EQ(penA->property("width"), v(1.0));
    EXPECT_TRUE(penA->setProperty("width", v(2.0)));
    EXPECT_EQ(penA->property("width"), v(2.0));
    // The pen's own properties can be written, as the width above shows, but the pointer to it
    // cannot. Accepting the other pen would leave two rectangles sharing one border.
    EXPECT_FALSE(a->setProperty("border", pb)) << "the border group is not replaceable";
}

// The owner is a type name as fromName() expects it: with a star for element classes, without one
// for the plain holders Ze and ZDekEasingEnums.
struct EnumRow {
    const char *owner; // type name
    const char *enumName;
    const char *key;
};
// Enumerations by owner type name, enumeration name and key, as the binding code looks them up.
const EnumRow enumRows[] = {
    {"ZTavoText*", "HAlignment", "AlignHCenter"},   {"ZTavoText*", "VAlignment", "AlignVCenter"},
    {"ZTavoText*", "TextElideMode", "ElideRight"},  {"ZTavoText*", "WrapMode", "WordWrap"},
    {"Ze", "AlignmentFlag", "AlignLeft"},          {"Ze", "CheckState", "PartiallyChecked"},
    {"Ze", "Orientation", "Vertical"},             {"Ze", "LayoutDirection", "RightToLeft"},
    {"ZDekEasingEnums", "Type", "InOutCubic"},     {"ZDekEasingEnums", "Type", "OutCubic"},
    {"ZTavoItemView*", "HighlightRangeMode", "ApplyRange"},
    {"ZTavoListView*", "HighlightRangeMode", "StrictlyEnforceRange"}, // found through the base
    {"ZTavoListView*", "Orientation", "Horizontal"},  {"ZTavoListView*", "SnapMode", "SnapOneItem"},
    {"ZTavoFlickable*", "BoundsBehaviorFlag", "StopAtBounds"},
    {"ZTavoFlickable*", "FlickableDirection", "AutoFlickIfNeeded"},
};

TEST(SceneTypes, EnumerationsByOwnerNameAndKey) {
    for (const EnumRow &row : enumRows) {
        SCOPED_TRACE(std::string(row.owner) + " " + row.enumName + "." + row.key);
        ZMetaType owner = ZMetaType::fromName(row.owner);
        ASSERT_TRUE(owner.isValid());
        ASSERT_NE(owner.metaObject(), nullptr);
        // The search includes base classes. ZTavoListView* finds HighlightRangeMode this way,
        // though the enumeration is also listed under ZTavoItemView*.
        const ZMetaEnum *e = owner.metaObject()->findEnum(row.enumName);
        ASSERT_NE(e, nullptr);
        int value;
        // Success is reported by the return value and the number goes to the out parameter, so a
        // caller must test the result before it uses the value.
        EXPECT_TRUE(e->keyToValue(row.key, &value));
        EXPECT_FALSE(e->keyToValue("NoSuchKey", &value));
    }
    EXPECT_TRUE(ZTavoEnums::ze()->findEnum("AlignmentFlag")->isFlag);
    // The last argument comes back both for an unknown key in a known enumeration and for an
    // unknown enumeration. -7 stands for neither, it is just easy to tell from a real result.
    EXPECT_EQ(ZTavoEnums::value(ZTavoEnums::ze(), "CheckState", "NoSuchKey", -7), -7);
    EXPECT_EQ(ZTavoEnums::value(ZTavoEnums::ze(), "NoSuchEnum", "Checked", -7), -7);
}

TEST(SceneTypes, DefaultsAreTheirKeysNotNumbers) {
    // Each enum default is the value of a named key of its own table.
    struct Row {
        const char *element, *property, *enumName, *key;
    } rows[] = {{"Text", "horizontalAlignment", "HAlignment", "AlignLeft"},
                {"Text", "verticalAlignment", "VAlignment", "AlignTop"},
                {"Text", "elide", "TextElideMode", "ElideNone"},
                {"Text", "wrapMode", "WrapMode", "NoWrap"},
                {"ListView", "orientation", "Orientation", "Vertical"},
                {"ListView", "highlightRangeMode", "HighlightRangeMode", "NoHighlightRange"}};
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.element) + "." + r.property);
        auto o = create(r.element);
        // INT_MIN serves as the "not found" answer. The assertion after it keeps a misspelled
        // enumeration or key from being compared as if it were a real default.
        int expected = ZTavoEnums::value(o->metaObject(), r.enumName, r.key, INT_MIN);
        ASSERT_NE(expected, INT_MIN);
        // Enumeration properties are plain ints to the meta-object, hence the comparison with an
        // int variant.
        EXPECT_EQ(o->property(r.property), v(expected));
    }
    EXPECT_EQ(ZEasingCurve{}.type, ZTavoEnums::value(ZTavoEnums::easing(), "Type", "Linear", INT_MIN));
}

TEST(SceneTypes, AttachedAndHolderElements) {
    const ZDekElementType *window = dekFindElementType("ZeTavo", "Window");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->attachedCreate);
    auto item = create("Item");
    // The attached object becomes a child of the item and is deleted with it, so the raw pointer
    // must not be wrapped in an owner.
    ZObject *attached = window->attachedCreate(item.get());
    EXPECT_EQ(attached->parent(), item.get()) << "owned by the object it is attached to";
    // An int zero: the attached height is a whole number, unlike the double sizes of the items.
    EXPECT_EQ(attached->property("height"), v(0));
    ZVariant shownBy = attached->property("window"); // no window shows the item
    // The flag has to be checked before the cast, because only a type with it stores an object
    // pointer. "No window" is thus a valid variant holding a null pointer, not an invalid variant.
    ASSERT_TRUE(shownBy.metaType().flags() & ZMetaType::PointerToZObject);
    EXPECT_EQ(*static_cast<ZObject *const *>(shownBy.constData()), nullptr);

    const ZDekElementType *list = dekFindElementType("ZeTavo", "ListView");
    ASSERT_TRUE(list->attachedCreate);
    ZObject *view = list->attachedCreate(item.get());
    // The property is declared with the base type of the item views, so code that reads it cannot
    // count on a ZTavoListView*.
    EXPECT_STREQ(view->metaObject()->property(view->metaObject()->indexOfProperty("view"))->type.name(), "ZTavoItemView*");

    for (const char *holder : {"Ze", "Easing"}) {
        const ZDekElementType *t = dekFindElementType("ZeTavo", holder);
        ASSERT_NE(t, nullptr) << holder;
        EXPECT_FALSE(t->create) << holder << " is never instantiated";
    }
    // The element and its type may differ in name, as with Easing and ZDekEasingEnums. Both ways
    // in must reach the same meta-object, or enumerations would be looked up in two places.
    EXPECT_EQ(ZMetaType::fromName("Ze").metaObject(), dekFindElementType("ZeTavo", "Ze")->metaObject);
    EXPECT_EQ(ZMetaType::fromName("ZDekEasingEnums").metaObject(), dekFindElementType("ZeTavo", "Easing")->metaObject);
}

TEST(SceneTypes, ComponentCompletedIsCalledThroughItsMetaMethod) {
    const ZDekElementType *component = dekFindElementType("ZeTavo", "Component");
    ASSERT_TRUE(component && component->attachedCreate);
    auto item = create("Item");
    // The cast gives null when the object is of another class, which the next line turns into a
    // clear failure.
    auto *attached = ze_objectcast<ZTavoComponentAttached>(component->attachedCreate(item.get()));
    ASSERT_NE(attached, nullptr);
    std::vector<int> calls;
    attached->addHandler(ZTavoComponentAttached::Completed, [&] { calls.push_back(1); });
    attached->addHandler(ZTavoComponentAttached::Completed, [&] { calls.push_back(2); });
    attached->addHandler(ZTavoComponentAttached::Destruction, [&] { calls.push_back(9); });
    attached->addHandler(ZTavoComponentAttached::Completed, nullptr); // ignored
    // Looked up by name, and its signature is checked before the call, because invoke() takes
    // untyped slots and could not notice a mismatch in the call below.
    const ZMetaMethodDecl *completed = attached->metaObject()->findMethod("completed");
    ASSERT_NE(completed, nullptr);
    EXPECT_EQ(completed->returnType, ZMetaType::fromType<void>());
    EXPECT_TRUE(completed->parameterTypes.empty());
    void *args[] = {nullptr};
    EXPECT_TRUE(completed->invoke(attached, args));
    // Handlers run in the order they were added. The 9 must be missing, since it belongs to
    // Destruction, and the null handler must neither add an entry nor disturb the call.
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    // Called on another object, the hook refuses.
    EXPECT_FALSE(completed->invoke(item.get(), args));
}
} // namespace
