#include "ze/templates/ztavocontainers.h"

#include "ztavotemplatedata.h"
#include "ztavotemplatesupport.h"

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
ZMetaObject::Data containerData() {
    return ZClassDecl("ZTavoContainer", &ZTavoControl::staticMetaObject)
        // The content's size is the content item's implicit size unless written.
        .raw(resolvedNumber("contentWidth", "implicitContentWidth"))
        .raw(resolvedNumber("contentHeight", "implicitContentHeight"))
        .computed<int>("count", [](const ZObject *o) { return static_cast<const ZTavoContainer *>(o)->count(); })
        .property<int>("currentIndex", -1)
        .raw(currentItemProperty())
        .data();
}

ZMetaObject::Data applicationWindowData() {
    return ZClassDecl("ZTavoApplicationWindow", &ZTavoItem::staticMetaObject)
        .property<ZString>("title", ZString())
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
        .raw(valueTypeProperty("font", "ZFont"))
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

ZTavoContainer::ZTavoContainer(ZObject *parent) : ZTavoControl(parent) {}

ZTavoItem *ZTavoContainer::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[size_t(index)].data() : nullptr;
}

void ZTavoContainer::insertItem(int index, ZTavoItem *item) {
    if (!item) return;
    for (auto &held : items_)
        if (held.data() == item) return;
    // Items destroyed elsewhere leave the list before the index is used.
    std::erase_if(items_, [](const ZPointer<ZTavoItem> &p) { return p.isNull(); });
    index = std::clamp(index, 0, count());
    items_.insert(items_.begin() + index, ZPointer<ZTavoItem>(item));
    itemsChanged();
}

void ZTavoContainer::removeItem(int index) {
    std::erase_if(items_, [](const ZPointer<ZTavoItem> &p) { return p.isNull(); });
    if (index < 0 || index >= count()) return;
    items_.erase(items_.begin() + index);
    itemsChanged();
}

void ZTavoContainer::itemsChanged() { notifyPropertyChanged(metaObject()->indexOfProperty("count")); }

ZTavoApplicationWindow::ZTavoApplicationWindow(ZObject *parent) : ZTavoItem(parent) {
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
