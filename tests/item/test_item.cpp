// The base item's own behaviour: the visual tree stays a tree, and enabled follows every ancestor.
#include "ze/tavo/ztavoitem.h"

#include <gtest/gtest.h>

namespace {
// Builds small trees of items and checks parent links, child lists, inherited enabled state and
// the default width, partly through setProperty(). Recorder counts notifications without looking
// at the object or property index, so what it counts depends on how it was registered.
struct Recorder : ZPropertyObserver {
    int changes = 0;
    void propertyChanged(ZObject *, int) override { ++changes; }
};

TEST(Item, ReparentingIntoItsOwnSubtreeIsRefused) {
    ZTavoItem a;
    auto *b = new ZTavoItem(&a);
    auto *c = new ZTavoItem(b);
    // The chain is a, b, c. Making c the parent of a would close a loop, and a walk up the parents
    // would never end.
    a.setParentItem(c);
    EXPECT_EQ(a.parentItem(), nullptr);
    c->setParentItem(c);
    EXPECT_EQ(c->parentItem(), b);
    EXPECT_TRUE(c->isEnabled()) << "reading enabled ends";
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
    // recorder is declared after a and so is destroyed first; it must be unregistered while c
    // still exists.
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
