#include "templatestestsupport.h"

#include "ze/dek/zdektypes.h"
#include "ze/tavo/ztavotheme.h"
#include "ze/templates/ztavobuttons.h"
#include "ze/templates/ztavocontainers.h"

#include <memory>

namespace {
// The button and text colours differ between the enabled and disabled groups, so a wrong group
// shows up as a wrong colour. The window colour is the same in both, which the tests use to check
// that an unchanged role is not announced.
const ZColor activeButton = ZColor::fromRgba(0xFFE0E0E0);
const ZColor disabledButton = ZColor::fromRgba(0xFF123456);
const ZColor activeText = ZColor::fromRgba(0xFF353637);
const ZColor disabledText = ZColor::fromRgba(0x7F353637);
const ZColor windowColor = ZColor::fromRgba(0xFFFAFBFC);

// The theme's system palette the tests start from, restored afterwards.
class PaletteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The theme is shared by the whole process, so its palette is kept here and put back in
        // TearDown; otherwise these colours would leak into later tests.
        saved_ = ZTavoTheme::instance()->palette(ZTavoTheme::System);
        ZPalette p;
        p.setColor(ZPalette::All, ZPalette::Button, activeButton);
        // All fills every group, so it has to come before the Disabled entry for the same role. In
        // the opposite order the disabled colour would be overwritten.
        p.setColor(ZPalette::Disabled, ZPalette::Button, disabledButton);
        p.setColor(ZPalette::All, ZPalette::Text, activeText);
        p.setColor(ZPalette::Disabled, ZPalette::Text, disabledText);
        p.setColor(ZPalette::All, ZPalette::Window, windowColor);
        ZTavoTheme::instance()->setPalette(ZTavoTheme::System, p);
        // Called after setPalette, so that the new colours are already in the theme when palettes
        // are told of the change. TearDown keeps the same order.
        ZTavoPalette::themeChanged();
    }
    void TearDown() override {
        ZTavoTheme::instance()->setPalette(ZTavoTheme::System, saved_);
        ZTavoPalette::themeChanged();
    }
    // With a parent given, the new object also belongs to that parent. The caller then either lets
    // the returned pointer go first or releases it.
    static std::unique_ptr<ZObject> create(const char *element, ZObject *parent = nullptr) {
        const ZDekElementType *type = dekFindElementType("ZeTavo.Templates", element);
        return std::unique_ptr<ZObject>(type ? type->create(parent) : nullptr);
    }
    // control.palette.<role>, read the way bindings do: the palette by its pointer type, the
    // role by name on it.
    static ZColor role(const ZObject &control, const char *name) {
        ZVariant pv = control.property("palette");
        ZMetaType paletteType = ZMetaType::fromName("ZTavoPalette*");
        EXPECT_EQ(pv.metaType(), paletteType);
        // The stored bytes are read as an object pointer next, so any other type must stop here;
        // the caller gets a default colour and a failure that is already reported.
        if (pv.metaType() != paletteType) return {};
        auto *palette = *static_cast<ZObject *const *>(pv.constData());
        ZVariant c = palette->property(name);
        EXPECT_TRUE(c.get<ZColor>()) << name;
        return c.value<ZColor>();
    }
    // Gives the palette with its C++ type, for setColor and for watching. Unlike role, it does not
    // check the variant's type, so it must only be used on objects that have a palette property.
    static ZTavoPalette *paletteOf(ZObject &control) {
        ZVariant pv = control.property("palette");
        return *static_cast<ZTavoPalette *const *>(pv.constData());
    }

private:
    ZPalette saved_;
};

// Goes through the role table instead of a list of names, so a role added there without a matching
// property fails the test. The writable flag matters because other tests set roles through
// setProperty.
TEST_F(PaletteTest, EveryRoleButNoRoleIsAColourProperty) {
    const ZMetaObject &meta = ZTavoPalette::staticMetaObject;
    for (const ZPalette::RoleInfo &info : ZPalette::roles()) {
        int index = meta.indexOfProperty(info.scriptName);
        if (info.role == ZPalette::NoRole) {
            EXPECT_EQ(index, -1);
            continue;
        }
        // Ends the test at a missing property, before the index is used to fetch its declaration.
        ASSERT_GE(index, 0) << info.scriptName;
        EXPECT_EQ(meta.property(index)->type, ZMetaType::fromType<ZColor>()) << info.scriptName;
        EXPECT_TRUE(meta.property(index)->flags & ZMetaPropertyDecl::Writable) << info.scriptName;
    }
}

TEST_F(PaletteTest, GroupFollowsTheControlsEnabledState) {
    struct Row {
        bool enabled;
        ZColor button, text, window;
    };
    const Row table[] = {{true, activeButton, activeText, windowColor}, {false, disabledButton, disabledText, windowColor}};
    for (const Row &r : table) {
        auto button = create("Button");
        writeFlag(*button, "enabled", r.enabled);
        EXPECT_EQ(role(*button, "button"), r.button) << r.enabled;
        EXPECT_EQ(role(*button, "text"), r.text) << r.enabled;
        EXPECT_EQ(role(*button, "window"), r.window) << r.enabled;
    }
}

// A change of the enabled state, the theme or the parent announces the roles whose colour it
// changes, and only those: a binding that reads a role that stayed the same does not run again.
TEST_F(PaletteTest, EnablingAndThemeChangesAnnounceTheRolesTheyChange) {
    // The palette is watched while the button is still enabled, so the write below moves it from
    // the active to the disabled group under observation.
    auto button = create("Button");
    ZTavoPalette *palette = paletteOf(*button);
    ChangeRecorder recorder;
    recorder.watch(*palette);
    writeFlag(*button, "enabled", false);
    EXPECT_TRUE(recorder.saw("button"));
    EXPECT_TRUE(recorder.saw("text"));
    EXPECT_FALSE(recorder.saw("window")); // the same in both groups
    EXPECT_EQ(role(*button, "button"), disabledButton);

    recorder.names.clear();
    ZPalette replaced;
    // The button is still disabled here, so its colour goes from disabledButton to (1, 2, 3).
    // Window keeps its old value on purpose and must stay silent, and Text is left out so that it
    // falls back to a default.
    replaced.setColor(ZPalette::All, ZPalette::Button, ZColor(1, 2, 3));
    replaced.setColor(ZPalette::All, ZPalette::Window, windowColor);
    ZTavoTheme::instance()->setPalette(ZTavoTheme::System, replaced);
    ZTavoPalette::themeChanged();
    EXPECT_TRUE(recorder.saw("button"));
    EXPECT_TRUE(recorder.saw("text")); // the replaced palette has the default text colour
    EXPECT_FALSE(recorder.saw("window"));
    EXPECT_EQ(role(*button, "button"), ZColor(1, 2, 3));

    recorder.names.clear();
    // Enabling changes the group again, but (1, 2, 3) was set for all groups. An announcement has
    // to follow from a changed colour, not from the changed group alone.
    writeFlag(*button, "enabled", true);
    EXPECT_FALSE(recorder.saw("button")); // the replaced palette's button is the same in every group
    EXPECT_EQ(role(*button, "button"), ZColor(1, 2, 3));
}

// The button has no roles of its own, so its colours come from whichever parent it is in. The
// first parent sets nothing, and the button colour stays the theme's; the second sets one role,
// and only that one is announced.
TEST_F(PaletteTest, ParentingAnnouncesOnlyWhatTheNewParentsPaletteChanges) {
    auto plain = create("Control");
    auto coloured = create("Control");
    const ZColor set(9, 8, 7);
    paletteOf(*coloured)->setColor(ZPalette::All, ZPalette::Button, set);
    auto button = create("Button");
    ChangeRecorder recorder;
    recorder.watch(*paletteOf(*button));

    static_cast<ZTavoItem *>(button.get())->setParentItem(static_cast<ZTavoItem *>(plain.get()));
    EXPECT_TRUE(recorder.names.empty()) << "a parent whose palette sets nothing changes no colour";

    static_cast<ZTavoItem *>(button.get())->setParentItem(static_cast<ZTavoItem *>(coloured.get()));
    EXPECT_TRUE(recorder.saw("button"));
    EXPECT_FALSE(recorder.saw("text"));
    EXPECT_EQ(role(*button, "button"), set);

    // A role the parent's palette changes later still reaches the child, and the child's
    // announcement follows it back when the child is moved away.
    recorder.names.clear();
    paletteOf(*coloured)->setColor(ZPalette::All, ZPalette::Button, ZColor(1, 1, 1));
    EXPECT_TRUE(recorder.saw("button"));
    EXPECT_EQ(role(*button, "button"), ZColor(1, 1, 1));
    recorder.names.clear();
    // Moving back takes away the only source of (1, 1, 1), so the colour returns to the theme's
    // activeButton, and that counts as a change too.
    static_cast<ZTavoItem *>(button.get())->setParentItem(static_cast<ZTavoItem *>(plain.get()));
    EXPECT_TRUE(recorder.saw("button"));
    EXPECT_EQ(role(*button, "button"), activeButton);
    static_cast<ZTavoItem *>(button.get())->setParentItem(nullptr);
}

// The child's own enabled flag is never written: the group follows the state it gets from its
// parent. The child is declared second and so destroyed first, before the parent that also owns
// it.
TEST_F(PaletteTest, ADisabledParentDisablesTheChildsGroup) {
    auto parent = create("Control");
    auto child = create("Button", parent.get());
    ASSERT_EQ(static_cast<ZTavoItem *>(child.get())->parentItem(), parent.get());
    ChangeRecorder recorder;
    recorder.watch(*paletteOf(*child));
    writeFlag(*parent, "enabled", false);
    EXPECT_TRUE(recorder.saw("button"));
    EXPECT_EQ(role(*child, "button"), disabledButton);
}

// Checks the order of sources on a chain of window, control and button, where the nearest level
// that sets a role wins. The button starts with the theme's colour, then takes the window's, then
// the control's, which hides the window's.
TEST_F(PaletteTest, ApplicationRoleWinsOverParentWhichWinsOverTheme) {
    auto window = create("ApplicationWindow");
    auto *control = create("Control", window.get()).release(); // owned by the window
    // Released because the control deletes it. The window's pointer is the only one left that owns
    // anything, and it takes the whole chain down at the end.
    auto *button = create("Button", control).release();
    // Inherited from the theme through two levels.
    EXPECT_EQ(role(*button, "button"), activeButton);

    ChangeRecorder recorder;
    recorder.watch(*paletteOf(*button));
    const ZColor windowSet(200, 10, 10);
    ASSERT_TRUE(paletteOf(*window)->setProperty("button", ZVariant::fromValue(windowSet)));
    EXPECT_TRUE(recorder.saw("button"));
    EXPECT_EQ(role(*button, "button"), windowSet);
    EXPECT_EQ(role(*button, "text"), activeText); // other roles still from the theme

    // A role set on the control itself wins for it and the button below it, in every group.
    const ZColor controlSet(0, 200, 0);
    ASSERT_TRUE(paletteOf(*control)->setProperty("button", ZVariant::fromValue(controlSet)));
    EXPECT_EQ(role(*button, "button"), controlSet);
    // A role written as a property holds for every group, so disabling keeps controlSet and does
    // not bring back the theme's disabledButton. Text, set by nobody on the chain, does change
    // group.
    writeFlag(*button, "enabled", false);
    EXPECT_EQ(role(*button, "button"), controlSet);
    EXPECT_EQ(role(*button, "text"), disabledText);

    // One group only, set by host code.
    paletteOf(*button)->setColor(ZPalette::Disabled, ZPalette::Text, ZColor(9, 9, 9));
    // Only the Disabled text was set, so (9, 9, 9) shows while the button is disabled, and
    // activeText returns once it is enabled.
    EXPECT_EQ(role(*button, "text"), ZColor(9, 9, 9));
    writeFlag(*button, "enabled", true);
    EXPECT_EQ(role(*button, "text"), activeText);
}

// Both parents set the same role to different colours, so the value read tells which of them is
// the source: (1, 1, 1) for the first, (2, 2, 2) for the second.
TEST_F(PaletteTest, ReparentingAndDestroyingTheParentChangeTheSource) {
    auto first = create("Control");
    auto second = create("Control");
    ASSERT_TRUE(paletteOf(*first)->setProperty("mid", ZVariant::fromValue(ZColor(1, 1, 1))));
    ASSERT_TRUE(paletteOf(*second)->setProperty("mid", ZVariant::fromValue(ZColor(2, 2, 2))));
    auto button = create("Button");
    auto *item = static_cast<ZTavoItem *>(button.get());
    item->setParentItem(static_cast<ZTavoItem *>(first.get()));
    EXPECT_EQ(role(*button, "mid"), ZColor(1, 1, 1));
    ChangeRecorder recorder;
    recorder.watch(*paletteOf(*button));
    item->setParentItem(static_cast<ZTavoItem *>(second.get()));
    EXPECT_TRUE(recorder.saw("mid"));
    EXPECT_EQ(role(*button, "mid"), ZColor(2, 2, 2));
    // Destroys the parent while the button is inside it. setParentItem did not make the parent its
    // owner, so the button survives and must find its colours elsewhere.
    second.reset();
    // The fixture sets no Mid colour, so the expected value is read from the theme instead of
    // being a constant.
    EXPECT_EQ(role(*button, "mid"), ZTavoTheme::instance()->palette().color(ZPalette::Active, ZPalette::Mid));
}

// A palette that outlives its owner (host code may keep one apart from the item tree) reads as a
// palette of its own from then on: Active, from the theme.
TEST_F(PaletteTest, APaletteForgetsItsOwnerAsTheOwnerGoes) {
    auto owner = create("Control");
    writeFlag(*owner, "enabled", false);
    // Built directly and held apart from the control, so that resetting the owner leaves the
    // palette alive. The owner is disabled beforehand, which makes the later return to the Active
    // group visible.
    auto palette = std::make_unique<ZTavoPalette>(static_cast<ZTavoItem *>(owner.get()));
    EXPECT_EQ(palette->owner(), owner.get());
    EXPECT_EQ(palette->color(ZPalette::Button), disabledButton);
    owner.reset();
    EXPECT_EQ(palette->owner(), nullptr);
    EXPECT_EQ(palette->currentGroup(), ZPalette::Active);
    EXPECT_EQ(palette->color(ZPalette::Button), activeButton);
}

// The window's colour is never written here. It first shows the theme's window role, and a write
// to the palette's role must change and announce the window's own "color" property.
TEST_F(PaletteTest, WindowColourFollowsItsPalettesWindowRole) {
    auto window = create("ApplicationWindow");
    auto colour = [&] { return window->property("color").value<ZColor>(); };
    EXPECT_EQ(colour(), windowColor);
    ChangeRecorder recorder;
    recorder.watch(*window);
    ASSERT_TRUE(paletteOf(*window)->setProperty("window", ZVariant::fromValue(ZColor(5, 6, 7))));
    EXPECT_TRUE(recorder.saw("color"));
    EXPECT_EQ(colour(), ZColor(5, 6, 7));
}
} // namespace

namespace {
// A theme change reaches every palette once: a palette tells its observers of each role it
// changes once, however many palettes it inherits through, and one that inherits through
// another is not told again by each palette above it.
TEST_F(PaletteTest, AThemeChangeAnnouncesEachRoleOncePerPalette) {
    for (const bool recorded : {false, true}) {
        SCOPED_TRACE(recorded ? "after a first change" : "first change");
        constexpr int depth = 64;
        auto window = create("ApplicationWindow");
        std::vector<ZObject *> controls;
        ZObject *parent = window.get();
        for (int i = 0; i < depth; ++i) {
            ZObject *control = create("Control", parent).release(); // owned by its parent
            create("Button", control).release();
            controls.push_back(control);
            parent = control;
        }
        std::vector<std::unique_ptr<ChangeRecorder>> recorders;
        for (ZObject *c : controls) {
            recorders.push_back(std::make_unique<ChangeRecorder>());
            recorders.back()->watch(*paletteOf(*c));
        }
        ZPalette replaced = ZTavoTheme::instance()->palette(ZTavoTheme::System);
        if (recorded) {
            replaced.setColor(ZPalette::All, ZPalette::Button, ZColor(7, 7, 7));
            ZTavoTheme::instance()->setPalette(ZTavoTheme::System, replaced);
            for (auto &r : recorders) r->names.clear();
        }
        replaced.setColor(ZPalette::All, ZPalette::Button, ZColor(1, 2, 3));
        ZTavoTheme::instance()->setPalette(ZTavoTheme::System, replaced);
        for (int i = 0; i < depth; ++i) {
            EXPECT_EQ(std::count(recorders[i]->names.begin(), recorders[i]->names.end(), "button"), 1) << i;
            EXPECT_EQ(role(*controls[i], "button"), ZColor(1, 2, 3)) << i;
        }
    }
}
} // namespace
