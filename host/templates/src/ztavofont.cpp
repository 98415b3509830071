/*
 * Resolves an item's font field by field: fields the owner set itself win, and the rest come from
 * the nearest ancestor item that also owns an inherited font. Each instance observes that
 * ancestor's instance, so a change travels down the tree one owner at a time through announce().
 * Reads go the other way, with resolved() and inherited() recursing up through the sources. The
 * palette's chain callback triggers a new search for the source.
 */
#include "ze/templates/ztavofont.h"

#include <algorithm>

namespace {
// Fonts follow the item tree; a cyclic tree must not make a read or a search loop for ever.
constexpr int kMaxDepth = 256;
// Depth of the resolved() and inherited() recursion on this thread; at kMaxDepth the walk up stops
// with a default ZFont.
thread_local int resolving = 0;

const ZMetaObject &fontFields() { return *zFontMetaObject(); }
uint32_t everyField() { return (1u << std::min(fontFields().propertyCount(), 32)) - 1; }

const ZTavoInheritedFont *inheritanceOf(const ZObject *o) {
    const auto *owner = dynamic_cast<const ZTavoFontOwner *>(o);
    return owner ? &owner->inheritedFont() : nullptr;
}
} // namespace

ZTavoInheritedFont::ZTavoInheritedFont(ZTavoItem *owner)
    : owner_(owner), fontIndex_(owner->metaObject()->indexOfProperty("font")) {
    rehook();
    announced_ = resolved();
}

ZTavoInheritedFont::~ZTavoInheritedFont() {
    if (ZTavoInheritedFont *s = source_.data()) s->removePropertyObserver(this);
    // The palette's callback captures this object, so it must be cleared before the object goes.
    if (ZTavoPalette *p = palette_.data()) p->setChainChanged({});
}

void ZTavoInheritedFont::follow(ZTavoPalette *palette) {
    palette_ = palette;
    if (palette) palette->setChainChanged([this] { rehook(); });
}

ZFont ZTavoInheritedFont::inherited() const {
    const ZTavoInheritedFont *from = source_.data();
    if (!from || resolving >= kMaxDepth) return ZFont();
    ++resolving;
    ZFont font = from->resolved();
    --resolving;
    return font;
}

ZFont ZTavoInheritedFont::resolved() const {
    ZFont font = inherited();
    const ZFont *own = ownFields_ ? owner_->storedValue(fontIndex_).get<ZFont>() : nullptr;
    if (!own) return font;
    const ZMetaObject &fields = fontFields();
    // Overlays only the owner's own fields on the inherited font; bit i of ownFields_ stands for
    // property i, so fields past the 32nd are not considered.
    for (int i = 0; i < fields.propertyCount() && i < 32; ++i)
        if (ownFields_ & (1u << i)) {
            const ZMetaPropertyDecl *f = fields.property(i);
            f->valueSetter(&font, f->valueGetter(own));
        }
    return font;
}

void ZTavoInheritedFont::written() {
    ownFields_ = 0;
    const ZFont *own = owner_->isPropertyWritten(fontIndex_) ? owner_->storedValue(fontIndex_).get<ZFont>() : nullptr;
    if (own) {
        const ZFont from = inherited();
        const ZMetaObject &fields = fontFields();
        for (int i = 0; i < fields.propertyCount() && i < 32; ++i) {
            const ZMetaPropertyDecl *f = fields.property(i);
            // A field equal to the inherited value counts as inherited even though it was part of
            // the write. If the inherited font is bold at size 12, writing a bold font of size 20
            // marks only the size, and a later change of the weight above still gets through.
            if (!(f->valueGetter(own) == f->valueGetter(&from))) ownFields_ |= 1u << i;
        }
    }
    // The owner announces its own write; the descendants are told here.
    announced_ = resolved();
    notifyPropertyChanged(0);
}

void ZTavoInheritedFont::rehook() {
    ZTavoInheritedFont *found = nullptr;
    int depth = 0;
    for (ZTavoItem *a = owner_->parentItem(); a && !found && depth < kMaxDepth; a = a->parentItem(), ++depth)
        if (const ZTavoInheritedFont *f = a != owner_ ? inheritanceOf(a) : nullptr) found = const_cast<ZTavoInheritedFont *>(f);
    if (found == source_.data()) return;
    if (ZTavoInheritedFont *old = source_.data()) old->removePropertyObserver(this);
    source_ = found;
    if (found) found->addPropertyObserver(this, -1);
    announce();
}

void ZTavoInheritedFont::announce() {
    // Only a font that inherits some field changes with its source.
    if ((ownFields_ & everyField()) == everyField()) return;
    const ZFont now = resolved();
    if (now == announced_) return;
    announced_ = now;
    owner_->notifyPropertyChanged(fontIndex_);
    // Descendants observe this object rather than the owner, and their propertyChanged() ignores
    // the index.
    notifyPropertyChanged(0);
}

void ZTavoInheritedFont::propertyChanged(ZObject *, int) { announce(); }

void ZTavoInheritedFont::objectDestroyed(ZObject *object) {
    // The ancestor is going: the chain is found again when the owner's palette finds its own.
    if (object == source_.data() || source_.isNull()) source_ = nullptr;
}

ZMetaPropertyDecl ZTavoInheritedFont::property() {
    ZMetaPropertyDecl p;
    p.name = "font";
    p.type = ZMetaType::fromType<ZFont>();
    p.flags = ZMetaPropertyDecl::Default;
    p.defaultValue = ZVariant::fromValue(ZFont());
    p.getter = [](const ZObject *o) {
        const ZTavoInheritedFont *font = inheritanceOf(o);
        if (!font) return o->storedValue(o->metaObject()->indexOfProperty("font"));
        // A font reset to undefined reads as undefined, not as the inherited one.
        if (o->isPropertyWritten(font->fontIndex_) && !o->storedValue(font->fontIndex_).isValid()) return ZVariant();
        return ZVariant::fromValue(font->resolved());
    };
    // The value passed in is ignored: written() reads the new font back from the owner's stored
    // value, so that value must be stored before this runs.
    p.setter = [](ZObject *o, const ZVariant &) {
        if (auto *owner = dynamic_cast<ZTavoFontOwner *>(o))
            const_cast<ZTavoInheritedFont &>(owner->inheritedFont()).written();
    };
    return p;
}
