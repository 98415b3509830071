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

TEST(Loops, AContainerSizedFromItselfIsReportedAtTheBindingItPassesThrough) {
    struct Case {
        const char *fixture;
        std::string where;    // the child's binding that the layout changes
        const char *property; // the property it binds
        double width, height; // of the container, where the rounds stop
    } cases[] = {
        {"column-sized-from-itself", "5:17", "height", 10, 9},
        {"row-sized-from-itself", "5:17", "width", 9, 10},
        // Both sizes grow: one report, at the binding that changed last.
        {"grid-sized-from-itself", "6:37", "height", 9, 9},
    };
    for (const bool native : kModes) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.fixture) + " " + modeName(native));
            App app(safety::fixture(c.fixture), native);
            ASSERT_NE(app.root, nullptr) << app.error;
            EXPECT_EQ(app.warnings(), "zrc:/views/App.dek:" + c.where + ": binding loop detected for property \"" + c.property +
                                          "\" (through the layout of a container)\n");
            EXPECT_EQ(num(app.root.get(), "width"), c.width);
            EXPECT_EQ(num(app.root.get(), "height"), c.height);
        }
    }
}

TEST(Loops, AContainerThatSettlesReportsNothing) {
    // A child that follows the container's width but not so as to change it: no loop.
    for (const bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(R"(import ZeTavo
Column {
    id: c
    Rectangle { width: 10; height: 4 }
    Rectangle { width: c.width; height: c.width > 5 ? 3 : 1 }
}
)",
                native);
        ASSERT_NE(app.root, nullptr) << app.error;
        EXPECT_EQ(app.warnings(), "");
        EXPECT_EQ(num(app.root.get(), "width"), 10);
        EXPECT_EQ(num(app.root.get(), "height"), 7);
    }
}
