// ZTavoOstelStyle: the `Ostel` singleton, 40 read-only constant colours read through the
// meta-object.
#pragma once

#include "ze/zobject.h"

class ZTavoOstelStyle : public ZObject {
    ZE_OBJECT
public:
    explicit ZTavoOstelStyle(ZObject *parent = nullptr);

    int ze_metacall(ZMetaObject::Call call, int index, void **argv) override;

    static constexpr int ColorCount = 40;
    // The pointer type "ZTavoOstelStyle*", the singleton registration's type handle.
    static const ZMetaTypeInterface pointerMetaType;

private:
    static void staticMetacall(ZObject *object, ZMetaObject::Call call, int index, void **argv);
};
