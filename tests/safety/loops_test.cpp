// Loops through what a view or a repeater makes: a model that its own rows or count write back
// is reported as a binding loop at the model's binding and followed no further (bounded), and a
// model computed again to an equal value remakes nothing.
#include "safetyfixture.h"

#include "ze/tavo/ztavoscene.h"

using namespace views;

TEST(Loops, AModelWrittenByTheRowsItMakesIsReportedAtItsBinding) {
    struct Case {
        const char *fixture;
        const char *path;  // to the view or repeater from the root ("" for the root)
        std::string where; // the model binding's line and column
        const char *through; // what the loop passes through
        int count;         // made from the first model, before the loop
        int model;         // the model it holds in the end
    } cases[] = {
        {"view-model-follows-its-count", "", "6:5", "the rows the view makes", 1, 2},
        {"view-model-reads-its-rows", "", "7:5", "the rows the view makes", 1, 2},
        // A repeater makes its instances as the model is written: the loop is found on the way.
        {"repeater-model-follows-its-count", "0", "6:9", "count", 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        App app(safety::fixture(c.fixture), false);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *maker = App::at(app.root.get(), c.path);
        ASSERT_NE(maker, nullptr);
        EXPECT_EQ(app.warnings(), "zrc:/views/App.dek:" + c.where + ": binding loop detected for property \"model\" (through " +
                                      c.through + ")\n");
        EXPECT_EQ(integer(maker, "count"), c.count);
        EXPECT_EQ(maker->property("model").get<ZVariant>()->value<double>(), c.model);
    }
}

TEST(Loops, AnEqualModelRemakesNothing) {
    App app(safety::fixture("view-given-equal-models"), false);
    ASSERT_NE(app.root, nullptr) << app.error;
    auto *view = ze_objectcast<ZTavoItemView>(app.root.get());
    ASSERT_EQ(view->rowCount(), 3);
    ZPointer<ZTavoItem> first(view->rowItem(0));
    app.set(view, "step", v(1)); // the model is computed again: 3 again
    EXPECT_EQ(first.data(), view->rowItem(0)) << "the rows stay";
    app.set(view, "model", v(3)); // an application's write of the same value
    EXPECT_EQ(first.data(), view->rowItem(0));
    app.set(view, "model", v(4));
    EXPECT_TRUE(first.isNull()) << "a new model remakes the rows";
    EXPECT_EQ(view->rowCount(), 4);
    EXPECT_EQ(num(view, "contentHeight"), 8);
    EXPECT_EQ(app.warnings(), "");
}

namespace {
// Every binding a loop through a layout passes through: "line:column property", one a line.
std::string reports(const std::vector<std::string> &bindings, const std::string &through) {
    std::string all;
    for (const std::string &b : bindings) {
        const size_t space = b.find(' ');
        all += "zrc:/views/App.dek:" + b.substr(0, space) + ": binding loop detected for property \"" + b.substr(space + 1) +
               "\" (through " + through + ")\n";
    }
    return all;
}
} // namespace

TEST(Loops, ALayoutThatNeverSettlesIsReportedAtEachBindingItPassesThrough) {
    struct Case {
        const char *fixture;
        std::vector<std::string> bindings; // "line:column property", in the order reported
        const char *through;
        const char *id; // of the object whose sizes are checked ("" for the root)
        const char *width, *height; // its size properties, and their values where the rounds stop
        double w, h;
    } cases[] = {
        {"column-sized-from-itself", {"5:17 height"}, "the layout of a container", "", "width", "height", 10, 9},
        {"row-sized-from-itself", {"5:17 width"}, "the layout of a container", "", "width", "height", 9, 10},
        // Both sizes grow: both bindings.
        {"grid-sized-from-itself", {"6:17 width", "6:37 height"}, "the layout of a container", "", "width", "height", 9, 9},
        // Each height is the sum of two of the round before: the three are reported.
        {"row-heights-summed-from-the-row", {"7:34 height", "8:27 height", "6:34 height"}, "the layout of a container",
         "", "width", "height", 15, 5777},
        // A width bound to the implicit width, which follows the column's: both bindings.
        {"column-child-wider-than-itself", {"5:50 implicitWidth", "5:28 width"}, "the layout of a container", "child", "width", "implicitWidth", 9, 9},
        // The two rows share a binding: reported for each.
        {"list-rows-sized-from-the-view", {"7:37 height", "7:37 height"}, "the layout of a view", "", "contentWidth",
         "contentHeight", 5, 510},
        {"table-cells-sized-from-the-view", {"7:27 implicitWidth", "7:27 implicitWidth"}, "the layout of a view", "",
         "contentWidth", "contentHeight", 8, 6},
        {"pane-sized-from-its-content", {"9:21 implicitWidth", "9:45 implicitHeight"}, "the content size of a control",
         "p", "width", "height", 24 * 9, 24 * 9},
        // The label's implicit width is computed from its padding: the padding's binding.
        {"label-padded-from-its-frame", {"9:28 leftPadding"}, "the content size of a control", "f", "width", "height",
         11.6, 16.8},
        // The box's own list lays the button out: its implicit width's binding, each time the list
        // places it (as the box is made, and as it takes its final width).
        {"button-box-sized-from-itself", {"6:26 implicitWidth", "6:26 implicitWidth"}, "the layout of a view", "", "width",
         "height", 3276774, 40},
    };
    for (const bool native : kModes) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.fixture) + " " + modeName(native));
            App app(safety::fixture(c.fixture), native);
            ASSERT_NE(app.root, nullptr) << app.error;
            EXPECT_EQ(app.warnings(), reports(c.bindings, c.through));
            ZObject *sized = *c.id ? app.id(c.id) : app.root.get();
            ASSERT_NE(sized, nullptr);
            EXPECT_DOUBLE_EQ(num(sized, c.width), c.w);
            EXPECT_DOUBLE_EQ(num(sized, c.height), c.h);
        }
    }
}

TEST(Loops, AControlSizedFromItsContentIsReportedAtTheContentsBindings) {
    // Each control that sizes itself from the items written inside it, with an item as large as
    // the control: standing alone, and the popups opened in a window.
    const char *const controls[] = {"Pane", "Frame", "GroupBox { title: \"t\";", "ScrollView { padding: 1;", "Page { padding: 1;"};
    const char *const popups[] = {"Popup", "Dialog", "ToolTip { text: \"t\";"};
    auto source = [](std::string control, bool popup) {
        if (control.back() != ';') control += " {";
        const std::string item = control + " id: c; visible: true\n    Rectangle { implicitWidth: c.width; implicitHeight: c.height }\n}";
        return std::string("import ZeTavo\nimport ZeTavo.Controls.Ostel\n") +
               (popup ? "ApplicationWindow { width: 100; height: 100\n" + item + "\n}\n" : item + "\n");
    };
    for (const bool native : kModes) {
        for (const bool popup : {false, true}) {
            for (const char *control : popup ? std::vector<const char *>(std::begin(popups), std::end(popups))
                                             : std::vector<const char *>(std::begin(controls), std::end(controls))) {
                SCOPED_TRACE(std::string(control) + " " + modeName(native));
                App app(source(control, popup), native);
                ASSERT_NE(app.root, nullptr) << app.error;
                EXPECT_EQ(app.warnings(), reports({popup ? "5:17 implicitWidth" : "4:17 implicitWidth", popup ? "5:41 implicitHeight" : "4:41 implicitHeight"},
                                                  "the content size of a control"));
            }
        }
    }
}

TEST(Loops, ALayoutThatSettlesReportsNothing) {
    // Sizes that follow what they change until they reach a bound a few rounds on, and a child
    // that follows the container's width but not so as to change it: no loop.
    struct Case {
        const char *source;
        const char *id; // of the object whose sizes are checked ("" for the root)
        const char *width, *height;
        double w, h;
    } cases[] = {
        {R"(import ZeTavo
Column {
    id: c
    Rectangle { width: 10; height: 4 }
    Rectangle { width: c.width; height: c.width > 5 ? 3 : 1 }
}
)",
         "", "width", "height", 10, 7},
        {R"(import ZeTavo
Row {
    id: r
    Rectangle { width: 2; height: Math.min(r.height + 1, 5) }
    Rectangle { width: 2; height: r.implicitHeight }
}
)",
         "", "width", "height", 4, 5},
        {R"(import ZeTavo
ListView {
    id: v
    width: 10; height: 10
    model: 2
    delegate: Rectangle { width: 5; height: Math.min(v.contentHeight + 1, 4) }
}
)",
         "", "contentWidth", "contentHeight", 5, 8},
        {R"(import ZeTavo
TableView {
    id: t
    width: 10; height: 10
    model: 2
    delegate: Rectangle { implicitWidth: Math.min(t.contentWidth + 1, 6); implicitHeight: 3 }
}
)",
         "", "contentWidth", "contentHeight", 6, 6},
        {R"(import ZeTavo
import ZeTavo.Controls.Ostel
ApplicationWindow {
    width: 200; height: 200
    Pane {
        id: p
        Rectangle { implicitWidth: Math.min(p.width, 60); implicitHeight: 10 }
    }
}
)",
         "p", "width", "height", 84, 34},
    };
    for (const bool native : kModes) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.source) + modeName(native));
            App app(c.source, native);
            ASSERT_NE(app.root, nullptr) << app.error;
            EXPECT_EQ(app.warnings(), "");
            ZObject *sized = *c.id ? app.id(c.id) : app.root.get();
            ASSERT_NE(sized, nullptr);
            EXPECT_EQ(num(sized, c.width), c.w);
            EXPECT_EQ(num(sized, c.height), c.h);
        }
    }
}
