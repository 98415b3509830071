// References the engine keeps to objects (a var, an element of a list value) read as null once
// the object is destroyed, and follow what replaces it. Run under AddressSanitizer: a reference
// that dangled would be a use after free.
#include "safetyfixture.h"

#include "ze/dek/zdekmodels.h"
#include "ze/tavo/ztavoscene.h"

#include <functional>
#include <vector>

using namespace views;

namespace {
// The heights the rows of `view` show, by the reading each fixture gives its rows.
using Shown = std::function<double(ZTavoItem *row)>;
std::vector<double> shownBy(ZTavoItemView *view, const Shown &shown) {
    std::vector<double> all;
    for (int i = 0; i < view->rowCount(); ++i) all.push_back(shown(view->rowItem(i)));
    return all;
}
ZTavoItem *childItem(ZTavoItem *item, size_t i) {
    return i < item->childItems().size() ? item->childItems()[i] : nullptr;
}
} // namespace

TEST(References, AnObjectDeletedWhileHeldReadsNullAndTheHolderFollowsItsReplacement) {
    struct Case {
        const char *fixture;
        const char *holder; // the root's property that holds the current row
        Shown shown;
        // What the rows show: with 2 rows, 3 rows after the new model, and once `first` is 9.
        std::vector<double> two, three, nine;
    } cases[] = {
        {"var-holding-deleted-row", "keep", [](ZTavoItem *row) { return num(row, "height"); }, {4, 5}, {4, 5, 5}, {9, 10, 10}},
        // The first instance of each row's repeater reads the current row through the list.
        {"list-holding-deleted-row", "kept",
         [](ZTavoItem *row) {
             ZTavoItem *instance = childItem(row, 1); // after the repeater
             return instance ? num(instance, "height") : -99;
         },
         {5, 5}, {5, 5, 5}, {10, 10, 10}},
    };
    for (const Case &c : cases) {
        for (bool native : kModes) {
            SCOPED_TRACE(std::string(c.fixture) + ", " + modeName(native));
            App app(safety::fixture(c.fixture), native);
            ASSERT_NE(app.root, nullptr) << app.error;
            auto *view = ze_objectcast<ZTavoItemView>(app.id("lv"));
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(shownBy(view, c.shown), c.two);
            app.set(view, "model", v(3)); // deletes the held row
            EXPECT_EQ(shownBy(view, c.shown), c.three);
            const ZVariant holder = app.root->property(c.holder);
            const ZVariant *inner = holder.get<ZVariant>();
            const ZDekList *list = inner ? inner->get<ZDekList>() : nullptr;
            ZObject *held = list ? objectOf(list->front()) : objectOf(holder);
            EXPECT_EQ(held, view->rowItem(0)) << "the holder follows the new current row";
            app.set(app.root.get(), "first", v(9.0));
            EXPECT_EQ(shownBy(view, c.shown), c.nine) << "the rows follow the row held";
            app.warnings(); // the new rows may read the holder while it is null, before it follows
        }
    }
}

// What reads a var learns that the object it held went, even when what the var is computed from
// is null as well now (so that the var is written no value different from the one it reads).
TEST(References, WhatReadsAHeldObjectFollowsWhenItGoesAndNothingReplacesIt) {
    struct Case {
        const char *how;
        std::function<void(App &)> hold; // makes the var hold an object of height `height`
        std::function<void(App &)> drop; // destroys it
        double height;
    } cases[] = {
        {"the view frees its rows", [](App &) {}, [](App &app) { app.set(app.id("lv"), "model", v(0)); }, 4},
        {"the item the application gave goes", [](App &app) { app.set(app.root.get(), "held", v(app.id("spare"))); },
         [](App &app) { delete app.id("spare"); }, 6},
    };
    for (const Case &c : cases) {
        for (bool native : kModes) {
            SCOPED_TRACE(std::string(c.how) + ", " + modeName(native));
            App app(safety::fixture("var-read-after-its-object-goes"), native);
            ASSERT_NE(app.root, nullptr) << app.error;
            ZObject *root = app.root.get();
            c.hold(app);
            EXPECT_EQ(num(root, "seen"), c.height);
            EXPECT_TRUE(root->property("has").value<bool>());
            c.drop(app);
            EXPECT_EQ(objectOf(root->property("held")), nullptr);
            EXPECT_EQ(num(root, "seen"), -1);
            EXPECT_FALSE(root->property("has").value<bool>());
            EXPECT_EQ(app.warnings(), "");
        }
    }
}
