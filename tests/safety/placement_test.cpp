// An item placed where it would hold what holds it: the host keeps the item it had, so that the
// item tree stays a tree and every layout of it ends.
#include "safetyfixture.h"

#include "ze/tavo/ztavoscene.h"

using namespace views;

namespace {
ZTavoItem *itemIn(ZObject *o, const char *property) { return ze_objectcast<ZTavoItem>(objectOf(o->property(property))); }
} // namespace

TEST(Placement, AControlGivenAnItemThatHoldsItKeepsTheItemItHad) {
    struct Case {
        const char *control;  // by id
        const char *property; // the item it was given to show
        const char *given;    // the item that holds it, by id ("" for the control itself)
    } cases[] = {
        {"inPane", "contentItem", "pane"},  // the pane the button is in
        {"itself", "background", ""},       // itself
        {"held", "indicator", "holder"},    // the item it was written inside
    };
    for (const bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(safety::fixture("control-shows-what-holds-it"), native);
        ASSERT_NE(app.root, nullptr) << app.error;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.control) + "." + c.property);
            auto *control = ze_objectcast<ZTavoItem>(app.id(c.control));
            ZObject *given = *c.given ? app.id(c.given) : control;
            ZTavoItem *shown = itemIn(control, c.property);
            ASSERT_NE(shown, nullptr) << "the item it had";
            EXPECT_NE(shown, given);
            EXPECT_EQ(shown->parentItem(), control);
            for (ZTavoItem *up = control->parentItem(); up; up = up->parentItem())
                ASSERT_NE(up, control) << "the item tree has a cycle";
        }
        // A row of a view given the container the view is in.
        auto *view = ze_objectcast<ZTavoItemView>(app.id("rows"));
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->rowCount(), 1);
        EXPECT_NE(itemIn(view->rowItem(0), "contentItem"), app.id("frame"));
        EXPECT_EQ(app.warnings(), "");
    }
}
