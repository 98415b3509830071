/*
 * Tests the button, delegate, container and other non-visual templates without a style or a scene.
 * Most tests create an element through its registered type, write properties by name and read back
 * the values derived from them, the way a binding would see them. A ChangeRecorder checks that a
 * derived value is also announced when its source changes; its names are cleared between steps, so
 * that an earlier announcement cannot satisfy a later check. Some tests build C++ objects directly
 * where the order of creation, placing or destruction matters.
 */
#include "templatestestsupport.h"

#include "ze/dek/zdektypes.h"
#include "ze/templates/ztavobuttons.h"
#include "ze/templates/ztavocontainers.h"
#include "ze/templates/ztavodelegates.h"
#include "ze/templates/ztavononvisual.h"
#include "ze/templates/ztavovalueinputs.h"

#include <memory>
#include <optional>
#include <utility>

namespace {
// The object has no parent, so the unique_ptr alone owns it. A failed lookup is reported and gives
// null, which only the tests with an ASSERT on the result stop at.
std::unique_ptr<ZObject> create(const char *element) {
    const ZDekElementType *type = dekFindElementType("ZeTavo.Templates", element);
    EXPECT_TRUE(type && type->create) << element;
    return std::unique_ptr<ZObject>(type && type->create ? type->create(nullptr) : nullptr);
}

// The type name of property `name` of `o`'s class; "<none>" when it has none.
std::string propertyType(const ZObject &o, const char *name) {
    // An unknown name is not checked here: it relies on property() giving null for the index that
    // indexOfProperty returns in that case.
    const ZMetaObject *meta = o.metaObject();
    const ZMetaPropertyDecl *p = meta->property(meta->indexOfProperty(name));
    return p ? std::string(p->type.name()) : std::string("<none>");
}

TEST(TemplateRegistration, EveryElementCreatesItsClassWithAPointerTypeByName) {
    const std::pair<const char *, const char *> table[] = {
        {"Control", "ZTavoControl"},           {"AbstractButton", "ZTavoAbstractButton"},
        {"Button", "ZTavoButton"},             {"RoundButton", "ZTavoRoundButton"},
        {"ToolButton", "ZTavoToolButton"},     {"TabButton", "ZTavoTabButton"},
        {"DelayButton", "ZTavoDelayButton"},   {"CheckBox", "ZTavoCheckBox"},
        {"RadioButton", "ZTavoRadioButton"},   {"Switch", "ZTavoSwitch"},
        {"Container", "ZTavoContainer"},       {"ApplicationWindow", "ZTavoApplicationWindow"},
        {"Action", "ZTavoAction"},             {"ActionGroup", "ZTavoActionGroup"},
        {"ButtonGroup", "ZTavoButtonGroup"},
        {"ItemDelegate", "ZTavoItemDelegate"}, {"SwipeDelegate", "ZTavoSwipeDelegate"},
        {"CheckDelegate", "ZTavoCheckDelegate"}, {"RadioDelegate", "ZTavoRadioDelegate"},
        {"SwitchDelegate", "ZTavoSwitchDelegate"},
    };
    // Each element must create exactly the named class, not a subclass or a base. The pointer type
    // has to be registered as well, since properties that hold such an object name it by that
    // type.
    for (auto [element, className] : table) {
        SCOPED_TRACE(element);
        auto object = create(element);
        ASSERT_TRUE(object);
        EXPECT_STREQ(object->metaObject()->className(), className);
        ZMetaType pointer = ZMetaType::fromName(std::string(className) + "*");
        ASSERT_TRUE(pointer.isValid());
        EXPECT_EQ(pointer.metaObject(), object->metaObject());
    }
    // Check boxes, radio buttons and switches share the base that bindings name.
    const ZMetaObject *indicator = ZMetaType::fromName("ZTavoIndicatorButton*").metaObject();
    // Ends the test if the base is not registered, as the inherits checks below would otherwise
    // compare with null.
    ASSERT_TRUE(indicator);
    for (const char *element : {"CheckBox", "RadioButton", "Switch"})
        EXPECT_TRUE(create(element)->metaObject()->inherits(indicator)) << element;
    // A delay button is a button but has no place in the indicator family, so the check needs both
    // a negative and a positive half.
    EXPECT_FALSE(create("DelayButton")->metaObject()->inherits(indicator));
    EXPECT_TRUE(create("DelayButton")->metaObject()->inherits(&ZTavoAbstractButton::staticMetaObject));
    // Every delegate is an item delegate, and none an indicator button.
    for (const char *element : {"SwipeDelegate", "CheckDelegate", "RadioDelegate", "SwitchDelegate"}) {
        EXPECT_TRUE(create(element)->metaObject()->inherits(&ZTavoItemDelegate::staticMetaObject)) << element;
        EXPECT_FALSE(create(element)->metaObject()->inherits(indicator)) << element;
    }
}

// The declared type must be the one the value is really stored as: numbers are double, and an
// enumeration such as display is a plain int.
TEST(TemplateRegistration, PropertyTypesTellTheTruth) {
    auto button = create("Button");
    auto typeOf = [&](const char *name) { return propertyType(*button, name); };
    EXPECT_EQ(typeOf("leftPadding"), "double");
    EXPECT_EQ(typeOf("down"), "bool");
    EXPECT_EQ(typeOf("display"), "int");
    EXPECT_EQ(typeOf("text"), "ZString");
    EXPECT_EQ(typeOf("palette"), "ZTavoPalette*");
    EXPECT_EQ(typeOf("contentItem"), "ZTavoItem*");
    EXPECT_EQ(typeOf("indicator"), "ZTavoItem*");
    auto window = create("ApplicationWindow");
    const ZMetaPropertyDecl *color = window->metaObject()->property(window->metaObject()->indexOfProperty("color"));
    ASSERT_TRUE(color);
    EXPECT_STREQ(color->type.name(), "ZColor");
}

// Writes, in order, and the resolved paddings and available size that follow.
struct PaddingCase {
    // The cases run on a control of 100 by 40, from which the two expected available sizes are
    // worked out.
    const char *what;
    std::vector<std::pair<const char *, double>> writes;
    double left, right, top, bottom, availableWidth, availableHeight;
};

// Each side takes the first value written of its own, its direction's and the general one. With
// padding 6, horizontalPadding 8 and leftPadding 2, left is 2, right 8, top and bottom 6, which
// leaves 100 - 10 = 90 by 40 - 12 = 28. Padding 60 would leave -20 by -80, and both are held at 0.
// Negative paddings are kept and enlarge the area: 100 + 10 = 110.
TEST(ControlPaddings, SidesResolveFromTheirOwnThenDirectionalThenGeneralValue) {
    const PaddingCase table[] = {
        {"nothing written", {}, 0, 0, 0, 0, 100, 40},
        {"padding only", {{"padding", 6}}, 6, 6, 6, 6, 88, 28},
        {"horizontal over padding", {{"padding", 6}, {"horizontalPadding", 8}}, 8, 8, 6, 6, 84, 28},
        {"vertical over padding", {{"padding", 6}, {"verticalPadding", 1}}, 6, 6, 1, 1, 88, 38},
        {"side over horizontal", {{"padding", 6}, {"horizontalPadding", 8}, {"leftPadding", 2}}, 2, 8, 6, 6, 90, 28},
        {"side over padding", {{"padding", 6}, {"bottomPadding", 0}}, 6, 6, 6, 0, 88, 34},
        {"padding written after the side", {{"rightPadding", 3}, {"padding", 10}}, 10, 3, 10, 10, 87, 20},
        {"available size never below 0", {{"padding", 60}}, 60, 60, 60, 60, 0, 0},
        {"negative paddings widen it", {{"padding", -5}}, -5, -5, -5, -5, 110, 50},
    };
    for (const PaddingCase &c : table) {
        SCOPED_TRACE(c.what);
        auto control = create("Control");
        write(*control, "width", 100);
        write(*control, "height", 40);
        // The writes run in the order of the table because one case depends on it: rightPadding 3
        // written before padding 10 must still be 3 afterwards, giving 100 - 13 = 87.
        for (auto [name, value] : c.writes) write(*control, name, value);
        EXPECT_EQ(readNumber(*control, "leftPadding"), c.left);
        EXPECT_EQ(readNumber(*control, "rightPadding"), c.right);
        EXPECT_EQ(readNumber(*control, "topPadding"), c.top);
        EXPECT_EQ(readNumber(*control, "bottomPadding"), c.bottom);
        EXPECT_EQ(readNumber(*control, "availableWidth"), c.availableWidth);
        EXPECT_EQ(readNumber(*control, "availableHeight"), c.availableHeight);
    }
}

// A NaN must count as a written value and reach the sides and directions. Code that used NaN to
// mark "not written" would fall back to 0 here.
TEST(ControlPaddings, ANotANumberPaddingReachesTheSides) {
    auto control = create("Control");
    write(*control, "padding", NAN);
    EXPECT_TRUE(std::isnan(readNumber(*control, "leftPadding")));
    EXPECT_TRUE(std::isnan(readNumber(*control, "verticalPadding")));
}

TEST(ControlPaddings, ResettingASideFallsBackAgain) {
    auto control = create("Control");
    write(*control, "padding", 4);
    write(*control, "leftPadding", 9);
    // A reset removes the side's own value, which is not the same as writing 4: from here on the
    // side follows the general padding again.
    control->resetProperty(control->metaObject()->indexOfProperty("leftPadding"));
    EXPECT_EQ(readNumber(*control, "leftPadding"), 4);
}

// There are no available sizes in these cases, since the test reads only the four insets.
struct InsetCase {
    const char *what;
    std::vector<std::pair<const char *, double>> writes;
    double left, right, top, bottom;
};

// Insets resolve in two steps, a side's own value and then its direction's. With horizontalInset
// 3, rightInset 1 and topInset 7, left is 3, right 1 and top 7, while bottom stays at 0 because
// nothing was written for it.
TEST(ControlInsets, SidesResolveFromHorizontalAndVerticalInsets) {
    const InsetCase table[] = {
        {"defaults", {}, 0, 0, 0, 0},
        {"horizontal", {{"horizontalInset", 3}}, 3, 3, 0, 0},
        {"vertical", {{"verticalInset", -2}}, 0, 0, -2, -2},
        {"side wins", {{"horizontalInset", 3}, {"rightInset", 1}, {"topInset", 7}}, 3, 1, 7, 0},
    };
    for (const InsetCase &c : table) {
        SCOPED_TRACE(c.what);
        auto control = create("Control");
        for (auto [name, value] : c.writes) write(*control, name, value);
        EXPECT_EQ(readNumber(*control, "leftInset"), c.left);
        EXPECT_EQ(readNumber(*control, "rightInset"), c.right);
        EXPECT_EQ(readNumber(*control, "topInset"), c.top);
        EXPECT_EQ(readNumber(*control, "bottomInset"), c.bottom);
    }
    // There is no general inset.
    auto control = create("Control");
    EXPECT_EQ(control->metaObject()->indexOfProperty("inset"), -1);
}

TEST(ControlPaddings, AChangeOfPaddingIsAnnouncedForEverythingDerivedFromIt) {
    auto control = create("Control");
    // Gives the left side its own value before watching starts. Its value stays 1 when padding
    // becomes 5, and yet leftPadding is expected among the announced names: the derived names are
    // announced together, without comparing each one.
    write(*control, "leftPadding", 1);
    ChangeRecorder recorder;
    recorder.watch(*control);
    write(*control, "padding", 5);
    for (const char *name : {"padding", "horizontalPadding", "verticalPadding", "leftPadding", "rightPadding",
                             "topPadding", "bottomPadding", "availableWidth", "availableHeight"})
        EXPECT_TRUE(recorder.saw(name)) << name;
    recorder.names.clear();
    // A width change touches only the horizontal result, so availableHeight must stay silent.
    write(*control, "width", 50);
    EXPECT_TRUE(recorder.saw("availableWidth"));
    EXPECT_FALSE(recorder.saw("availableHeight"));
}

TEST(ControlItems, ImplicitContentAndBackgroundSizesFollowTheirItems) {
    auto control = create("Control");
    EXPECT_EQ(readNumber(*control, "implicitContentWidth"), 0);
    EXPECT_EQ(readNumber(*control, "implicitBackgroundHeight"), 0);

    // Plain new is right here: the control takes over both items when they are assigned and
    // deletes the background with itself, while the content item is deleted by hand further down.
    auto *content = new ZTavoItem;
    auto *background = new ZTavoItem;
    write(*content, "implicitWidth", 50);
    write(*content, "implicitHeight", 17);
    write(*background, "implicitWidth", 100);
    write(*background, "implicitHeight", 40);
    writeItem(*control, "contentItem", content);
    writeItem(*control, "background", background);
    // The control shows and owns the items it was given.
    EXPECT_EQ(content->parentItem(), control.get());
    EXPECT_EQ(background->parent(), control.get());
    EXPECT_EQ(readNumber(*control, "implicitContentWidth"), 50);
    EXPECT_EQ(readNumber(*control, "implicitContentHeight"), 17);
    EXPECT_EQ(readNumber(*control, "implicitBackgroundWidth"), 100);
    EXPECT_EQ(readNumber(*control, "implicitBackgroundHeight"), 40);

    ChangeRecorder recorder;
    recorder.watch(*control);
    // Content and background are followed separately. A change of 50 to 120 in one must update and
    // announce its own size and leave the other's name unannounced.
    write(*content, "implicitWidth", 120);
    EXPECT_TRUE(recorder.saw("implicitContentWidth"));
    EXPECT_FALSE(recorder.saw("implicitBackgroundWidth"));
    EXPECT_EQ(readNumber(*control, "implicitContentWidth"), 120);
    recorder.names.clear();
    write(*background, "implicitHeight", 44);
    EXPECT_TRUE(recorder.saw("implicitBackgroundHeight"));
    EXPECT_FALSE(recorder.saw("implicitContentHeight"));

    // A destroyed item leaves a null property and zero sizes, announced.
    recorder.names.clear();
    // Deletes the item behind the control's back. The control must notice, clear its pointer and
    // announce both the property and the size, or the reads below would touch freed memory.
    delete content;
    EXPECT_TRUE(recorder.saw("contentItem"));
    EXPECT_TRUE(recorder.saw("implicitContentWidth"));
    EXPECT_EQ(readNumber(*control, "implicitContentWidth"), 0);
    EXPECT_EQ(readItem(*control, "contentItem"), nullptr);
}

// Assigning a second item must take the first out of the control and stop listening to it. The
// first item is then given a width of 70, which may neither be announced nor replace the 9 of the
// second.
TEST(ControlItems, AReplacedItemIsNoLongerFollowed) {
    auto control = create("Control");
    auto *first = new ZTavoItem;
    auto *second = new ZTavoItem;
    write(*second, "implicitWidth", 9);
    writeItem(*control, "contentItem", first);
    writeItem(*control, "contentItem", second);
    EXPECT_EQ(first->parentItem(), nullptr);
    ChangeRecorder recorder;
    recorder.watch(*control);
    write(*first, "implicitWidth", 70);
    EXPECT_FALSE(recorder.saw("implicitContentWidth"));
    EXPECT_EQ(readNumber(*control, "implicitContentWidth"), 9);
}

// The indicator belongs to the button classes rather than to Control, but it follows the same
// rule: the size is taken over on assignment, and a later change from 28 to 20 is passed on and
// announced.
TEST(ButtonIndicator, ImplicitIndicatorSizeFollowsTheIndicator) {
    auto box = create("CheckBox");
    auto *indicator = new ZTavoItem;
    write(*indicator, "implicitHeight", 28);
    writeItem(*box, "indicator", indicator);
    EXPECT_EQ(readNumber(*box, "implicitIndicatorHeight"), 28);
    ChangeRecorder recorder;
    recorder.watch(*box);
    write(*indicator, "implicitHeight", 20);
    EXPECT_TRUE(recorder.saw("implicitIndicatorHeight"));
    EXPECT_EQ(readNumber(*box, "implicitIndicatorHeight"), 20);
}

// An empty optional means that the property is not written at all, which is a different case from
// writing false.
struct DownCase {
    std::optional<bool> pressed, down;
    bool expected;
};

// Until down is written, it mirrors pressed. Once written, it wins in both directions: pressed
// with down false reads false, and not pressed with down true reads true.
TEST(ButtonStates, DownShowsThePressUnlessWritten) {
    const DownCase table[] = {
        {{}, {}, false}, {true, {}, true}, {false, {}, false},
        {true, false, false}, {false, true, true}, {{}, true, true},
    };
    for (const DownCase &c : table) {
        auto button = create("Button");
        if (c.pressed) writeFlag(*button, "pressed", *c.pressed);
        if (c.down) writeFlag(*button, "down", *c.down);
        EXPECT_EQ(readFlag(*button, "down"), c.expected)
            << "pressed " << c.pressed.value_or(false) << " down " << (c.down ? int(*c.down) : -1);
    }
    // A fresh button whose down was never written, so that pressing it has to announce down as
    // well.
    auto button = create("Button");
    ChangeRecorder recorder;
    recorder.watch(*button);
    writeFlag(*button, "pressed", true);
    EXPECT_TRUE(recorder.saw("down"));
}

// Whether a button can be checked and whether it excludes its siblings is set by the class alone,
// before any property is written. The delegates must agree with the plain control of their kind:
// RadioDelegate with RadioButton, CheckDelegate with CheckBox, SwitchDelegate with Switch.
TEST(ButtonStates, KindsDifferInTheirDefaults) {
    struct Row {
        const char *element;
        bool checkable, autoExclusive;
    };
    const Row table[] = {{"Button", false, false},   {"TabButton", true, true},     {"CheckBox", true, false},
                         {"RadioButton", true, true}, {"Switch", true, false},      {"DelayButton", false, false},
                         {"ItemDelegate", false, false}, {"SwipeDelegate", false, false},
                         {"CheckDelegate", true, false}, {"RadioDelegate", true, true},
                         {"SwitchDelegate", true, false}};
    for (const Row &r : table) {
        auto button = create(r.element);
        EXPECT_EQ(readFlag(*button, "checkable"), r.checkable) << r.element;
        EXPECT_EQ(readFlag(*button, "autoExclusive"), r.autoExclusive) << r.element;
    }
}

// Without a position the handle rests at the end given by checked: 0 when unchecked, 1 when
// checked.
struct PositionCase {
    std::optional<double> position;
    bool checked, mirrored;
    double visual;
};

// The visual position is the position itself, or 1 minus it when mirrored: 0.25 becomes 0.75, and
// a checked, mirrored switch with no written position goes from 1 to 0.
TEST(SwitchPosition, VisualPositionIsMirroredWithTheLayout) {
    const PositionCase table[] = {
        {{}, false, false, 0},  {{}, true, false, 1},  {{}, true, true, 0},   {{}, false, true, 1},
        {0.25, false, false, 0.25}, {0.25, false, true, 0.75}, {0.6, true, true, 0.4},
    };
    for (const char *element : {"Switch", "SwitchDelegate"}) {
        SCOPED_TRACE(element);
        for (const PositionCase &c : table) {
            auto sw = create(element);
            writeFlag(*sw, "checked", c.checked);
            writeFlag(*sw, "mirrored", c.mirrored);
            // The position is written last, because a change of checked moves the handle to its
            // end. Written earlier, the 0.6 of the last case would be replaced by 1.
            if (c.position) write(*sw, "position", *c.position);
            EXPECT_DOUBLE_EQ(readNumber(*sw, "visualPosition"), c.visual)
                << c.position.value_or(-1) << " checked " << c.checked << " mirrored " << c.mirrored;
        }
        // Checking moves the handle to the end again, announced.
        auto sw = create(element);
        // Leaves the handle between its ends, so that checking visibly moves it from 0.4 to 1.
        // Mirroring then changes only the visual side, from 1 to 0.
        write(*sw, "position", 0.4);
        ChangeRecorder recorder;
        recorder.watch(*sw);
        writeFlag(*sw, "checked", true);
        EXPECT_TRUE(recorder.saw("visualPosition"));
        EXPECT_EQ(readNumber(*sw, "position"), 1);
        recorder.names.clear();
        writeFlag(*sw, "mirrored", true);
        EXPECT_TRUE(recorder.saw("visualPosition"));
        EXPECT_EQ(readNumber(*sw, "visualPosition"), 0);
    }
}

// The smaller side of 40 by 30 gives 30 / 2 = 15. After 4 is written, a height of 10 would give 5,
// so reading 4 shows that the written radius is no longer derived.
TEST(RoundButton, RadiusIsHalfTheSmallerSideUntilWritten) {
    auto button = create("RoundButton");
    write(*button, "width", 40);
    write(*button, "height", 30);
    EXPECT_EQ(readNumber(*button, "radius"), 15);
    write(*button, "radius", 4);
    write(*button, "height", 10);
    EXPECT_EQ(readNumber(*button, "radius"), 4);
}

TEST(DelayButton, DelayAndProgressAreTypedAndWritable) {
    auto button = create("DelayButton");
    // get gives a pointer only when the variant really holds that type, so this checks that delay
    // is stored as an int and not merely convertible to one.
    EXPECT_TRUE(button->property("delay").get<int>());
    write(*button, "progress", 0.5);
    EXPECT_EQ(readNumber(*button, "progress"), 0.5);
}

// Enumeration values are read by key; a class whose table says otherwise is followed.
TEST(ButtonDisplay, DefaultDisplayIsFoundByKeyNotByNumber) {
    auto button = create("Button");
    int textBesideIcon = -1;
    // The pointer from findEnum is used unchecked, so a class without a Display enumeration would
    // crash here instead of failing.
    ASSERT_TRUE(button->metaObject()->findEnum("Display")->keyToValue("TextBesideIcon", &textBesideIcon));
    EXPECT_EQ(button->property("display").value<int>(), textBesideIcon);

    // The same class with unusual values for its keys.
    ZMetaObject::Data data = ZClassDecl("ZTavoButton", &ZTavoButton::staticMetaObject)
                                 .enumeration("Display", {{"IconOnly", 40}, {"TextOnly", 41}, {"TextBesideIcon", 97},
                                                          {"TextUnderIcon", 43}})
                                 .data();
    // Derives from the button's own meta object, so every other property is still found through
    // the base and only the Display table differs.
    ZMetaObject unusual(std::move(data));
    button->objectData()->dynamicMetaObject = &unusual;
    // The default must be looked up in the object's current meta object on each read. A number
    // remembered from the first read above would not give 97.
    EXPECT_EQ(button->property("display").value<int>(), 97);
    // Has to happen before the end of the test: unusual is declared after button and is destroyed
    // first, which would leave the button with a dangling meta object during its own destruction.
    button->objectData()->dynamicMetaObject = nullptr;
}

// A Ze type with unusual CheckState values, for when the scene module has none registered.
const ZMetaObject testZeMeta(ZClassDecl("Ze", nullptr)
                                 .enumeration("CheckState", {{"Unchecked", 7}, {"PartiallyChecked", 11}, {"Checked", 13}})
                                 .data());
// The meta object and the type description below have static storage, so a registration that
// refers to them stays valid after the test that made it.
const ZMetaObject *testZeMetaFn(const ZMetaTypeInterface *) { return &testZeMeta; }
const ZMetaTypeInterface testZeType = {1, 1, 0, 0, {0}, &testZeMetaFn, "Ze", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Registers the test type only if no Ze type exists, so a real one is never replaced. Nothing here
// takes the registration back, so later tests in the same process see it too. The test type has
// only CheckState; a lookup of any other enumeration on it finds nothing.
int checkState(const char *key) {
    if (!ZMetaType::fromName("Ze").isValid()) ZMetaType::registerType(&testZeType);
    const ZMetaObject *ze = ZMetaType::fromName("Ze").metaObject();
    int value = -100;
    EXPECT_TRUE(ze && ze->findEnum("CheckState") && ze->findEnum("CheckState")->keyToValue(key, &value)) << key;
    return value;
}

// checked is true for both Checked and PartiallyChecked, and false only for Unchecked. The values
// are fetched by key, as they depend on which Ze type is registered.
TEST(CheckBoxState, CheckStateAndCheckedFollowEachOther) {
    const int unchecked = checkState("Unchecked"), partially = checkState("PartiallyChecked"),
              checked = checkState("Checked");
    for (const char *element : {"CheckBox", "CheckDelegate"}) {
        SCOPED_TRACE(element);
        auto box = create(element);
        EXPECT_EQ(box->property("checkState").value<int>(), unchecked);
        writeFlag(*box, "checked", true);
        EXPECT_EQ(box->property("checkState").value<int>(), checked);

        ChangeRecorder recorder;
        recorder.watch(*box);
        // The box is checked at this point, and a partial state keeps it so. Only the following
        // write of unchecked turns checked to false, and that is the change the recorder must have
        // seen.
        ASSERT_TRUE(box->setProperty("checkState", ZVariant::fromValue(partially)));
        EXPECT_TRUE(readFlag(*box, "checked"));
        ASSERT_TRUE(box->setProperty("checkState", ZVariant::fromValue(unchecked)));
        EXPECT_FALSE(readFlag(*box, "checked"));
        EXPECT_TRUE(recorder.saw("checked"));
        // Checking ends a partial state written before.
        ASSERT_TRUE(box->setProperty("checkState", ZVariant::fromValue(partially)));
        // checked already reads true here because of the partial state. The write must still move
        // checkState on to Checked, so a setter that returned early on an equal value would break
        // this.
        writeFlag(*box, "checked", true);
        EXPECT_EQ(box->property("checkState").value<int>(), checked);
    }
}

TEST(ItemDelegates, RowsTakeNoFocusAndStartUnhighlighted) {
    int noFocus = -1, strongFocus = -1;
    // A missing Ze type ends the test here, before its meta object is dereferenced on the next
    // line.
    ASSERT_TRUE(ZMetaType::fromName("Ze").isValid());
    const ZMetaEnum *policy = ZMetaType::fromName("Ze").metaObject()->findEnum("FocusPolicy");
    ASSERT_TRUE(policy && policy->keyToValue("NoFocus", &noFocus) && policy->keyToValue("StrongFocus", &strongFocus));
    for (const char *element : {"ItemDelegate", "SwipeDelegate", "CheckDelegate", "RadioDelegate", "SwitchDelegate"}) {
        SCOPED_TRACE(element);
        auto row = create(element);
        EXPECT_EQ(row->property("focusPolicy").value<int>(-1), noFocus);
        EXPECT_FALSE(readFlag(*row, "highlighted"));
        ChangeRecorder recorder;
        recorder.watch(*row);
        writeFlag(*row, "highlighted", true);
        EXPECT_TRUE(readFlag(*row, "highlighted"));
        EXPECT_TRUE(recorder.saw("highlighted"));
    }
    // The contrast with an ordinary button shows that the delegates change the policy themselves
    // and do not just inherit it.
    EXPECT_EQ(create("Button")->property("focusPolicy").value<int>(-1), strongFocus);
}

// The group is created by the delegate and belongs to it: its parent is the delegate, the property
// cannot be written, and reading it again gives the same object. What can be changed are the
// properties on the group.
TEST(SwipeDelegate, SwipeIsAGroupOwnedByTheDelegate) {
    auto row = create("SwipeDelegate");
    const ZMetaObject *meta = row->metaObject();
    const ZMetaPropertyDecl *swipe = meta->property(meta->indexOfProperty("swipe"));
    ASSERT_TRUE(swipe);
    EXPECT_STREQ(swipe->type.name(), "ZTavoSwipe*");
    EXPECT_FALSE(swipe->flags & ZMetaPropertyDecl::Writable);
    ZVariant value = row->property("swipe");
    // The type is checked first, as the next line reads the stored bytes as an object pointer.
    ASSERT_EQ(value.metaType(), ZMetaType(&ZTavoSwipe::pointerMetaType));
    ZObject *group = *static_cast<ZObject *const *>(value.constData());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->parent(), row.get());
    EXPECT_EQ(*static_cast<ZObject *const *>(row->property("swipe").constData()), group) << "one group per delegate";
    // The temporary delegate lives until the end of this statement, so both groups exist at once
    // and their addresses can only be equal if they are shared.
    EXPECT_NE(*static_cast<ZObject *const *>(create("SwipeDelegate")->property("swipe").constData()), group);

    // What an application and the style set on it, with their types and defaults.
    auto typeOf = [&](const char *name) { return propertyType(*group, name); };
    EXPECT_EQ(typeOf("transition"), "ZTavoTransition*");
    EXPECT_EQ(typeOf("position"), "double");
    EXPECT_EQ(typeOf("left"), "ZDekComponent*");
    EXPECT_EQ(typeOf("right"), "ZDekComponent*");
    EXPECT_EQ(typeOf("behind"), "ZDekComponent*");
    EXPECT_EQ(readNumber(*group, "position"), 0);
    EXPECT_FALSE(readFlag(*group, "complete"));
    EXPECT_TRUE(readFlag(*group, "enabled"));
    // A negative position is a valid value and must not be held at 0 as a progress would be.
    write(*group, "position", -1);
    EXPECT_EQ(readNumber(*group, "position"), -1);
}

// contentWidth follows the content item from 80 to 90 until it is written. The written 30 then
// stays, even though the item grows to 200. The height was never written on either object, so it
// reads 0.
TEST(ContainerContent, ContentSizeIsTheContentItemsUnlessWritten) {
    auto container = create("Container");
    auto *content = new ZTavoItem;
    write(*content, "implicitWidth", 80);
    writeItem(*container, "contentItem", content);
    EXPECT_EQ(readNumber(*container, "contentWidth"), 80);
    ChangeRecorder recorder;
    recorder.watch(*container);
    write(*content, "implicitWidth", 90);
    EXPECT_TRUE(recorder.saw("contentWidth"));
    write(*container, "contentWidth", 30);
    write(*content, "implicitWidth", 200);
    EXPECT_EQ(readNumber(*container, "contentWidth"), 30);
    EXPECT_EQ(readNumber(*container, "contentHeight"), 0);
}

TEST(ContainerContent, CountAndCurrentItemTrackTheList) {
    auto object = create("Container");
    auto *container = static_cast<ZTavoContainer *>(object.get());
    auto a = std::make_unique<ZTavoItem>(), b = std::make_unique<ZTavoItem>();
    container->addItem(a.get());
    container->addItem(a.get()); // held once
    // An index below 0 is taken as the front, so the list becomes b, a. The null that follows is
    // ignored, which leaves a count of 2 with a at index 1.
    container->insertItem(-5, b.get());
    container->insertItem(0, nullptr);
    EXPECT_EQ(container->property("count").value<int>(), 2);
    ASSERT_TRUE(container->setProperty("currentIndex", ZVariant::fromValue(1)));
    EXPECT_EQ(readItem(*container, "currentItem"), a.get());
    // An index past the end is not an error; there is simply no current item.
    ASSERT_TRUE(container->setProperty("currentIndex", ZVariant::fromValue(7)));
    EXPECT_EQ(readItem(*container, "currentItem"), nullptr);
    // Removing at an index that does not exist must do nothing. Destroying a then takes it out of
    // the list by itself, so b moves to index 0 and the last call empties the container.
    container->removeItem(99);
    a.reset(); // destroyed elsewhere
    container->removeItem(0);
    EXPECT_EQ(container->count(), 0);
}

// The group only refers to its buttons. It is declared first, so the buttons are destroyed before
// it, and each must leave it as it goes.
TEST(ButtonGroup, CheckingOneUnchecksTheOthersWhileExclusive) {
    ZTavoButtonGroup group;
    ZTavoRadioButton a, b, c;
    group.addButton(&a);
    group.addButton(&b);
    group.addButton(&c);
    a.setChecked(true);
    b.setChecked(true);
    EXPECT_FALSE(a.isChecked());
    EXPECT_TRUE(b.isChecked());
    EXPECT_EQ(group.property("checkedButton").value<ZObject *>(), &b);
    // Once the group is not exclusive, checking c leaves b checked, so two members are checked at
    // the same time.
    ASSERT_TRUE(group.setProperty("exclusive", ZVariant::fromValue(false)));
    c.setChecked(true);
    EXPECT_TRUE(b.isChecked());
    {
        ZTavoCheckBox gone;
        group.addButton(&gone);
    } // a member destroyed while in the group leaves it
    // Removing b, which is still checked, must not leave it as the checked button; c is the one
    // that remains.
    group.removeButton(&b);
    EXPECT_EQ(group.property("checkedButton").value<ZObject *>(), &c);
}

// Three calls of the same method: an action that is not checkable stays unchecked, a checkable one
// becomes checked, and a disabled one ignores the call. If the disabled action still toggled, the
// last read would give false.
TEST(Action, TriggerTogglesOnlyCheckableEnabledActions) {
    auto action = create("Action");
    const ZMetaMethodDecl *trigger = action->metaObject()->findMethod("trigger");
    ASSERT_TRUE(trigger);
    void *args[] = {nullptr};
    trigger->invoke(action.get(), args);
    EXPECT_FALSE(readFlag(*action, "checked"));
    writeFlag(*action, "checkable", true);
    trigger->invoke(action.get(), args);
    EXPECT_TRUE(readFlag(*action, "checked"));
    writeFlag(*action, "enabled", false);
    trigger->invoke(action.get(), args);
    EXPECT_TRUE(readFlag(*action, "checked"));
}
} // namespace

// A delegate's attached Tumbler object may be made before or after the view places the
// delegate: either way it follows the tumbler's current index without anybody having read it.
TEST(TumblerAttached, FollowsTheTumblerItIsPlacedInWithoutAFirstRead) {
    // Runs both orders, since the attached object has to find the tumbler either when it is made
    // or later, when its delegate gets a new parent item.
    for (bool placedFirst : {false, true}) {
        SCOPED_TRACE(placedFirst ? "placed, then attached" : "attached, then placed");
        auto tumbler = create("Tumbler");
        ASSERT_TRUE(tumbler);
        auto *view = static_cast<ZTavoItem *>(tumbler.get());
        auto *delegate = new ZTavoItem(tumbler.get()); // owned by the tumbler, not yet placed
        // Clears only the visual parent and leaves the ownership, so that both orders start from
        // an unplaced delegate.
        delegate->setParentItem(nullptr);
        if (placedFirst) delegate->setParentItem(view);
        auto *attached = new ZTavoTumblerAttached(delegate); // owned by the delegate
        ChangeRecorder recorder;
        recorder.watch(*attached);
        if (!placedFirst) delegate->setParentItem(view);
        // Placing the delegate may already have announced something, and that must not count for
        // the index change. displacement is not read before this point either, because a first
        // read could itself start the following.
        recorder.names.clear();
        ASSERT_TRUE(tumbler->setProperty("currentIndex", ZVariant::fromValue(2)));
        EXPECT_TRUE(recorder.saw("displacement"));
        // An index of 2 puts the delegate two places behind the current one, hence -2.
        EXPECT_EQ(attached->property("displacement").value<double>(), -2.0);

        // Taken out of the tumbler, it no longer follows it.
        delegate->setParentItem(nullptr);
        // Taking the delegate out may be announced as well, so the names are cleared again before
        // the index moves to 3. From then on the displacement stays 0, whatever the index.
        recorder.names.clear();
        ASSERT_TRUE(tumbler->setProperty("currentIndex", ZVariant::fromValue(3)));
        EXPECT_FALSE(recorder.saw("displacement"));
        EXPECT_EQ(attached->property("displacement").value<double>(), 0.0);
    }
}
