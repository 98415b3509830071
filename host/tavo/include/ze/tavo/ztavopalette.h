// ZTavoPalette: the palette object of a control or window, as documents read it
// (`control.palette.button`). One colour property per palette role; each reads the colour of the
// group that applies to the owning item (Disabled while it is disabled, else Active), taken from
// the first source that has it: a role set on this palette, the palette of the nearest ancestor
// that has one, the theme's system palette.
#pragma once

#include "ze/tavo/ztavoitem.h"
#include "ze/zobject.h"
#include "ze/zpalette.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class ZTavoPalette : public ZObject, private ZPropertyObserver {
    ZE_OBJECT
public:
    // `owner` is the item whose enabled state picks the colour group and whose ancestors are
    // searched for a parent palette; it may be null (a palette of its own, always Active).
    explicit ZTavoPalette(ZTavoItem *owner = nullptr, ZObject *parent = nullptr);
    ~ZTavoPalette() override;

    static const ZMetaTypeInterface pointerMetaType; // "ZTavoPalette*"

    ZTavoItem *owner() const { return owner_; }
    // The group the role properties read now.
    ZPalette::ColorGroup currentGroup() const;
    // The colour of `role` in `group` after inheritance (this palette, parent palette, theme).
    ZColor resolvedColor(ZPalette::ColorGroup group, ZPalette::ColorRole role) const;
    ZColor color(ZPalette::ColorRole role) const { return resolvedColor(currentGroup(), role); }
    // Sets one group of a role (All for every group); a role written through its property counts
    // for every group and wins over this.
    void setColor(ZPalette::ColorGroup group, ZPalette::ColorRole role, const ZColor &color);
    // The palette this one inherits from, or null when it inherits from the theme.
    ZTavoPalette *parentPalette() const { return parentPalette_.data(); }
    // Absolute property index of a role's colour property; -1 for a role without one.
    static int roleProperty(ZPalette::ColorRole role);

    // Told after the palette looked for its parent palette again (the owner or an ancestor moved),
    // so that what follows the same chain of items (the owner's font) can follow too.
    void setChainChanged(std::function<void()> listener) { chainChanged_ = std::move(listener); }

    // Announces every role of every live palette: call after replacing a palette of the theme.
    static void themeChanged();

private:
    void propertyChanged(ZObject *object, int propertyIndex) override;
    void objectDestroyed(ZObject *object) override;
    // Finds the parent palette again and watches the chain of items that leads to it.
    void rehook();
    void unhookChain();
    // Announces the roles whose colour is not what observers were last told (after a change of
    // the chain, the theme or the group).
    void announceChangedRoles();
    // The colour of every role in `group` as it resolves now.
    std::array<ZColor, ZPalette::NColorRoles> colorsIn(ZPalette::ColorGroup group) const;
    // Takes the record of the announced colours, if there is none yet, before a change.
    void rememberAnnounced();

    // What passing a parent's change on reads comes first, beside the object's header: a window's
    // palette reaches every control's, and each one is a cache miss of its own.
    // The owner is always watched (rehook), and forgotten as it is destroyed.
    ZTavoItem *owner_ = nullptr;
    ZPointer<ZTavoPalette> parentPalette_;
    std::unique_ptr<ZPalette> own_; // made when a role is first set on this palette
    bool announcing_ = false;
    bool announcedKnown_ = false;
    ZPalette::ColorGroup announcedGroup_ = ZPalette::Active;
    std::vector<ZPointer<ZObject>> watched_; // owner's ancestors up to the parent palette's item
    // The colours observers were last told of, by role, once recorded (announcedKnown_; kept up
    // to date by watching this palette's own announcements too). Until recorded, what the
    // palette resolves is what observers were told: the record is taken only when a change needs it.
    std::array<ZColor, ZPalette::NColorRoles> announced_{};
    std::function<void()> chainChanged_;
    size_t liveIndex_ = 0;    // in the list of live palettes
    unsigned themeRound_ = 0; // the last theme change that reached this palette
};
