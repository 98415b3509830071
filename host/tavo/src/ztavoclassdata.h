// Declaration functions of scene classes that live beside their behaviour outside ztavoscene.cpp,
// which defines every class of the module's table (ze/tavo/ztavoclasses.def).
#pragma once

#include "ze/zmetaobject.h"

namespace ZTavoClassData {
ZMetaObject::Data imageData();
ZMetaObject::Data tableViewData();
ZMetaObject::Data treeViewData();
ZMetaObject::Data tableViewAttachedData();
} // namespace ZTavoClassData
