#include "ze/tavo/ztavopalette.h"

#include "ze/dek/zdektypes.h"
#include "ze/tavo/ztavotheme.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {
// Parent palettes follow the item tree; a cyclic tree must not make a read loop forever.
constexpr int maxInheritanceDepth = 256;

std::vector<ZTavoPalette *> &livePalettes() {
    static auto *palettes = new std::vector<ZTavoPalette *>; // outlives every palette at exit
    return *palettes;
}

// The theme change in progress, if any: its number, and the palette announcing what it changed.
unsigned themeRound = 0;
const ZTavoPalette *themeAnnouncer = nullptr;

ZMetaType palettePointer() { return ZMetaType(&ZTavoPalette::pointerMetaType); }

// A role's colour: written through the property wins, else whatever the palette resolves.
ZMetaPropertyDecl roleDecl(ZPalette::ColorRole role, const char *name) {
    ZMetaPropertyDecl p;
    p.name = name;
    p.type = ZMetaType::fromType<ZColor>();
    p.flags = ZMetaPropertyDecl::Default;
    p.defaultValue = ZVariant::fromValue(ZColor());
    p.getter = [role](const ZObject *o) {
        return ZVariant::fromValue(static_cast<const ZTavoPalette *>(o)->color(role));
    };
    // Every binding that shows a colour reads one: no variant on the way.
    p.readInto = [role](const ZObject *o, void *out) {
        *static_cast<ZColor *>(out) = static_cast<const ZTavoPalette *>(o)->color(role);
        return true;
    };
    return p;
}

ZMetaObject::Data paletteData() {
    ZClassDecl decl("ZTavoPalette", &ZObject::staticMetaObject);
    // One property per role of the host palette; NoRole names no colour.
#define ZE_PALETTE_ROLE(Enum, script, value, def)                                                      \
    if (ZPalette::Enum != ZPalette::NoRole) decl.raw(roleDecl(ZPalette::Enum, #script));
#include "ze/zpalette_roles.def"
#undef ZE_PALETTE_ROLE
    return decl.data();
}

int ownerEnabledIndex() { return ZTavoItemProperty::indexes().enabled; }
int ownerParentIndex() { return ZTavoItemProperty::indexes().parent; }

// The palette an item offers its descendants: its `palette` property when that holds one.
ZTavoPalette *paletteOf(ZObject *item) {
    const ZMetaObject *meta = item->metaObject();
    int index = meta->indexOfProperty("palette");
    const ZMetaPropertyDecl *decl = meta->property(index);
    if (!decl || decl->type != palettePointer()) return nullptr;
    ZVariant v = item->readProperty(index);
    if (!v.isValid() || v.metaType() != palettePointer()) return nullptr;
    return *static_cast<ZTavoPalette *const *>(v.constData());
}
} // namespace

ZE_DEFINE_HOST_CLASS(ZTavoPalette, ZObject, paletteData)

ZTavoPalette::ZTavoPalette(ZTavoItem *owner, ZObject *parent) : ZObject(parent), owner_(owner) {
    // Nothing is set of its own: every group and role falls through to the parent or the theme.
    liveIndex_ = livePalettes().size();
    livePalettes().push_back(this);
    rehook();
    announcedGroup_ = currentGroup();
    addPropertyObserver(this, -1);
}

ZTavoPalette::~ZTavoPalette() {
    removePropertyObserver(this);
    unhookChain();
    // The last palette takes this one's place: dropping N palettes in any order takes N steps.
    auto &live = livePalettes();
    live[liveIndex_] = live.back();
    live[liveIndex_]->liveIndex_ = liveIndex_;
    live.pop_back();
}

int ZTavoPalette::roleProperty(ZPalette::ColorRole role) {
    static const auto indexes = [] {
        std::array<int, ZPalette::NColorRoles> out{};
        for (const ZPalette::RoleInfo &info : ZPalette::roles())
            out[size_t(info.role)] = staticMetaObject.indexOfProperty(info.scriptName);
        return out;
    }();
    return role >= 0 && role < ZPalette::NColorRoles ? indexes[size_t(role)] : -1;
}

namespace {
// The role whose colour property is `index`; NoRole for any other property.
ZPalette::ColorRole roleOfProperty(int index) {
    static const std::vector<ZPalette::ColorRole> byIndex = [] {
        std::vector<ZPalette::ColorRole> out(size_t(ZTavoPalette::staticMetaObject.propertyCount()), ZPalette::NoRole);
        for (const ZPalette::RoleInfo &info : ZPalette::roles())
            if (int i = ZTavoPalette::roleProperty(info.role); i >= 0) out[size_t(i)] = info.role;
        return out;
    }();
    return index >= 0 && size_t(index) < byIndex.size() ? byIndex[size_t(index)] : ZPalette::NoRole;
}
} // namespace

ZPalette::ColorGroup ZTavoPalette::currentGroup() const {
    ZTavoItem *item = owner();
    return item && !item->isEnabled() ? ZPalette::Disabled : ZPalette::Active;
}

ZColor ZTavoPalette::resolvedColor(ZPalette::ColorGroup group, ZPalette::ColorRole role) const {
    const ZTavoPalette *p = this;
    for (int depth = 0; p && depth < maxInheritanceDepth; ++depth) {
        int index = roleProperty(role);
        if (p->isPropertyWritten(index)) return p->stored<ZColor>(index);
        if (p->own_ && p->own_->isBrushSet(group, role)) return p->own_->color(group, role);
        p = p->parentPalette();
    }
    return ZTavoTheme::instance()->color(ZTavoTheme::System, group, role);
}

void ZTavoPalette::setColor(ZPalette::ColorGroup group, ZPalette::ColorRole role, const ZColor &color) {
    int index = roleProperty(role);
    if (index < 0) return;
    if (!own_) own_ = std::make_unique<ZPalette>();
    own_->setColor(group, role, color);
    notifyPropertyChanged(index);
}

void ZTavoPalette::themeChanged() {
    // Every palette announces what the theme changed for it, once: one that inherits does not
    // pass on what the palettes above it announce, or a chain of N palettes would be told N
    // squared times. A palette may be destroyed by an observer while we announce, hence the
    // weak copy; one made meanwhile reads the new theme and inherits as usual.
    const unsigned round = ++themeRound;
    std::vector<ZPointer<ZTavoPalette>> palettes;
    palettes.reserve(livePalettes().size());
    for (ZTavoPalette *p : livePalettes()) {
        p->themeRound_ = round;
        palettes.emplace_back(p);
    }
    const ZTavoPalette *outer = themeAnnouncer; // an observer may replace the theme again
    for (const ZPointer<ZTavoPalette> &p : palettes)
        if (ZTavoPalette *palette = p.data()) {
            themeAnnouncer = palette;
            palette->announceChangedRoles();
        }
    themeAnnouncer = outer;
}

std::array<ZColor, ZPalette::NColorRoles> ZTavoPalette::colorsIn(ZPalette::ColorGroup group) const {
    std::array<ZColor, ZPalette::NColorRoles> out{};
    for (const ZPalette::RoleInfo &info : ZPalette::roles())
        if (roleProperty(info.role) >= 0) out[size_t(info.role)] = resolvedColor(group, info.role);
    return out;
}

void ZTavoPalette::announceChangedRoles() {
    const ZPalette::ColorGroup group = currentGroup();
    announcedGroup_ = group;
    // Parenting a control under a window usually changes no colour: then nothing is announced
    // and no binding that reads the palette runs again. Without a record of what was told (a
    // theme replaced, a palette of the chain gone) every role is announced.
    const std::array<ZColor, ZPalette::NColorRoles> now = colorsIn(group);
    std::vector<int> changed;
    for (const ZPalette::RoleInfo &info : ZPalette::roles()) {
        const int index = roleProperty(info.role);
        if (index >= 0 && (!announcedKnown_ || !(now[size_t(info.role)] == announced_[size_t(info.role)])))
            changed.push_back(index);
    }
    announced_ = now;
    announcedKnown_ = true;
    for (int index : changed) notifyPropertyChanged(index);
}

void ZTavoPalette::rememberAnnounced() {
    if (announcedKnown_) return;
    // Until now every change was announced as it came: observers know what the chain, as it
    // still is, resolves for the group they were told of.
    announced_ = colorsIn(announcedGroup_);
    announcedKnown_ = true;
}

void ZTavoPalette::unhookChain() {
    for (auto &w : watched_)
        if (ZObject *o = w.data()) o->removePropertyObserver(this);
    watched_.clear();
    if (ZTavoPalette *p = parentPalette_.data()) p->removePropertyObserver(this);
    parentPalette_ = nullptr;
}

void ZTavoPalette::rehook() {
    ZTavoItem *item = owner();
    if (!item) {
        unhookChain();
        return;
    }
    // The owner's enabled state picks the group; its ancestors' parents decide the parent palette,
    // and their enabled states reach the owner's. What the new chain shares with the old one stays
    // watched: an item moved to another parent under the same palette (a tab moved into its bar's
    // list) leaves the long list of that palette's observers as it is.
    std::vector<ZTavoItem *> chain{item};
    ZTavoPalette *found = nullptr;
    for (ZTavoItem *a = item->parentItem(); a; a = a->parentItem()) {
        if (std::find(chain.begin(), chain.end(), a) != chain.end()) break; // a cycle in the tree
        found = paletteOf(a);
        if (found && found != this) break;
        found = nullptr;
        chain.push_back(a);
    }
    auto inChain = [&](const ZObject *o) { return std::find(chain.begin(), chain.end(), o) != chain.end(); };
    for (auto &w : watched_)
        if (ZObject *o = w.data(); o && !inChain(o)) o->removePropertyObserver(this);
    if (ZTavoPalette *p = parentPalette_.data(); p && p != found) p->removePropertyObserver(this);
    watched_.clear();
    for (ZTavoItem *a : chain) {
        // Adding an observation it has already is a no-op.
        a->addPropertyObserver(this, ownerEnabledIndex());
        a->addPropertyObserver(this, ownerParentIndex());
        watched_.push_back(ZPointer<ZObject>(a));
    }
    if (found && found != parentPalette_.data()) found->addPropertyObserver(this, -1);
    parentPalette_ = found;
}

void ZTavoPalette::propertyChanged(ZObject *object, int propertyIndex) {
    // In a cyclic item tree two palettes inherit from each other; an announcement must not
    // come back to the palette that is making it.
    if (object == this) {
        // This palette's own announcement (a role set or written): what observers now know.
        if (ZPalette::ColorRole role = roleOfProperty(propertyIndex); announcedKnown_ && role != ZPalette::NoRole)
            announced_[size_t(role)] = color(role);
        return;
    }
    if (announcing_) return;
    announcing_ = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{announcing_};
    if (object == parentPalette_.data()) {
        // This palette announces a theme change for itself.
        if (object == themeAnnouncer && themeRound_ == themeAnnouncer->themeRound_) return;
        // An inherited role changed; this palette's own value, if any, still wins.
        if (!isPropertyWritten(propertyIndex)) notifyPropertyChanged(propertyIndex);
        return;
    }
    // Neither the chain nor the group changed (an ancestor's enabled state that leaves the
    // owner's as it was): every colour is as announced, since the parent palette announces its
    // own changes.
    const bool reparented = propertyIndex == ownerParentIndex();
    if (!reparented && currentGroup() == announcedGroup_) return;
    rememberAnnounced(); // before the chain is rebuilt
    if (reparented) rehook();
    announceChangedRoles();
    if (reparented && chainChanged_) chainChanged_();
}

void ZTavoPalette::objectDestroyed(ZObject *object) {
    if (object == static_cast<ZObject *>(owner_) || !owner_) {
        owner_ = nullptr;
        unhookChain();
        return;
    }
    rehook();
    announceChangedRoles();
    if (chainChanged_) chainChanged_();
}

namespace {
const bool paletteRegistered = [] {
    ZMetaType::registerType(&ZTavoPalette::pointerMetaType);
    dekRegisterElementType({.uri = "ZeTavo",
                            .elementName = "Palette",
                            .metaObject = &ZTavoPalette::staticMetaObject,
                            .create = [](ZObject *parent) -> ZObject * {
                                return new ZTavoPalette(ze_objectcast<ZTavoItem>(parent), parent);
                            }});
    return true;
}();
} // namespace
