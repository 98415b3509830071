// Popups in a window, as an application opens them: into the window's overlay, with the
// overlay's dim item from the popup's own component while it is modal or dimmed, and the menu
// that can be flicked when its entries do not fit the window.
#include "viewfixture.h"

#include "ze/dek/zdekengine.h"
#include "ze/tavo/ztavopalette.h"
#include "ze/tavo/ztavoscene.h"
#include "ze/templates/ztavopopups.h"
#include "ze/zcolor.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace views;

namespace {
const char kWindow[] = R"(import ZeTavo
import ZeTavo.Controls.Ostel
ApplicationWindow {
    id: window
    width: 320
    height: 240
    Dialog { id: dialog; modal: true; title: "Ask" }
    Popup { id: dimmed; dim: true }
    Popup { id: plain }
    ComboBox { id: combo; model: 3; textRole: "display" }
}
)";

ZColor transparentShadow(ZDekEngine &engine, ZObject *control, double opacity) {
    ZObject *color = engine.singletonInstance("ZeTavo.Controls.impl", "Color", 6, 0);
    const ZMetaMethodDecl *transparent = color ? color->metaObject()->findMethod("transparent") : nullptr;
    auto *palette = dynamic_cast<ZTavoPalette *>(objectOf(control->property("palette")));
    if (!transparent || !palette) {
        ADD_FAILURE() << "no Color.transparent or palette";
        return {};
    }
    ZColor result, shadow = palette->color(ZPalette::Shadow);
    void *args[] = {&result, &shadow, &opacity};
    EXPECT_TRUE(transparent->invoke(color, args));
    return result;
}
} // namespace

// A modal dialog opens into the overlay behind its modal dim item, as large as the window and in
// the dialog's dim colour; a dimmed popup gets the modeless one, a plain popup none. Closing
// takes the dim item away and gives the popup back its place.
TEST(PopupInAWindow, OpensIntoTheOverlayBehindItsDimItem) {
    struct Row {
        const char *id;
        const char *dim; // null: none
        double opacity;
    } rows[] = {{"dialog", "modal", 0.5}, {"dimmed", "modeless", 0.12}, {"plain", nullptr, 0}};
    for (bool native : kModes) {
        for (const Row &r : rows) {
            SCOPED_TRACE(modeName(native) + " " + r.id);
            App app(kWindow, native);
            ASSERT_NE(app.root, nullptr) << app.error;
            auto *window = ze_objectcast<ZTavoWindow>(app.root.get());
            ASSERT_NE(window, nullptr) << "an application window is a window";
            auto *popup = ze_objectcast<ZTavoPopup>(app.id(r.id));
            ASSERT_NE(popup, nullptr);
            ZTavoItem *before = popup->parentItem();
            EXPECT_FALSE(popup->property("opened").value<bool>());
            ASSERT_TRUE(popup->open());
            EXPECT_TRUE(popup->property("opened").value<bool>());
            EXPECT_EQ(popup->parentItem(), window->overlay());
            ZTavoItem *dim = popup->dimItem();
            if (!r.dim) {
                EXPECT_EQ(dim, nullptr);
            } else {
                ASSERT_NE(dim, nullptr);
                EXPECT_EQ(dim->parentItem(), window->overlay());
                const auto &children = window->overlay()->childItems();
                EXPECT_LT(std::find(children.begin(), children.end(), dim), std::find(children.begin(), children.end(), popup))
                    << "the dim item lies behind the popup";
                EXPECT_EQ(dim->width(), 320);
                EXPECT_EQ(dim->height(), 240);
                EXPECT_EQ(dim->property("color").value<ZColor>(), transparentShadow(app.engine, popup, r.opacity));
                int color = dim->metaObject()->indexOfProperty("color");
                EXPECT_EQ(app.engine.valueSource(dim, color), ZDekEngine::Interpreted);
            }
            ZPointer<ZTavoItem> made(dim);
            popup->close();
            EXPECT_FALSE(popup->property("opened").value<bool>());
            EXPECT_TRUE(made.isNull());
            EXPECT_EQ(popup->parentItem(), before);
            EXPECT_EQ(app.warnings(), "");
        }
    }
}

// Outside a window a popup does not open.
TEST(PopupInAWindow, NoWindowNoOpening) {
    for (bool native : kModes) {
        App app("import ZeTavo\nimport ZeTavo.Controls.Ostel\nDialog { modal: true }\n", native);
        ASSERT_NE(app.root, nullptr) << app.error;
        auto *popup = ze_objectcast<ZTavoPopup>(app.root.get());
        EXPECT_FALSE(popup->open());
        EXPECT_FALSE(popup->property("opened").value<bool>());
        EXPECT_EQ(popup->dimItem(), nullptr);
    }
}

// The combo box's popup opens into the overlay too, keeping its place below the box and its width.
TEST(PopupInAWindow, ComboBoxPopupOpensBelowTheBox) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(kWindow, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *combo = app.id("combo");
        auto *popup = ze_objectcast<ZTavoPopup>(App::at(combo, "popup"));
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->open());
        EXPECT_EQ(popup->parentItem(), ze_objectcast<ZTavoWindow>(app.root.get())->overlay());
        EXPECT_EQ(num(popup, "y"), num(combo, "height"));
        EXPECT_EQ(num(popup, "width"), num(combo, "width"));
        EXPECT_EQ(integer(App::at(popup, "contentItem"), "count"), 3);
        EXPECT_EQ(app.warnings(), "");
    }
}

// A menu in a window can be flicked once its entries and paddings are taller than the menu.
TEST(PopupInAWindow, MenuInteractiveWhenItsEntriesDoNotFit) {
    const char source[] = R"(import ZeTavo
import ZeTavo.Controls.Ostel
ApplicationWindow {
    width: 200
    height: 300
    Menu {
        id: menu
        height: 100
        MenuItem { text: "One" }
        MenuItem { text: "Two" }
    }
}
)";
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(source, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        auto *menu = ze_objectcast<ZTavoPopup>(app.id("menu"));
        ZObject *list = App::at(menu, "contentItem");
        ASSERT_TRUE(menu->open());
        const double paddings = num(menu, "topPadding") + num(menu, "bottomPadding");
        EXPECT_EQ(list->property("interactive").value<bool>(), num(list, "contentHeight") + paddings > 100);
        app.set(menu, "height", v(num(list, "contentHeight") + paddings - 1));
        EXPECT_TRUE(list->property("interactive").value<bool>());
        app.set(menu, "height", v(num(list, "contentHeight") + paddings));
        EXPECT_FALSE(list->property("interactive").value<bool>());
        EXPECT_EQ(app.warnings(), "");
    }
}
