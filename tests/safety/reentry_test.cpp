// Re-entry without end: components that make themselves through their delegates, and popups
// whose dim items open or close them while they open.
#include "safetyfixture.h"

#include "ze/tavo/ztavoscene.h"
#include "ze/templates/ztavopopup.h"

#include <functional>

using namespace views;

namespace {
const std::string kRefused = "documents nest too deeply (a document that contains itself?): ";
} // namespace

// Nesting through delegates, repeaters, views and inline components is one depth under one
// limit: a component that makes itself is refused at once with the chain that nests, whether its
// rows double at each level or come one at a time.
TEST(Nesting, AComponentThatMakesItselfIsRefusedWithTheChain) {
    struct Case {
        const char *fixture;
        std::string chain;
    } cases[] = {
        {"repeater-of-itself", "Item (zrc:/views/App.dek:3:1) -> Tree (zrc:/views/App.dek:7:5) -> "
                               "Tree (zrc:/views/App.dek:5:40) (nested 17 times)"},
        {"view-of-itself", "Item (zrc:/views/App.dek:3:1) -> Nested (zrc:/views/App.dek:4:77) (nested 46 times)"},
        {"view-of-itself-single", "Item (zrc:/views/App.dek:3:1) -> Nested (zrc:/views/App.dek:4:77) (nested 46 times)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        App app(safety::fixture(c.fixture), false);
        EXPECT_EQ(app.root, nullptr);
        EXPECT_EQ(app.error, kRefused + c.chain);
    }
}

// Within the limit views nested through their delegates are built in full, each row at its place.
TEST(Nesting, ViewsNestedWithinTheLimitMakeEveryRow) {
    App app(safety::fixture("views-nested-three-deep"), false);
    ASSERT_NE(app.root, nullptr) << app.error;
    auto *outer = ze_objectcast<ZTavoItemView>(app.root.get());
    ASSERT_EQ(outer->rowCount(), 2);
    for (int i = 0; i < 2; ++i) {
        auto *middle = ze_objectcast<ZTavoItemView>(outer->rowItem(i));
        ASSERT_NE(middle, nullptr);
        EXPECT_EQ(num(middle, "y"), 40 * i);
        ASSERT_EQ(middle->rowCount(), 3);
        for (int j = 0; j < 3; ++j) {
            auto *inner = ze_objectcast<ZTavoItemView>(middle->rowItem(j));
            ASSERT_NE(inner, nullptr);
            EXPECT_EQ(inner->rowCount(), 4);
            EXPECT_EQ(num(inner, "contentHeight"), 8);
        }
    }
    EXPECT_EQ(app.warnings(), "");
}

// A popup's open() and close() are not re-entered from what its dim item does as it is made:
// the popup opens once, in front of one dim item, and closes as it would have.
TEST(PopupReentry, ADimItemThatOpensOrClosesItsPopupWhileItOpens) {
    for (bool native : kModes) {
        for (const char *id : {"reopened", "closed"}) {
            SCOPED_TRACE(modeName(native) + " " + id);
            App app(safety::fixture("popup-reopened-from-its-dim"), native);
            ASSERT_NE(app.root, nullptr) << app.error;
            auto *window = ze_objectcast<ZTavoWindow>(app.root.get());
            auto *popup = ze_objectcast<ZTavoPopup>(app.id(id));
            ASSERT_NE(popup, nullptr);
            ZTavoItem *before = popup->parentItem();
            ASSERT_TRUE(popup->open());
            EXPECT_TRUE(popup->property("opened").value<bool>());
            ASSERT_NE(popup->dimItem(), nullptr);
            EXPECT_EQ(window->overlay()->childItems().size(), 2u) << "one dim item and the popup";
            EXPECT_EQ(popup->parentItem(), window->overlay());
            EXPECT_TRUE(popup->open()) << "open already";
            popup->close();
            EXPECT_FALSE(popup->property("opened").value<bool>());
            EXPECT_EQ(popup->dimItem(), nullptr);
            EXPECT_EQ(popup->parentItem(), before);
            EXPECT_TRUE(window->overlay()->childItems().empty());
            ASSERT_TRUE(popup->open()) << "and opens again";
            EXPECT_EQ(window->overlay()->childItems().size(), 2u);
            EXPECT_EQ(app.warnings(), "");
        }
    }
}
