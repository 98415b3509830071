// Reads and writes through the meta-object by name, as the engine does, and a recorder of
// change announcements.
#pragma once

#include "ze/tavo/ztavoitem.h"
#include "ze/zobject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// A wrong type is reported without stopping the test; the NaN fallback then equals nothing, so a
// later equality check on the result fails too.
inline double readNumber(const ZObject &o, const char *name) {
    ZVariant v = o.property(name);
    EXPECT_TRUE(v.get<double>()) << name << " is not a readable double";
    return v.value<double>(NAN);
}
inline bool readFlag(const ZObject &o, const char *name) {
    ZVariant v = o.property(name);
    EXPECT_TRUE(v.get<bool>()) << name << " is not a readable bool";
    return v.value<bool>();
}
inline ZTavoItem *readItem(const ZObject &o, const char *name) {
    ZVariant v = o.property(name);
    EXPECT_EQ(v.metaType(), ZMetaType(&ZTavoItem::pointerMetaType)) << name;
    // The stored bytes are read as an item pointer only when the type matches exactly; after a
    // mismatch the caller carries on with null.
    return v.metaType() == ZMetaType(&ZTavoItem::pointerMetaType) ? *static_cast<ZTavoItem *const *>(v.constData())
                                                                   : nullptr;
}
// The fatal assertion needs a void function and leaves only this helper, so the calling test runs
// on after a failed write.
inline void write(ZObject &o, const char *name, double value) {
    ASSERT_TRUE(o.setProperty(name, ZVariant::fromValue(value))) << name;
}
inline void writeFlag(ZObject &o, const char *name, bool value) {
    ASSERT_TRUE(o.setProperty(name, ZVariant::fromValue(value))) << name;
}
inline void writeItem(ZObject &o, const char *name, ZTavoItem *item) {
    // The variant holds the pointer itself, hence the address of `item`, not the item.
    ASSERT_TRUE(o.setProperty(name, ZVariant(ZMetaType(&ZTavoItem::pointerMetaType), &item))) << name;
}

// Records the names of the properties announced on the objects it observes.
class ChangeRecorder : public ZPropertyObserver {
public:
    void watch(ZObject &o) {
        o.addPropertyObserver(this, -1);
        watched_.push_back(&o);
    }
    ~ChangeRecorder() override {
        // Only objects still alive remain here, since objectDestroyed drops the others; otherwise
        // this would call through a dangling pointer.
        for (ZObject *o : watched_) o->removePropertyObserver(this);
    }
    void propertyChanged(ZObject *object, int index) override {
        // An index with no declared property is skipped.
        if (const ZMetaPropertyDecl *p = object->metaObject()->property(index)) names.push_back(p->name);
    }
    void objectDestroyed(ZObject *object) override { std::erase(watched_, object); }
    bool saw(const std::string &name) const {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // In order of announcement, repeats kept, without telling which object announced.
    std::vector<std::string> names;

private:
    std::vector<ZObject *> watched_;
};
