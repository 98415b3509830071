// The base item's own behaviour: the visual tree stays a tree, and enabled follows every ancestor.
#include "ze/tavo/ztavoitem.h"

#include <gtest/gtest.h>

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
