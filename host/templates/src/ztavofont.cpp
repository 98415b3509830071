#include "ze/templates/ztavofont.h"

#include <algorithm>

namespace {
// Fonts follow the item tree; a cyclic tree must not make a read or a search loop for ever.
constexpr int kMaxDepth = 256;
thread_local int resolving = 0;

const ZMetaObject &fontFields() { return *zFontMetaObject(); }

const ZTavoInheritedFont *inheritanceOf(const ZObject *o) {
    const auto *owner = dynamic_cast<const ZTavoFontOwner *>(o);
    return owner ? &owner->inheritedFont() : nullptr;
}

ZFont fontOf(const ZObject *o) {
    const ZVariant value = o->property("font");
    const ZFont *font = value.get<ZFont>();
    return font ? *font : ZFont();
}
} // namespace

ZTavoInheritedFont::ZTavoInheritedFont(ZTavoItem *owner) : owner_(owner) { rehook(); }

ZTavoInheritedFont::~ZTavoInheritedFont() { unhook(); }

int ZTavoInheritedFont::fontIndex() const { return owner_->metaObject()->indexOfProperty("font"); }

ZTavoItem *ZTavoInheritedFont::source() const {
    int depth = 0;
    for (ZTavoItem *a = owner_->parentItem(); a && depth < kMaxDepth; a = a->parentItem(), ++depth)
        if (a != owner_ && inheritanceOf(a)) return a;
    return nullptr;
}

ZFont ZTavoInheritedFont::inherited() const {
    ZTavoItem *from = source_.data();
    if (!from || resolving >= kMaxDepth) return ZFont();
    ++resolving;
    ZFont font = fontOf(from);
    --resolving;
    return font;
}

ZFont ZTavoInheritedFont::resolved() const {
    ZFont font = inherited();
    const ZFont *own = ownFields_ ? owner_->storedValue(fontIndex()).get<ZFont>() : nullptr;
    if (!own) return font;
    const ZMetaObject &fields = fontFields();
    for (int i = 0; i < fields.propertyCount() && i < 32; ++i)
        if (ownFields_ & (1u << i)) {
            const ZMetaPropertyDecl *f = fields.property(i);
            f->valueSetter(&font, f->valueGetter(own));
        }
    return font;
}

void ZTavoInheritedFont::written() {
    ownFields_ = 0;
    const int index = fontIndex();
    const ZFont *own = owner_->isPropertyWritten(index) ? owner_->storedValue(index).get<ZFont>() : nullptr;
    if (!own) return;
    const ZFont from = inherited();
    const ZMetaObject &fields = fontFields();
    for (int i = 0; i < fields.propertyCount() && i < 32; ++i) {
        const ZMetaPropertyDecl *f = fields.property(i);
        if (!(f->valueGetter(own) == f->valueGetter(&from))) ownFields_ |= 1u << i;
    }
}

void ZTavoInheritedFont::unhook() {
    for (auto &w : watched_)
        if (ZObject *o = w.data()) o->removePropertyObserver(this);
    watched_.clear();
    if (ZTavoItem *s = source_.data()) s->removePropertyObserver(this);
    source_ = nullptr;
}

void ZTavoInheritedFont::rehook() {
    unhook();
    // Every parent on the way to the source decides which source it is.
    const int parent = ZTavoItemProperty::indexes().parent;
    ZTavoItem *found = source();
    int depth = 0;
    for (ZTavoItem *a = owner_; a && a != found && depth < kMaxDepth; a = a->parentItem(), ++depth) {
        a->addPropertyObserver(this, parent);
        watched_.emplace_back(a);
    }
    source_ = found;
    if (found) found->addPropertyObserver(this, found->metaObject()->indexOfProperty("font"));
}

void ZTavoInheritedFont::propertyChanged(ZObject *object, int) {
    if (object != source_.data()) rehook(); // a parent on the way changed
    // Only a font that inherits some field changes with its source.
    const uint32_t every = (1u << std::min(fontFields().propertyCount(), 32)) - 1;
    if ((ownFields_ & every) != every) owner_->notifyPropertyChanged(fontIndex());
}

void ZTavoInheritedFont::objectDestroyed(ZObject *object) {
    if (object == owner_) {
        unhook();
        return;
    }
    rehook();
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
        const int index = font->fontIndex();
        // A font reset to undefined reads as undefined, not as the inherited one.
        if (o->isPropertyWritten(index) && !o->storedValue(index).isValid()) return ZVariant();
        return ZVariant::fromValue(font->resolved());
    };
    p.setter = [](ZObject *o, const ZVariant &) {
        if (auto *owner = dynamic_cast<ZTavoFontOwner *>(o))
            const_cast<ZTavoInheritedFont &>(owner->inheritedFont()).written();
    };
    return p;
}
