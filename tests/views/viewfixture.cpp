#include "viewfixture.h"

#include "ze/dek/zdekmodule.h"
#include "ze/zmetaobject.h"
#include "ze/zmetatype.h"

#include <cstdlib>

namespace views {

App::App(std::string source, bool native) {
    static const bool imported = [] {
        zAddImportPath(ZE_TEST_IMPORT_DIR);
        return true;
    }();
    (void)imported;
    engine.setUseBindingTables(native);
    engine.setSourceReader([source](const std::string &, std::string *) { return std::optional<std::string>(source); });
    root.reset(engine.create(ZUrl::fromUtf8("zrc:/views/App.dek"), &error));
}

namespace {
ZObject *findId(const ZDekEngine &engine, ZObject *from, const char *name) {
    if (engine.objectId(from) == name) return from;
    for (ZObject *child : from->children())
        if (ZObject *found = findId(engine, child, name)) return found;
    return nullptr;
}
} // namespace

ZObject *App::id(const char *name) const {
    ZObject *o = root ? findId(engine, root.get(), name) : nullptr;
    EXPECT_NE(o, nullptr) << "no object with id " << name;
    return o;
}

ZObject *App::at(ZObject *o, const std::string &path) {
    size_t begin = 0;
    while (o && begin < path.size()) {
        size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(begin, end - begin);
        if (!part.empty() && part[0] >= '0' && part[0] <= '9') {
            auto *item = ze_objectcast<ZTavoItem>(o);
            size_t index = size_t(std::atoi(part.c_str()));
            o = item && index < item->childItems().size() ? item->childItems()[index] : nullptr;
        } else {
            o = objectIn(o->property(part));
        }
        begin = end + 1;
    }
    return o;
}

std::string App::warnings() {
    std::string all;
    for (const std::string &w : engine.takeWarnings()) all += w + "\n";
    return all;
}

ZObject *objectIn(const ZVariant &value) {
    const ZVariant *inner = value.get<ZVariant>();
    const ZVariant &v = inner ? *inner : value;
    return v.isValid() && (v.metaType().flags() & ZMetaType::PointerToZObject) ? *static_cast<ZObject *const *>(v.constData())
                                                                                : nullptr;
}

ZObject *findByClass(ZObject *from, const char *part) {
    if (!from) return nullptr;
    if (std::string_view(from->metaObject()->className()).find(part) != std::string_view::npos) return from;
    for (ZObject *child : from->children())
        if (ZObject *found = findByClass(child, part)) return found;
    return nullptr;
}

int enumValue(const char *owner, const char *enumName, const char *key) {
    ZMetaType type = ZMetaType::fromName(owner);
    const ZMetaObject *meta = type.isValid() ? type.metaObject() : nullptr;
    const ZMetaEnum *e = meta ? meta->findEnum(enumName) : nullptr;
    int value = 0;
    EXPECT_TRUE(e && e->keyToValue(key, &value)) << owner << "." << enumName << "." << key;
    return value;
}

} // namespace views
