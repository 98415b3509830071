// What the templates' attached objects and behaviour give an application that composes the
// style's controls the common way: scroll bars and indicators attached to the flickable they
// show, button groups, a stack view's initial item, fonts passed down the item tree, calendars
// that follow their locale and enumerations named by the module's type names. Each scene is built
// natively and interpreted.
#include "viewfixture.h"

#include "ze/tavo/ztavoscene.h"
#include "ze/tavo/ztavovalues.h"
#include "ze/dek/zdekmodels.h"

#include <gtest/gtest.h>

using namespace views;

namespace {
const std::string kHeader = "import ZeTavo\nimport ZeTavo.Controls.Ostel\n";

ZTavoItem *item(ZObject *o) { return ze_objectcast<ZTavoItem>(o); }
ZFont fontOf(const ZObject *o) { return o->property("font").value<ZFont>(); }
ZString textOf(const ZObject *o) { return o->property("text").value<ZString>(); }
} // namespace

// A Flickable's attached bars (the module's ScrollBar and ScrollIndicator, written by the module's
// names) join the flickable along its edges and show the part of the content in view, following
// the content's size and position and the flickable's own size.
TEST(AttachedScrollBars, FollowTheFlickableTheyAreAttachedTo) {
    for (const char *type : {"ScrollBar", "ScrollIndicator"})
        for (bool native : kModes) {
            SCOPED_TRACE(modeName(native) + " " + type);
            const std::string t = type;
            App app(kHeader + "Flickable {\n    width: 200; height: 100\n    contentWidth: 800; contentHeight: 400\n"
                              "    " + t + ".vertical: " + t + " { id: vbar }\n    " + t + ".horizontal: " + t +
                        " { id: hbar }\n}\n",
                    native);
            ASSERT_NE(app.root, nullptr) << app.error;
            ZObject *flick = app.root.get();
            ZTavoItem *vbar = item(app.id("vbar")), *hbar = item(app.id("hbar"));
            ASSERT_TRUE(vbar && hbar);
            EXPECT_EQ(vbar->parentItem(), flick);
            EXPECT_EQ(hbar->parentItem(), flick);
            EXPECT_EQ(integer(vbar, "orientation"), enumValue("Ze", "Orientation", "Vertical"));
            EXPECT_EQ(integer(hbar, "orientation"), enumValue("Ze", "Orientation", "Horizontal"));
            // Along the right and the bottom edge, as long as the flickable, as thick as they want.
            EXPECT_EQ(num(vbar, "x"), 200 - num(vbar, "implicitWidth"));
            EXPECT_EQ(num(vbar, "y"), 0);
            EXPECT_EQ(vbar->height(), 100);
            EXPECT_EQ(num(hbar, "y"), 100 - num(hbar, "implicitHeight"));
            EXPECT_EQ(hbar->width(), 200);
            struct Row {
                const char *what, *property;
                double value;
                double vSize, vPosition, hSize, hPosition;
            } rows[] = {
                {"as written", nullptr, 0, 0.25, 0, 0.25, 0},
                {"scrolled down", "contentY", 100, 0.25, 0.25, 0.25, 0},
                {"scrolled right", "contentX", 200, 0.25, 0.25, 0.25, 0.25},
                {"shorter content", "contentHeight", 200, 0.5, 0.5, 0.25, 0.25},
                {"back to the top", "contentY", 0, 0.5, 0, 0.25, 0.25},
                {"content that fits", "contentHeight", 50, 1, 0, 0.25, 0.25},
                {"back to the left", "contentX", 0, 1, 0, 0.25, 0},
                {"narrower content", "contentWidth", 100, 1, 0, 1, 0},
                {"no content size", "contentWidth", 0, 1, 0, 1, 0},
                {"a wider view", "width", 400, 1, 0, 1, 0},
                {"wider content", "contentWidth", 1600, 1, 0, 0.25, 0},
            };
            for (const Row &r : rows) {
                SCOPED_TRACE(r.what);
                if (r.property) app.set(flick, r.property, v(r.value));
                EXPECT_DOUBLE_EQ(num(vbar, "size"), r.vSize);
                EXPECT_DOUBLE_EQ(num(vbar, "position"), r.vPosition);
                EXPECT_DOUBLE_EQ(num(hbar, "size"), r.hSize);
                EXPECT_DOUBLE_EQ(num(hbar, "position"), r.hPosition);
            }
            // The bars keep to the edges of the resized flickable.
            EXPECT_EQ(hbar->width(), 400);
            EXPECT_EQ(num(vbar, "x"), 400 - num(vbar, "implicitWidth"));
            EXPECT_EQ(app.warnings(), "");
        }
}

// A list's attached indicator measures the rows the list made: twenty 40-high rows in a 200-high
// list show a quarter; fewer rows than fit show everything and hide the handle, and the indicator
// follows a new model.
TEST(AttachedScrollBars, FollowTheRowsOfAList) {
    const std::string source = kHeader + R"(ListView {
    width: 200; height: 200
    model: 20
    delegate: Rectangle { width: 200; height: 40 }
    ScrollIndicator.vertical: ScrollIndicator { id: indicator }
}
)";
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(source, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *list = app.root.get();
        ZObject *indicator = app.id("indicator");
        ASSERT_NE(indicator, nullptr);
        ZObject *handle = objectOf(indicator->property("contentItem"));
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(item(indicator)->parentItem(), list);
        struct Row {
            int rows;
            double size;
            bool handleShown;
        } rows[] = {{20, 0.25, true}, {3, 1, false}, {10, 0.5, true}, {5, 1, false}, {0, 1, false}};
        for (const Row &r : rows) {
            SCOPED_TRACE(r.rows);
            app.set(list, "model", v(r.rows));
            EXPECT_DOUBLE_EQ(num(indicator, "size"), r.size);
            EXPECT_EQ(handle->property("visible").value<bool>(), r.handleShown);
        }
        // Scrolled by half a screen in the ten rows.
        app.set(list, "model", v(10));
        app.set(list, "contentY", v(100.0));
        EXPECT_DOUBLE_EQ(num(indicator, "position"), 0.25);
        EXPECT_EQ(app.warnings(), "");
    }
}

// A scroll view's own bars (its document attaches them and places them itself) measure the view's
// available size against its content size.
TEST(AttachedScrollBars, AScrollViewsBarsMeasureItsContent) {
    const std::string source = kHeader + "ScrollView { width: 100; height: 100; contentWidth: 300; contentHeight: 400 }\n";
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(source, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *view = app.root.get();
        ZObject *attached = findByClass(view, "ScrollBarAttached");
        ASSERT_NE(attached, nullptr);
        auto *vbar = item(objectOf(attached->property("vertical")));
        auto *hbar = item(objectOf(attached->property("horizontal")));
        ASSERT_TRUE(vbar && hbar);
        EXPECT_EQ(vbar->parentItem(), view);
        EXPECT_DOUBLE_EQ(num(vbar, "size"), 0.25);
        EXPECT_DOUBLE_EQ(num(hbar, "size"), 1.0 / 3);
        app.set(view, "padding", v(10.0));
        EXPECT_DOUBLE_EQ(num(vbar, "size"), 0.2) << "the available height, inside the paddings";
        app.set(view, "contentHeight", v(50.0));
        EXPECT_DOUBLE_EQ(num(vbar, "size"), 1);
        // The document's own placement stands: the vertical bar along the right edge.
        EXPECT_EQ(num(vbar, "x"), 100 - vbar->width());
        EXPECT_EQ(app.warnings(), "");
    }
}

// The combo box's popup list carries its vertical indicator: the list is its parent, and its
// handle shows only when the rows do not all fit in the window.
TEST(AttachedScrollBars, TheComboBoxPopupIndicator) {
    struct Row {
        const char *what;
        int rows;
        double windowHeight;
        bool fits;
    } rows[] = {{"three rows", 3, 400, true}, {"thirty rows", 30, 300, false}};
    for (const Row &r : rows)
        for (bool native : kModes) {
            SCOPED_TRACE(modeName(native) + " " + r.what);
            App app(kHeader + "ApplicationWindow {\n    width: 400; height: " + std::to_string(int(r.windowHeight)) +
                        "\n    ComboBox { id: choice; model: " + std::to_string(r.rows) + " }\n}\n",
                    native);
            ASSERT_NE(app.root, nullptr) << app.error;
            ZObject *popup = objectOf(app.id("choice")->property("popup"));
            ASSERT_NE(popup, nullptr);
            auto *list = item(objectOf(popup->property("contentItem")));
            ASSERT_NE(list, nullptr);
            ZObject *attached = findByClass(list, "ScrollIndicatorAttached");
            ASSERT_NE(attached, nullptr);
            ZObject *indicator = objectOf(attached->property("vertical"));
            ASSERT_NE(indicator, nullptr);
            EXPECT_EQ(item(indicator)->parentItem(), list);
            ZObject *handle = objectOf(indicator->property("contentItem"));
            ASSERT_NE(handle, nullptr);
            const double listHeight = list->height(), content = num(list, "contentHeight");
            ASSERT_GT(content, 0);
            EXPECT_EQ(listHeight < content, !r.fits);
            EXPECT_DOUBLE_EQ(num(indicator, "size"), r.fits ? 1.0 : listHeight / content);
            EXPECT_EQ(handle->property("visible").value<bool>(), !r.fits);
            EXPECT_EQ(item(indicator)->height(), listHeight);
        }
}

// Radio buttons in a ButtonGroup, joined by their attached ButtonGroup.group or by the group's
// `buttons` list, are exclusive; the group's checkedButton follows, and so does a label bound to it.
TEST(ButtonGroupInUse, MakesItsButtonsExclusive) {
    struct Way {
        const char *what, *group, *member;
    } ways[] = {{"attached group", "ButtonGroup { id: group }", "ButtonGroup.group: group; "},
                {"buttons list", "ButtonGroup { id: group; buttons: [a, b, c] }", ""}};
    for (const Way &w : ways)
        for (bool native : kModes) {
            SCOPED_TRACE(modeName(native) + " " + w.what);
            const std::string m = w.member;
            App app(kHeader + "Column {\n    " + w.group + "\n" +
                        "    RadioButton { id: a; text: \"A\"; checked: true; " + m + "}\n" +
                        "    RadioButton { id: b; text: \"B\"; " + m + "}\n" +
                        "    RadioButton { id: c; text: \"C\"; " + m + "}\n" +
                        "    RadioButton { id: loose; text: \"L\"; checked: true }\n" +
                        "    Label { id: shown; text: group.checkedButton ? group.checkedButton.text : \"none\" }\n}\n",
                    native);
            ASSERT_NE(app.root, nullptr) << app.error;
            ZObject *group = app.id("group"), *shown = app.id("shown"), *loose = app.id("loose");
            ZObject *buttons[] = {app.id("a"), app.id("b"), app.id("c")};
            EXPECT_EQ(group->property("buttons").value<ZDekList>().size(), 3u);
            auto checkedOnly = [&](int which) {
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(buttons[i]->property("checked").value<bool>(), i == which) << "button " << i;
                EXPECT_EQ(objectOf(group->property("checkedButton")), which < 0 ? nullptr : buttons[which]);
            };
            checkedOnly(0);
            EXPECT_EQ(textOf(shown), ZString::fromUtf8("A"));
            app.set(buttons[1], "checked", v(true));
            checkedOnly(1);
            EXPECT_EQ(textOf(shown), ZString::fromUtf8("B"));
            app.set(buttons[2], "checked", v(true));
            checkedOnly(2);
            EXPECT_EQ(textOf(shown), ZString::fromUtf8("C"));
            app.set(buttons[2], "checked", v(false));
            checkedOnly(-1);
            EXPECT_EQ(textOf(shown), ZString::fromUtf8("none"));
            EXPECT_TRUE(loose->property("checked").value<bool>()) << "a button outside the group keeps its state";
            EXPECT_EQ(app.warnings(), "");
        }
}

// A stack view shows its initial item, or an instance of its initial component, as its one
// current item, filling the view as it is resized; without one it is empty.
TEST(StackViewInUse, ShowsItsInitialItem) {
    const std::string source = kHeader + R"(Item {
    StackView { id: given; width: 300; height: 200; initialItem: Page { id: first; title: "First" } }
    StackView { id: made; width: 100; height: 50; initialItem: Component { Label { text: "made" } } }
    StackView { id: none }
}
)";
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(source, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *given = app.id("given"), *made = app.id("made"), *none = app.id("none");
        auto *first = item(app.id("first"));
        EXPECT_EQ(objectOf(given->property("currentItem")), first);
        EXPECT_EQ(integer(given, "depth"), 1);
        EXPECT_FALSE(given->property("empty").value<bool>());
        EXPECT_EQ(first->parentItem(), given);
        EXPECT_EQ(first->width(), 300);
        EXPECT_EQ(first->height(), 200);
        app.set(given, "width", v(500.0));
        EXPECT_EQ(first->width(), 500);
        ZObject *instance = objectOf(made->property("currentItem"));
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(textOf(instance), ZString::fromUtf8("made"));
        EXPECT_EQ(item(instance)->parentItem(), made);
        EXPECT_EQ(item(instance)->width(), 100);
        EXPECT_EQ(objectOf(none->property("currentItem")), nullptr);
        EXPECT_TRUE(none->property("empty").value<bool>());
        EXPECT_EQ(app.warnings(), "");
    }
}

// A font given to a pane reaches the controls and labels inside it, through items that are no
// controls; a control that sets a field keeps that field and inherits the others; a later change
// of the pane's font reaches them all, and their sizes follow. A plain text item keeps its own.
TEST(FontInUse, APanesFontReachesItsChildren) {
    const std::string source = kHeader + R"(Pane {
    id: pane
    font.pixelSize: 20
    Column {
        Button { id: plain; text: "Plain" }
        Label { id: label; text: "Label" }
        Button { id: own; text: "Own"; font.pixelSize: 30 }
        Button { id: bold; text: "Bold"; font.bold: true }
        Text { id: text; text: "Text" }
    }
}
)";
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(source, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *pane = app.id("pane"), *plain = app.id("plain"), *label = app.id("label"), *own = app.id("own"),
                *bold = app.id("bold"), *text = app.id("text");
        const ZFont defaults;
        struct Row {
            const char *what;
            int paneSize;
            int plain, own, bold;
        } rows[] = {{"as written", 20, 20, 30, 20}, {"the pane's font changed", 12, 12, 30, 12}};
        for (const Row &r : rows) {
            SCOPED_TRACE(r.what);
            if (r.paneSize != 20) {
                ZFont f = fontOf(pane);
                f.pixelSize = r.paneSize;
                app.set(pane, "font", v(f));
            }
            EXPECT_EQ(fontOf(plain).pixelSize, r.plain);
            EXPECT_EQ(fontOf(label).pixelSize, r.plain);
            EXPECT_EQ(fontOf(own).pixelSize, r.own);
            EXPECT_EQ(fontOf(bold).pixelSize, r.bold);
            EXPECT_TRUE(fontOf(bold).bold);
            EXPECT_FALSE(fontOf(plain).bold);
            EXPECT_EQ(fontOf(text), defaults) << "a text item is no control";
            // What the controls show follows: the button's label and the label itself, at 0.6 em a glyph.
            ZObject *content = objectOf(plain->property("contentItem"));
            ASSERT_NE(content, nullptr);
            EXPECT_EQ(fontOf(content).pixelSize, r.plain);
            EXPECT_DOUBLE_EQ(num(label, "implicitWidth"), 5 * 0.6 * r.plain);
            EXPECT_DOUBLE_EQ(num(content, "implicitWidth"), 5 * 0.6 * r.plain);
        }
        // A control's own font wins over the pane's from then on, and goes back to inheriting when reset.
        ZFont mine = fontOf(plain);
        mine.italic = true;
        app.set(plain, "font", v(mine));
        ZFont f = fontOf(pane);
        f.pixelSize = 40;
        app.set(pane, "font", v(f));
        EXPECT_TRUE(fontOf(plain).italic);
        EXPECT_EQ(fontOf(plain).pixelSize, 40) << "only the field it set differently is its own";
        EXPECT_EQ(fontOf(label).pixelSize, 40);
        EXPECT_EQ(app.warnings(), "");
    }
}

// The combo box's rows take the combo box's font, each with its own weight for the current row.
TEST(FontInUse, TheComboBoxRowsTakeItsFont) {
    const std::string source = kHeader + R"(ApplicationWindow {
    width: 400; height: 400
    ComboBox { id: choice; model: ["a", "b", "c"]; font.pixelSize: 20 }
}
)";
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(source, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *choice = app.id("choice");
        auto *list = ze_objectcast<ZTavoItemView>(objectOf(objectOf(choice->property("popup"))->property("contentItem")));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->rowCount(), 3);
        const int demiBold = enumValue("ZTavoFontEnums", "FontWeight", "DemiBold");
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(fontOf(list->rowItem(i)).pixelSize, 20) << "row " << i;
            EXPECT_EQ(fontOf(list->rowItem(i)).weight == demiBold, i == 0) << "row " << i;
        }
        ZFont f = fontOf(choice);
        f.pixelSize = 10;
        app.set(choice, "font", v(f));
        EXPECT_EQ(fontOf(list->rowItem(1)).pixelSize, 10);
    }
}

// A day-of-week row and a month grid make their days again when the locale changes: a Sunday
// start for an en_US locale, a Monday start for others (January 2021 begins on a Friday).
TEST(CalendarInUse, FollowsItsLocale) {
    const std::string source = kHeader + R"(Column {
    DayOfWeekRow { id: row; locale.name: "en_US" }
    MonthGrid { id: grid; month: 0; year: 2021; locale.name: "en_US" }
}
)";
    auto firstEntry = [](ZObject *view, const char *property) {
        ZDekList days = view->property("source").value<ZDekList>();
        EXPECT_FALSE(days.empty());
        return days.empty() ? ZVariant() : objectOf(days.front())->property(property);
    };
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(source, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *row = app.id("row"), *grid = app.id("grid");
        struct Step {
            const char *locale, *firstName;
            int firstDay;
        } steps[] = {{nullptr, "Sun", 27}, {"de_DE", "Mon", 28}, {"C", "Mon", 28}, {"en_US", "Sun", 27}};
        for (const Step &s : steps) {
            SCOPED_TRACE(s.locale ? s.locale : "as written");
            if (s.locale) {
                ZLocale l;
                l.name = ZString::fromUtf8(s.locale);
                app.set(row, "locale", v(l));
                app.set(grid, "locale", v(l));
            }
            EXPECT_EQ(firstEntry(row, "shortName").value<ZString>(), ZString::fromUtf8(s.firstName));
            EXPECT_EQ(firstEntry(grid, "day").value<int>(), s.firstDay);
            EXPECT_EQ(firstEntry(grid, "month").value<int>(), 11) << "the grid starts in December";
        }
        EXPECT_EQ(app.warnings(), "");
    }
}

// The templates' enumerations are named by the module's type names in a scene, as the module's
// documents name them: standard buttons joined by |, and the same for other types.
TEST(EnumerationsByTypeName, AreTheTemplatesOwn) {
    const std::string source = kHeader + R"(DialogButtonBox {
    width: 300
    standardButtons: DialogButtonBox.Ok | DialogButtonBox.Cancel
    property int policy: ScrollBar.AlwaysOn
    property int barPosition: ToolBar.Footer
}
)";
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(source, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *box = app.root.get();
        EXPECT_EQ(integer(box, "standardButtons"), enumValue("ZTavoDialogButtonBox*", "StandardButton", "Ok") |
                                                       enumValue("ZTavoDialogButtonBox*", "StandardButton", "Cancel"));
        EXPECT_EQ(integer(box, "count"), 2);
        EXPECT_EQ(integer(box, "policy"), enumValue("ZTavoScrollBar*", "Policy", "AlwaysOn"));
        EXPECT_EQ(integer(box, "barPosition"), enumValue("ZTavoToolBar*", "Position", "Footer"));
        EXPECT_EQ(app.warnings(), "");
    }
}

// A row of a list reads whether it is the list's current item from its attached ListView object,
// and follows the list's current index.
TEST(AttachedListView, TellsARowWhetherItIsCurrent) {
    const std::string source = kHeader + R"(ListView {
    width: 200; height: 200
    model: 4
    currentIndex: 1
    delegate: ItemDelegate { required property int index; text: "row " + index; highlighted: ListView.isCurrentItem }
}
)";
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(source, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        auto *list = ze_objectcast<ZTavoItemView>(app.root.get());
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->rowCount(), 4);
        for (int current : {1, 3, -1, 0}) {
            SCOPED_TRACE(current);
            if (current != 1) app.set(list, "currentIndex", v(current));
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(list->rowItem(i)->property("highlighted").value<bool>(), i == current) << "row " << i;
        }
        // Rows made again for a new model: the current one is told at once.
        app.set(list, "model", v(2));
        ASSERT_EQ(list->rowCount(), 2);
        EXPECT_TRUE(list->rowItem(0)->property("highlighted").value<bool>());
        EXPECT_FALSE(list->rowItem(1)->property("highlighted").value<bool>());
        EXPECT_EQ(app.warnings(), "");
    }
}

// An item's attached ToolTip carries the text and delay to its tool tip, which opens into the
// window while `visible` is true: here while the button is pressed.
TEST(AttachedToolTip, OpensWhileVisible) {
    const std::string source = kHeader + R"(ApplicationWindow {
    width: 300; height: 200
    Button {
        id: button
        text: "Save"
        ToolTip.text: "Saves the file"
        ToolTip.delay: 500
        ToolTip.visible: down
    }
}
)";
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(source, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *button = app.id("button");
        ZObject *attached = findByClass(button, "ToolTipAttached");
        ASSERT_NE(attached, nullptr);
        ZObject *tip = objectOf(attached->property("toolTip"));
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(textOf(tip), ZString::fromUtf8("Saves the file"));
        EXPECT_EQ(integer(tip, "delay"), 500);
        for (bool down : {false, true, false}) {
            SCOPED_TRACE(down);
            app.set(button, "down", v(down));
            EXPECT_EQ(tip->property("opened").value<bool>(), down);
        }
        app.set(attached, "text", v(ZString::fromUtf8("Saved")));
        EXPECT_EQ(textOf(tip), ZString::fromUtf8("Saved"));
        EXPECT_EQ(app.warnings(), "");
    }
}
