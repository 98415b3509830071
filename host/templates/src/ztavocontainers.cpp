#include "ze/templates/ztavocontainers.h"

#include "ztavotemplatedata.h"
#include "ztavotemplatesupport.h"

#include "ze/zobjectlist.h"

#include <algorithm>
#include <cstring>

using namespace ZTavoTemplates;

namespace {
void windowItemWritten(ZObject *o, const char *name) {
    static_cast<ZTavoApplicationWindow *>(o)->itemPropertyWritten(name);
}

// The item at currentIndex, null outside the list.
ZMetaPropertyDecl currentItemProperty() {
    ZMetaPropertyDecl p;
    p.name = "currentItem";
    p.type = ZMetaType(&ZTavoItem::pointerMetaType);
    p.flags = ZMetaPropertyDecl::ReadOnly;
    p.getter = [](const ZObject *o) {
        auto *c = static_cast<const ZTavoContainer *>(o);
        ZTavoItem *item = c->itemAt(c->property("currentIndex").value<int>(-1));
        return ZVariant(ZMetaType(&ZTavoItem::pointerMetaType), &item);
    };
    p.dependsOn = {"currentIndex", "count"};
    return p;
}
} // namespace

namespace ZTavoTemplates {
ZMetaPropertyDecl contentDataProperty(ZTavoContentItems &(*of)(ZObject *)) {
    ZMetaPropertyDecl p;
    p.name = "contentData";
    p.type = ZMetaType::fromType<ZObjectList>();
    p.flags = ZMetaPropertyDecl::Default;
    p.defaultValue = ZVariant::fromValue(ZObjectList());
    p.setter = [of](ZObject *o, const ZVariant &list) { of(o).adopt(list); };
    return p;
}

ZMetaObject::Data containerData() {
    return ZClassDecl("ZTavoContainer", &ZTavoControl::staticMetaObject)
        // The content's size is the content item's implicit size unless written.
        .raw(resolvedNumber("contentWidth", "implicitContentWidth"))
        .raw(resolvedNumber("contentHeight", "implicitContentHeight"))
        .computed<int>("count", [](const ZObject *o) { return static_cast<const ZTavoContainer *>(o)->count(); })
        .raw(contentDataProperty([](ZObject *o) -> ZTavoContentItems & { return static_cast<ZTavoContainer *>(o)->content(); }))
        .property<int>("currentIndex", -1)
        .raw(currentItemProperty())
        .data();
}

ZMetaObject::Data applicationWindowData() {
    return ZClassDecl("ZTavoApplicationWindow", &ZTavoWindow::staticMetaObject)
        // The palette's window colour until something (the style's document) binds its own.
        .raw(fallbackProperty<ZColor>(
            "color",
            [](const ZObject *o) {
                ZTavoPalette *p = static_cast<const ZTavoApplicationWindow *>(o)->palette();
                return p ? p->color(ZPalette::Window) : ZColor();
            },
            {}))
        .property("palette", ZMetaType(&ZTavoPalette::pointerMetaType), {},
                  ZMetaPropertyDecl::ReadOnly | ZMetaPropertyDecl::Constant)
        .raw(ZTavoInheritedFont::property())
        .raw(variantProperty("locale"))
        .raw(linkedItemProperty("contentItem", windowItemWritten))
        .raw(linkedItemProperty("background", windowItemWritten))
        .raw(linkedItemProperty("header", windowItemWritten))
        .raw(linkedItemProperty("footer", windowItemWritten))
        .raw(linkedItemProperty("menuBar", windowItemWritten))
        .property("activeFocusControl", ZMetaType(&ZTavoItem::pointerMetaType))
        .property<bool>("active", true)
        .classInfo("DefaultProperty", "contentData")
        .data();
}
} // namespace ZTavoTemplates

ZTavoContainer::ZTavoContainer(ZObject *parent) : ZTavoControl(parent), content_(this) {}

ZTavoContentItems::ZTavoContentItems(ZObject *owner) : owner_(owner) {}

ZTavoContentItems::~ZTavoContentItems() {
    for (int i = 0; i < items_.count(); ++i) items_.at(i)->removePropertyObserver(this);
}

void ZTavoContentItems::insert(int index, ZTavoItem *item) {
    if (!items_.insert(index, item)) return;
    const ZTavoItemProperty::Indexes &k = ZTavoItemProperty::indexes();
    item->addPropertyObserver(this, k.implicitWidth);
    item->addPropertyObserver(this, k.implicitHeight);
    changed();
}

void ZTavoContentItems::remove(int index) {
    ZTavoItem *item = items_.at(index);
    if (!item || !items_.remove(index)) return;
    item->removePropertyObserver(this);
    changed();
}

void ZTavoContentItems::adopt(const ZVariant &list) {
    for (ZObject *object : list.value<ZObjectList>().objects())
        if (auto *item = ze_objectcast<ZTavoItem>(object)) insert(count(), item);
}

double ZTavoContentItems::rowWidth(double spacing) const {
    double width = 0;
    for (int i = 0; i < count(); ++i) width += (i > 0 ? spacing : 0.0) + num(at(i), "implicitWidth");
    return width;
}

double ZTavoContentItems::tallest() const {
    double height = 0;
    for (int i = 0; i < count(); ++i) height = std::max(height, num(at(i), "implicitHeight"));
    return height;
}

void ZTavoContentItems::changed() {
    owner_->notifyPropertyChanged(owner_->metaObject()->indexOfProperty("count"));
    propertyChanged(nullptr, -1);
}

// An item destroyed elsewhere leaves the list (its pointer is already null).
void ZTavoContentItems::objectDestroyed(ZObject *) { changed(); }

void ZTavoContentItems::propertyChanged(ZObject *, int) {
    for (const char *name : {"contentWidth", "contentHeight"})
        if (int index = owner_->metaObject()->indexOfProperty(name); index >= 0) owner_->notifyPropertyChanged(index);
}

ZTavoApplicationWindow::ZTavoApplicationWindow(ZObject *parent) : ZTavoWindow(parent) {
    palette_ = new ZTavoPalette(this, this);
    setStoredValue(metaObject()->indexOfProperty("palette"),
                   ZVariant(ZMetaType(&ZTavoPalette::pointerMetaType), &palette_));
    palette_->addPropertyObserver(this, ZTavoPalette::roleProperty(ZPalette::Window));
    for (const char *name : {"contentItem", "background", "header", "footer", "menuBar"})
        links_.push_back(std::make_unique<ZTavoItemLink>(this, name, nullptr, nullptr));
}

ZTavoApplicationWindow::~ZTavoApplicationWindow() { palette_->removePropertyObserver(this); }

void ZTavoApplicationWindow::itemPropertyWritten(const char *name) {
    for (auto &link : links_)
        if (std::strcmp(link->property(), name) == 0) link->sync();
}

void ZTavoApplicationWindow::propertyChanged(ZObject *, int) {
    notifyPropertyChanged(metaObject()->indexOfProperty("color"));
}
