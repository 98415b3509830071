// Containers of many children: a repeater of 10,000 dots in a row, the watch with which a
// container follows its children, and the repeater's limit. Layouts and announcements are
// counted, not timed: a container that lays out again for each child added shows as N layouts.
#include "scenefixture.h"

#include "ze/tavo/ztavochildren.h"
#include "ze/tavo/ztavoitem.h"
#include "ze/tavo/ztavoscene.h"
#include "ze/zdeferredupdate.h"

#include <memory>
#include <string>
#include <vector>

namespace {
// Counts the announcements of one property of one object (made after the object, gone before it).
struct Announcements : ZPropertyObserver {
    ZObject *object;
    int index;
    int count = 0;
    Announcements(ZObject *o, int i) : object(o), index(i) { o->addPropertyObserver(this, i); }
    ~Announcements() override { object->removePropertyObserver(this); }
    void propertyChanged(ZObject *, int changed) override { count += changed == index; }
};

const ZTavoItemProperty::Indexes &item() { return ZTavoItemProperty::indexes(); }

int integer(const ZObject *o, const char *property) { return o->property(property).value<int>(); }

ZTavoItem *itemAt(ZObject *container, size_t i) {
    const auto &children = static_cast<ZTavoItem *>(container)->childItems();
    return i < children.size() ? children[i] : nullptr;
}

constexpr char kDots[] = R"(
import ZeTavo
Item {
    id: root
    property int dots: 3
    property int made: repeater.count
    width: row.implicitWidth
    Row {
        id: row
        padding: 1
        spacing: 2
        Repeater {
            id: repeater
            model: root.dots
            delegate: Rectangle { required property int index; width: 5; height: 4 + index % 2 }
        }
    }
}
)";
} // namespace

TEST(SceneRepeater, TenThousandDotsInARowAreLaidOutOnce) {
    SceneDocument d(kDots);
    ASSERT_TRUE(d.root) << d.error;
    ZObject *row = d.find("ZTavoRow");
    ASSERT_TRUE(row);
    Announcements layouts(row, item().implicitWidth); // each layout of the row announces its size
    Announcements childLists(row, item().children);   // one for each child that comes or goes

    struct Step {
        int dots;
        int layouts, childLists; // in total, since the start
    } steps[] = {{10000, 1, 3 + 10000}, {10, 2, 3 + 10000 + 10000 + 10}, {0, 3, 3 + 20000 + 20}, {10000, 4, 3 + 30000 + 20}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.dots);
        d.set(d.root.get(), "dots", v(s.dots));
        EXPECT_EQ(layouts.count, s.layouts);
        EXPECT_EQ(childLists.count, s.childLists);
        EXPECT_EQ(integer(d.root.get(), "made"), s.dots) << "what reads the repeater's count follows it";
        ASSERT_EQ(static_cast<ZTavoItem *>(row)->childItems().size(), size_t(s.dots) + 1) << "the repeater and its dots";
        // Paddings 1, dots 5 wide and 2 apart, 4 or 5 high.
        EXPECT_EQ(num(row, "implicitWidth"), s.dots ? 2 + 5 * s.dots + 2 * (s.dots - 1) : 2);
        EXPECT_EQ(num(row, "implicitHeight"), s.dots > 1 ? 2 + 5 : s.dots ? 2 + 4 : 2);
        EXPECT_EQ(num(d.root.get(), "width"), num(row, "implicitWidth"));
        if (!s.dots) continue;
        ZTavoItem *first = itemAt(row, 1), *last = itemAt(row, size_t(s.dots));
        EXPECT_EQ(integer(first, "index"), 0);
        EXPECT_EQ(num(first, "x"), 1);
        EXPECT_EQ(num(first, "y"), 1);
        EXPECT_EQ(integer(last, "index"), s.dots - 1);
        EXPECT_EQ(num(last, "x"), 1 + 7 * (s.dots - 1));
        EXPECT_EQ(num(last, "y"), 1);
    }

    // One dot that grows moves the ones after it, in one layout.
    d.set(itemAt(row, 1), "width", v(12.0));
    EXPECT_EQ(layouts.count, 5);
    EXPECT_EQ(num(itemAt(row, 2), "x"), 1 + 12 + 2);
    EXPECT_EQ(num(itemAt(row, 10000), "x"), 1 + 12 + 2 + 7 * (10000 - 2));
    EXPECT_EQ(num(d.root.get(), "width"), 2 + 12 + 5 * 9999 + 2 * 9999);
    EXPECT_TRUE(d.engine.takeWarnings().empty());
}

TEST(SceneRepeater, AContainerFollowsEachChildAsItComesAndGoes) {
    ZTavoItem container;
    std::vector<std::unique_ptr<ZTavoItem>> children;
    auto add = [&](ZTavoItem *to) {
        children.push_back(std::make_unique<ZTavoItem>());
        children.back()->setParentItem(to);
    };
    add(&container); // there before the watch: followed too
    Announcements implicitWidth(&container, item().implicitWidth);
    int layouts = 0;
    auto watch = std::make_unique<ZTavoChildrenWatch>(&container, std::vector<std::string_view>{"height"},
                                                      std::vector<std::string_view>{"width"}, [&] { ++layouts; });
    {
        ZDeferredUpdate::Batch batch;
        for (int i = 0; i < 10000; ++i) add(&container);
        EXPECT_EQ(layouts, 0) << "inside a batch the container waits";
    }
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(implicitWidth.count, 1) << "its implicit size follows its children";

    struct Change {
        const char *what;
        std::function<void()> make;
        int layouts, announcements; // in total, since the start
    } changes[] = {
        {"a followed property of a child", [&] { children[5000]->setProperty("width", v(3.0)); }, 2, 2},
        {"the child that was there first", [&] { children[0]->setProperty("width", v(3.0)); }, 3, 3},
        {"a property of a child that is not followed", [&] { children[5000]->setProperty("opacity", v(0.5)); }, 3, 3},
        {"a followed property of the container's own", [&] { container.setProperty("height", v(9.0)); }, 4, 3},
        {"a child removed", [&] { children[7].reset(); }, 5, 4},
        {"a child added", [&] { add(&container); }, 6, 5},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.what);
        c.make();
        EXPECT_EQ(layouts, c.layouts);
        EXPECT_EQ(implicitWidth.count, c.announcements);
    }

    // A child moved to another container is followed there, and no longer here.
    ZTavoItem other;
    int otherLayouts = 0;
    ZTavoChildrenWatch otherWatch(&other, {}, {"width"}, [&] { ++otherLayouts; });
    children[1]->setParentItem(&other);
    EXPECT_EQ(layouts, 7);
    EXPECT_EQ(otherLayouts, 1);
    children[1]->setProperty("width", v(8.0));
    EXPECT_EQ(layouts, 7);
    EXPECT_EQ(otherLayouts, 2);

    // Once the watch is gone its children no longer tell it (a sanitizer would see a use after free).
    watch.reset();
    children[2]->setProperty("width", v(1.0));
    add(&container);
    EXPECT_EQ(layouts, 7);
}

TEST(SceneRepeater, AModelOfMoreItemsThanTheLimitIsRefusedWithAWarning) {
    SceneDocument d(R"(
import ZeTavo
Row {
    property var items: 3
    Repeater { model: parent.items; delegate: Item { width: 1; height: 1 } }
}
)");
    ASSERT_TRUE(d.root) << d.error;
    auto *row = static_cast<ZTavoItem *>(d.root.get());
    auto *repeater = static_cast<ZTavoRepeater *>(d.find("ZTavoRepeater"));
    ASSERT_TRUE(repeater);
    ASSERT_EQ(integer(repeater, "count"), 3);
    const std::string limit = std::to_string(ZTavoRepeater::kMaxCount);
    struct Case {
        ZVariant model;
        int made;
        const char *warning; // the model as the warning names it; null: none
    } cases[] = {
        {v(ZTavoRepeater::kMaxCount + 1), 0, "100001"},
        {v(4), 4, nullptr},
        {v(2147483647), 0, "2147483647"},
        {v(1e300), 0, "1e+300"},
        {v(2.7), 2, nullptr},
        {v(-5), 0, nullptr},
        {v(ZString(u"many")), 0, nullptr}, // not a count
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model.toDebugString());
        d.set(row, "items", c.model);
        std::vector<std::string> warnings = d.engine.takeWarnings();
        if (c.warning) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find(std::string("a model of ") + c.warning + " items"), std::string::npos) << warnings[0];
            EXPECT_NE(warnings[0].find(limit), std::string::npos) << warnings[0];
        } else {
            EXPECT_EQ(warnings.size(), 0u);
        }
        EXPECT_EQ(integer(repeater, "count"), c.made);
        EXPECT_EQ(row->childItems().size(), size_t(c.made) + 1);
        for (int i = 0; i < c.made; ++i) EXPECT_EQ(repeater->itemAt(i), row->childItems()[size_t(i) + 1]);
    }
}

TEST(SceneRepeater, ABindingLoopThroughALayoutIsAnErrorNotAHang) {
    // The first rectangle is as wide as the second is far along, and the row puts the second
    // after the first: each layout moves it on by the spacing.
    SceneDocument d(R"(
import ZeTavo
Row {
    id: row
    property real gap: 0
    spacing: gap
    Rectangle { height: 1; width: second.x }
    Rectangle { id: second; width: 1; height: 1 }
}
)");
    ASSERT_TRUE(d.root) << d.error;
    EXPECT_EQ(d.engine.takeWarnings().size(), 0u) << "no spacing: the layout settles";
    d.set(d.root.get(), "gap", v(2.0));
    std::vector<std::string> warnings = d.engine.takeWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("binding loop detected for property \"width\""), std::string::npos) << warnings[0];
    // The row is left as its last layout placed it, and follows later changes again.
    d.set(d.root.get(), "gap", v(0.0));
    EXPECT_EQ(num(itemAt(d.root.get(), 1), "x"), num(itemAt(d.root.get(), 0), "width"));
}
