// The base item's own behaviour: the visual tree stays a tree, and enabled follows every ancestor.
#include "ze/tavo/ztavoitem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
struct Recorder : ZPropertyObserver {
    int changes = 0;
    void propertyChanged(ZObject *, int) override { ++changes; }
};

TEST(Item, ReparentingIntoItsOwnSubtreeIsRefused) {
    ZTavoItem a;
    auto *b = new ZTavoItem(&a);
    auto *c = new ZTavoItem(b);
    a.setParentItem(c);
    EXPECT_EQ(a.parentItem(), nullptr);
    c->setParentItem(c);
    EXPECT_EQ(c->parentItem(), b);
    EXPECT_TRUE(c->isEnabled()) << "reading enabled ends";
}

TEST(Item, WritingParentPutsTheItemInTheParentsChildren) {
    // An item owned by another object and shown in an item (a scroll bar of a scroll view): the
    // write of `parent` updates the child lists, so either may go first.
    for (bool parentFirst : {true, false}) {
        auto *owner = new ZObject;
        auto *shown = new ZTavoItem;
        auto *bar = new ZTavoItem(owner);
        ZTavoItem *target = shown;
        EXPECT_TRUE(bar->setProperty("parent", ZVariant(ZMetaType(&ZTavoItem::pointerMetaType), &target)));
        EXPECT_EQ(bar->parentItem(), shown);
        ASSERT_EQ(shown->childItems().size(), 1u);
        EXPECT_EQ(shown->childItems()[0], bar);
        ZTavoItem *self = bar;
        bar->setProperty("parent", ZVariant(ZMetaType(&ZTavoItem::pointerMetaType), &self)); // refused
        EXPECT_EQ(bar->parentItem(), shown);
        EXPECT_EQ(bar->property("parent"), ZVariant(ZMetaType(&ZTavoItem::pointerMetaType), &target));
        if (parentFirst) {
            delete shown;
            EXPECT_EQ(bar->parentItem(), nullptr);
            delete owner;
        } else {
            delete owner;
            EXPECT_TRUE(shown->childItems().empty());
            delete shown;
        }
    }
}

// Children that leave, in whatever order, leave the others in the order they came, whether the
// list is read after each or only once they are gone; a parent that goes afterwards lets go of
// only those it still has (the ones that left may be gone).
TEST(Item, ChildrenLeaveInAnyOrderAndTheRestKeepTheirs) {
    struct Row {
        const char *order;
        std::vector<int> leaving; // by position of arrival, in the order they leave
    } rows[] = {
        {"oldest first", {0, 1, 2, 3, 4, 5, 6, 7}},
        {"newest first", {7, 6, 5, 4, 3, 2, 1, 0}},
        {"in order from the middle", {2, 3, 4, 5}},
        {"backwards from the middle", {5, 4, 3}},
        {"on both sides of the first to leave", {3, 4, 2, 5, 1}},
        {"one after another, then elsewhere", {2, 3, 6, 0, 7, 1}},
    };
    for (const Row &r : rows)
        for (const bool readEach : {true, false}) {
            SCOPED_TRACE(std::string(r.order) + (readEach ? ", read after each" : ", read at the end"));
            auto parent = std::make_unique<ZTavoItem>();
            ZTavoItem elsewhere;
            std::vector<ZTavoItem *> items;
            for (int i = 0; i < 8; ++i) items.push_back(new ZTavoItem(parent.get()));
            std::vector<ZTavoItem *> expected = items;
            auto children = [&] { return std::vector<ZTavoItem *>(parent->childItems().begin(), parent->childItems().end()); };
            for (int i : r.leaving) {
                ZTavoItem *item = items[size_t(i)];
                if (i % 2) item->setParentItem(&elsewhere);
                else delete item;
                std::erase(expected, item);
                if (readEach) {
                    EXPECT_EQ(children(), expected);
                }
            }
            expected.push_back(new ZTavoItem(parent.get())); // comes after those that stayed
            EXPECT_EQ(children(), expected);
            parent->setProperty("enabled", ZVariant::fromValue(false)); // walks the children left
            for (ZTavoItem *item : expected) EXPECT_FALSE(item->isEnabled());
            parent.reset(); // owns the items that moved too: they leave `elsewhere` as they go
            EXPECT_TRUE(elsewhere.childItems().empty());
        }
}

TEST(Item, DisablingAnAncestorDisablesAndAnnouncesEveryDescendant) {
    ZTavoItem a;
    auto *b = new ZTavoItem(&a);
    auto *c = new ZTavoItem(b);
    Recorder recorder;
    int enabled = c->metaObject()->indexOfProperty("enabled");
    c->addPropertyObserver(&recorder, enabled);
    ASSERT_TRUE(a.setProperty("enabled", ZVariant::fromValue(false)));
    EXPECT_FALSE(c->isEnabled());
    EXPECT_FALSE(b->isEnabled());
    EXPECT_GE(recorder.changes, 1);
    ASSERT_TRUE(a.setProperty("enabled", ZVariant::fromValue(true)));
    EXPECT_TRUE(c->isEnabled());
    c->removePropertyObserver(&recorder);
}

TEST(Item, WidthFollowsTheImplicitWidthUntilWritten) {
    ZTavoItem item;
    ASSERT_TRUE(item.setProperty("implicitWidth", ZVariant::fromValue(40.0)));
    EXPECT_EQ(item.width(), 40.0);
    ASSERT_TRUE(item.setProperty("width", ZVariant::fromValue(10.0)));
    ASSERT_TRUE(item.setProperty("implicitWidth", ZVariant::fromValue(50.0)));
    EXPECT_EQ(item.width(), 10.0);
}
} // namespace
