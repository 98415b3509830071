// Finding objects in a tree the engine built, for tests: by a path, by class, and the object a
// property's value holds.
#pragma once

#include "ze/zobject.h"
#include "ze/zvariant.h"

#include <string>

namespace zetest {

// The object a pointer-valued variant holds (also inside a `var`); null otherwise.
ZObject *objectOf(const ZVariant &value);
// A path of property names and child-item indexes from `from`: "popup/contentItem", "0/1"; null
// when a step names nothing.
ZObject *objectAt(ZObject *from, const std::string &path);
// The first object below `from` (depth first, `from` included) whose class name contains `part`.
ZObject *findByClass(ZObject *from, const char *part);
// The value of `key` of enumeration `enumName` of the host type named `owner`; fails the test
// when there is none.
int enumValue(const char *owner, const char *enumName, const char *key);

} // namespace zetest
